/*
 * Puts selection markers on one board tile and turns a touch on it into a unit's move. The
 * selection leaves a unit name in toy and a price in useEnergy; MoveSign shows that price, and
 * touched() later spends it. touched() checks the side's energy, has ToyWork find the unit and
 * send it here, and pays only if that worked. When the energy is short it shows a notice instead
 * and may end the turn. Move and target signs share the slot statueTo, while the attack-range sign
 * has its own.
 */
#include "battle/tile_cell.h"

#include <cmath>

#include "battle/battle_fx.h"
#include "battle/battle_hub.h"
#include "battle/toy.h"
#include "battle/toy_pack.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

tt::BattleHub* TileCell::hub() const {
    if (BattleHub) return BattleHub.get();
    return findBattleHub(world());
}

// Places the marker at the tile's x and z but a fixed height of -0.1. The result can be null, so
// callers test it before use.
eng::Object* TileCell::marker(const char* path) {
    const eng::Vec3 p = transform().position();
    auto* m = world().instantiate(path, eng::Vec3{p.x, -0.1f, p.z}, eng::Quat{});
    return m;
}

// statueTo may also hold a target sign, so the instance's name tells which kind stands here.
bool TileCell::hasMoveSign() const {
    return statueTo && statueTo->name() == "moveSign(Clone)";
}

void TileCell::MoveSign(eng::Object*) {
    auto* sign = marker(kMoveSignTemplate);
    if (!sign) return;
    // Kept hidden until the price, its rotation and the borders are set, then shown at the end.
    sign->setActive(false);
    statueTo = sign;
    auto* num = sign->findChild("EnergyNum");
    if (auto* text = sign->findChild("EnergyNum/Text")) {
        looks::setText(text, std::to_string(useEnergy));
        if (auto* h = hub()) {
            if (h->wPlayer == kHubRed)
                text->transform().setLocalEulerAngles({0, 0, 0});
            else if (h->wPlayer == kHubBlue)
                text->transform().setLocalEulerAngles({0, 0, 180});
        }
    }
    if (num) num->setActive(true);
    if (auto* f = sign->findChild("foot")) f->setActive(false);
    if (auto* q = sign->findChild("Square")) q->setActive(false);
    // One outline around a unit's offers: the border towards a neighbouring offer of the same unit goes
    // on both signs. Only a neighbour that shows a live move sign counts (an occupied tile may keep the
    // unit's name in its cell without any sign).
    struct Edge {
        const eng::ObjectRef& neighbour;
        const char* mine;
        const char* theirs;
    };
    for (const Edge& e : {Edge{Left, "Left", "Right"}, Edge{Right, "Right", "Left"}, Edge{Up, "Up", "Down"},
                          Edge{Down, "Down", "Up"}}) {
        auto* n = e.neighbour.get();
        auto* nc = n ? n->getComponent<TileCell>() : nullptr;
        // The empty-name test matters because two tiles without an offer would otherwise match
        // each other.
        if (!nc || nc->toy != toy || toy.empty() || !nc->hasMoveSign()) continue;
        // With an offer on the Left tile, this sign loses its "Left" border and that one its
        // "Right". The later of two neighbouring signs clears both, so the order in which they are
        // placed does not matter.
        if (auto* b = sign->findChild(std::string("EnergyNum/") + e.mine)) b->setActive(false);
        if (auto* b = nc->statueTo->findChild(std::string("EnergyNum/") + e.theirs)) b->setActive(false);
    }
    sign->setActive(true);
}

void TileCell::TargetSign() {
    if (auto* m = marker("Load/targetSign")) {
        statueTo = m;
        m->setActive(true);
    }
}

void TileCell::TargetSignBig() {
    if (auto* m = marker("Load/targetSignBig")) {
        statueTo = m;
        m->setActive(true);
    }
}

void TileCell::ToyTargetSign() {
    if (auto* m = marker("Load/targetSign")) {
        ToystatueTo = m;
        m->setActive(true);
    }
}

void TileCell::DestroySign() {
    if (statueTo) world().destroy(*statueTo);
    statueTo = {};
}

// Leaves statueTo alone, so the range sign can go while a move or target sign stays.
void TileCell::DestroyToySign() {
    if (ToystatueTo) world().destroy(*ToystatueTo);
    ToystatueTo = {};
}

void TileCell::touched() {
    auto* h = hub();
    if (!h) return;
    // The price may use up everything: 3 energy pays for a move costing 3.
    if (h->state().energy >= useEnergy) {
        looks::trigger(h->energyGauge.gauge.get(), "moved");
        // Payment follows the order, so a unit that is no longer there costs nothing.
        if (!ToyWork(toy)) return;
        h->payEnergy(useEnergy);
        return;
    }
    if (auto* w = h->showNotice("sortageEnergy")) warning = w;
    // Whether the move phase can go on is the side in turn's own question, asked on its own client.
    const Side s = h->state().cycle.inTurn();
    if (s == Side::None || (!h->direct() && s != h->localSide())) return;
    // One unit that passes this test is enough to keep the turn; ChangeTurn is reached only when
    // none does.
    if (auto* pot = h->team(s))
        for (int i = 0; i < pot->childCount(); ++i)
            if (auto* u = pot->child(i)->getComponent<tt::toy>(); u && u->moveEnergy < h->state().energy)
                return;
    h->ChangeTurn();
}

bool TileCell::ToyWork(const std::string& toyn) {
    auto* h = hub();
    auto* move = h ? h->moveObjectNamed(toyn) : nullptr;
    if (!move) {
        world().log().warning("battle: move order for a unit that is gone: " + toyn);
        return false;
    }
    MtoyObject = move;
    h->refreshTile();
    const eng::Vec3 p = move->transform().position();
    // Truncation goes towards zero: an x of 2.7 becomes 2, and -2.7 becomes -2.
    if (auto* box = world().instantiate("Load/electroBox", eng::Vec3{std::trunc(p.x), 1.47f, std::trunc(p.z)},
                                        eng::Quat{})) {
        looks::setText(box->findChild("electrogNum"), "-" + std::to_string(useEnergy));
        box->setActive(true);
    }
    // The order goes to the move object, with this tile as its destination.
    move->send("move", eng::ObjectRef(&object()));
    return true;
}

} // namespace tt
