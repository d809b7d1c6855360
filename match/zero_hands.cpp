/*
 * Moves the thumbs of both sides and ends a turn's input with a count. HandControl::update and
 * ZeroAi set only the animator's bool "Fist"; the thumb value reaches ZeroM separately, through
 * ThumbsUp and ThumbsDown. ZeroM's stopHand is the shared switch: ZeroCountSfx sets it after the
 * last sound, and while it is set, touches and the computer's moves and guesses are skipped.
 */
#include "match/zero_hands.h"

#include "match/match_rules.h"
#include "match/match_ui.h"
#include "match/zero_m.h"

#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_view.h"

namespace tt {

// ---- thumbs ------------------------------------------------------------------------------------------

// A hand changes owner only when its owner gives it, and at first every hand is the room master's: the
// master gives the other side's hands to the other player.
void HandControl::check() {
    ToyMagazine* m = findToyMagazine(world());
    auto* v = object().getComponent<rooms::RoomView>();
    auto& rc = rooms::roomClient(world());
    // Only the master goes on, and only for a hand of the other side; the first player who is not
    // local receives it.
    if (!m || !v || side == m->wPlayer || !rc.isMasterClient()) return;
    for (int player : rc.room()->players)
        if (player != rc.localPlayer()) {
            v->transferOwnership(player);
            return;
        }
}

void HandControl::setThumb(int value) {
    ZeroM* z = ZeroManager.get();
    if (!z) return;
    // Writes nothing while side is neither code, so side has to be set before the animation
    // reports.
    if (side == kRedSide) (left_ ? z->leftThumbRed : z->rightThumbRed) = value;
    if (side == kBlueSide) (left_ ? z->leftThumbBlue : z->rightThumbBlue) = value;
}

void HandControl::ThumbsUp() {
    setThumb(1);
}
void HandControl::ThumbsDown() {
    setThumb(0);
}
void HandControl::ThumbsUpSound() {
    mui::playEffect(world(), &object(), ThumbsUpS);
}
void HandControl::ThumbsDownSound() {
    mui::playEffect(world(), &object(), ThumbsDownS);
}

void HandControl::update() {
    ZeroM* z = ZeroManager.get();
    if (!z || z->stopHand) return;
    if (networked_) {
        auto* v = object().getComponent<rooms::RoomView>();
        // While connected, only the owner moves a mirrored thumb; without a connection the local
        // touches do.
        if (rooms::roomClient(world()).isConnected() && (!v || !v->isMine())) return;
    } else if (movedByAi) {
        return;
    }
    eng::Input& in = world().input();
    const float width = static_cast<float>(world().options().screenWidth);
    auto inZone = [&](float x) { return left_ ? leftHandZone(x, width) : rightHandZone(x, width); };
    // Counts touches outside the zone too, because only a screen with no input at all forces the
    // thumb up below.
    bool any = false;
    int fist = -1; // -1 unchanged, 0 raise, 1 lower
    for (const eng::Touch& t : in.touches()) {
        any = true;
        if (!inZone(t.position.x)) continue;
        if (t.phase == eng::TouchPhase::Began) fist = 1;
        if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) fist = 0;
    }
    // A mouse stands in for one finger on a desktop.
    if (in.pointerHeld() || in.pointerDown() || in.pointerUp()) {
        any = true;
        if (inZone(in.pointerPosition().x)) {
            if (in.pointerDown()) fist = 1;
            if (in.pointerUp()) fist = 0;
        }
    }
    // Raises a thumb whose lift was missed, for example while stopHand was set or because the
    // finger left the zone first.
    if (!any) fist = 0;
    if (fist >= 0) mui::setBool(&object(), "Fist", fist == 1);
}

// ---- computer hands ----------------------------------------------------------------------------------

void ZeroAi::enabled() {
    ToyMagazine* m = findToyMagazine(world());
    if (!m || !m->blueTeamAI || m->Tutorial) return;
    // Without this flag update would raise the blue thumbs again whenever the screen is not
    // touched.
    if (auto* h = RightHandMAI_.get()) h->movedByAi = true;
    if (auto* h = LeftHandMAI_.get()) h->movedByAi = true;
    startRoutine(guess());
    startRoutine(hand(lAni));
    startRoutine(hand(rAni));
}

eng::Routine ZeroAi::guess() {
    for (;;) {
        // During a freeze the loop only waits, so it resumes by itself once stopHand is cleared.
        if (ZeroM* z = ZeroM_.get(); z && !z->stopHand) z->SKarmyNum = world().random().range(1, 5);
        co_await eng::wait(world().random().range(1.2f, 3.2f));
    }
}

// ani is taken by value so that the routine keeps its own copy across each co_await.
eng::Routine ZeroAi::hand(eng::ObjectRef ani) {
    for (;;) {
        if (ZeroM* z = ZeroM_.get(); z && !z->stopHand)
            mui::setBool(ani.get(), "Fist", world().random().range(0, 2) == 0);
        co_await eng::wait(world().random().range(1.2f, 3.2f));
    }
}

// ---- count-down --------------------------------------------------------------------------------------

void ZeroCountSfx::created() {
    // Silent with effects off, but the count still runs and freezes the hands.
    bool on = mui::effectsOn(world());
    for (auto* s : {&one, &two, &three, &zero})
        mui::enableSound(s->get(), on);
}

void ZeroCountSfx::started() {
    mui::play(one.get());
    // The delays all count from here, not from one another: with the defaults, sounds play at 0,
    // 0.8, 1.6 and 2.4 s and the hands freeze at 3.2 s.
    callLater("twoStart", twot);
    callLater("threeStart", threet);
    callLater("fourStart", zerot);
}

void ZeroCountSfx::twoStart() {
    mui::play(two.get());
}
void ZeroCountSfx::threeStart() {
    mui::play(three.get());
}
void ZeroCountSfx::fourStart() {
    mui::play(zero.get());
    callLater("stopHand", 0.8f);
}

void ZeroCountSfx::stopHand() {
    // Found by object name, since this component holds no reference to ZeroM; without that object
    // nothing freezes.
    if (eng::Object* o = world().find("ZeroM"))
        if (auto* z = o->getComponent<ZeroM>()) z->stopHand = true;
}

// ---- hand sounds -------------------------------------------------------------------------------------

void ZeroSound::SoundTime() {
    mui::playEffect(world(), &object());
}
void ZeroSound::HandsIn() {
    mui::playEffect(world(), &object(), HandsInSound);
}
void ZeroSound::HandsStop() {
    mui::playEffect(world(), &object(), HandsStopSound);
}
void ZeroSound::HandsEngine() {
    mui::playEffect(world(), &object(), HandsEngineSound);
}

} // namespace tt
