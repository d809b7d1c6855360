/*
 * Counts turn changes and, when due, hangs a shield marker on neighbouring allies. termAct() does
 * the work with what setup() prepares, and saveTurn carries the count between calls. The board
 * objects found around the unit only supply tags and names; the marker goes on the body of the
 * same name under myPot.
 */
#include "abilities/james_toy.h"

#include "abilities/ability_kit.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kAbove = 1.47f;
} // namespace

JamesToy::JamesToy() : defenceR(kit::kShieldRound) {}

void JamesToy::setup() {
    SliderToy::setup();
    myPot = kit::ownTeam(*this);
    if (tt::toy* info = myInfo.get()) info->termAct = true;
}

void JamesToy::termAct() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    ++saveTurn;
    const std::string own = info->TeamDir == 1 ? "blue" : info->TeamDir == -1 ? "red" : "";
    // The count runs on past 3 until turnState names his own side. At 3 with the other side named
    // nothing happens; at 4 with his own he shields and the count restarts at 0, even if no ally
    // was in reach.
    if (saveTurn < 3 || own.empty() || board::turnState(world()) != own) return;
    const eng::Vec3 at = transform().position();
    kit::effect(world(), defenceR, {at.x, 0, at.z});
    saveTurn = 0;
    eng::Object* pot = myPot.get();
    kit::forBlock(world(), eng::truncToInt(at.x), eng::truncToInt(at.z),
                  [&](eng::Object&, eng::Object& first) {
                      if (first.tag() != object().tag() || first.name() == object().name()) return;
                      eng::Object* ally = kit::bodyNamed(pot, first.name());
                      // An ally that still carries a marker gets no second one. The test goes by
                      // the child's name, so it is tied to the template in defenceS.
                      if (!ally || ally->findChild("shieldBuff(Clone)") || !world().templates().has(defenceS))
                          return;
                      eng::Object* s = world().instantiate(defenceS,
                                                           {static_cast<float>(eng::truncToInt(at.x)), kAbove,
                                                            static_cast<float>(eng::truncToInt(at.z))},
                                                           eng::Quat::identity());
                      if (!s) return;
                      defeS = s;
                      // Parented first, because the local values below count from the ally; they
                      // replace the place given at creation.
                      s->setParent(ally, false);
                      s->transform().localPosition = {0, 1.5f, 0};
                      s->transform().localRotation = eng::Quat::identity();
                      s->transform().localScale = {1.6f, 1.6f, 1.6f};
                      s->setActive(true);
                      looks::play(object(), ShieldSound);
                  });
}

void JamesToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->damage, -50);
}

} // namespace tt
