#include "lobby/review_prompt.h"

#include "engine/animator.h"
#include "engine/ui.h"
#include "lobby/lobby_sv.h"
#include "lobby/user_bar.h"

namespace tt {

void LeaveComment::enabled() {
    if (!LobbySv)
        if (::tt::LobbySv* lobby = findLobbySv(world())) LobbySv = eng::Ref<::tt::LobbySv>(lobby);
}

void LeaveComment::starCount(int count) {
    counting = count;
    for (int i = 1; i <= 5; ++i)
        if (eng::Object* star = object().findChild("Box/Stars/Star" + std::to_string(i)))
            if (auto* img = star->getComponent<eng::Image>())
                img->color = i <= count ? eng::Color::rgb8(255, 214, 92) : eng::Color::rgb8(170, 180, 196);
    if (::tt::LobbySv* lobby = LobbySv.get()) lobby->SetCheckComment(count);
}

void LeaveComment::comment() {
    world().device().openUrl(kReviewStorePage);
    if (::tt::LobbySv* lobby = LobbySv.get()) lobby->SetCheckComment(counting);
}

void LeaveComment::notNow() {
    if (::tt::LobbySv* lobby = LobbySv.get()) lobby->SetCheckComment(0);
    Out();
}

void LeaveComment::Out() {
    if (auto* a = object().getComponent<eng::Animator>()) a->setBool("close", true);
}

void LeaveComment::Closed() {
    world().destroy(object());
}

void LeaveComment::paused(bool isPaused) {
    if (isPaused) {
        bPaused = true;
        return;
    }
    if (!bPaused) return;
    bPaused = false;
    // One reward per prompt: a second return while it closes pays nothing (and the back end pays once).
    if (!rewarded_) {
        rewarded_ = true;
        if (::tt::user* bar = user.get()) bar->rewardForComment();
    }
    Out();
}

} // namespace tt
