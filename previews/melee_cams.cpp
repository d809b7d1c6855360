/*
 * Runs two looping fight previews, Walter's and Zaza's, as chains of delayed calls. Each attack
 * step hands its own op name to strike, and animAttack compares AttackTarget with those names to
 * see whose blow landed, applies it with takeBlow and, where the script goes on, schedules the
 * next step. Turn marks how far the script has come, so a repeated step can lead on differently.
 * The loop closes through death: the fall of one particular enemy schedules ReTurn, which resets
 * the stage and queues the opening step again. The registration at the end builds both stages as
 * templates and wires the references the scripts use.
 */
#include "previews/melee_cams.h"

#include "battle/unit_markers.h"
#include "engine/animator.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The previews' own numbers: Walter's two blows leave the first enemy standing and fell the second
// after its one blow back; Zaza fells its enemy with two blows and survives the one that lands.
constexpr int kWalterLives = 100, kWalterDamage = 40;
// Two blows of 40 take Enemy1 from 100 to 20. Enemy2 drops from 70 to 30, hits Walter down to 70,
// and falls to the next 40.
constexpr int kWalterFirstEnemyLives = 100, kWalterSecondEnemyLives = 70, kWalterEnemyDamage = 30;
constexpr int kZazaLives = 100, kZazaDamage = 30;
// The enemy's first 40 is blocked and its second takes Zaza from 100 to 60. Zaza's blows of 30
// take the enemy from 50 to 20, then past zero.
constexpr int kZazaEnemyLives = 50, kZazaEnemyDamage = 40;
constexpr float kShieldHeight = 1.47f;
} // namespace

// ---- Walter ----

void WalterCam::OpenEnemy() {
    enter({Enemy1.get(), Enemy2.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&WalterCam::OpenWalter>(), 1.5f);
}

void WalterCam::OpenWalter() {
    enter({Walter.get()});
    // AttackTarget holds one name at a time, so each blow has to land before the next strike
    // begins; keep these delays longer than a swing.
    callLater(ui::opName<&WalterCam::WalterFirstAttack>(), 1);
    callLater(ui::opName<&WalterCam::WalterFirstAttack>(), 2);
    callLater(ui::opName<&WalterCam::WalterSecondAttack>(), 3);
}

void WalterCam::WalterFirstAttack() {
    strike(Walter.get(), Enemy1.get(), ui::opName<&WalterCam::WalterFirstAttack>());
}
void WalterCam::WalterSecondAttack() {
    strike(Walter.get(), Enemy2.get(), ui::opName<&WalterCam::WalterSecondAttack>());
}
void WalterCam::Enemy2Attack() {
    strike(Enemy2.get(), Walter.get(), ui::opName<&WalterCam::Enemy2Attack>());
}

void WalterCam::animAttack() {
    if (AttackTarget == ui::opName<&WalterCam::WalterFirstAttack>()) {
        takeBlow(Enemy1.get(), Walter.get());
    } else if (AttackTarget == ui::opName<&WalterCam::WalterSecondAttack>()) {
        takeBlow(Enemy2.get(), Walter.get());
        // Only the first blow on Enemy2 provokes an answer. The second lands with Turn at 3 and
        // schedules nothing here, leaving the restart to death.
        if (Turn == 1) {
            Turn = 2;
            callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
            callLater(ui::opName<&WalterCam::Enemy2Attack>(), 1.5f);
        }
    } else if (AttackTarget == ui::opName<&WalterCam::Enemy2Attack>()) {
        takeBlow(Walter.get(), Enemy2.get());
        Turn = 3;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&WalterCam::WalterSecondAttack>(), 1.5f);
    }
}

void WalterCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    fall(a);
    // Enemy2 is the one whose fall ends the script, so the test relies on the name given to it at
    // registration.
    if (a->name() == "Enemy2") callLater(ui::opName<&PreviewScript::ReTurn>(), 4);
}

void WalterCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&WalterCam::OpenEnemy>(), 1);
}

// ---- Zaza ----

void ZazaCam::setUpShield() {
    eng::Object* z = Zaza.get();
    eng::Object* tpl = Zazasd.get();
    // With no actor or no template the method leaves before the old effect is destroyed, so
    // ZazaShield stays as it was.
    if (!z || !tpl) return;
    // The last loop's effect goes before the new one comes, so the loops do not pile them up.
    if (eng::Object* old = ZazaShield.get()) world().destroy(*old);
    eng::Vec3 p = z->transform().position();
    eng::Object* s = world().instantiate(*tpl, {p.x, kShieldHeight, p.z}, eng::Quat{}, z);
    if (!s) return;
    // The effect waits hidden under Zaza until animAttack blocks a blow and switches it on.
    s->setActive(false);
    // Replaces the placement given to instantiate with one relative to Zaza, one unit along the
    // local z axis, so the effect follows its parent.
    s->transform().localPosition = {0, kShieldHeight, 1};
    s->transform().localRotation = eng::Quat::euler(45, 0, 0);
    s->transform().localScale = {2, 2, 2};
    ZazaShield = s;
}

void ZazaCam::resetProps() {
    Shield = false;
    if (eng::Object* sign = ZazaReShield.get()) sign->setActive(true);
}

void ZazaCam::OpenZaza() {
    // Needed on the first run only; on later loops ReTurn has already made a fresh effect.
    if (!ZazaShield.get()) setUpShield();
    enter({Zaza.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&ZazaCam::OpenEnemy>(), 1.5f);
}

void ZazaCam::OpenEnemy() {
    enter({Enemy1.get()});
    callLater(ui::opName<&ZazaCam::EnemyAttack>(), 0.5f);
}

void ZazaCam::EnemyAttack() {
    strike(Enemy1.get(), Zaza.get(), ui::opName<&ZazaCam::EnemyAttack>());
}
void ZazaCam::ZazaAttack() {
    strike(Zaza.get(), Enemy1.get(), ui::opName<&ZazaCam::ZazaAttack>());
}

void ZazaCam::animAttack() {
    if (AttackTarget == ui::opName<&ZazaCam::EnemyAttack>()) {
        // Shield means the block has been spent: the first enemy blow sets it and costs no lives,
        // and the next one goes through to takeBlow.
        if (!Shield) {
            Shield = true;
            if (eng::Object* sign = ZazaReShield.get()) sign->setActive(false);
            if (eng::Object* s = ZazaShield.get()) s->setActive(true);
            if (auto* a = Zaza.get() ? Zaza->getComponent<eng::Animator>() : nullptr) a->setTrigger("Brick");
            stage().record("block Zaza");
        } else {
            takeBlow(Zaza.get(), Enemy1.get());
        }
    } else if (AttackTarget == ui::opName<&ZazaCam::ZazaAttack>()) {
        takeBlow(Enemy1.get(), Zaza.get());
    }
    // Every landed blow moves the script one step, blocked or not: enemy (1), Zaza (2), enemy (3),
    // Zaza (4). The fourth falls to default, and the enemy's death takes over from there.
    switch (Turn) {
    case 1:
        Turn = 2;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&ZazaCam::ZazaAttack>(), 1.5f);
        break;
    case 2:
        Turn = 3;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&ZazaCam::EnemyAttack>(), 1.5f);
        break;
    case 3:
        Turn = 4;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&ZazaCam::ZazaAttack>(), 1.5f);
        break;
    default:
        break;
    }
}

void ZazaCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    fall(a);
    if (a->name() == "Enemy1") callLater(ui::opName<&PreviewScript::ReTurn>(), 4);
}

void ZazaCam::ReTurn() {
    resetAll();
    // The effect shown by the block is still active, so it is swapped for a hidden one before the
    // next loop opens.
    setUpShield();
    callLater(ui::opName<&ZazaCam::OpenZaza>(), 0.5f);
}

void registerMeleePreviews(eng::World& w) {
    // Walter's template stands for both, since the two are always added together; a repeated call
    // changes nothing.
    if (w.templates().has(toyCamTemplate("Walter"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Walter"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        WalterCam& s = root.addComponent<WalterCam>();
        s.Walter = addActor(world, root, {"Walter", "Walter", 4, 5, 1, kWalterLives, kWalterDamage});
        s.Enemy1 =
            addActor(world, root, {"Enemy1", "Adam", 3, 4, -1, kWalterFirstEnemyLives, kWalterEnemyDamage});
        s.Enemy2 =
            addActor(world, root, {"Enemy2", "Baba", 5, 4, -1, kWalterSecondEnemyLives, kWalterEnemyDamage});
    });
    w.templates().add(toyCamTemplate("Zaza"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        ZazaCam& s = root.addComponent<ZazaCam>();
        s.Zaza = addActor(world, root, {"Zaza", "Zaza", 4, 5, 1, kZazaLives, kZazaDamage});
        s.Enemy1 = addActor(world, root, {"Enemy1", "Baba", 4, 4, -1, kZazaEnemyLives, kZazaEnemyDamage});
        eng::Object& shield = world.createObject("Zazasd", &root, false);
        // The size of 0.5 is doubled by the scale set in setUpShield, giving 1 before any scaling
        // by the parent.
        shield.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(120, 200, 255, 120)).size = {
            0.5f, 0.5f, 0.5f};
        s.Zazasd = shield;
        // Parented to Zaza so that it moves along overhead. It shows that the block is still to
        // come: animAttack hides it and resetProps brings it back.
        eng::Object& sign = world.createObject("ZazaReShield", s.Zaza.get());
        sign.transform().localPosition = {0, 2.2f, 0};
        sign.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(120, 200, 255, 200)).size = {
            0.25f, 0.25f, 0.25f};
        s.ZazaReShield = sign;
    });
}

} // namespace tt
