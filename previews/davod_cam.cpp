/*
 * Runs the volley as timed steps linked by two callbacks. A strike comes back to animAttack, which
 * for an archer only sends the arrow off; the damage is done in Hitted, when the arrow arrives.
 * Hitted also watches the enemy's lives to decide when the volley is over and the enemy's walk
 * begins. The enemy's own blow is settled in animAttack directly, and its death leads through
 * ReTurn back to OpenFirst.
 */
#include "previews/davod_cam.h"

#include "engine/object.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: three arrows of 25 take the enemy from 100 to exactly 25; its blow
// fells the archer it strikes; the last arrow finishes it.
constexpr int kDavodLives = 60, kDavodDamage = 25;
// The blow of 80 exceeds an archer's 60 lives, so Davod2 falls at once.
constexpr int kEnemyLives = 100, kEnemyDamage = 80;
} // namespace

void DavodCam::OpenFirst() {
    // Davod4 comes out with the rest but has no attack step; it only stands in the row.
    enter({Enemy1.get(), Davod1.get(), Davod2.get(), Davod3.get(), Davod4.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&DavodCam::Davod1Attack>(), 1.5f);
    callLater(ui::opName<&DavodCam::Davod2Attack>(), 2);
    callLater(ui::opName<&DavodCam::Davod3Attack>(), 2.5f);
}

void DavodCam::Davod1Attack() {
    strike(Davod1.get(), Enemy1.get(), "Davod1Enemy");
}
void DavodCam::Davod2Attack() {
    strike(Davod2.get(), Enemy1.get(), "Davod2Enemy");
}
void DavodCam::Davod3Attack() {
    strike(Davod3.get(), Enemy1.get(), "Davod3Enemy");
}

void DavodCam::Enemy1MoveSpot() {
    // The walk takes three steps: the start here, the target tile half a second later in
    // Enemy1Move, and FinishRun once the enemy has arrived.
    walkFrom(Enemy1.get(), &ControllerCam::PawnTile);
    callLater(ui::opName<&DavodCam::Enemy1Move>(), 0.5f);
}

void DavodCam::Enemy1Move() {
    walkTo(movingSpot.empty() ? nullptr : movingSpot[0].get());
}

void DavodCam::FinishRun() {
    callLater(ui::opName<&DavodCam::Enemy1Attack>(), 0.5f);
}

void DavodCam::Enemy1Attack() {
    strike(Enemy1.get(), Davod2.get(), "Davod2");
}

void DavodCam::animAttack() {
    // The words differ by who is hit: "Davod2Enemy" is the second archer's shot at the enemy,
    // while plain "Davod2" is the enemy's blow on that archer.
    if (AttackTarget == "Davod1Enemy")
        shoot(Davod1.get(), Enemy1.get());
    else if (AttackTarget == "Davod2Enemy")
        shoot(Davod2.get(), Enemy1.get());
    else if (AttackTarget == "Davod3Enemy")
        shoot(Davod3.get(), Enemy1.get());
    else if (AttackTarget == "Davod2") {
        takeBlow(Davod2.get(), Enemy1.get());
        Turn = 3;
        callLater(ui::opName<&PreviewScript::redTurn>(), 2);
        callLater(ui::opName<&DavodCam::Davod3Attack>(), 2.5f);
    }
}

void DavodCam::Hitted(eng::ObjectRef) {
    // Whichever archer shot, the arrow strikes the enemy with the first archer's damage.
    ToyCam* e = cam(Enemy1.get());
    if (!e) return;
    takeBlow(Enemy1.get(), Davod1.get());
    // Lives go 100, 75, 50, 25, so this passes on the third hit only. The last arrow takes 25 to 0
    // and does not start the enemy's turn again. Changing the lives or the arrow damage must keep
    // the exact landing on kVolleyEnd.
    if (e->lives != kVolleyEnd) return;
    for (eng::Object* d : {Davod1.get(), Davod2.get(), Davod3.get()})
        if (eng::Object* launcher = d ? d->findChild("shooter") : nullptr) launcher->setActive(false);
    Turn = 2;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 2);
    callLater(ui::opName<&DavodCam::Enemy1MoveSpot>(), 2.5f);
}

void DavodCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    if (a == Enemy1.get()) {
        fall(a);
        callLater(ui::opName<&PreviewScript::ReTurn>(), 5);
    } else if (a == Davod2.get()) {
        // A fallen archer does not end the scene; only the enemy's death schedules the replay.
        fall(a);
    }
}

void DavodCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&DavodCam::OpenFirst>(), 1);
}

void registerDavodPreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Davod"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Davod"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        DavodCam& s = root.addComponent<DavodCam>();
        eng::ObjectRef* archers[] = {&s.Davod1, &s.Davod2, &s.Davod3, &s.Davod4};
        for (int i = 0; i < 4; ++i) {
            // The comparison adds 1 from the third archer on, so the columns are 2, 3, 5 and 6,
            // leaving column 4, the enemy's own, open.
            eng::Object& d = addActor(world, root,
                                      {"Davod" + std::to_string(i + 1), "Davod", 2 + i + (i >= 2), 3, 1,
                                       kDavodLives, kDavodDamage, 1, kQuickStrike});
            addLauncher(world, root, d);
            *archers[i] = d;
        }
        s.Enemy1 = addActor(world, root, {"Enemy1", "Baba", 4, 6, -1, kEnemyLives, kEnemyDamage});
        // One diagonal step from the enemy's start at column 4, row 6, and in the column of
        // Davod2, whom it strikes next.
        s.movingSpot.emplace_back(boardTile(root, 3, 5));
    });
}

} // namespace tt
