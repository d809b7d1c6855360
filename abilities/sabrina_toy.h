#pragma once
// Sabrina, the queen whose shot pierces: from her tile it follows the step toward her target (the
// step as it is, two tiles away gives a step of two) for sixteen steps, striking every enemy unit and
// house on that line and the enemy castle once when a castle part lies on it. Her target score is
// the damage that line would deal.

#include "abilities/unit_behaviour.h"

#include <functional>

namespace tt {

class SabrinaToy : public SliderToy {
  public:
    eng::ObjectRef arrow; // the shot's effect on the body
    int headX = 0, headZ = 0;
    static constexpr int kReach = 16;

    void animAttack() override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object*) override {}

  protected:
    void setup() override;

  private:
    // Calls f(first child) for each occupied on-board tile of the line from her tile by (headX, headZ).
    void alongLine(const std::function<void(eng::Object& first)>& f) const;
    void aimAt(const eng::Object& target);
};

} // namespace tt
