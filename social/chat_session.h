// The lobby chat over the back end's chat client: checks that the service is open, joins the first
// public channel with a free seat, turns the client's events into the public and whisper lists, and
// carries out what the player types (lines, whispers, block and unblock). The screen calls poll() once
// per frame; every event is handled there. Lines from other players are shown as plain, mended text
// and never act on anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/world.h"
#include "services/backend/client.h"
#include "social/chat_rules.h"

namespace social {

struct ChannelNode {
    std::string uuid, host, alias;
    std::uint16_t port = 0;
    int members = 0, seats = 0;
    bool full() const { return members >= seats; }
};

class ChatSession {
  public:
    // `ownNickname`: the signed-in player's, when known (else it is asked for at the start).
    ChatSession(eng::World& world, backend::Client& client, std::string ownNickname = {});
    ~ChatSession();
    ChatSession(const ChatSession&) = delete;
    ChatSession& operator=(const ChatSession&) = delete;

    // Status check, listing and (once per session, unless left) the automatic join.
    void start();
    void refreshChannels();
    bool joinChannel(std::size_t index); // false for a full or unknown channel
    void leave();
    void poll();
    // A line from the public field (`whisperTo` empty) or the whisper panel.
    void submit(const std::string& line, const std::string& whisperTo = {});

    bool open() const { return open_; }
    bool joined() const { return client_.chat().joined(); }
    const std::vector<ChannelNode>& channels() const { return channels_; }
    const std::string& alias() const { return alias_; }
    int members() const { return static_cast<int>(participants_.size()); }
    int seats() const { return seats_; }
    const std::vector<std::string>& participants() const { return participants_; }
    const std::string& ownNickname() const { return own_; }
    // The newest public line of the channel, the player's own too (empty before the first); the
    // lobby's main screen shows it.
    const std::optional<ChatLine>& latest() const { return latest_; }
    // Goes up whenever anything shown changes (lines, members, channel, the channel list), so the
    // screen redraws only then.
    std::uint64_t revision() const { return revision_; }

    // Blocking from the participant popup and the blocked list. The block follows the account; the
    // device's copy of the list names the blocked players as they are called now.
    void block(const std::string& nickname);
    void unblock(const std::string& nickname);
    bool isBlocked(const std::string& nickname) const { return client_.chat().isBlocked(nickname); }
    std::vector<std::string> blockedList() const { return client_.chat().blockedList(); }
    void refreshBlocked();

    ChatList publicLines, whisperLines;

  private:
    void install();
    void infoLine(ChatList& list, const std::string& text);
    std::string caption(const char* key, std::string_view value = {});

    eng::World& world_;
    backend::Client& client_;
    bool open_ = false;
    bool autoJoined_ = false;
    std::vector<ChannelNode> channels_;
    std::string alias_, own_;
    int seats_ = 0;
    std::vector<std::string> participants_;
    std::optional<ChatLine> latest_;
    std::uint64_t revision_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The game's chat session: one for as long as the same player is signed in on the World's back-end
// client, kept across the lobby's visits (a match in between leaves the player in the channel, with
// the lines and participants the lobby showed), made anew for another player.
ChatSession& keptChatSession(eng::World& world, backend::Client& client);

} // namespace social
