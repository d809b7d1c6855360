/*
 * Shows the player's own emotes and phrases at once and sends their numbers to the other client,
 * where the Friends methods check sender and range before showing them. The mute is read from the
 * match record in created and written back by ChatX; it hides incoming pop-ups but does not stop
 * outgoing ones. The relay class at the end turns animation events into sounds and forwards two of
 * them to another object.
 */
#include "match/zero_chat.h"

#include "match/match_ui.h"
#include "match/relay_check.h"

#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_view.h"

namespace tt {

std::string emoteSprite(int number) {
    return "Emotion/AnimeEmotes_" + std::to_string(number);
}

// Without a match record, or against the computer, pop-ups stay local.
bool ZeroChat::online() const {
    return record_ && !record_->blueTeamAI;
}

void ZeroChat::created() {
    record_ = findToyMagazine(world());
    ChatNo = record_ ? record_->ChatNo : false;
    mui::show(ChatNoMark.get(), ChatNo);
    if (eng::Object* board = chatBoard.get()) {
        board->setActive(false);
        // Sets the board to full width and height and keeps its depth scale.
        board->transform().localScale = {1, 1, board->transform().localScale.z};
    }
}

void ZeroChat::popUp(eng::Object* o) {
    mui::show(o, true);
    mui::setTrigger(o, "pop");
}

void ZeroChat::Imot(int num) {
    if (num < 0 || num >= kEmoteCount) return;
    mui::playEffect(world(), Speaker.get(), OpenSound);
    mui::setSprite(MyImot.get(), emoteSprite(num));
    popUp(MyImot.get());
    if (online())
        if (auto* v = object().getComponent<rooms::RoomView>())
            v->call("FriendsImot", rooms::Target::Others, num);
}

void ZeroChat::Bubbl(int con) {
    // con indexes bubbleString, so an empty list refuses every number; with 3 phrases, 0 to 2
    // pass.
    if (con < 0 || con >= static_cast<int>(bubbleString.size())) return;
    mui::playEffect(world(), Speaker.get(), OpenSound);
    if (eng::Object* b = MyBubble.get()) mui::setText(b->findChild("Image/Text"), bubbleString[con]);
    popUp(MyBubble.get());
    if (online())
        if (auto* v = object().getComponent<rooms::RoomView>())
            v->call("FriendsBub", rooms::Target::Others, con);
}

void ZeroChat::FriendsImot(rooms::Sender from, int num) {
    RelayCheck check(world(), "ZeroChat", "FriendsImot");
    if (!check.require(fromOther(rooms::roomClient(world()), from), "not from the other player")) return;
    if (!check.require(num >= 0 && num < kEmoteCount, "emote number out of range")) return;
    // Tested after the checks, so a bad call is logged even while the chat is muted.
    if (ChatNo) return;
    mui::playEffect(world(), Speaker.get(), OpenSound);
    mui::setSprite(FriendImot.get(), emoteSprite(num));
    popUp(FriendImot.get());
}

void ZeroChat::FriendsBub(rooms::Sender from, int con) {
    RelayCheck check(world(), "ZeroChat", "FriendsBub");
    if (!check.require(fromOther(rooms::roomClient(world()), from), "not from the other player")) return;
    if (!check.require(con >= 0 && con < static_cast<int>(bubbleString.size()), "phrase number out of range"))
        return;
    if (ChatNo) return;
    mui::playEffect(world(), Speaker.get(), OpenSound);
    // The text comes from this client's own list, so both clients need the same phrases in the
    // same order.
    if (eng::Object* b = FriendBubble.get()) mui::setText(b->findChild("Image/Text"), bubbleString[con]);
    popUp(FriendBubble.get());
}

// Without a record the mute still works here but is lost with this component.
void ZeroChat::ChatX() {
    ChatNo = !ChatNo;
    if (record_) record_->ChatNo = ChatNo;
    mui::show(ChatNoMark.get(), ChatNo);
}

void ZeroChat::OpenBoard() {
    eng::Object* board = chatBoard.get();
    if (!board) return;
    // Opens or closes the board, and the same sound marks both.
    board->setActive(!board->activeSelf());
    BoardSoundTime();
}

void ZeroChat::BoardSoundTime() {
    mui::playEffect(world(), Speaker.get(), BoardSound);
}
void ZeroChat::ButtonSoundTime() {
    mui::playEffect(world(), Speaker.get(), ButtonSound);
}

const rooms::CallTable& ZeroChat::relayedCalls() const {
    // The names must match those Imot and Bubbl send.
    static const rooms::CallTable table = rooms::CallTable{}
                                              .add("FriendsImot", &ZeroChat::FriendsImot)
                                              .add("FriendsBub", &ZeroChat::FriendsBub);
    return table;
}

// ---- animation-event relay ---------------------------------------------------------------------------

void Reciever::sound(const std::string& clip) {
    mui::playEffect(world(), &object(), clip);
}

// An event passed on to the relay's own object would come straight back to it.
void Reciever::ready() {
    if (eng::Object* s = Sending.get(); s && s != &object()) s->send("ready");
}

void Reciever::endSpawn() {
    if (eng::Object* s = Sending.get(); s && s != &object()) s->send("endSpawn");
}

} // namespace tt
