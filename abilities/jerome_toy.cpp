#include "abilities/jerome_toy.h"

#include "abilities/ability_kit.h"
#include "battle/board.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

JeromeToy::JeromeToy() : Tomb(kit::kTomb) {}

void JeromeToy::setup() {
    tt::toy* info = myInfo.get();
    if (!info || Tb || gone_) return;
    TbLives = static_cast<int>(0.5f * static_cast<float>(info->firstLives));
    firstLives = info->firstLives;
}

void JeromeToy::showModel(bool on) {
    eng::Object* body = toy.get();
    if (!body) return;
    for (const char* part : {"Hips_jnt", "Jerome"})
        if (eng::Object* p = body->findChild(part)) p->setActive(on);
}

void JeromeToy::retag() {
    if (tt::toy* info = myInfo.get()) object().setTag(std::string(unitTag(info->TeamDir == 1 ? Side::Blue : Side::Red)));
}

void JeromeToy::react(eng::Object* /*attacker*/) { looks::trigger(Tb.get(), "Attacked"); }

void JeromeToy::termAct() {
    tt::toy* info = myInfo.get();
    if (!info || !Tb) return;
    if (++tombTurn < 3) return;
    world().destroy(*Tb);
    Tb.reset();
    const eng::Vec3 at = transform().position();
    kit::effect(world(), kit::kTombPuff, {at.x, 0.3f, at.z});
    showModel(true);
    info->firstLives = firstLives;
    info->lives = static_cast<int>(0.7f * static_cast<float>(firstLives));
    info->livePer = 0.7f;
    looks::setFill(info->healthColor.get(), 0.7f);
    info->react = info->termAct = info->lockAttack = info->tomb = false;
    tombTurn = 0;
    retag();
}

void JeromeToy::death() {
    tt::toy* info = myInfo.get();
    if (!info || gone_) return;
    const eng::Vec3 at = transform().position();
    if (!Tb) {
        eng::Object* tomb = kit::effect(world(), Tomb,
                                        {static_cast<float>(eng::truncToInt(at.x)), 0, static_cast<float>(eng::truncToInt(at.z))});
        if (!tomb) tomb = &world().createObject("Tomb");
        Tb = tomb;
        showModel(false);
        info->firstLives = info->lives = TbLives;
        info->react = info->termAct = info->lockAttack = info->tomb = true;
        info->livePer = 1;
        looks::setFill(info->healthColor.get(), 1);
        retag();
        return;
    }
    gone_ = true;
    board::removeFromMovePot(world(), object());
    object().setTag("death");
    looks::setBool(Tb.get(), "Die", true);
    kit::effect(world(), kit::kTombPuff, {at.x, 0.3f, at.z});
    kit::effect(world(), info->TeamDir == 1 ? "Load/blueDeath" : "Load/redDeath", {at.x, 0.3f, at.z});
    if (eng::Object* body = toy.get()) world().destroy(*body);
    world().destroy(object());
}

void JeromeToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->damage, -30);
}

} // namespace tt
