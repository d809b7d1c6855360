/*
 * Plays the scene as a chain of delayed calls: a step starts a blow, and when it lands animAttack
 * reads the word in AttackTarget and schedules the next step. Both of Charlie's blows carry the
 * word "Enemy1", so charlieAttack tells the turn blow from the counter-blow. The chain stops once
 * the enemy has no lives left; death then schedules ReTurn, which resets the stage and starts
 * again from spawnCharlie.
 */
#include "previews/charlie_cam.h"

#include "engine/object.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: the enemy survives Charlie's first counter-blow and his turn blow, and
// falls to the second counter-blow.
constexpr int kCharlieLives = 150, kCharlieDamage = 30;
// The enemy's lives run 90, 60, 30, 0; Charlie takes two blows and ends the round at 90 of 150.
constexpr int kEnemyLives = 90, kEnemyDamage = 30;
} // namespace

void CharlieCam::spawnCharlie() {
    enter({Charlie.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&CharlieCam::spawnEnemy>(), 1.5f);
}

void CharlieCam::spawnEnemy() {
    enter({Enemy1.get()});
    callLater(ui::opName<&CharlieCam::EnemyAttack>(), 0.5f);
}

void CharlieCam::EnemyAttack() {
    strike(Enemy1.get(), Charlie.get(), "Charlie");
    // Cleared so that the answer to this blow counts as a counter, after which animAttack gives
    // red the turn.
    charlieAttack = false;
    ++Turn;
}

void CharlieCam::CharlieReAttack() {
    stage().notice("Load/ToyInfo/counterattack");
    strike(Charlie.get(), Enemy1.get(), "Enemy1");
}

void CharlieCam::CharlieAttack() {
    strike(Charlie.get(), Enemy1.get(), "Enemy1");
    charlieAttack = true;
    ++Turn;
}

void CharlieCam::animAttack() {
    if (AttackTarget == "Charlie") {
        takeBlow(Charlie.get(), Enemy1.get());
        callLater(ui::opName<&CharlieCam::CharlieReAttack>(), 0.5f);
    } else if (AttackTarget == "Enemy1") {
        takeBlow(Enemy1.get(), Charlie.get());
        ToyCam* e = cam(Enemy1.get());
        // A fallen enemy gets no further turn; without this return it would strike again while the
        // replay is pending.
        if (!e || e->lives <= 0) return;
        if (charlieAttack) {
            callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
            callLater(ui::opName<&CharlieCam::EnemyAttack>(), 1.5f);
        } else {
            callLater(ui::opName<&PreviewScript::redTurn>(), 1);
            callLater(ui::opName<&CharlieCam::CharlieAttack>(), 1.5f);
        }
    }
}

void CharlieCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a || a != Enemy1.get()) return;
    fall(a);
    callLater(ui::opName<&PreviewScript::ReTurn>(), 5);
}

void CharlieCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&CharlieCam::spawnCharlie>(), 0.5f);
}

void registerCharliePreview(eng::World& w) {
    // A world that already has the template is left as it is, so a second call adds nothing.
    if (w.templates().has(toyCamTemplate("Charlie"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Charlie"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        CharlieCam& s = root.addComponent<CharlieCam>();
        s.Charlie = addActor(world, root, {"Charlie", "Charlie", 4, 4, 1, kCharlieLives, kCharlieDamage});
        s.Enemy1 = addActor(world, root, {"Enemy1", "Baba", 4, 5, -1, kEnemyLives, kEnemyDamage});
    });
}

} // namespace tt
