/*
 * Brings nearby enemy pawns over to this unit's side after a turn change, and scores destinations
 * by the enemies around them. termAct only gathers references in pending_; convertLater takes the
 * batch over and hands what still exists to convert, which checks each pawn again before touching
 * it. Without the team root found in setup, convert does nothing.
 */
#include "abilities/waldo_toy.h"

#include "abilities/ability_kit.h"
#include "battle/battle_hub.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kSignHeight = 3;
}

WaldoToy::WaldoToy() : aura(kit::kWaldoAura), waldoEf(kit::kWaldoSign) {}

void WaldoToy::setup() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    myPot = kit::ownTeam(*this);
    info->termAct = true;
}

void WaldoToy::termAct() {
    ChessPiece* chess = chessTile.get();
    if (!chess) return;
    kit::forBlock(world(), transform().tileX(), transform().tileZ(), [&](eng::Object&, eng::Object& first) {
        if (first.tag() == chess->enemyTag && first.getComponent<pawnTile>()) pending_.push_back(first.ref());
    });
    // scheduled_ keeps one routine per batch: a second call before it runs only adds to pending_.
    if (pending_.empty() || scheduled_) return;
    scheduled_ = true;
    startRoutine(convertLater());
}

eng::Routine WaldoToy::convertLater() {
    co_await eng::wait(0);
    scheduled_ = false;
    std::vector<eng::ObjectRef> pawns;
    // Emptied before the first conversion, so a pawn noted meanwhile falls into a new batch.
    pawns.swap(pending_);
    for (eng::ObjectRef& p : pawns)
        if (eng::Object* m = p.get()) convert(*m);
}

void WaldoToy::convert(eng::Object& pawnMove) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    eng::Object* team = myPot.get();
    // Still an enemy pawn beside him (not dying)? A tomb keeps its side's tag and changes sides as well:
    // it is taken over with the full lives of its level and rises on Waldo's side.
    if (!info || !chess || !team || pawnMove.destroyed() || pawnMove.tag() != chess->enemyTag) return;
    eng::Object* body = enemyBody(pawnMove.name());
    tt::toy* pawn = body ? body->getComponent<tt::toy>() : nullptr;
    if (!pawn) return;
    const int x = pawnMove.transform().tileX(), z = pawnMove.transform().tileZ();
    kit::effect(world(), aura, {static_cast<float>(x), 0.02f, static_cast<float>(z)},
                eng::Quat::euler(-90, 0, 0));
    eng::Object* sign = kit::attachHidden(world(), waldoEf, *body, kSignHeight);
    sign->setActive(true);
    mtTarget = body;
    body->setParent(team, true);
    pawn->TeamDir = info->TeamDir;
    // Parent and TeamDir are set before this switch off and on, so whatever runs on activation
    // finds the new side.
    pawnMove.setActive(false);
    pawnMove.setActive(true);
    // The hub has already split the attack phase by team: the pawn follows its new side.
    tt::BattleHub* hub = BattleHub.get();
    const Side mine = info->TeamDir == 1 ? Side::Blue : Side::Red;
    pawn->attackFinish = !hub || hub->state().cycle.inTurn() != mine;
    looks::play(object(), TeamSound);
}

void WaldoToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !chess || !goal) return;
    // Starts afresh from his damage: 40 with two enemy pawns and one other enemy near gives 40 +
    // 40 - 30 = 50.
    info->weight = info->damage;
    kit::forBlock(world(), goal->transform().tileX(), goal->transform().tileZ(),
                  [&](eng::Object&, eng::Object& first) {
                      if (first.tag() == chess->enemyTag)
                          info->weight += first.getComponent<pawnTile>() ? 20 : -30;
                  });
}

} // namespace tt
