#include "battle/count_hub.h"

#include <cmath>

#include "battle/battle_fx.h"
#include "battle/battle_hub.h"
#include "battle/toy_magazine.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "rules/ticks.h"

namespace tt {

tt::BattleHub* CountHub::hub() const {
    return BattleHub ? BattleHub.get() : findBattleHub(world());
}

std::string CountHub::ConvertWithZero(float value) {
    std::string s = std::to_string(static_cast<long>(value));
    return s.size() == 1 ? "0" + s : s;
}

std::string CountHub::display(float secondsLeft) {
    // Whole seconds, never below zero (the last frame of a countdown would otherwise read "00:59"),
    // with real minutes for phases longer than one.
    const float t = std::max(0.f, secondsLeft);
    const long whole = static_cast<long>(std::floor(t));
    return ConvertWithZero(static_cast<float>(whole / 60)) + ":" +
           ConvertWithZero(static_cast<float>(whole % 60));
}

void CountHub::showState() {
    const auto* h = hub();
    timeLeft = ticks::secondsOf(h ? h->timerLeft() : 0);
}

void CountHub::run() {
    showState();
    // The tick that started the timer steps the panel too, and counts.
    timeLeft += ticks::secondsOf(1);
    timeRunning = true;
}

void CountHub::update() {
    if (!timeRunning) return;
    showState();
    if (timeLeft > 0) {
        looks::setText(time.get(), display(timeLeft));
        if (timeLeft < 5 && !timeFire && looks::sfxOn(world())) {
            if (TimePot) looks::play(*TimePot, warningClip);
            timeFire = true;
        }
        return;
    }
    auto* h = hub();
    if (h && h->state().cycle.ended()) return;
    timeOut();
}

void CountHub::timeOut() {
    auto* h = hub();
    looks::setText(time.get(), "00:00");
    if (timeFire && TimePot) fx::stopSound(*TimePot);
    timeRunning = false;
    if (!h) return;
    h->timeRanOut();
    offerGiveUp();
}

void CountHub::offerGiveUp() {
    auto* h = hub();
    if (!h) return;
    const Side s = h->state().cycle.inTurn();
    if (s == Side::None || s != h->localSide() || h->state().turn <= h->state().giveUpTurn) return;
    if (isTutorialMatch(world())) return; // nothing to give up in the tutorial
    if (twoButton) twoButton->setActive(false);
    if (threeButton) threeButton->setActive(true);
}

bool CountHub::endTurnOpen() const {
    const auto* h = hub();
    return h && timeRunning && timeLeft < ticks::secondsOf(h->state().turnTicks) - 2;
}

void CountHub::CloseTurn() {
    auto* h = hub();
    if (!endTurnOpen() || h->state().cycle.ended()) return;
    const Side s = h->state().cycle.inTurn();
    if (s != Side::None && s == h->localSide()) {
        h->EndTurn(); // the timer stops when the turn change takes effect, on both clients alike
    }
    offerGiveUp();
}

void CountHub::CloseTurnAi() {
    auto* h = hub();
    if (!h || !timeRunning || h->state().cycle.inTurn() != Side::Blue || h->state().cycle.ended()) return;
    h->EndTurnAI();
}

void CountHub::EndGame() {
    if (!openResultScreen(world(), EndCanvas.get())) return;
    setEnabled(false);
}

void GuageHub::enabled() {
    moveGuage = {};
}

void GuageHub::guageStart() {
    stopAllRoutines();
    moveGuage = startRoutine(moving());
}

eng::Routine GuageHub::moving() {
    for (;;) {
        const float live = looks::fill(tagetBar.get());
        const float trail = looks::fill(loadingBar.get());
        if (live < trail) {
            looks::setBool(&object(), "guaged", true);
            // The trailing bar closes the gap at a speed that follows the gap itself, so it still
            // catches up when the live bar is nearly empty.
            const float step = std::max(0.6f * live, 0.6f * (trail - live) + 0.05f) * world().deltaTime();
            looks::setFill(loadingBar.get(), std::max(live, trail - step));
        } else {
            looks::setBool(&object(), "guaged", false);
            co_return;
        }
        co_await eng::wait(0.01f);
    }
}

} // namespace tt
