/*
 * Switches a unit from single blows to block slashes once its lives run low. react makes the
 * switch by setting hot, and animAttack and placeWeight read that flag to choose how to strike and
 * how to score a tile. setup must have attached both effects to the body for them to be seen.
 */
#include "abilities/neal_toy.h"

#include "abilities/ability_kit.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
// Both effects ride above his head, lying flat.
kit::Carried overHead(float scale) {
    return {{0, 1.47f, 0}, eng::Quat::euler(90, 0, 0), scale};
}
} // namespace

void NealToy::setup() {
    SliderToy::setup();
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    if (!ExtremeHot) ExtremeHot = kit::attachHidden(world(), kit::kRageGlow, *body, overHead(1));
    if (!Slash) Slash = kit::attachHidden(world(), kit::kSlash, *body, overHead(1.6f));
    info->react = true;
}

void NealToy::react(eng::Object* /*attacker*/) {
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (hot || !info || !body) return;
    // The comparison is strict: with 50 first lives, 25 left does not start the rage and 24 does.
    if (!(static_cast<float>(info->firstLives) * 0.5f > static_cast<float>(info->lives))) return;
    if (eng::Object* fx = ExtremeHot.get()) fx->setActive(true);
    // A body caught away from its tile is put back on the tile's whole coordinates before the
    // taunt plays.
    if (eng::Object* tile = object().parent())
        body->transform().setPosition({static_cast<float>(tile->transform().tileX()), 0,
                                       static_cast<float>(tile->transform().tileZ())});
    // The rage keeps the body's animation set: its attack clip raises the hit frame as before, and a
    // rage that starts with a lethal hit does not cut the death clip short.
    looks::trigger(body, "Taunt");
    // The doubling is written into the unit's own damage, so the hot check above must keep it from
    // happening twice.
    info->damage *= 2;
    looks::play(object(), AngrySound);
    hot = true;
}

void NealToy::animAttack() {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    if (!info) return;
    if (!hot) {
        strike(info->damage);
    } else {
        // Switching the effect off and on restarts it, since it stays active after the previous
        // slash.
        if (eng::Object* fx = Slash.get()) {
            fx->setActive(false);
            fx->setActive(true);
        }
        kit::strikeBlock(*this, transform().tileX(), transform().tileZ(), info->damage);
    }
    finishAttack();
}

void NealToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !chess || !goal) return;
    if (!hot) {
        weightNeighbourhood(goal, info->damage, -10);
        return;
    }
    // Once enraged, the goal is scored as the centre of the slash: with damage 40, three hostile
    // occupants in the block add 120.
    kit::forBlock(world(), goal->transform().tileX(), goal->transform().tileZ(),
                  [&](eng::Object&, eng::Object& first) {
                      const std::string& t = first.tag();
                      if (t == chess->enemyTag || t == chess->enCastleTag || t == chess->enHouseTag)
                          info->weight += info->damage;
                  });
}

} // namespace tt
