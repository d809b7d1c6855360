/*
 * Takes a typed line from the input field to both players' screens and keeps the mute switch.
 * created() finds the match record, which decides whether lines are relayed at all and restores
 * the mute state. BattleInPutText calls Bubbl, which cleans and masks the line, shows it and sends
 * it; the other client's call arrives in received and goes on to FriendsBub. Muting stops incoming
 * lines only: the player's own still go out.
 */
#include "battle/battle_chat.h"

#include "battle/battle_fx.h"
#include "battle/chat_filter_hooks.h"
#include "battle/chat_line.h"
#include "battle/toy_magazine.h"
#include "battle/unit_looks.h"
#include "engine/utf8.h"
#include "engine/world.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_view.h"

namespace tt {

// Without a match record the battle counts as one against the computer, so created() must look the
// record up before asking.
bool BattleChat::computerMatch() const {
    return !ToyMagazine || ToyMagazine->blueTeamAI;
}

void BattleChat::created() {
    ToyMagazine = findToyMagazine(world());
    if (!computerMatch()) relay = &object();
    ChatNo = ToyMagazine && ToyMagazine->ChatNo;
    showMarks();
}

void BattleChat::showMarks() {
    if (ChatNoMark) ChatNoMark->setActive(ChatNo);
    if (ChatNoMark2) ChatNoMark2->setActive(ChatNo);
}

std::string BattleChat::mask(const std::string& text) {
    auto& hooks = chatFilterHooks(world());
    return hooks.mask ? hooks.mask(object(), text) : text;
}

bool BattleChat::InputFieldEmptyCheck(eng::Object* inputField) {
    return inputField && !fx::inputText(inputField).empty();
}

void BattleChat::show(eng::Object* bubble, const std::string& line) {
    if (!bubble) return;
    if (auto* text = bubble->findChild("Image/Text")) {
        // Rich text is switched off first, so a tag left in a line shows as plain characters.
        fx::setRichText(text, false);
        looks::setText(text, line);
    }
    bubble->setActive(true);
    looks::trigger(bubble, "pop");
}

void BattleChat::Bubbl() {
    if (!InputFieldEmptyCheck(ChatInput.get())) return;
    if (ChatBack) ChatBack->setActive(false);
    looks::play(object(), OpenSound);
    const std::string line = eng::utf8::fromUtf16(
        plainChatLine(eng::utf8::toUtf16(fx::inputText(ChatInput.get())), kMaxLineUnits));
    const std::string masked = mask(line);
    show(MyBubble.get(), masked);
    // The field is emptied once its line is out, so the done key's second event sends nothing more.
    fx::setInputText(ChatInput.get(), "");
    if (computerMatch()) return;
    if (auto* view = object().getComponent<rooms::RoomView>())
        view->call("FriendsBub", rooms::Target::Others, masked);
}

const rooms::CallTable& BattleChat::relayedCalls() const {
    // The name here must match the one Bubbl passes to the view, or a sent line finds no handler.
    static const rooms::CallTable table = rooms::CallTable{}.add("FriendsBub", &BattleChat::received);
    return table;
}

void BattleChat::received(rooms::Sender from, const std::string& content) {
    if (from.player == rooms::roomClient(world()).localPlayer()) return; // a line comes from the other player
    FriendsBub(content);
}

void BattleChat::FriendsBub(const std::string& content) {
    if (ChatNo) return;
    looks::play(object(), OpenSound);
    // Markup is taken out before masking, so the filter sees the words as the bubble will show
    // them.
    const std::string plain = eng::utf8::fromUtf16(plainChatLine(eng::utf8::toUtf16(content), kMaxLineUnits));
    show(FriendBubble.get(), mask(plain));
}

void BattleChat::ChatX() {
    ChatNo = !ChatNo;
    // Kept in the record as well, because created() reads it from there.
    if (ToyMagazine) ToyMagazine->ChatNo = ChatNo;
    showMarks();
}

void BattleChat::BoardSoundTime() {
    looks::play(object(), BoardSound);
}
void BattleChat::ButtonSoundTime() {
    looks::play(object(), ButtonSound);
}

void BattleInPutText::enabled() {
    fx::setInputText(&object(), "");
}

void BattleInPutText::Submit() {
    if (BattleChat) BattleChat->Bubbl();
}

void BattleInPutText::EndEdit(bool doneKey) {
    if (doneKey && BattleChat) BattleChat->Bubbl();
}

} // namespace tt
