#include <algorithm>
#include <cmath>

#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "match/battle_ai.h"

namespace tt {
namespace {

// A body closer than this to its stop (on the board plane) has arrived there.
constexpr float kArrived = 0.1f;

float flatDistance(eng::Vec3 a, eng::Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

} // namespace

void BattleAiMove::enabled() {
    if (!ToyMagazine) ToyMagazine = findToyMagazine(world());
    if (!BattleAi) BattleAi = object().getComponent<tt::BattleAi>();
    if (!BattleAiSpotList) BattleAiSpotList = object().getComponent<tt::BattleAiSpotList>();
}

void BattleAiMove::startMove() {
    if (!CountHub || !CountHub->timeRunning) return;
    if (mToy) stopRoutine(mToy);
    movingIn = true;
    ++checkCount;
    mToy = startRoutine(moving());
}

void BattleAiMove::stopMove() {
    stopAllRoutines();
    mToy = {};
    sToy = {};
    movingIn = false;
}

void BattleAiMove::stopMoving() {
    stopMove();
}

void BattleAiMove::startSpawn() {
    if (sToy) stopRoutine(sToy);
    const int n = static_cast<int>(spList.size());
    for (int i = 0; i < n; ++i)
        std::swap(spList[i], spList[battleRandomOf(world()).range(i, n)]);
    sToy = startRoutine(spawning());
}

bool BattleAiMove::queued(const eng::Object* tile) const {
    return std::any_of(spList.begin(), spList.end(),
                       [tile](const spawnList& e) { return e.site.get() == tile; });
}

void BattleAiMove::endPhase() {
    stopAllRoutines();
    mToy = {};
    movingIn = false;
    if (CountHub) CountHub->CloseTurnAi();
}

// One planned unit: moves it toward its next stop when the stop is free, the energy suffices (more
// than the price: an equal amount is not enough) and the unit is not lying in its tomb.
bool BattleAiMove::tryMove(eng::Object& body, std::vector<eng::ObjectRef>& stops) {
    tt::BattleHub* hub = BattleHub.get();
    auto* u = body.getComponent<tt::toy>();
    eng::Object* move = u ? u->move.get() : nullptr;
    if (!u || !move || stops.empty() || !stops.front()) return false;
    bool second = false;
    eng::Object* target = stops.front().get();
    if (flatDistance(body.transform().position(), target->transform().position()) < kArrived) {
        if (stops.size() < 2) return false;
        target = stops[1].get();
        second = true;
    }
    if (!target) return false;
    const eng::Object* hips = body.findChild("Hips_jnt");
    const bool usable =
        target->childCount() == 0 && u->moveEnergy < hub->energyCount && hips && hips->activeSelf();
    if (!usable) return false;
    hub->MovingToyAI(target->name(), move->name(), u->moveEnergy);
    if (move->parent() != target) {
        // The hub refused the move (the board changed under the plan): this unit's plan is over.
        stops.clear();
        return false;
    }
    if (second) stops.erase(stops.begin());
    return true;
}

bool BattleAiMove::moveStep() {
    tt::BattleHub* hub = BattleHub.get();
    if (!hub) return false;
    for (size_t i = 0; i < toyPot.size() && i < tilePot.size(); ++i) {
        eng::Object* body = toyPot[i].get();
        if (!body || body->destroyed() || tilePot[i].empty()) continue;
        if (tryMove(*body, tilePot[i])) return true;
        // Not usable: when no planned unit could pay for any move, blue's phase is over.
        const bool affordable = std::any_of(toyPot.begin(), toyPot.end(), [&](const eng::ObjectRef& r) {
            auto* pu = r ? r->getComponent<tt::toy>() : nullptr;
            return pu && pu->moveEnergy < hub->energyCount;
        });
        if (!affordable && CountHub && CountHub->timeRunning) {
            endPhase();
            return false;
        }
    }
    // Nothing moved. An empty plan waits for the timer; otherwise re-plan (a bounded number of times in
    // a phase) or end the phase.
    if (toyPot.empty() || !CountHub || !CountHub->timeRunning || !movingIn) return true;
    if (checkCount >= kReplanAfterStarts && replans < kMaxReplansPerTurn && BattleAi) {
        ++replans;
        movingIn = false;
        stopAllRoutines();
        BattleAi->TeamMove();
        return false;
    }
    checkCount = 0;
    endPhase();
    return false;
}

eng::Routine BattleAiMove::moving() {
    while (moveStep())
        co_await eng::wait(battleRandomOf(world()).range(0.5f, 1.3f));
}

bool BattleAiMove::spawnPhase() const {
    tt::BattleHub* hub = BattleHub.get();
    return hub && (hub->termStatue() == "all" || (hub->termStatue() == "blue" && !hub->attackPhaseStarted()));
}

eng::Routine BattleAiMove::spawning() {
    for (;;) {
        tt::BattleHub* hub = BattleHub.get();
        if (!hub) co_return;
        if (spList.empty()) {
            sToy = {};
            if (hub->termStatue() == "blue" && !hub->attackPhaseStarted() && BattleAi) BattleAi->TeamMove();
            co_return;
        }
        // Placements left over when the placement ended wait for blue's next move phase.
        if (!spawnPhase()) {
            sToy = {};
            co_return;
        }
        spawnList e = spList.front();
        spList.erase(spList.begin());
        eng::Object* tile = e.site.get();
        if (e.team == "blue" && tile) {
            const int before = tile->childCount();
            if (before == 0) hub->blueTeamSpawnAI(tile->name(), e.toy.slot);
            // A tile taken since it was queued, or a placement the hub refused: the recruit waits.
            if (before != 0 || tile->childCount() == 0)
                if (BattleAiSpotList) BattleAiSpotList->giveBack(e.toy);
        }
        eng::Object* team = hub->blueTeam.get();
        if (hub->termStatue() == "blue" && team && team->childCount() >= kUnitCap) {
            // Enough units: the rest of the queue goes back to the army for later turns.
            if (BattleAiSpotList)
                for (auto it = spList.rbegin(); it != spList.rend(); ++it)
                    BattleAiSpotList->giveBack(it->toy);
            spList.clear();
            sToy = {};
            if (BattleAi) BattleAi->TeamMove();
            co_return;
        }
        co_await eng::wait(battleRandomOf(world()).range(0.3f, 0.7f));
    }
}

} // namespace tt
