/*
 * Runs a damage aura from the fixed step. Once the glide is over and the turn state matches her
 * tile tag, the flat distance to each other body under the team root decides whether its name
 * enters or leaves a list. That list ties fixedStep() to leave() and death(): a buff is taken back
 * only from a body named in it. move() raises the flag that holds the test until arrival.
 */
#include "abilities/bianca_toy.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"
#include "battle/toy_effect.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

#include <algorithm>

namespace tt {

namespace {
// Lies between a diagonal neighbour, about 1.41 off, and a tile two steps away at 2, so the circle
// takes in just the eight neighbours.
constexpr float kAura = 1.5f;
bool holdsAura(eng::Object& body) {
    auto* fx = body.getComponent<ToyEffect>();
    return fx && (fx->myStatue == "atbf" || fx->myStatue == "bianca");
}
} // namespace

BiancaToy::BiancaToy() : magicLine(kit::kAuraLine) {}

void BiancaToy::setup() {
    SliderToy::setup();
    myPot = kit::ownTeam(*this);
    eng::Object* body = toy.get();
    if (!body || body->findChild("AuraLine(Clone)")) return;
    const eng::Vec3 at = transform().position();
    if (eng::Object* line = kit::effect(world(), magicLine, {at.x, 0.11f, at.z}, eng::Quat::euler(-90, 0, 0)))
        line->setParent(body, true);
}

void BiancaToy::move(eng::Object* tile) {
    SliderToy::move(tile);
    movinge = true;
}

// Does nothing unless the name is listed and the effect still shows one of the two aura states;
// otherwise both the list and the effect stay as they are.
void BiancaToy::leave(eng::Object& body) {
    tt::toy* info = myInfo.get();
    auto it = std::find(around.begin(), around.end(), body.name());
    if (!info || it == around.end() || !holdsAura(body)) return;
    around.erase(it);
    body.getComponent<ToyEffect>()->disAffected("bianca", info->damage);
}

void BiancaToy::fixedStep() {
    tt::toy* info = myInfo.get();
    if (!info || dead_) return;
    if (movinge) {
        if (gliding()) return;
        movinge = false; // arrived: the aura is tested from the new tile
    }
    const std::string turn = board::turnState(world());
    if (!((turn == "red" && object().tag() == "redTile") || (turn == "blue" && object().tag() == "blueTile")))
        return;
    eng::Object* pot = myPot.get();
    for (int i = 0; pot && i < pot->childCount(); ++i) {
        eng::Object* body = pot->child(i);
        tt::toy* u = body ? body->getComponent<tt::toy>() : nullptr;
        eng::Object* m = u ? u->move.get() : nullptr;
        if (!m || body->name() == object().name()) continue;
        eng::Vec3 a = m->transform().position(), b = transform().position();
        const float d = eng::distance({a.x, 0, a.z}, {b.x, 0, b.z});
        const bool listed = std::find(around.begin(), around.end(), body->name()) != around.end();
        // This test and the one below are strict, so a body at exactly 1.5 keeps the state it has.
        if (!listed && d < kAura) {
            auto* fx = body->getComponent<ToyEffect>();
            if (!fx) continue;
            around.push_back(body->name());
            fx->affected("bianca", info->damage);
            looks::play(object(), UpSound);
        } else if (listed && d > kAura && holdsAura(*body)) {
            leave(*body);
            looks::play(object(), DownSound);
        }
    }
}

void BiancaToy::death() {
    movinge = true;
    // dead_ also stops fixedStep(), which could otherwise buff again the allies released here.
    if (!dead_) {
        dead_ = true;
        eng::Object* pot = myPot.get();
        for (int i = 0; pot && i < pot->childCount(); ++i)
            if (eng::Object* body = pot->child(i); body && body->name() != object().name()) leave(*body);
    }
    UnitBehaviour::death();
}

void BiancaToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->damage, -20);
}

} // namespace tt
