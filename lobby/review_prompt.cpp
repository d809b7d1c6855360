/*
 * Builds the star prompt and carries the player from choosing stars to the reward. A star press
 * recolours the row and saves the count, the rate button opens the store page, and the first
 * resume after a pause claims the reward and starts the closing. Counter and claim share one lobby
 * reference; when it is empty, nothing is saved or claimed, but the prompt still closes.
 */
#include "lobby/review_prompt.h"

#include "lobby/lobby_claims.h"
#include "lobby/small_popups.h"
#include "records/captions.h"
#include "ui/kit.h"

namespace tt {

namespace {

const eng::Color kStarOn = eng::Color::rgb8(255, 214, 90);
const eng::Color kStarOff = eng::Color::rgb8(90, 96, 110);

} // namespace

void LeaveComment::enabled() {
    if (!LobbySv) LobbySv = eng::Ref<tt::LobbySv>(findLobbySv(world()));
}

void LeaveComment::saveCounter(int value) {
    if (tt::LobbySv* lobby = LobbySv.get()) lobby->SetCheckComment(value);
}

// Lights the stars up to the pressed one: with count 3, children 0 to 2 get kStarOn, 3 and 4
// kStarOff.
void LeaveComment::starCount(int count) {
    counting = count;
    saveCounter(count);
    if (eng::Object* stars = object().findDescendant("Stars"))
        for (int i = 0; i < stars->childCount(); ++i)
            if (auto* img = stars->child(i)->getComponent<eng::Image>())
                img->color = i < count ? kStarOn : kStarOff;
}

void LeaveComment::comment() {
    world().device().openUrl(kReviewStorePage);
    saveCounter(counting);
}

void LeaveComment::notNow() {
    saveCounter(0);
    Out();
}

void LeaveComment::paused(bool isPaused) {
    if (isPaused) {
        bPaused = true;
        return;
    }
    // A resume counts only after a pause was seen; one that arrives first neither claims nor
    // closes.
    if (!bPaused) return;
    bPaused = false;
    // One payment per prompt; the back end keeps it to one per account.
    if (rewarded_) return;
    // Set before the claim and whatever its outcome, so a claim that is not granted is not
    // repeated by this prompt.
    rewarded_ = true;
    tt::LobbySv* lobby = LobbySv.get();
    if (lobby && claimReviewReward(world(), *lobby, reward) == ReviewReward::Granted) {
        if (onPaid)
            onPaid(reward);
        else if (eng::Object* canvas = object().parent())
            showAlert(world(), *canvas, Vaultmere::captionFor(world(), "review.thanks"));
    }
    Out();
}

void LeaveComment::Out() {
    ui::startClosing(object());
}

void LeaveComment::Closed() {
    world().destroy(object());
}

eng::Object& openReviewPrompt(eng::Object& canvas) {
    eng::Object& root = ui::popupRoot(canvas, kReviewPrompt);
    root.setActive(false);
    auto& prompt = root.addComponent<LeaveComment>();
    addPopupSounds(root);
    // The button handlers test this reference at each press, so a press after the prompt is gone
    // does nothing.
    const eng::Ref<LeaveComment> self(&prompt);
    eng::Object& board = ui::panel(root, "Board", {900, 760}, {0, 0}, eng::Color::white(), "UI/panel");
    ui::caption(board, "Title", "review.title", {800, 110}, {0, 280}, 54);
    ui::caption(board, "Text", "review.ask", {800, 90}, {0, 170}, 38, ui::kMutedInk);
    eng::Object& stars = ui::panel(board, "Stars", {800, 140}, {0, 40}, eng::Color::clear());
    for (int i = 1; i <= kReviewStars; ++i) {
        // The offset centres five stars: i = 1 gives -300, 3 gives 0, 5 gives 300. Another
        // kReviewStars needs another middle than 3.
        eng::Object& s = ui::iconButton(stars, "Star" + std::to_string(i), "Texture/star", {120, 120},
                                        {static_cast<float>(i - 3) * 150.f, 0}, [self, i] {
                                            if (LeaveComment* c = self.get()) c->starCount(i);
                                        });
        s.getComponent<eng::Image>()->color = kStarOff;
    }
    ui::button(board, "Comment", "review.rate", {380, 120}, {-200, -170}, {ui::Face::Flat, ui::kButton},
               [self] {
                   if (LeaveComment* c = self.get()) c->comment();
               });
    ui::button(board, "NotNow", "review.notNow", {380, 120}, {200, -170}, {ui::Face::Flat, ui::kInlay},
               [self] {
                   if (LeaveComment* c = self.get()) c->notNow();
               });
    root.setActive(true);
    return root;
}

} // namespace tt
