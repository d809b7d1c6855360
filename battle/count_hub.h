#pragma once
// CountHub: the turn timer of the battle screen. It shows what is left of the placement phase or the
// move phase by the battle state's timer (the tick it runs out at, against the battle's tick), so both
// clients show the same number at the same tick whatever their frame rates; it warns in the last 5
// seconds, tells the hub when the time has run out (on every client alike, at the same tick), offers
// the end-turn button and, after enough turns, the give-up button.
// GuageHub: the energy gauge's trailing bar, which slides down after the live bar when energy is spent.

#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace tt {

class BattleHub;

class CountHub : public eng::Component {
  public:
    float timeLeft = 120;
    bool timeRunning = false;
    eng::ObjectRef time; // the time display (a text)
    eng::Ref<tt::BattleHub> BattleHub;
    bool timeFire = false;
    eng::ObjectRef TimePot; // plays the warning sound
    std::string warningClip = "Sound/Battle/TimeWarning";
    eng::ObjectRef twoButton;
    eng::ObjectRef threeButton;
    eng::ObjectRef EndCanvas;

    void update() override;
    // The hub has started a timer in its state: the panel shows it from now on.
    void run();
    // The end-turn button takes: the timer runs and the turn is more than 2 s old.
    bool endTurnOpen() const;
    void CloseTurn();
    void CloseTurnAi();
    void EndGame();
    static std::string ConvertWithZero(float value);
    // "mm:ss" of the seconds left, never below zero.
    static std::string display(float secondsLeft);

    TT_OPS(CountHub, eng::Component, TT_OP(CloseTurn), TT_OP(CloseTurnAi), TT_OP(EndGame))

  private:
    // The seconds shown from the state's timer at this tick (a step's own tick still counts: the time
    // runs out in the step of the timer's last tick).
    void showState();
    void timeOut();
    void offerGiveUp();
    tt::BattleHub* hub() const;
};

class GuageHub : public eng::Component {
  public:
    eng::ObjectRef loadingBar; // the trailing bar
    eng::ObjectRef tagetBar;   // the live energy bar
    eng::RoutineHandle moveGuage;

    void enabled() override;
    void guageStart();

    TT_OPS(GuageHub, eng::Component, TT_OP(guageStart))

  private:
    eng::Routine moving();
};

} // namespace tt
