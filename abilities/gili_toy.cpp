/*
 * Gives a unit a second life as a tomb. The first death() hides the model, puts up the tomb and
 * hands the toy reduced lives with its attack locked; after that either termAct() counts enough
 * calls and raises him, or another death() takes him off the board. The Tb reference tells the two
 * states apart, and dead_ bars all three handlers after the final fall.
 */
#include "abilities/gili_toy.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/world.h"
#include "rules/board.h"

namespace tt {

namespace {
constexpr float kEffectHeight = 0.3f;
}

GiliToy::GiliToy() : Tomb(kit::kTomb) {}

void GiliToy::setup() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    // Half the starting lives with the fraction cut: 75 gives 37.
    TbLives = static_cast<int>(static_cast<float>(info->firstLives) * 0.5f);
    firstLives = info->firstLives;
}

void GiliToy::showModel(bool on) {
    eng::Object* body = toy.get();
    if (!body) return;
    for (const char* part : {"Hips_jnt", "Gili"})
        if (eng::Object* c = body->findChild(part)) c->setActive(on);
}

void GiliToy::retag() {
    tt::toy* info = myInfo.get();
    // A TeamDir other than 1 or -1 leaves the tag as it is.
    if (info && (info->TeamDir == 1 || info->TeamDir == -1))
        object().setTag(std::string(unitTag(info->TeamDir == 1 ? Side::Blue : Side::Red)));
}

void GiliToy::puff(std::string_view path) const {
    kit::effect(
        world(), path,
        {static_cast<float>(transform().tileX()), kEffectHeight, static_cast<float>(transform().tileZ())});
}

void GiliToy::death() {
    tt::toy* info = myInfo.get();
    if (!info || dead_) return;
    if (!Tb) {
        Tb = kit::effect(
            world(), Tomb,
            {static_cast<float>(transform().tileX()), 0, static_cast<float>(transform().tileZ())});
        showModel(false);
        // Maximum and current lives are set alike, so the bar is full on the tomb's own scale; the
        // member firstLives keeps the original maximum for the rise.
        info->firstLives = info->lives = TbLives;
        info->react = info->tomb = info->termAct = info->lockAttack = true;
        info->livePer = 1;
        looks::setFill(info->healthColor.get(), 1);
        tombTurn = 0;
        retag();
        return;
    }
    // The tomb fell: Gili leaves the board now, and the removal of his body tells nothing again.
    dead_ = true;
    board::removeFromMovePot(world(), object());
    object().setTag("death");
    if (eng::Object* tomb = Tb.get()) {
        looks::setBool(tomb, "Die", true);
        if (auto* remover = tomb->getComponent<RealTimeDestroy>()) remover->setEnabled(true);
    }
    puff(kit::kTombPuff);
    if (info->TeamDir == 1)
        puff("Load/blueDeath");
    else if (info->TeamDir == -1)
        puff("Load/redDeath");
    // The body goes first, and this object, whose code is running, last.
    if (eng::Object* body = toy.get()) world().destroy(*body);
    world().destroy(object());
}

void GiliToy::react(eng::Object* /*attacker*/) {
    if (eng::Object* tomb = Tb.get(); tomb && !dead_) looks::trigger(tomb, "Attacked");
}

void GiliToy::termAct() {
    tt::toy* info = myInfo.get();
    if (!info || !Tb || dead_) return;
    if (++tombTurn < kTombTurns) return;
    if (eng::Object* tomb = Tb.get()) world().destroy(*tomb);
    // With Tb empty the next death() builds a tomb again instead of removing him.
    Tb.reset();
    puff(kit::kTombPuff);
    showModel(true);
    info->firstLives = firstLives;
    info->lives = static_cast<int>(static_cast<float>(firstLives) * kRiseShare);
    info->livePer = kRiseShare;
    looks::setFill(info->healthColor.get(), kRiseShare);
    info->react = info->termAct = info->lockAttack = info->tomb = false;
    tombTurn = 0;
    retag();
}

} // namespace tt
