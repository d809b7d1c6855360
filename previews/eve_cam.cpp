/*
 * Drives the scene with two counters: Turn says which phase is running and AttackCount how many
 * attackers of the current group have struck. Repeating calls bring a group out one by one and
 * then let it strike one by one; animAttack applies each blow and, when the last of a phase lands,
 * moves Turn on and schedules the next phase. Davod arrows do their damage later, in Hitted. The
 * fourth phase has no exit in animAttack: it runs until death stops the shooting and schedules the
 * replay.
 */
#include "previews/eve_cam.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: five Eve blows and the first four arrows leave the enemy standing, the
// third arrow of the last turn fells it; its blow on the five Eves fells none.
constexpr int kEveLives = 100, kEveDamage = 10;
constexpr int kDavodLives = 100, kDavodDamage = 30;
// The enemy's lives go from 250 to 200 after the Eves and to 80 after four arrows; three more
// arrows give 50, 20, then below zero. Each Eve is left with 70 of 100.
constexpr int kEnemyLives = 250, kEnemyDamage = 30;
constexpr float kHeadHeight = 1.6f; // just above the enemy's head, at this board's scale

// The first actor of a group that is not out yet.
template <std::size_t N> eng::Object* firstInactive(const eng::ObjectRef (&pot)[N]) {
    // Checks the object's own active flag and skips references that no longer resolve. Null means
    // that the whole group is out.
    for (const eng::ObjectRef& r : pot)
        if (eng::Object* o = r.get(); o && !o->activeSelf()) return o;
    return nullptr;
}
} // namespace

// Lists both groups and the enemy whether or not they have come out yet; an entry is null if its
// object is gone.
std::vector<eng::Object*> EveCam::actors() const {
    std::vector<eng::Object*> out;
    for (const eng::ObjectRef& e : EvePot)
        out.push_back(e.get());
    for (const eng::ObjectRef& d : DavodPot)
        out.push_back(d.get());
    out.push_back(Enemy.get());
    return out;
}

void EveCam::OpenEnemy() {
    enter({Enemy.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 2);
    // The first Eve comes at 2.5 seconds and another every 0.3 seconds, one per call of
    // OpenEvePot.
    callRepeating(ui::opName<&EveCam::OpenEvePot>(), 2.5f, 0.3f);
}

void EveCam::OpenEvePot() {
    eng::Object* next = firstInactive(EvePot);
    if (next) enter({next});
    // The call ends itself with the fifth Eve, or when none is left to bring out. AttackCount has
    // to be zero before the strikes begin, because it is the index of the next attacker.
    if (next == EvePot[4].get() || !next) {
        cancelCalls(ui::opName<&EveCam::OpenEvePot>());
        AttackCount = 0;
        callRepeating(ui::opName<&EveCam::AttackEvePot>(), 1, 0.5f);
    }
}

void EveCam::AttackEvePot() {
    // The repeating call is cancelled only when the fifth blow lands, so ticks may come after the
    // fifth strike; this guard keeps them from indexing past EvePot.
    if (AttackCount >= 5) return;
    strike(EvePot[AttackCount].get(), Enemy.get(), "Eve");
    // Raised as soon as the strike starts, so by the landing it already includes this blow: the
    // first Eve's blow shows one stack, the fifth shows five.
    ++AttackCount;
}

void EveCam::EnemyAttack() {
    strike(Enemy.get(), EvePot[0].get(), "Enemy");
}

void EveCam::OpenDavodPot() {
    eng::Object* next = firstInactive(DavodPot);
    if (next) enter({next});
    if (next == DavodPot[3].get() || !next) {
        cancelCalls(ui::opName<&EveCam::OpenDavodPot>());
        AttackCount = 0;
        callRepeating(ui::opName<&EveCam::AttackDavodPot>(), 1, 0.5f);
    }
}

void EveCam::AttackDavodPot() {
    if (AttackCount >= 4) return;
    strike(DavodPot[AttackCount].get(), Enemy.get(), "Davod");
    ++AttackCount;
}

void EveCam::sortageEnergy() {
    // Shows a notice and nothing else; lives, Turn and AttackCount stay as they are.
    stage().notice("Load/ToyInfo/sortageEnergy");
}

void EveCam::MoveNuffEffect(int count) {
    if (eng::Object* e = Enemy.get()) mark.raise(object(), *e, count, power);
    // For the third stack the recorded line reads "root Enemy 3".
    stage().record("root " + (Enemy.get() ? Enemy->name() : std::string()) + " " + std::to_string(count));
    stage().notice("Load/ToyInfo/MoveEnergyUp");
    playSound(EveRootSound);
}

void EveCam::animAttack() {
    ToyCam* firstEve = cam(EvePot[0].get());
    if (AttackTarget == "Eve") {
        if (eng::Object* r = EveRoot.get()) r->setActive(true);
        // No attacker is named: the rooted enemy never turns.
        if (ToyCam* e = cam(Enemy.get()); e && firstEve) e->attacked(firstEve->damage, {});
        MoveNuffEffect(AttackCount);
    } else if (AttackTarget == "Enemy") {
        for (const eng::ObjectRef& eve : EvePot)
            takeBlow(eve.get(), Enemy.get());
    } else if (AttackTarget == "Davod") {
        // The word does not say which Davod struck; AttackCount was raised after the strike, so
        // the shooter is one below it. The range check also keeps a count of 0 from indexing
        // before the group.
        if (AttackCount >= 1 && AttackCount <= 4) shoot(DavodPot[AttackCount - 1].get(), Enemy.get());
    }
    // From here on the phase is decided, after the blow itself has been applied. Turn 1 ends with
    // the fifth Eve and turn 3 with the fourth Davod, while turn 2 holds a single blow, the
    // enemy's, and needs no count.
    if (Turn == 1 && AttackCount == 5) {
        Turn = 2;
        cancelCalls(ui::opName<&EveCam::AttackEvePot>());
        callLater(ui::opName<&PreviewScript::blueTurn>(), 2);
        callLater(ui::opName<&EveCam::EnemyAttack>(), 2.5f);
    } else if (Turn == 2) {
        Turn = 3;
        callLater(ui::opName<&PreviewScript::redTurn>(), 2);
        callRepeating(ui::opName<&EveCam::OpenDavodPot>(), 2.8f, 0.3f);
    } else if (Turn == 3 && AttackCount == 4) {
        Turn = 4;
        cancelCalls(ui::opName<&EveCam::AttackDavodPot>());
        callLater(ui::opName<&PreviewScript::blueTurn>(), 2);
        callLater(ui::opName<&EveCam::sortageEnergy>(), 2.5f);
        callLater(ui::opName<&EveCam::sortageEnergy>(), 3.5f);
        callLater(ui::opName<&PreviewScript::redTurn>(), 5);
        // The same four Davods shoot again from 6 seconds on, after both energy notices and the
        // red turn. AttackCount returns to 0 for them, and only now, since the shot above still
        // needed the old value.
        callRepeating(ui::opName<&EveCam::AttackDavodPot>(), 6, 0.5f);
        AttackCount = 0;
    }
}

void EveCam::Hitted(eng::ObjectRef target) {
    ToyCam* firstDavod = cam(DavodPot[0].get());
    // The damage is the first Davod's for every arrow, and the empty attacker leaves the enemy
    // unturned, as with the Eve blows.
    if (ToyCam* t = cam(target.get()); t && firstDavod) t->attacked(firstDavod->damage, {});
}

void EveCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    fall(a);
    if (a == Enemy.get()) {
        callLater(ui::opName<&PreviewScript::ReTurn>(), 6);
        // The enemy falls to the third arrow, before the count of 4 is reached, so the repeating
        // call has to be stopped here.
        cancelCalls(ui::opName<&EveCam::AttackDavodPot>());
    }
}

// Puts back what the scene itself changed: the root effect, the stack mark and the attacker index.
// A mark left standing would show stacks before the first blow of the replay.
void EveCam::resetProps() {
    if (eng::Object* r = EveRoot.get()) r->setActive(false);
    mark.clear();
    AttackCount = 0;
}

void EveCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&EveCam::OpenEnemy>(), 0.5f);
}

void registerEvePreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Eve"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Eve"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        EveCam& s = root.addComponent<EveCam>();
        for (int i = 0; i < 5; ++i)
            s.EvePot[i] = addActor(
                world, root, {"Eve" + std::to_string(i + 1), "Eve", 2 + i, 4, 1, kEveLives, kEveDamage});
        for (int i = 0; i < 4; ++i) {
            // The columns come out as 2, 3, 5 and 6, so no Davod stands in column 4 with the
            // enemy.
            eng::Object& d = addActor(world, root,
                                      {"Davod" + std::to_string(i + 1), "Davod", 2 + i + (i >= 2), 2, 1,
                                       kDavodLives, kDavodDamage, 1, kQuickStrike});
            addLauncher(world, root, d);
            s.DavodPot[i] = d;
        }
        eng::Object& enemy = addActor(world, root, {"Enemy", "Baba", 4, 6, -1, kEnemyLives, kEnemyDamage});
        s.Enemy = enemy;
        // A child of the enemy, so it stays at the enemy's feet, and created inactive; the first
        // Eve blow switches it on.
        eng::Object& rootFx = world.createObject("EveRoot", &enemy, false);
        rootFx.transform().localPosition = {0, 0.05f, 0};
        rootFx.addComponent<eng::ParticleSystem>().loop = true;
        rootFx.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(90, 200, 90, 150));
        s.EveRoot = rootFx;
        s.power = powerLooks(world, root, "Tint/WalkNerf", kHeadHeight);
    });
}

} // namespace tt
