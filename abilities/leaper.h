#pragma once
// The leapers (Nero, Rudolph): they move and attack in ballistic arcs instead of walking. A move leap
// flies the body from where it stands onto the move object; the toy's attack leaps fly the same way
// with their own speeds.

#include "abilities/unit_behaviour.h"
#include "battle/ballistic.h"

#include <string>

namespace tt {

class Leaper : public SliderToy {
  public:
    float max_height = 2.5f;
    std::string JumpSound = "Sound/Battle/Jump";
    std::string LandingSound = "Sound/Battle/Landing";

    void move(eng::Object* tile) override;
    void animAttack() override {} // the blow comes at the landing
    void Hitted(eng::Object*) override {}
    bool leaping() const { return leap_.running(); }
    bool travelling() const override { return gliding() || leaping(); }

  protected:
    // One flight step of the body along the arc, its time advanced by the frame time x factor; true
    // once it has come down.
    bool fly(const BallisticArc& arc, float& t, float factor);
    // Lands the body on the move object, stops running and turns it to its side's resting heading.
    void rest();
    void startLeap(eng::Routine r);
    eng::Routine leap_;

  private:
    eng::Routine moving(eng::Vec3 to);
};

} // namespace tt
