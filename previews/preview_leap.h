#pragma once
// The leap of a preview actor (a rider onto its target and home, a dog at an enemy and back): the
// ballistic arc of the shots, aimed from where the actor is, flown one frame at a time at a clock
// `factor` times the scene's. The flight ends at the first frame that finds the actor at the landing
// height or lower; an apex below either end is raised by the arc itself, so a leap never goes NaN.
//
//   leap.aim(rider.transform().position(), target.transform().position(), kApex);
//   ...each frame: if (leap.fly(rider, dt, 3.2f)) { ...landed... }
//
// RiderScript is the story of a mounted leaper (Rudolph, Nero): leapAt sends the rider at a target,
// the landing calls landed(), the way home ends in home().

#include <string>

#include "engine/handle.h"
#include "engine/math.h"
#include "previews/script_frame.h"
#include "rules/ballistic.h"

namespace eng {
class Object;
}

namespace tt {

struct PreviewLeap {
    BallisticArc arc;
    float elapsed = 0;

    void aim(eng::Vec3 from, eng::Vec3 to, float apex) {
        arc = aimArc(from, to, apex);
        elapsed = 0;
    }
    // One frame of flight: the actor faces its next point and stands on it. True once it has landed
    // (it is then left where it came down).
    bool fly(eng::Object& who, float dt, float factor);
    static bool landed(const eng::Object& who);
};

class RiderScript : public SceneScript {
  public:
    eng::ObjectRef SetDownPosition; // where the way home comes down: the take-off spot
    eng::ObjectRef attackEffect;    // the glow the rider carries on the way out
    eng::ObjectRef horse;           // the mount, which runs and strikes with the rider
    float max_height = 2.5f;
    std::string jumpSound = "Sfx/Jump", landingSound = "Sfx/Landing";
    bool attacked = false; // false on the way out, true on the way home

    static constexpr float kOutClock = 3.2f, kHomeClock = 2.2f;

    void update() override;
    bool leaping() const { return leaping_; }

  protected:
    virtual eng::Object* rider() const = 0;
    // The take-off at `target` with the step word `word`; the take-off spot is remembered for the
    // way home (`rememberHome` false keeps the one remembered before).
    void leapAt(eng::Object* target, const std::string& word, bool rememberHome = true);
    // The way home from where the rider came down.
    void leapHome();
    // The rider came down on the target of the word: the blows, then leapHome() or a new leapAt().
    virtual void landed() = 0;
    // The rider is home, turned back to his resting heading.
    virtual void home() = 0;
    void stopLeap();

  private:
    PreviewLeap leap_;
    bool leaping_ = false;
};

} // namespace tt
