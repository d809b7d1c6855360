// The lobby's social panel: three pages under the "Social" navigation button — the channel chat, the
// thumbs-up ranking and the guild island. The chat monitor (the object "chatMonitor", started at the end
// of the lobby's boot) owns the chat session, polls it on an interval and redraws the pages' texts when
// what they show has changed. The chat page has four dialogs of its own: the channel list, the
// participant popup (whisper, block or unblock another player), the whisper panel and the blocked list.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "engine/world.h"
#include "social/chat_session.h"
#include "social/island.h"
#include "social/rank_board.h"

namespace social {

inline constexpr int kShownPublicLines = 9;
inline constexpr int kShownWhisperLines = 3;
inline constexpr int kShownMembers = 8;
inline constexpr int kShownRankRows = 10;
inline constexpr int kShownChannels = 6;
inline constexpr int kShownBlocked = 7;
// How often the chat asks the back end for new lines. Half a second reads as live to a player typing,
// and costs the service two requests a second per player in the lobby instead of one per frame. The
// player's own line asks at once, so what they send never waits on the interval.
inline constexpr float kChatPollSeconds = 0.5f;
// The island's counts move in whole minutes; once a second is plenty to keep them current.
inline constexpr float kIslandRedrawSeconds = 1.f;

// One of the chat's lists: a fixed set of rows over the lines kept, moved through by dragging on the
// list or turning the wheel over it (the list's ScrollView carries an empty content as tall as every
// line together; its scroll position picks the first line shown). A list left at its foot follows new
// lines; one scrolled back stays where the player put it.
struct ChatScroll {
    eng::ObjectRef view;
    int rows = 0;
    float rowHeight = 0;
    // The first of `count` lines shown.
    std::size_t first(std::size_t count) const;
    // Sizes the content for `count` lines; `toFoot` moves to the newest.
    void fit(std::size_t count, bool toFoot) const;
    bool atFoot(std::size_t count) const;
};

class SocialPanel : public eng::Component {
  public:
    void enabled() override;
    void update() override;

    void showPage(int page); // 0 chat, 1 ranking, 2 island
    void sendTyped();
    void leaveOrJoin();
    void openRanking();
    void pageRanking(int delta); // ten places a page
    void chooseTribe(const std::string& tribe) { tribe_ = tribe; }
    void foundIsland();
    void collectMine();

    // Chat dialogs.
    void openChannels();
    void pickChannel(int row);
    void closeChannels();
    void tapLine(bool whisperList, int row); // another player's line opens the participant popup
    void openParticipant(const std::string& nickname);
    void whisperSelected();
    void blockSelected();
    void closeParticipant();
    void openWhisper(const std::string& nickname);
    void sendWhisper();
    void closeWhisper();
    void openBlocked();
    void unblockRow(int row);
    void pageBlocked(int delta); // seven names a page
    void closeBlocked();

    ChatSession* chat() { return chat_; }
    Island* island() { return island_.get(); }
    const std::optional<RankBoard>& ranking() const { return rank_; }
    int chatDraws() const { return chatDraws_; } // times the chat page's texts were redrawn

    eng::ObjectRef pages[3];
    eng::ObjectRef alias, count, leaveLabel, input;
    eng::ObjectRef publicTaps[kShownPublicLines], publicNames[kShownPublicLines],
        publicTexts[kShownPublicLines];
    eng::ObjectRef whisperTaps[kShownWhisperLines], whisperNames[kShownWhisperLines],
        whisperTexts[kShownWhisperLines];
    eng::ObjectRef memberRows[kShownMembers];
    ChatScroll publicScroll, whisperScroll, memberScroll;
    // The newest public line on the lobby's main screen.
    eng::ObjectRef mainNickname, mainText;
    eng::ObjectRef channelPanel, channelRows[kShownChannels], channelAliases[kShownChannels],
        channelCounts[kShownChannels];
    eng::ObjectRef userPanel, userName, blockLabel;
    eng::ObjectRef whisperPanel, whisperTarget, whisperInput;
    eng::ObjectRef blockedPanel, blockedRows[kShownBlocked], blockedNames[kShownBlocked], blockedNone;
    eng::ObjectRef myName, myScore, myPlace, myNo;
    eng::ObjectRef topPlaces[3], topNames[3], topScores[3];
    eng::ObjectRef rankRows[kShownRankRows];
    eng::ObjectRef rankNames[kShownRankRows], rankScores[kShownRankRows], rankPlaces[kShownRankRows];
    eng::ObjectRef foundPage, islandPage, islandName, islandModel, nameField;
    eng::ObjectRef stocks[4], made[4];

  private:
    void start();
    void drawChat();
    void drawTicker();
    void followLines();
    void drawChannels();
    void drawBlocked();
    void drawRanking();
    void drawIsland();
    bool chatPageShown();
    bool started_ = false;
    ChatSession* chat_ = nullptr; // the game's (keptChatSession), lives on after the lobby
    std::unique_ptr<Island> island_;
    std::optional<RankBoard> rank_;
    std::string tribe_;
    int rankPage_ = 0;
    std::optional<std::int64_t> islandClock_; // server time when the island page was shown
    float islandShownAt_ = 0;
    float nextPoll_ = 0;
    // What the chat page shows: drawn again when the session's revision, the language or a list's first
    // shown line changes.
    std::optional<std::array<std::uint64_t, 5>> chatDrawn_;
    std::optional<std::uint64_t> tickerDrawn_;
    std::size_t publicCount_ = 0, whisperCount_ = 0, memberCount_ = 0; // as the lists were last fitted
    int chatDraws_ = 0;
    std::optional<std::pair<int, int>> rankDrawn_; // page and language
    float islandDrawnAt_ = -1;
    // The senders of the lines now on screen (empty: the line opens nothing).
    std::string publicSenders_[kShownPublicLines], whisperSenders_[kShownWhisperLines];
    bool toFoot_ = false; // the player's own line or command: its answer shows at once
    std::string selected_, whisperTo_;
    std::vector<std::string> blockedShown_;
    int blockedPage_ = 0;
};

// Adds the social panel and the chat monitor to the lobby of this World.
void installSocialPanel(eng::World& world);

} // namespace social
