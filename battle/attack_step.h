#pragma once
// What the battle hub asks of a unit behaviour (which lives in abilities/, above battle/) while it
// holds relayed calls back: whether one step of the unit's attack (a strike, a shot, a leap, a dash)
// is under way on this client. A step ends at its hit frame or landing; between two steps of one
// attack the unit waits for its next order and no step is under way.

namespace tt {

class AttackStepState {
  public:
    virtual bool stepUnderWay() const = 0;

  protected:
    AttackStepState() = default;
    AttackStepState(const AttackStepState&) = default;
    AttackStepState& operator=(const AttackStepState&) = default;
    ~AttackStepState() = default;
};

} // namespace tt
