#include "abilities/lightning_stop.h"

#include "abilities/ability_kit.h"

#include "battle/battle_hub.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "engine/world.h"
#include "rules/board.h"

namespace tt {

namespace {
bool isSideTag(const std::string& t) {
    return t == "redTile" || t == "blueTile";
}

tt::toy* bodyRecord(eng::World& w, const std::string& sideTag, const eng::Object& move) {
    return kit::unitNamed(w.find(teamObjectName(sideTag == "redTile" ? Side::Red : Side::Blue)), move.name());
}
} // namespace

lightningStop::lightningStop() : lightningBox(kLightningMark) {}

void lightningStop::enabled() {
    if (placed_) return;
    placed_ = true;
    BattleHub = board::hub(world());
    tt::BattleHub* hub = BattleHub.get();
    start = hub ? hub->state().turn : 0;
    if (isSideTag(object().tag())) {
        eng::Object* cell = board::tileUnder(world(), object());
        tile = cell;
        eng::Object* first = board::occupant(cell);
        if (first && first->tag() == object().tag()) {
            held = first;
            if (tt::toy* unit = bodyRecord(world(), object().tag(), *first)) lockedBefore_ = unit->lockMove;
            hold();
        }
    }
    // Outside a battle there is no turn to wait for: the mark goes at once.
    if (!hub || !hub->EndTermAct) {
        release();
        world().destroy(object());
        return;
    }
    object().setParent(hub->EndTermAct.get());
    spread();
}

void lightningStop::endTermAct() {
    const tt::BattleHub* hub = BattleHub.get();
    if (hub && hub->state().turn < start + kTurns) return;
    release();
    world().destroy(object());
}

// Once, when the mark is placed: what other abilities write on the unit meanwhile (a disguise's
// turn-start tag, a tomb's side tag, a cage's locks) stays as they wrote it.
void lightningStop::hold() {
    eng::Object* m = held.get();
    if (!m) return;
    m->setTag("Respawn");
    if (tt::toy* unit = bodyRecord(world(), object().tag(), *m)) unit->lockMove = true;
}

void lightningStop::release() {
    eng::Object* m = held.get();
    // Only the unit the mark took hold of, and only while it is not dying. A unit that set its own tag
    // meanwhile (Edgar's disguise at a turn start) keeps that tag, but the mark's move lock goes all
    // the same.
    if (m && !m->destroyed()) {
        tt::toy* unit = bodyRecord(world(), object().tag(), *m);
        const bool dying = unit ? unit->dying() && unit->lives <= 0 : m->tag() == "death";
        if (!dying) {
            if (m->tag() == "Respawn") m->setTag(object().tag());
            if (unit && !lockedBefore_ && !unit->lockAttack) unit->lockMove = false;
        }
    }
    held.reset();
}

// At once, when the mark is placed: a copy on every cell around whose unit is of the held side and not
// held yet; each copy spreads in its turn as it is placed.
void lightningStop::spread() {
    if (check || !isSideTag(object().tag())) return;
    check = true;
    const int x = transform().tileX(), z = transform().tileZ();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
            eng::Object* cell = board::tileAt(world(), x + dx, z + dz);
            eng::Object* first = board::occupant(cell);
            if (!first || first->tag() != object().tag() || !world().templates().has(lightningBox)) continue;
            tile = cell;
            eng::Object* mark = world().instantiate(
                lightningBox, {static_cast<float>(x + dx), kSpreadHeight, static_cast<float>(z + dz)},
                eng::Quat::identity(), BattleHub->EndTermAct.get());
            if (!mark) continue;
            mark->setTag(object().tag());
            if (auto* ls = mark->getComponent<lightningStop>()) ls->lightningBox = lightningBox;
            mark->setActive(true);
        }
}

void registerLightningMark(eng::World& w) {
    if (w.templates().has(kLightningMark)) return;
    w.templates().add(std::string(kLightningMark), [](eng::World&, eng::Object& root) {
        root.setActive(false);
        root.addComponent<lightningStop>();
    });
}

} // namespace tt
