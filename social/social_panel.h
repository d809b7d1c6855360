// The lobby's social panel: three pages under the "Social" navigation button — the channel chat, the
// thumbs-up ranking and the guild island. The chat monitor (the object "chatMonitor", started at the end
// of the lobby's boot) owns the chat session, polls it every frame and redraws the pages' texts.
#pragma once

#include <memory>
#include <optional>

#include "engine/world.h"
#include "social/chat_session.h"
#include "social/island.h"
#include "social/rank_board.h"

namespace social {

inline constexpr int kShownPublicLines = 9;
inline constexpr int kShownWhisperLines = 3;
inline constexpr int kShownRankRows = 10;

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

    ChatSession* chat() { return chat_.get(); }
    Island* island() { return island_.get(); }
    const std::optional<RankBoard>& ranking() const { return rank_; }

    eng::ObjectRef pages[3];
    eng::ObjectRef alias, count, leaveLabel, input;
    eng::ObjectRef publicNames[kShownPublicLines], publicTexts[kShownPublicLines];
    eng::ObjectRef whisperTexts[kShownWhisperLines];
    eng::ObjectRef myName, myScore, myPlace;
    eng::ObjectRef rankRows[kShownRankRows];
    eng::ObjectRef rankNames[kShownRankRows], rankScores[kShownRankRows], rankPlaces[kShownRankRows];
    eng::ObjectRef foundPage, islandPage, islandName, islandModel, nameField;
    eng::ObjectRef stocks[4], made[4];

  private:
    void start();
    void drawChat();
    void drawRanking();
    void drawIsland();
    bool started_ = false;
    std::unique_ptr<ChatSession> chat_;
    std::unique_ptr<Island> island_;
    std::optional<RankBoard> rank_;
    std::string tribe_;
    int rankPage_ = 0;
    std::optional<std::int64_t> islandClock_; // server time when the island page was shown
    float islandShownAt_ = 0;
};

// Adds the social panel and the chat monitor to the lobby of this World.
void installSocialPanel(eng::World& world);

} // namespace social
