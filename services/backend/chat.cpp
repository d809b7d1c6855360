/*
 * Turns chat requests into service calls and delivers chat events to the screen's handlers. Failed
 * requests, joins and leaves queue events in local_; poll() takes that queue, adds what the
 * service reports after cursor_ and passes both to dispatch(). join() sets channel_ and cursor_,
 * and ownNick_ decides which participants count as remote. Blocking works apart from the events:
 * replies carry the full list of names, which is stored in the client's settings, and isBlocked()
 * reads that copy without a service call.
 */
#include "services/backend/chat.h"

#include <algorithm>

#include "services/backend/client.h"

namespace backend {

namespace {
constexpr const char* kBlockedKey = "BlockedUserList";

// A whole-number member, or the fallback when the body holds none (a double may answer anything).
std::int64_t intOr(const Json& body, const char* key, std::int64_t fallback) {
    // Numbers of another form fall back too: 12 is taken, while 12.0 or "12" gives the fallback.
    if (!body.is_object()) return fallback;
    auto it = body.find(key);
    return it != body.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

// A missing member and one that is not text look the same to the caller: both give empty text.
std::string textOr(const Json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Empty pieces are dropped, so "a,,b," gives a and b, and empty text gives an empty list instead
// of one blank name.
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last name has no comma after it, so the loop leaves it in cur.
    if (!cur.empty()) out.push_back(cur);
    return out;
}
} // namespace

Chat::Event Chat::makeEvent(std::string kind, ChatError error, Participant from, Participant to,
                            std::string text) {
    Event e;
    e.kind = std::move(kind);
    e.error = std::move(error);
    e.from = std::move(from);
    e.to = std::move(to);
    e.text = std::move(text);
    return e;
}

Chat::Chat(Client& client) : client_(client) {}

Reply Chat::status() {
    return client_.send(op::kChatStatus, Json::object());
}

Reply Chat::channelList(ChannelType type) {
    return client_.send(op::kChatChannels, {{"type", static_cast<int>(type)}});
}

// A failure is both returned and queued as a "join" event, and leaves channel_ and cursor_ as they
// were. Success returns category 0 and queues the member list.
ChatError Chat::join(ChannelType type, const std::string& host, std::uint16_t port,
                     const std::string& channelUuid) {
    // Fetched once and kept, because the remote flags here and in poll() come from comparing names
    // with it. If the call fails it stays empty and the next join asks again.
    if (ownNick_.empty()) {
        Reply info = client_.userInfo();
        if (info.ok() && info.json["row"]["nickname"].is_string())
            ownNick_ = info.json["row"]["nickname"].get<std::string>();
    }
    Reply r = client_.send(
        op::kChatJoin,
        {{"type", static_cast<int>(type)}, {"host", host}, {"port", port}, {"uuid", channelUuid}});
    if (!r.ok()) {
        ChatError e{1, r.message};
        local_.push_back(makeEvent("join", e, Participant{ownNick_, false}));
        return e;
    }
    // Moving from channel A to B queues the player's own leave before B's member list; joining A
    // again queues no leave.
    if (!channel_.empty() && channel_ != channelUuid)
        local_.push_back(makeEvent("leave", ChatError{}, Participant{ownNick_, false}));
    channel_ = channelUuid;
    // Any value from 0 up also keeps poll() asking after leave(), which clears channel_ but not
    // the cursor.
    cursor_ = intOr(r.json, "cursor", 0);
    Event list = makeEvent("participants", ChatError{}, Participant{});
    const auto members = r.json.is_object() ? r.json.find("participants") : r.json.end();
    const bool anyMember = r.json.is_object() && members != r.json.end() && members->is_array();
    // The conditional makes a temporary array, which the range-for keeps alive until the loop
    // ends.
    for (const auto& n : anyMember ? *members : Json::array()) {
        if (!n.is_string()) continue;
        const std::string nick = n.get<std::string>();
        list.participants.push_back(Participant{nick, nick != ownNick_});
    }
    local_.push_back(std::move(list));
    return {};
}

void Chat::leave(ChannelType) {
    Reply r = client_.send(op::kChatLeave, Json::object());
    if (r.ok() && !channel_.empty())
        local_.push_back(makeEvent("leave", ChatError{}, Participant{ownNick_, false}));
    // Cleared even when the service refused, so joined() turns false either way; the leave event
    // is queued only on success.
    channel_.clear();
}

void Chat::send(ChannelType, const std::string& text) {
    Reply r = client_.send(op::kChatSend, {{"text", text}});
    if (r.ok()) return; // the line comes back through the poll, like everyone else's
    // A ban shows the text given to setNotices(); other failures become category 1 with the
    // service's message. The unsent text goes back in the event so the handler can tell which line
    // failed.
    const bool ban = intOr(r.json, "category", 0) == ChatError::kChatBan;
    local_.push_back(makeEvent("chat",
                               ChatError{ban ? ChatError::kChatBan : 1, ban ? repeatNotice_ : r.message},
                               Participant{ownNick_, false}, Participant{}, text));
}

void Chat::whisper(const std::string& nickname, const std::string& text) {
    Reply r = client_.send(op::kChatWhisper, {{"nickname", nickname}, {"text", text}});
    if (r.ok()) return;
    local_.push_back(makeEvent("whisper", ChatError{1, r.message}, Participant{ownNick_, false},
                               Participant{nickname, true}, text));
}

std::vector<std::string> Chat::blockedList() const {
    return splitList(client_.settings_->get(kBlockedKey).value_or(""));
}

// Writes a and b as "a,b", the form splitList() reads back; an empty list is stored as empty text.
void Chat::saveBlocked(const std::vector<std::string>& list) {
    std::string joined;
    for (std::size_t i = 0; i < list.size(); ++i)
        joined += (i ? "," : "") + list[i];
    client_.settings_->set(kBlockedKey, joined);
}

// A failed reply or one without a "blocked" array leaves the stored copy untouched. Names holding
// a comma are skipped, since they would read back as two names.
bool Chat::saveBlocked(const Reply& r) {
    const auto it = r.json.is_object() ? r.json.find("blocked") : r.json.end();
    if (!r.ok() || it == r.json.end() || !it->is_array()) return false;
    std::vector<std::string> list;
    for (const auto& n : *it)
        if (n.is_string() && !n.get<std::string>().empty() &&
            n.get<std::string>().find(',') == std::string::npos)
            list.push_back(n.get<std::string>());
    saveBlocked(list);
    return true;
}

bool Chat::refreshBlocked() {
    return saveBlocked(client_.send(op::kChatBlocked, Json::object()));
}

bool Chat::isBlocked(const std::string& nickname) const {
    const auto list = blockedList();
    return std::find(list.begin(), list.end(), nickname) != list.end();
}

// An empty or own nickname is refused without a service call, yet the answer still comes through
// later(), so done never runs inside this call.
void Chat::block(const std::string& nickname, std::function<void(bool)> done) {
    bool ok = false;
    if (!nickname.empty() && nickname != ownNick_) {
        Reply r = client_.send(op::kChatBlock, {{"nickname", nickname}});
        ok = saveBlocked(r);
    }
    client_.later(ok ? Reply::okWith(Json::object()) : Reply::fail("404", "no such nickname"),
                  [done = std::move(done)](const Reply& r) {
                      if (done) done(r.ok());
                  });
}

bool Chat::unblock(const std::string& nickname) {
    if (nickname.empty()) return false;
    Reply r = client_.send(op::kChatUnblock, {{"nickname", nickname}});
    if (!saveBlocked(r)) return false;
    // value() throws on anything but an object; saveBlocked() has already ruled that out.
    return r.json.value("removed", false);
}

void Chat::setFilter(bool on, std::string replacement) {
    filterOn_ = on;
    // Empty text keeps the earlier replacement, so the filter can be switched without naming it
    // again.
    if (!replacement.empty()) replacement_ = std::move(replacement);
}

void Chat::setNotices(std::string repeatNotice, std::string idleNotice) {
    repeatNotice_ = std::move(repeatNotice);
    idleNotice_ = std::move(idleNotice);
}

// A known kind whose handler is unset is dropped; a kind not listed here goes to onException with
// its text.
void Chat::dispatch(const Event& e) {
    if (e.kind == "participants") {
        if (onParticipantList) onParticipantList(e.participants);
    } else if (e.kind == "join") {
        if (onJoin) onJoin(e.error, e.from);
    } else if (e.kind == "leave") {
        if (onLeave) onLeave(e.error, e.from);
    } else if (e.kind == "chat") {
        if (onChat) onChat(e.error, e.from, e.text);
    } else if (e.kind == "whisper") {
        if (onWhisper) onWhisper(e.error, e.from, e.to, e.text);
    } else if (onException) {
        onException(e.text);
    }
}

void Chat::poll() {
    std::vector<Event> events;
    // Swapped out first, so a request made by a handler during dispatch queues into a fresh local_
    // and its event waits for the next poll.
    events.swap(local_);
    if (client_.signedIn() && (joined() || cursor_ >= 0)) {
        Reply r = client_.send(op::kChatPoll,
                               {{"cursor", cursor_}, {"filter", filterOn_}, {"replacement", replacement_}});
        if (r.ok()) {
            // A reply without a cursor keeps the old position.
            cursor_ = intOr(r.json, "cursor", cursor_);
            const auto list = r.json.is_object() ? r.json.find("events") : r.json.end();
            const bool any = r.json.is_object() && list != r.json.end() && list->is_array();
            for (const auto& item : any ? *list : Json::array()) {
                if (!item.is_object()) continue;
                const std::string kind = textOr(item, "kind");
                const std::string sender = textOr(item, "sender");
                // The player's own lines come back here as well, and this comparison marks them as
                // not remote.
                const bool mine = sender == ownNick_;
                Event e = makeEvent(kind, ChatError{}, Participant{sender, !mine}, Participant{},
                                    textOr(item, "text"));
                if (kind == "whisper") {
                    const std::string to = textOr(item, "receiver");
                    e.to = Participant{to, to != ownNick_};
                }
                events.push_back(std::move(e));
            }
        } else if (r.status == "401" || r.status == "403") {
            // Only these two statuses are reported. Other failures pass silently and leave cursor_
            // alone, so the next poll asks from the same place.
            events.push_back(makeEvent("exception", ChatError{}, Participant{}, Participant{},
                                       "chat: " + r.status + " " + r.error));
        }
    }
    // The player's own queued events go first, then the service's in the order received.
    for (const auto& e : events)
        dispatch(e);
}

} // namespace backend
