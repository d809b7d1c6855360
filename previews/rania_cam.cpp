/*
 * Plays a looping shooting scene as a relay of steps queued by name: each step starts a strike or
 * a walk, and the callback that ends it queues what follows. A strike is given a key, and
 * animAttack compares AttackTarget with those keys to tell which shot or blow is due. An arrow
 * costs lives only when it reaches Hitted, while Enemy2's close blow lands in animAttack itself.
 * Turn and co carry the state between steps, and Enemy2's death restarts the loop.
 */
#include "previews/rania_cam.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: two arrows leave the first enemy standing; the second enemy falls to
// its second arrow after one blow back.
constexpr int kRaniaLives = 100, kRaniaDamage = 30;
// Each arrow costs 30: Enemy1 goes 100, 70, 40, and Enemy2 goes 50, 20, then below zero. Enemy2's
// one blow takes Rania from 100 to 60.
constexpr int kFirstEnemyLives = 100, kSecondEnemyLives = 50, kEnemyDamage = 40;
} // namespace

void RaniaCam::OpenEnemy() {
    enter({Enemy1.get(), Enemy2.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&RaniaCam::OpenRania>(), 1.3f);
}

void RaniaCam::OpenRania() {
    enter({Rania.get()});
    callLater(ui::opName<&RaniaCam::RaniaFirstAttack>(), 1);
    callLater(ui::opName<&RaniaCam::RaniaFirstAttack>(), 2);
    callLater(ui::opName<&RaniaCam::RaniaSecondAttack>(), 3);
}

void RaniaCam::RaniaFirstAttack() {
    strike(Rania.get(), Enemy1.get(), ui::opName<&RaniaCam::RaniaFirstAttack>());
}
void RaniaCam::RaniaSecondAttack() {
    strike(Rania.get(), Enemy2.get(), ui::opName<&RaniaCam::RaniaSecondAttack>());
}
void RaniaCam::Enemy2Attack() {
    strike(Enemy2.get(), Rania.get(), ui::opName<&RaniaCam::Enemy2Attack>());
}

void RaniaCam::animAttack() {
    if (AttackTarget == ui::opName<&RaniaCam::RaniaFirstAttack>()) {
        shoot(Rania.get(), Enemy1.get());
    } else if (AttackTarget == ui::opName<&RaniaCam::RaniaSecondAttack>()) {
        shoot(Rania.get(), Enemy2.get());
        // RaniaSecondAttack is played twice under the same key. Only the shot in turn 1 may send
        // Enemy2 walking; the one in turn 3 leaves the rest to death, or the walk and the blow
        // would start over.
        if (Turn == 1) {
            Turn = 2;
            callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
            callLater(ui::opName<&RaniaCam::Enemy2MoveSpot>(), 1.2f);
        }
    } else if (AttackTarget == ui::opName<&RaniaCam::Enemy2Attack>()) {
        takeBlow(Rania.get(), Enemy2.get());
        Turn = 3;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&RaniaCam::RaniaSecondAttack>(), 1.3f);
    }
}

void RaniaCam::Hitted(eng::ObjectRef target) {
    takeBlow(target.get(), Rania.get());
}

void RaniaCam::Enemy2MoveSpot() {
    walkFrom(Enemy2.get(), &ControllerCam::PawnTile);
    co = 0;
    toy = Enemy2;
    callLater(ui::opName<&RaniaCam::moving>(), 0.3f);
}

void RaniaCam::moving() {
    walkTo(at(movingSpot, co));
}

void RaniaCam::FinishRun() {
    callLater(ui::opName<&RaniaCam::Enemy2Attack>(), 0.5f);
}

void RaniaCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    fall(a);
    // In this script the loop restarts from this fall alone, so Enemy2 must run out of lives on
    // its second arrow. ReTurn is queued under the base's name, as this class's op list has no
    // entry for it.
    if (a->name() == "Enemy2") callLater(ui::opName<&PreviewScript::ReTurn>(), 4);
}

void RaniaCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&RaniaCam::OpenEnemy>(), 1);
}

void registerRaniaPreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Rania"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Rania"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        RaniaCam& s = root.addComponent<RaniaCam>();
        // Red on the low rows, so the blue pawn's step (toward lower rows) brings it nearer.
        eng::Object& rania = addActor(world, root, {"Rania", "Rania", 4, 2, 1, kRaniaLives, kRaniaDamage});
        s.Rania = rania;
        s.Enemy1 = addActor(world, root, {"Enemy1", "Adam", 3, 5, -1, kFirstEnemyLives, kEnemyDamage});
        s.Enemy2 = addActor(world, root, {"Enemy2", "Baba", 5, 5, -1, kSecondEnemyLives, kEnemyDamage});
        addLauncher(world, root, rania);
        // The spot Enemy2 steps to: the tile one row nearer the red side.
        eng::Object& spot = world.createObject("Enemy2Spot", &root);
        spot.transform().localPosition = {5, 0, 4};
        s.movingSpot.emplace_back(&spot);
    });
}

} // namespace tt
