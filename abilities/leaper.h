#pragma once
// The leapers (Nero, Rudolph): they move and attack in ballistic arcs instead of walking. A move leap
// flies the body from where it stands onto the move object; an attack leap flies onto the target, and
// unless the toy stays where it came down (Nero's chain), the one flight home brings it back.
//
// Every leap is aimed from where the body is when it takes off; the height the body is then put at
// (0 for the leap out, 1 for the leap home) is only its first picture, which the first flight step
// replaces with the arc's own point. The arc's clock runs faster than the scene's by a factor of each
// leap: a leap between two tiles lasts about 0.95 s as a move, 0.71 s out and 0.89 s home.

#include "abilities/unit_behaviour.h"
#include "rules/ballistic.h"

#include <string>

namespace tt {

class Leaper : public SliderToy {
  public:
    float max_height = 2.5f;
    std::string JumpSound = "Sound/Battle/Jump";
    std::string LandingSound = "Sound/Battle/Landing";
    std::string jumpEffect; // shown on the move object's tile at an attack's take-off, when set

    static constexpr float kMoveClock = 1.5f;
    static constexpr float kOutClock = 2.f;
    static constexpr float kHomeClock = 1.6f;

    void move(eng::Object* tile) override;
    // The attack leap onto the target; without a target the attack ends at once.
    void attack() override;
    void animAttack() override {} // the blow comes at the landing
    void Hitted(eng::Object*) override {}
    bool leaping() const { return leap_.running(); }
    bool travelling() const override { return gliding() || leaping(); }

  protected:
    // The blow where the leap out came down on `target` (which may be gone by then). True: fly home
    // and end the attack there; false: the toy has taken over from here (it stays, and its attack is
    // ended or goes on by its own order).
    virtual bool landed(eng::ObjectRef target) = 0;
    // One flight step of the body along the arc, its time advanced by the frame time x factor; true
    // once it has come down.
    bool fly(const BallisticArc& arc, float& t, float factor);
    // Lands the body on the move object, stops running and turns it to its side's resting heading.
    void rest();
    void startLeap(eng::Routine r);
    eng::Routine leap_;

  private:
    eng::Routine moving(eng::Vec3 to);
    eng::Routine attacking(eng::ObjectRef target, eng::Vec3 to);
};

} // namespace tt
