/*
 * Spreads poison at turn changes and keeps the list of units it has marked. termAct first marks
 * new enemies nearby, then hits the listed units that are still poisoned, wherever they now stand;
 * death goes through the same list to lift the poison.
 */
#include "abilities/yaro_toy.h"

#include "abilities/ability_kit.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/toy_effect.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

#include <algorithm>

namespace tt {

namespace {
// False for a unit that is gone, destroyed or without the effect component, so callers may use the
// reference right after a true result.
bool stillPoisoned(const eng::ObjectRef& r) {
    eng::Object* body = r.get();
    ToyEffect* fx = body && !body->destroyed() ? body->getComponent<ToyEffect>() : nullptr;
    return fx && fx->myStatue == "pos";
}
} // namespace

YaroToy::YaroToy() : poisonattack(kit::kPoison) {}

void YaroToy::setup() {
    SliderToy::setup();
    if (tt::toy* info = myInfo.get()) info->termAct = true;
}

void YaroToy::termAct() {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !chess) return;
    const int x = transform().tileX(), z = transform().tileZ();
    kit::effect(world(), poisonattack, {static_cast<float>(x), 0.11f, static_cast<float>(z)},
                eng::Quat::euler(-90, 0, 0));
    looks::play(object(), poisonSound);
    // Both shares are cut to whole numbers: damage 45 gives a mark of 4 and, below, a hit of 11.
    const int mark = static_cast<int>(static_cast<float>(info->damage) * 0.1f);
    kit::forBlock(world(), x, z, [&](eng::Object&, eng::Object& first) {
        if (first.tag() != chess->enemyTag) return;
        eng::Object* body = kit::bodyNamed(info->attackPot.get(), first.name());
        // A unit stays listed after its poison ends, so it is not marked a second time.
        if (!body ||
            std::any_of(poisoned.begin(), poisoned.end(), [&](const eng::ObjectRef& r) { return r == body; }))
            return;
        if (auto* fx = body->getComponent<ToyEffect>()) fx->affected("pos", mark);
        looks::play(*body, DebuffSound);
        poisoned.emplace_back(body);
    });
    const int hit = static_cast<int>(static_cast<float>(info->damage) * 0.25f);
    // Going by index stays valid even if the list grows during a hit.
    for (size_t i = 0; i < poisoned.size(); ++i)
        if (stillPoisoned(poisoned[i]))
            if (tt::toy* u = poisoned[i]->getComponent<tt::toy>()) u->attacked(hit, nullptr);
}

void YaroToy::death() {
    UnitBehaviour::death();
    if (deathDone_) return;
    deathDone_ = true;
    for (const eng::ObjectRef& r : poisoned)
        if (stillPoisoned(r)) r->getComponent<ToyEffect>()->disAffected("pos", 1);
}

void YaroToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->damage, 20);
}

} // namespace tt
