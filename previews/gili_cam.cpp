/*
 * Plays a looping story in which a blue enemy fells two toys, one of them rises from its tomb, and
 * that one finishes the enemy. Steps are booked by name with callLater(); strike() leaves a word
 * in AttackTarget, and when the blow lands animAttack() reads it to pick the victim, then goes by
 * Turn to book the next step. TombCam holds what the Gili and Jerome stories share: falling,
 * tombs, revival and the restart. The enemy's death, not a turn number, brings the replay.
 */
#include "previews/gili_cam.h"

#include "engine/animator.h"
#include "engine/object.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: the enemy fells a Gili with one blow, and takes three Gili blows.
constexpr int kGiliLives = 100, kGiliDamage = 40;
// Blows of 40 take the enemy from 110 to 70, then 30, and the third fells it.
constexpr int kEnemyLives = 110, kEnemyDamage = 120;
constexpr float kRiseShare = 0.7f; // a Gili rises from its tomb with this share of its lives
} // namespace

void GiliCam::OpenFirst() {
    enter({Enemy1.get(), Gili1.get(), Gili2.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&GiliCam::Enemy1Attack>(), 1.5f);
}

void GiliCam::Enemy1Attack() {
    strike(Enemy1.get(), Gili1.get(), "Gili1");
}
void GiliCam::Gili2Attack() {
    strike(Gili2.get(), Enemy1.get(), "Enemy1Gili2");
}
void GiliCam::Enemy2Attack() {
    strike(Enemy1.get(), Gili2.get(), "Gili2");
}
void GiliCam::Gili1Attack() {
    strike(Gili1.get(), Enemy1.get(), "Enemy1Gili1");
}
void GiliCam::Gili2Tomb() {
    strike(Enemy1.get(), Gili2.get(), ui::opName<&GiliCam::Gili2Tomb>());
}

void GiliCam::animAttack() {
    const std::string key = AttackTarget;
    if (key == "Gili1")
        takeBlow(Gili1.get(), Enemy1.get());
    else if (key == "Enemy1Gili2")
        takeBlow(Enemy1.get(), Gili2.get());
    else if (key == "Gili2")
        takeBlow(Gili2.get(), Enemy1.get());
    else if (key == "Enemy1Gili1")
        takeBlow(Enemy1.get(), Gili1.get());
    else if (key == ui::opName<&GiliCam::Gili2Tomb>())
        smashSecondTomb();
    switch (Turn) {
    case 1:
        Turn = 2;
        callLater(ui::opName<&PreviewScript::redTurn>(), 2);
        callLater(ui::opName<&GiliCam::Gili2Attack>(), 2.5f);
        break;
    case 2:
        Turn = 3;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 2);
        callLater(ui::opName<&GiliCam::Enemy2Attack>(), 2.5f);
        break;
    case 3:
        Turn = 4;
        callLater(ui::opName<&PreviewScript::redTurn>(), 3);
        callLater(ui::opName<&GiliCam::Gili1ReDirec>(), 3.5f);
        callLater(ui::opName<&GiliCam::Gili1Attack>(), 4);
        break;
    // Two blows land in turn 5: the risen Gili's, then the smash on the tomb. The key test lets
    // the first pass without booking anything; otherwise the finishing attack would be booked
    // before the tomb is smashed.
    case 5:
        if (key != "Enemy1Gili1") {
            Turn = 6;
            callLater(ui::opName<&PreviewScript::redTurn>(), 3);
            callLater(ui::opName<&GiliCam::Gili1Attack>(), 3.5f);
        }
        break;
    default:
        break;
    }
}

// Moves turn 4 to 5 as red's turn opens. Counted from this call, the risen Gili starts its strike
// after 1 s, blue takes over at 3 s and the enemy goes for the tomb at 3.5 s.
void GiliCam::redTurn() {
    PreviewScript::redTurn();
    if (Turn == 4) {
        Turn = 5;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 3);
        callLater(ui::opName<&GiliCam::Gili2Tomb>(), 3.5f);
    }
}

// ---- the tomb revival ----

void TombCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    if (a == Enemy1.get()) {
        fall(a);
        callLater(ui::opName<&PreviewScript::ReTurn>(), 5);
    } else if (a == firstToy() || a == secondToy()) {
        fall(a);
        // Tomb() is not told who fell. It goes by its flags, so the first toy has to fall before
        // the second.
        callLater(ui::opName<&TombCam::Tomb>(), 4);
    }
}

void TombCam::puffAt(eng::Object* at) {
    if (!at || !world().templates().has("Load/TombPuff")) return;
    eng::Vec3 p = at->transform().position();
    if (eng::Object* puff = world().instantiate("Load/TombPuff", {p.x, 0.3f, p.z}, eng::Quat{}, &object()))
        puff->setActive(true);
}

void TombCam::Tomb() {
    // No flag up picks the first toy, tomb1b alone the second, both up nothing. Toy and tomb are
    // chosen before the flag is raised; raised between the two, it would pair the first toy with
    // the second tomb.
    eng::Object* toy = !tomb1b ? firstToy() : !tomb2b ? secondToy() : nullptr;
    if (!toy) return;
    puffAt(toy);
    eng::ObjectRef& tomb = !tomb1b ? Tomb1 : Tomb2;
    if (tomb) tomb->setActive(true);
    (!tomb1b ? tomb1b : tomb2b) = true;
    stage().record("tomb " + toy->name());
}

// tomb1b stays up, so a later Tomb() goes on to the second toy. A share of 0.7 brings a Gili of
// 100 lives back with 70.
void TombCam::reviveFirst() {
    if (Tomb1) Tomb1->setActive(false);
    eng::Object* g = firstToy();
    puffAt(g);
    if (!g) return;
    if (auto* a = g->getComponent<eng::Animator>()) a->setBool("Death", false);
    g->setActive(true);
    if (ToyCam* c = cam(g)) c->revive(kRiseShare);
}

void TombCam::smashSecondTomb() {
    if (auto* a = Tomb2.get() ? Tomb2->getComponent<eng::Animator>() : nullptr) a->setBool("Die", true);
    stage().record("smash Tomb2");
}

void TombCam::resetProps() {
    if (Tomb1) Tomb1->setActive(false);
    if (Tomb2) {
        if (auto* a = Tomb2->getComponent<eng::Animator>()) a->setBool("Die", false);
        Tomb2->setActive(false);
    }
    tomb1b = tomb2b = false;
}

// openingStep() is virtual, so this one restart serves both stories.
void TombCam::ReTurn() {
    resetAll();
    callLater(openingStep(), 1);
}

void registerGiliPreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Gili"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Gili"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        GiliCam& s = root.addComponent<GiliCam>();
        s.Gili1 = addActor(world, root, {"Gili1", "Gili", 3, 5, 1, kGiliLives, kGiliDamage});
        s.Gili2 = addActor(world, root, {"Gili2", "Gili", 5, 5, 1, kGiliLives, kGiliDamage});
        s.Enemy1 = addActor(world, root, {"Enemy1", "Baba", 4, 4, -1, kEnemyLives, kEnemyDamage});
        s.Tomb1 = addProp(world, root, "Tomb1", "Board/Ruin", {3, 0, 5});
        s.Tomb2 = addProp(world, root, "Tomb2", "Board/Ruin", {5, 0, 5});
    });
}

} // namespace tt
