// The review prompt ("Load/Notification/StarChecker", built with the lobby's templates): asks the player to
// rate the game on its store page. The user bar opens it at the lobby start after three starts with new
// tickets (the saved review counter at 3). Any return to the game while it is open grants the review reward
// and closes it.
//
// The reward is claimed once per account on the back end (the "userInfo" column "reviewReward" goes from
// 0 to 1 in the same write that adds the money), so neither a second return during the closing
// animation nor a reinstall pays it twice.
#pragma once

#include "engine/world.h"

namespace tt {

class LobbySv;
class user;

inline constexpr int kReviewReward = 500;
inline constexpr const char* kReviewStorePage = "https://toytactics.invalid/review";

class LeaveComment : public eng::Component {
  public:
    LeaveComment() = default;
    LeaveComment(const LeaveComment&) = default;
    eng::Ref<::tt::LobbySv> LobbySv;
    int counting = 50;
    eng::Ref<::tt::user> user;
    bool bPaused = false;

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
    bool rewarded_ = false;
};

} // namespace tt
