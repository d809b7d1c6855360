#pragma once
// BattleChat: the two players' chat bubbles during a battle. A sent line is masked by the word filter,
// shown in the own bubble and relayed to the other client; a received line is made plain (no markup,
// no control characters, a bounded length), masked again with this phone's list and shown in the
// opponent's bubble unless the chat is muted. The mute state lives in the match record.
// BattleInPutText: the chat's input field; it hands a finished line to the chat.

#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "services/rooms/call_table.h"

namespace tt {

class ToyMagazine;

class BattleChat : public eng::Component, public rooms::Relayed {
  public:
    eng::ObjectRef relay; // the object's relay endpoint; unused against the computer
    eng::ObjectRef MyBubble;
    eng::ObjectRef FriendBubble;
    eng::ObjectRef ChatBack;
    eng::ObjectRef ChatInput; // the input field
    eng::Ref<tt::ToyMagazine> ToyMagazine;
    bool ChatNo = false;
    eng::ObjectRef ChatNoMark, ChatNoMark2;
    std::string BoardSound = "Sound/Battle/ChatBoard";
    std::string OpenSound = "Sound/Battle/ChatOpen";
    std::string ButtonSound = "Sound/Battle/ChatButton";

    // A received line is cut to this many UTF-16 units: a bubble holds a short line, and a peer's text
    // must not grow without bound on screen.
    static constexpr std::size_t kMaxLineUnits = 60;

    void created() override;
    void Bubbl();
    void FriendsBub(const std::string& content);
    void ChatX();
    void BoardSoundTime();
    void ButtonSoundTime();
    static bool InputFieldEmptyCheck(eng::Object* inputField);
    const rooms::CallTable& relayedCalls() const override;

    TT_OPS(BattleChat, eng::Component, TT_OP(Bubbl), TT_OP(FriendsBub), TT_OP(ChatX), TT_OP(BoardSoundTime),
           TT_OP(ButtonSoundTime))

  private:
    void received(rooms::Sender from, const std::string& content);
    void showMarks();
    void show(eng::Object* bubble, const std::string& line);
    bool computerMatch() const;
    std::string mask(const std::string& text);
};

class BattleInPutText : public eng::Component {
  public:
    eng::Ref<tt::BattleChat> BattleChat;
    void enabled() override;
    void Submit();
    // End of editing: the line goes only when the on-screen keyboard was closed with its done key.
    void EndEdit(bool doneKey);
    TT_OPS(BattleInPutText, eng::Component, TT_OP(Submit), TT_OP(EndEdit))
};

} // namespace tt
