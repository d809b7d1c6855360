/*
 * Plays the tomb revival with two archers. The enemy's blows hurt on the swing, in animAttack(),
 * while an archer's swing launches an arrow and the hurt waits for Hitted(). Turn follows that
 * split: animAttack() moves it on from 1, 3 and 5, Hitted() from 2 and 4, and the arrow of turn 6
 * fells the enemy, whose death restarts the loop. Falling, tombs and revival come from TombCam.
 */
#include "previews/jerome_cam.h"

#include "engine/object.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: the enemy fells a Jerome with one blow, and takes three arrows.
constexpr int kJeromeLives = 100, kJeromeDamage = 40;
// Arrows of 40 in turns 2, 4 and 6 take the enemy from 110 to 70, to 30 and out.
constexpr int kEnemyLives = 110, kEnemyDamage = 120;
} // namespace

void JeromeCam::OpenFirst() {
    enter({Enemy1.get(), Jerome1.get(), Jerome2.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&JeromeCam::Enemy1Attack>(), 1.5f);
}

void JeromeCam::Enemy1Attack() {
    strike(Enemy1.get(), Jerome1.get(), "Jerome1");
}
void JeromeCam::Jerome2Attack() {
    strike(Jerome2.get(), Enemy1.get(), "Enemy1Jerome2");
}
void JeromeCam::Enemy2Attack() {
    strike(Enemy1.get(), Jerome2.get(), "Jerome2");
}
void JeromeCam::Jerome1Attack() {
    strike(Jerome1.get(), Enemy1.get(), "Enemy1Jerome1");
}
void JeromeCam::Jerome2Tomb() {
    strike(Enemy1.get(), Jerome2.get(), ui::opName<&JeromeCam::Jerome2Tomb>());
}

// A walk takes two steps: walkFrom() gets the walker and the pawn's tile rule, and 0.3 s later
// walkTo() gets the goal. FinishRun(), registered for kFinishRun, then books the next blow.
void JeromeCam::Enemy1MoveSpot() {
    walkFrom(Enemy1.get(), &ControllerCam::PawnTile);
    callLater(ui::opName<&JeromeCam::Enemy1Move>(), 0.3f);
}

void JeromeCam::Enemy1Move() {
    walkTo(movingSpot.empty() ? nullptr : movingSpot[0].get());
}

void JeromeCam::FinishRun() {
    callLater(ui::opName<&JeromeCam::Enemy2Attack>(), 1);
}

void JeromeCam::animAttack() {
    const std::string key = AttackTarget;
    if (key == "Jerome1")
        takeBlow(Jerome1.get(), Enemy1.get());
    else if (key == "Enemy1Jerome2")
        shoot(Jerome2.get(), Enemy1.get());
    else if (key == "Jerome2")
        takeBlow(Jerome2.get(), Enemy1.get());
    else if (key == "Enemy1Jerome1")
        shoot(Jerome1.get(), Enemy1.get());
    else if (key == ui::opName<&JeromeCam::Jerome2Tomb>())
        smashSecondTomb();
    // Turns 2, 4 and 6 end in default: an arrow has just been launched, and its landing decides
    // what comes next.
    switch (Turn) {
    case 1:
        Turn = 2;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&JeromeCam::Jerome2Attack>(), 1.5f);
        break;
    case 3:
        Turn = 4;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&JeromeCam::Jerome1ReDirec>(), 1.5f);
        callLater(ui::opName<&JeromeCam::Jerome1Attack>(), 2.2f);
        break;
    case 5:
        Turn = 6;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&JeromeCam::Jerome1Attack>(), 1.5f);
        break;
    default:
        break;
    }
}

void JeromeCam::Hitted(eng::ObjectRef) {
    // Only the landing in a red turn counts, and it always strikes the enemy.
    if (Turn != 2 && Turn != 4 && Turn != 6) return;
    // Jerome2 shoots in turn 2; by turns 4 and 6 it has fallen and the risen Jerome1 shoots.
    eng::Object* archer = Turn == 2 ? Jerome2.get() : Jerome1.get();
    takeBlow(Enemy1.get(), archer);
    if (eng::Object* launcher = archer ? archer->findChild("shooter") : nullptr) launcher->setActive(false);
    // Turn 6 has no branch, because the third arrow fells the enemy and death() books the restart.
    if (Turn == 2) {
        Turn = 3;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&JeromeCam::Enemy1MoveSpot>(), 1.3f);
    } else if (Turn == 4) {
        Turn = 5;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&JeromeCam::Jerome2Tomb>(), 1.3f);
    }
}

void registerJeromePreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Jerome"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Jerome"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        JeromeCam& s = root.addComponent<JeromeCam>();
        eng::Object& j1 = addActor(world, root, {"Jerome1", "Jerome", 3, 3, 1, kJeromeLives, kJeromeDamage});
        eng::Object& j2 = addActor(world, root, {"Jerome2", "Jerome", 5, 3, 1, kJeromeLives, kJeromeDamage});
        addLauncher(world, root, j1);
        addLauncher(world, root, j2);
        s.Jerome1 = j1;
        s.Jerome2 = j2;
        s.Enemy1 = addActor(world, root, {"Enemy1", "Baba", 4, 6, -1, kEnemyLives, kEnemyDamage});
        // One row ahead of the enemy's start at (4, 6). The tile exists once buildStage() has run.
        s.movingSpot.emplace_back(boardTile(root, 4, 5));
        s.Tomb1 = addProp(world, root, "Tomb1", "Board/Ruin", {3, 0, 3});
        s.Tomb2 = addProp(world, root, "Tomb2", "Board/Ruin", {5, 0, 3});
    });
}

} // namespace tt
