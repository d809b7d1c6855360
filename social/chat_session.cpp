/*
 * Turns the events of the back end's chat client into the state the lobby screen reads: the line
 * lists, the participants, the channels and a revision number. start() installs the handlers
 * before it lists the channels, because the listing may join one at once. Typed text goes the
 * other way through submit(), which has the chat rules name an action and hands it to the client.
 * Sent lines are not added to the lists there; they appear when the client reports them back.
 */
#include "social/chat_session.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "records/captions.h"

namespace social {

using backend::ChannelType;
using backend::ChatError;
using backend::Participant;

ChatSession::ChatSession(eng::World& world, backend::Client& client, std::string ownNickname)
    : world_(world), client_(client), own_(std::move(ownNickname)) {}

namespace {
struct KeptChat {
    backend::Client* client = nullptr;
    std::unique_ptr<ChatSession> session;
};
} // namespace

// Asks for the account's nickname on each call. An empty answer never matches, so the session is
// then made anew and its lines are lost. A session built without a name fills it in during
// start(), so a later call that learns the same name keeps that session.
ChatSession& keptChatSession(eng::World& world, backend::Client& client) {
    auto& kept = world.service<KeptChat>();
    std::string nick;
    if (client.isInitialized() || client.initialize().ok()) {
        backend::Reply me = client.userInfo();
        if (me.ok() && me.json.is_object() && me.json["row"].is_object())
            nick = me.json["row"].value("nickname", std::string());
    }
    if (!kept.session || kept.client != &client || nick.empty() || kept.session->ownNickname() != nick) {
        kept.session.reset();
        kept.session = std::make_unique<ChatSession>(world, client, nick);
        kept.client = &client;
    }
    return *kept.session;
}

// The handlers capture this session, so they are taken off the client before it goes. The client
// is still used here and must therefore outlive the session.
ChatSession::~ChatSession() {
    *alive_ = false;
    auto& chat = client_.chat();
    chat.onParticipantList = nullptr;
    chat.onJoin = chat.onLeave = nullptr;
    chat.onChat = nullptr;
    chat.onWhisper = nullptr;
}

std::string ChatSession::caption(const char* key, std::string_view value) {
    return Vaultmere::formatCaptionFor(world_, key, {value});
}

void ChatSession::infoLine(ChatList& list, const std::string& text) {
    ++revision_;
    ChatLine l;
    l.name = std::string(kInfoName);
    l.text = text;
    l.info = true;
    list.add(std::move(l));
}

void ChatSession::install() {
    auto& chat = client_.chat();
    chat.setNotices(caption("chat.notice.repeat"), caption("chat.notice.idle"));
    chat.setFilter(true, "*");
    chat.onParticipantList = [this](const std::vector<Participant>& list) {
        ++revision_;
        participants_.clear();
        for (const auto& p : list)
            if (std::find(participants_.begin(), participants_.end(), p.nickname) == participants_.end())
                participants_.push_back(p.nickname);
    };
    chat.onJoin = [this](const ChatError& e, const Participant& p) {
        if (e.category != ChatError::kSuccess) return;
        ++revision_;
        if (!p.remote) client_.chat().setFilter(true, "*");
        if (std::find(participants_.begin(), participants_.end(), p.nickname) == participants_.end())
            participants_.push_back(p.nickname);
    };
    chat.onLeave = [this](const ChatError&, const Participant& p) {
        ++revision_;
        participants_.erase(std::remove(participants_.begin(), participants_.end(), p.nickname),
                            participants_.end());
        // When the one who left is the player, as on a change of channel, both lists are emptied
        // so that the old lines do not run on into the next channel.
        if (!p.remote) {
            publicLines.clear();
            whisperLines.clear();
            return;
        }
        infoLine(publicLines, caption("chat.info.left", shownText(p.nickname)));
    };
    chat.onChat = [this](const ChatError& e, const Participant& from, const std::string& text) {
        if (e.category == ChatError::kSuccess) {
            ++revision_;
            ChatLine l;
            l.sender = from.nickname;
            l.name = shownText(from.nickname);
            l.text = shownText(text);
            l.own = !from.remote;
            latest_ = l;
            publicLines.add(std::move(l));
        } else if (e.category == ChatError::kChatBan) {
            infoLine(publicLines, shownText(e.reason));
        } else {
            infoLine(whisperLines, caption("chat.info.refused"));
        }
    };
    chat.onWhisper = [this](const ChatError& e, const Participant& from, const Participant& to,
                            const std::string& text) {
        if (e.category != ChatError::kSuccess) {
            infoLine(whisperLines,
                     e.category == ChatError::kChatBan ? shownText(e.reason) : caption("chat.info.refused"));
            return;
        }
        ++revision_;
        ChatLine l;
        l.whisper = true;
        l.text = shownText(text);
        // A whisper the player sent arrives here too: its sender stays empty and the name shows
        // whom it went to.
        if (from.remote) {
            l.sender = from.nickname;
            l.name = caption("chat.from", shownText(from.nickname));
        } else {
            l.name = caption("chat.to", shownText(to.nickname));
        }
        whisperLines.add(std::move(l));
    };
}

void ChatSession::start() {
    if (!client_.isInitialized() && !client_.initialize().ok()) return;
    // Each visit of the lobby puts a player who is out of the channels into one, as the first did.
    if (!joined()) autoJoined_ = false;
    // The chat rules need the player's own nickname to turn down a whisper to oneself, so it is
    // fetched before any line is read.
    if (own_.empty()) {
        backend::Reply me = client_.userInfo();
        if (me.ok() && me.json.is_object() && me.json["row"].is_object())
            own_ = me.json["row"].value("nickname", std::string());
    }
    install();
    refreshBlocked();
    backend::Reply st = client_.chat().status();
    // Once seen open, the service counts as open for the rest of the session, so a failed status
    // reply on a later visit does not stop the channel listing.
    open_ = open_ || (st.ok() && st.json.is_object() &&
                      st.json.value("/chatServerStatus/chatServer"_json_pointer, std::string()) == "y");
    if (open_) refreshChannels();
}

// The list is emptied before asking, so a failed reply leaves no channels instead of old ones. An
// index meant for joinChannel() holds only until the next refresh.
void ChatSession::refreshChannels() {
    if (!open_) return;
    ++revision_;
    channels_.clear();
    backend::Reply r = client_.chat().channelList(ChannelType::Public);
    if (!r.ok() || !r.json.is_object() || !r.json["rows"].is_array()) return;
    for (const auto& row : r.json["rows"]) {
        ChannelNode n;
        n.uuid = row.value("uuid", std::string());
        n.host = row.value("serverHostName", std::string());
        n.alias = shownText(row.value("alias", std::string()));
        n.members = row.value("joinedUserCount", 0);
        n.seats = row.value("maxUserCount", 0);
        const std::string port = row.value("serverPort", std::string());
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The port must be a number to its last character and fit 16 bits: "80a" stops early, an
        // empty text does not parse and "70000" is too large. Such rows are skipped, so positions
        // in channels_ may differ from the reply's rows.
        if (ec != std::errc() || end != port.data() + port.size() || value > 65535) continue; // unusable
        n.port = static_cast<std::uint16_t>(value);
        channels_.push_back(std::move(n));
    }
    if (autoJoined_ || joined()) return;
    // Only the first channel with a free seat is tried. After a failure the flag stays false and
    // the next refresh tries again; after a success it holds back further automatic joins until
    // leave() or start() clears it.
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (!channels_[i].full()) {
            autoJoined_ = joinChannel(i);
            return;
        }
}

// A row without counts has 0 members of 0 seats and so counts as full. The alias and seats change
// only once the join has succeeded.
bool ChatSession::joinChannel(std::size_t index) {
    if (index >= channels_.size() || channels_[index].full()) return false;
    const ChannelNode& n = channels_[index];
    if (joined()) client_.chat().leave(ChannelType::Public);
    ChatError e = client_.chat().join(ChannelType::Public, n.host, n.port, n.uuid);
    if (e.category != ChatError::kSuccess) return false;
    alias_ = n.alias;
    seats_ = n.seats;
    ++revision_;
    return true;
}

void ChatSession::leave() {
    ++revision_;
    client_.chat().leave(ChannelType::Public);
    autoJoined_ = false; // coming back to the panel joins again
}

void ChatSession::poll() {
    if (client_.isInitialized()) client_.chat().poll();
}

// The answer may come after the session is gone, so the callback holds a weak pointer that expires
// with alive_ and checks it before touching a member. The nickname is copied because the caller's
// string may be gone too.
void ChatSession::block(const std::string& nickname) {
    std::weak_ptr<bool> alive = alive_;
    client_.chat().block(nickname, [this, alive, nickname](bool ok) {
        if (alive.expired()) return;
        infoLine(whisperLines,
                 ok ? caption("chat.info.blocked", shownText(nickname)) : caption("chat.info.noSuchName"));
    });
}

void ChatSession::refreshBlocked() {
    client_.chat().refreshBlocked(); // on failure the device's copy stands
    ++revision_;
}

void ChatSession::unblock(const std::string& nickname) {
    infoLine(whisperLines, client_.chat().unblock(nickname)
                               ? caption("chat.info.unblocked", shownText(nickname))
                               : caption("chat.info.notBlocked"));
}

// Commands work from the public field as well: "/w Bob hi" becomes a whisper to Bob with the text
// "hi". An empty or overlong line gives None and is dropped without an answer. For Info, the text
// is a caption key, not words to show.
void ChatSession::submit(const std::string& line, const std::string& whisperTo) {
    if (!client_.isInitialized()) return;
    const ChatCommand c =
        whisperTo.empty() ? readChatLine(line, own_) : readWhisperPanel(whisperTo, line, own_);
    switch (c.action) {
    case ChatAction::None:
        return;
    case ChatAction::Send:
        client_.chat().send(ChannelType::Public, c.text);
        return;
    case ChatAction::Whisper:
        client_.chat().whisper(c.target, c.text);
        return;
    case ChatAction::Block:
        block(c.target);
        return;
    case ChatAction::Unblock:
        unblock(c.target);
        return;
    case ChatAction::Info:
        infoLine(whisperLines, caption(c.text.c_str()));
        return;
    }
}

} // namespace social
