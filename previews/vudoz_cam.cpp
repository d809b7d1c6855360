/*
 * Plays a loop of eight walks and five blows, one after another. A walk step notes its destination
 * and moving starts the walk; FinishRun counts the finished walks and queues the next, or the
 * first blow after the last walk. From there animAttack queues each following blow, and the
 * enemy's death queues the restart. The walks share co and toy, so only one may be under way at a
 * time.
 */
#include "previews/vudoz_cam.h"

#include "engine/object.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: four Vudoz blows leave the enemy standing, the fifth fells it.
constexpr int kVudozLives = 100, kVudozDamage = 30;
// At 30 a blow, four leave 30 of 150 and the fifth leaves 0. Keep this balance when changing
// numbers: only the enemy's death restarts the loop, and no sixth blow is queued.
constexpr int kEnemyLives = 150, kEnemyDamage = 30;
// The walks after each finished one, in order; the eighth is followed by the first blow.
const std::string_view kNextWalk[] = {
    ui::opName<&VudozCam::Vudoz2MoveSpot>(),  ui::opName<&VudozCam::Vudoz3MoveSpot>(),
    ui::opName<&VudozCam::Vudoz4MoveSpot>(),  ui::opName<&VudozCam::Vudoz5MoveSpot>(),
    ui::opName<&VudozCam::Vudoz1MoveSpot2>(), ui::opName<&VudozCam::Vudoz2MoveSpot2>(),
    ui::opName<&VudozCam::Vudoz3MoveSpot2>()};
const std::string_view kAttacks[] = {
    ui::opName<&VudozCam::Vudoz1Attack>(), ui::opName<&VudozCam::Vudoz2Attack>(),
    ui::opName<&VudozCam::Vudoz3Attack>(), ui::opName<&VudozCam::Vudoz4Attack>(),
    ui::opName<&VudozCam::Vudoz5Attack>()};
} // namespace

// Counts from 1, like the members' names; any number outside 1 to 5 gives null.
eng::Object* VudozCam::vudoz(int n) const {
    const eng::ObjectRef* all[] = {&Vudoz1, &Vudoz2, &Vudoz3, &Vudoz4, &Vudoz5};
    return n >= 1 && n <= 5 ? all[n - 1]->get() : nullptr;
}

void VudozCam::OpenFirst() {
    enter({Enemy1.get(), Vudoz1.get(), Vudoz2.get(), Vudoz3.get(), Vudoz4.get(), Vudoz5.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&VudozCam::Vudoz1MoveSpot>(), 1.3f);
}

void VudozCam::walkStep(const eng::ObjectRef& who, int spot) {
    walkFrom(who.get(), &ControllerCam::PawnTile);
    // moving runs 0.2 s later without arguments, so the destination has to wait in co.
    co = spot;
    toy = who;
    callLater(ui::opName<&VudozCam::moving>(), 0.2f);
}

void VudozCam::moving() {
    walkTo(co < int(movingSpot.size()) ? movingSpot[co].get() : nullptr);
}

void VudozCam::FinishRun() {
    // k is the count before this walk. The first walk ends with k = 0 and queues Vudoz2MoveSpot;
    // the seventh ends with k = 6 and queues Vudoz3MoveSpot2; the eighth ends with k = 7, the
    // table's size, and starts the blows.
    const int k = MovingCount++;
    if (k < int(std::size(kNextWalk)))
        callLater(kNextWalk[k], 0.2f);
    else if (k == int(std::size(kNextWalk)))
        callLater(ui::opName<&VudozCam::Vudoz1Attack>(), 0.2f);
}

void VudozCam::attackStep(int n) {
    // The label, such as "Enemy1Vudoz3", is rebuilt in animAttack to find the striker, so both
    // places must spell it alike.
    strike(vudoz(n), Enemy1.get(), "Enemy1Vudoz" + std::to_string(n));
}

void VudozCam::animAttack() {
    for (int n = 1; n <= 5; ++n)
        if (AttackTarget == "Enemy1Vudoz" + std::to_string(n)) {
            takeBlow(Enemy1.get(), vudoz(n));
            // The table counts from 0, so entry n is the blow after blow n: after Vudoz1's,
            // kAttacks[1] is Vudoz2Attack.
            if (n < 5) callLater(kAttacks[n], 0.2f);
            return;
        }
}

void VudozCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a || a != Enemy1.get()) return;
    fall(a);
    callLater(ui::opName<&PreviewScript::ReTurn>(), 5);
}

void VudozCam::ReTurn() {
    // MovingCount must be back at 0 before the walks start again, or FinishRun would pick the
    // wrong successor.
    resetAll();
    callLater(ui::opName<&VudozCam::OpenFirst>(), 1);
}

void registerVudozPreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Vudoz"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Vudoz"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        VudozCam& s = root.addComponent<VudozCam>();
        eng::ObjectRef* vudozes[] = {&s.Vudoz1, &s.Vudoz2, &s.Vudoz3, &s.Vudoz4, &s.Vudoz5};
        for (int i = 0; i < 5; ++i)
            *vudozes[i] =
                addActor(world, root,
                         {"Vudoz" + std::to_string(i + 1), "Vudoz", 2 + i, 3, 1, kVudozLives, kVudozDamage});
        s.Enemy1 = addActor(world, root, {"Enemy1", "Baba", 4, 6, -1, kEnemyLives, kEnemyDamage});
        // Five steps onto the second row, then the first three close in round the enemy.
        const int spots[8][2] = {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {3, 5}, {4, 5}, {5, 5}};
        // The order must match the indices the walk steps pass: Vudoz1 goes from (2, 3) to entry 0
        // at (2, 4), and later to entry 5 at (3, 5).
        for (auto [x, z] : spots)
            s.movingSpot.emplace_back(boardTile(root, x, z));
    });
}

} // namespace tt
