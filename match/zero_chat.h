#pragma once
// ZeroChat: the Zero game's quick chat. The player picks an emote or a preset phrase; it pops up over the
// player's side and travels (as its number only) to the other phone, which pops up its own sprite or
// phrase for that number unless its player muted the chat. The mute is kept in the match record, so it
// holds in the battle's chat too.
//
// Reciever: turns animation events of the Zero game's animated objects into sounds and into the named
// operations "ready" and "endSpawn" for another object.

#include "engine/component.h"
#include "engine/handle.h"
#include "services/rooms/call_table.h"

#include <string>
#include <vector>

namespace tt {

class ToyMagazine;

// The emotes of the sheet "Emotion/AnimeEmotes", in the sheet's order.
inline constexpr int kEmoteCount = 12;
std::string emoteSprite(int number);

class ZeroChat : public eng::Component, public rooms::Relayed {
  public:
    eng::ObjectRef MyBubble, FriendBubble, MyImot, FriendImot, ChatNoMark, chatBoard;
    eng::ObjectRef Speaker; // audio source for the board, pop-up and button sounds
    std::string BoardSound = "ChatBoard", OpenSound = "ChatOpen", ButtonSound = "ChatButton";
    std::vector<std::string> bubbleString;
    bool ChatNo = false;

    void Imot(int num);
    void Bubbl(int con);
    void ChatX();
    void OpenBoard();
    void BoardSoundTime();
    void ButtonSoundTime();
    void FriendsImot(rooms::Sender from, int num);
    void FriendsBub(rooms::Sender from, int con);

    void created() override;
    const rooms::CallTable& relayedCalls() const override;

    TT_OPS(ZeroChat, eng::Component, TT_OP(Imot), TT_OP(Bubbl), TT_OP(ChatX), TT_OP(OpenBoard),
           TT_OP(BoardSoundTime), TT_OP(ButtonSoundTime))

  private:
    bool online() const;
    void popUp(eng::Object* o);
    eng::Ref<ToyMagazine> record_;
};

class Reciever : public eng::Component {
  public:
    eng::ObjectRef Sending;
    std::string ThumbsDownS = "ThumbsDown", ThumbsUpS = "ThumbsUp", HandsInSound = "HandsIn",
                HandsStopSound = "HandsStop", HandsEngineSound = "HandsEngine";

    void ThumbsDownSound() { sound(ThumbsDownS); }
    void ThumbsUpSound() { sound(ThumbsUpS); }
    void HandsIn() { sound(HandsInSound); }
    void HandsStop() { sound(HandsStopSound); }
    void HandsEngine() { sound(HandsEngineSound); }
    void potOpen() { sound(ThumbsUpS); }
    void potStop() { sound(ThumbsDownS); }
    void ready();
    void endSpawn();
    void nothing() {}

    TT_OPS(Reciever, eng::Component, TT_OP(ThumbsDownSound), TT_OP(ThumbsUpSound), TT_OP(HandsIn),
           TT_OP(HandsStop), TT_OP(HandsEngine), TT_OP(potOpen), TT_OP(potStop), TT_OP(ready),
           TT_OP(endSpawn), TT_OP_AS("die", nothing), TT_OP_AS("Closed", nothing),
           TT_OP_AS("ThumbsUp", nothing), TT_OP_AS("ThumbsDown", nothing), TT_OP_AS("SoundTime", nothing),
           TT_OP_AS("finishArrow", nothing))

  private:
    void sound(const std::string& clip);
};

} // namespace tt
