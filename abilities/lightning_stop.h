#pragma once
// The lightning mark: it stands on a unit's cell and holds that unit for three turns (tag "Respawn",
// so no scan for its side finds it, and no moves). It spreads at once to every unit of the same side
// around it, and each new mark spreads in turn, so one mark holds the whole connected group.
//
// The battle's state holds the same marks (rules/toys/lightning_mark.h) and gives the units back at
// the third turn start; the scene's marks follow the battle's turn starts, not a clock of their own:
// each mark waits under the hub's "EndTermAct" and looks at the turn count when a turn starts, so
// both clients release a group in the same tick, before any call of that turn.
//
// A mark remembers the move object it took hold of and releases only that one, wherever it stands
// then (its own ability may have carried it off the cell); a unit that died meanwhile leaves nothing
// to release, and a newcomer on the cell is never retagged. The tag and the move lock are set once,
// when the mark takes hold; at release the lock is lifted only if the unit was free to move when the
// mark took hold and no ability of its own (a crouch, a cage: both locks set) has locked it since.

#include "engine/component.h"
#include "engine/handle.h"

#include <string>
#include <string_view>

namespace tt {

class BattleHub;

class lightningStop : public eng::Component {
  public:
    eng::Ref<tt::BattleHub> BattleHub;
    int start = 0;
    bool check = false;
    std::string lightningBox; // the template the mark spreads
    eng::ObjectRef tile;
    eng::ObjectRef held; // the move object the mark holds
    static constexpr int kTurns = 3;
    static constexpr float kSpreadHeight = 0.6f;

    lightningStop();
    void enabled() override;
    // A turn has started: at the third after the mark took hold, it gives its unit back and goes.
    void endTermAct();

    TT_OPS(lightningStop, eng::Component, TT_OP(endTermAct))

  private:
    void spread();
    void hold();
    void release();
    bool lockedBefore_ = false;
    bool placed_ = false;
};

// The mark's template; each instance carries a lightningStop whose tag must be set before it is shown.
inline constexpr std::string_view kLightningMark = "Load/Ability/LightningMark";
void registerLightningMark(eng::World& w);

} // namespace tt
