// The chat part of the back-end client: public channels, whispers and blocking.
//
// Requests answer at once, except block (its answer comes through a callback on a later frame).
// Everything that other players cause (lines, whispers, joins and leaves) arrives only inside
// poll(), which the chat screen calls once per frame; the handlers run there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/backend/reply.h"

namespace backend {

class Client;

enum class ChannelType : std::uint8_t { Public = 0, Guild = 1, Private = 2 };

// A chat participant as events describe it; the empty value (no nickname) stands for "nobody".
struct Participant {
    std::string nickname;
    bool remote = false; // another player (false for the player's own events)
    bool empty() const { return nickname.empty(); }
};

// Error record of chat events and joins: category 0 = success, 12 = chat ban (reason shown).
struct ChatError {
    int category = 0;
    std::string reason;
    static constexpr int kSuccess = 0;
    static constexpr int kChatBan = 12;
};

class Chat {
  public:
    explicit Chat(Client& client);

    // json "chatServerStatus": {"chatServer": "y"} while the chat service is open.
    Reply status();
    // json "rows": [{"uuid", "joinedUserCount", "maxUserCount", "serverHostName", "serverPort" (decimal
    // text), "alias"}]; only the public type has channels.
    Reply channelList(ChannelType type);
    // Joins a channel (leaving the current one of that type); the join event follows in a poll.
    ChatError join(ChannelType type, const std::string& host, std::uint16_t port,
                   const std::string& channelUuid);
    void leave(ChannelType type);
    void send(ChannelType type, const std::string& text);
    void whisper(const std::string& nickname, const std::string& text);
    // Blocking: the service blocks the account behind a nickname, so a block outlives a rename and
    // never passes to whoever takes the old name; the poll leaves out the blocked accounts' lines and
    // whispers. The device keeps a copy of the blocked accounts' current nicknames under
    // "BlockedUserList" (joined by ","; nicknames cannot hold one), refreshed by every block, unblock
    // and refreshBlocked(). Blocking answers on a later frame: true when the nickname exists and is
    // now blocked. Unblocking answers at once: true when the account holding that nickname now was
    // blocked and no longer is.
    void block(const std::string& nickname, std::function<void(bool)> done);
    bool unblock(const std::string& nickname);
    bool refreshBlocked(); // the copy from the service; false when it could not be read
    bool isBlocked(const std::string& nickname) const;
    std::vector<std::string> blockedList() const;
    // The service's word filter: masks filtered words with `replacement` in delivered lines.
    void setFilter(bool on, std::string replacement = "*");
    // Notice texts shown for a player muted for repeating lines / timed out for not chatting.
    void setNotices(std::string repeatNotice, std::string idleNotice);
    const std::string& repeatNotice() const { return repeatNotice_; }
    const std::string& idleNotice() const { return idleNotice_; }

    // Delivers the pending events to the handlers below.
    void poll();
    bool joined() const { return !channel_.empty(); }
    const std::string& channel() const { return channel_; }

    std::function<void(const std::vector<Participant>&)> onParticipantList;
    std::function<void(const ChatError&, const Participant&)> onJoin;
    std::function<void(const ChatError&, const Participant&)> onLeave;
    std::function<void(const ChatError&, const Participant& sender, const std::string& text)> onChat;
    std::function<void(const ChatError&, const Participant& from, const Participant& to,
                       const std::string& text)>
        onWhisper;
    std::function<void(const std::string& what)> onException;

  private:
    friend class Client;
    void saveBlocked(const std::vector<std::string>& list);
    bool saveBlocked(const Reply& r); // the "blocked" list of a block, unblock or list reply
    struct Event {
        std::string kind; // "chat", "whisper", "join", "leave", "participants", "exception"
        ChatError error;
        Participant from, to;
        std::string text;
        std::vector<Participant> participants;
    };
    void dispatch(const Event& e);
    static Event makeEvent(std::string kind, ChatError error, Participant from, Participant to = {},
                           std::string text = {});

    Client& client_;
    std::string channel_;
    std::int64_t cursor_ = -1; // last event seen; -1 = not yet synchronised
    bool filterOn_ = false;
    std::string replacement_ = "*";
    std::string repeatNotice_;
    std::string idleNotice_;
    std::string ownNick_;
    std::vector<Event> local_; // events of the player's own requests, delivered at the next poll
};

} // namespace backend
