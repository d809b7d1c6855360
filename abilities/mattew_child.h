#pragma once
// Matthew's clone figure: a figure that starts its attack clip once, the frame its enemy comes within
// reach, and lets its puff go when the clip reaches its blow ("attacked"). It answers none of the
// battle's operations; the objects it stands with set its enemy and its puff.

#include "engine/component.h"
#include "engine/handle.h"

namespace tt {

class mattewChild : public eng::Component {
  public:
    static constexpr float kReach = 3; // closer than this the figure attacks

    eng::ObjectRef enemy; // what the figure waits for
    eng::ObjectRef puff;  // the puff effect, a child of the figure until the blow
    bool attack = false;  // the attack clip has been started: the figure attacks once in its life

    void update() override;
    // The attack clip's blow: the puff is left standing where it is, on its own, and shown.
    void attacked();

    TT_OPS(mattewChild, eng::Component, TT_OP(attacked))
};

} // namespace tt
