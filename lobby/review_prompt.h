// The review prompt: asks the player to rate the game on its store page and pays the review reward when
// the player comes back to the game. The payment is the back end's one-time claim (lobby_claims.h), so a
// second resume, a second prompt or a reinstall pays nothing more; the prompt pays at most once itself
// and closes after the first return.
//
//   tt::openReviewPrompt(canvas);   // the user bar, when the review counter says so
#pragma once

#include <functional>
#include <string>

#include "engine/world.h"
#include "lobby/lobby_claims.h"
#include "lobby/lobby_sv.h"

namespace tt {

inline constexpr const char* kReviewPrompt = "StarChecker";
inline constexpr const char* kReviewStorePage = "https://toytactics.invalid/review";
inline constexpr int kReviewStars = 5;
// The saved review counter after the store page was opened without a star chosen.
inline constexpr int kReviewOpenedStore = 50;

class LeaveComment : public eng::Component {
  public:
    eng::Ref<tt::LobbySv> LobbySv;
    int counting = kReviewOpenedStore;
    bool bPaused = false;
    int reward = kReviewReward; // the money paid for the review
    // Runs with the amount when the reward was paid now (the host shows the new balance and flies the
    // amount in); without it an alert thanks the player.
    std::function<void(int amount)> onPaid;

    void enabled() override;
    void paused(bool isPaused) override;
    void starCount(int count);
    void comment();
    void notNow();
    void Out();
    void Closed();

    TT_OPS(LeaveComment, eng::Component, TT_OP(starCount), TT_OP(comment), TT_OP(notNow), TT_OP(Out),
           TT_OP(Closed))

  private:
    void saveCounter(int value);
    bool rewarded_ = false;
};

// Builds the prompt under `canvas`, drawn over the rest, and shows it.
eng::Object& openReviewPrompt(eng::Object& canvas);

} // namespace tt
