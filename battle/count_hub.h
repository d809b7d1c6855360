#pragma once
// CountHub: the turn timer of the battle screen. It counts the placement phase and each move phase
// down to the battle tick they run out at (as the battle state counts them), shows the time, warns in
// the last 5 seconds, tells the hub when the time has run out (on every client alike, at the same
// tick), offers the end-turn button and, after enough turns, the give-up button.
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
    // The time runs from now until the battle tick `endsAt` (the hub's battleTick()), one tick a step.
    void runUntil(long endsAt);
    void CloseTurn();
    void CloseTurnAi();
    void EndGame();
    static std::string ConvertWithZero(float value);
    // "mm:ss" of the seconds left, never below zero.
    static std::string display(float secondsLeft);

    TT_OPS(CountHub, eng::Component, TT_OP(CloseTurn), TT_OP(CloseTurnAi), TT_OP(EndGame))

  private:
    long ticksLeft_ = 0;
    // The time left as last shown: a guided stage (or a test) that sets timeLeft itself moves the end.
    float shown_ = -1;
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
