#include "abilities/zeki_toy.h"

#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

void ZekiToy::setup() {
    // His attack never ends (it does nothing), so he is kept out of the attack order: an attack phase
    // that sent him "searchTarget" would wait for ever.
    if (tt::toy* info = myInfo.get()) info->lockAttack = true;
    if (!walk_) walk_ = walking();
}

void ZekiToy::attack() {}

void ZekiToy::castleAttack(eng::Object* castle) {
    eng::Object* body = toy.get();
    tt::toy* info = myInfo.get();
    if (!body || !info) return;
    looks::trigger(body, "Attack");
    if (castle) body->transform().lookAt(castle->transform().position());
    info->enemyName = "Castle";
}

void ZekiToy::move(eng::Object* tile) {
    eng::Object* dest = destination(tile);
    eng::Object* body = toy.get();
    if (!dest || !body) return;
    stopAllRoutines();
    standOn(*dest);
    body->transform().lookAt(transform().position());
    if (!walk_) walk_ = walking();
    startRoutine(walk_);
}

eng::Routine ZekiToy::walking() {
    for (;;) {
        eng::Object* body = toy.get();
        if (body && body->transform().position() != transform().position()) {
            eng::Transform& t = body->transform();
            const eng::Vec3 goal = transform().position();
            looks::setBool(body, "Run", true);
            t.lookAt(goal);
            if (eng::distance(t.position(), goal) < 0.06f) t.setPosition(goal);
            t.setPosition(eng::moveTowards(t.position(), goal, mWalkingSpeed * world().deltaTime()));
        } else {
            looks::setBool(body, "Run", false);
            if (eng::Object* here = board::tileUnder(world(), object()))
                board::setLastOccupant(*here, object());
            stopAllRoutines();
        }
        co_await eng::wait(0.01f);
    }
}

} // namespace tt
