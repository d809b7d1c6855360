#include "match/computer_part.h"

#include <memory>
#include <string_view>

#include "battle/battle_hub.h"
#include "battle/battle_scene.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "records/saver.h"
#include "rules/computer/computer_seat.h"
#include "rules/stat_book.h"

namespace tt {
namespace {

bool standsOnBoard(std::string_view tag) {
    return tag == "redTile" || tag == "blueTile" || tag == "redCastle" || tag == "blueCastle" ||
           tag == "redHouse" || tag == "blueHouse";
}

// The map's obstacles are laid from the battle's seed on this client and are not in the log's header:
// the seat takes them off the board before anything else stands there.
void blockObstacles(ComputerSeat& seat, const BattleHub& hub) {
    for (int x = 0; x <= hub.CubeX; ++x)
        for (int z = 0; z <= hub.CubeZ; ++z) {
            const eng::Object* t = hub.tile({x, z});
            if (!t || seat.state().cell({x, z}).castle) continue;
            for (int i = 0; i < t->childCount(); ++i)
                if (!standsOnBoard(t->child(i)->tag())) {
                    seat.block({x, z});
                    break;
                }
        }
}

} // namespace

void addComputerPart(eng::World& world) {
    addBattleScenePart(world, "ComputerSeat", [](eng::World& w, eng::Object& hubObject) {
        auto* hub = hubObject.getComponent<BattleHub>();
        ToyMagazine* rec = findToyMagazine(w);
        if (!hub || !rec || !rec->blueTeamAI) return;
        // Made at the first tick start, once the hub's log carries the match's header.
        hub->computerSeat = [&w, seat = std::shared_ptr<ComputerSeat>()](const BattleHub& h) mutable {
            if (!seat) {
                seat = std::make_shared<ComputerSeat>(h.callLog(), statBookOf(Vaultmere::Saver::of(w)));
                blockObstacles(*seat, h);
            }
            return seat->callsAt(h.battleTick(), h.callLog());
        };
    });
}

} // namespace tt
