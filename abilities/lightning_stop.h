#pragma once
// The lightning mark: it stands on a unit's cell and holds that unit for three turns (tag "Respawn",
// so no scan for its side finds it, and no moves). It spreads at once to every unit of the same side
// around it, and each new mark spreads in turn, so one mark holds the whole connected group.
//
// A mark remembers the move object it took hold of and releases only that one, only while it still
// stands on the mark's cell; a unit that died meanwhile leaves nothing to release, and a newcomer on
// the cell is never retagged. The tag and the move lock are set once, when the mark takes
// hold; at release the lock is lifted only if the unit was free to move when the mark took hold and
// no ability of its own (a crouch, a cage: both locks set) has locked it since.

#include "engine/component.h"
#include "engine/handle.h"

#include <string>
#include <string_view>

namespace tt {

class BattleHub;

class lightningStop : public eng::Component {
  public:
    eng::Ref<tt::BattleHub> BattleHub;
    eng::RoutineHandle countTurn;
    int start = 0;
    bool check = false;
    std::string lightningBox; // the template the mark spreads
    eng::ObjectRef tile;
    eng::ObjectRef held; // the move object the mark holds
    static constexpr int kTurns = 3;
    static constexpr float kSpreadHeight = 0.6f;

    lightningStop();
    void enabled() override;

  private:
    eng::Routine count();
    void hold();
    void release();
    bool lockedBefore_ = false;
    bool placed_ = false;
};

// The mark's template; each instance carries a lightningStop whose tag must be set before it is shown.
inline constexpr std::string_view kLightningMark = "Load/Ability/LightningMark";
void registerLightningMark(eng::World& w);

} // namespace tt
