/*
 * Plays three board stories in which one attacker hits several enemies. Opening steps bring the
 * actors in and queue the first strike; animAttack then turns that strike into blows in a
 * different way for each story. Baxter's launches a shot whose landing hurts all his enemies,
 * Jefferson's queues three blows a moment apart, and Ryan's picks the victims by the word in
 * AttackTarget and moves Turn along through several exchanges. Marks such as spikes and arrows are
 * shown during the attacks and hidden again by resetProps, and ReTurn starts each story over.
 */
#include "previews/bishop_cams.h"

#include "battle/ranged_shot.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The previews' own numbers. Baxter's one shot fells all four enemies. Jefferson's strike fells Enemy3
// and Enemy1 and leaves Enemy2 standing (the replay does not wait for a fall). Each of Ryan's slashes
// fells what it hits, and he lives through the four blows back.
constexpr int kBaxterLives = 100, kBaxterDamage = 60, kBaxterEnemyLives = 60;
// The strike takes 50 from each enemy: lives of 50 drop to 0, while Enemy2 keeps 30 of his 80.
constexpr int kJeffersonLives = 100, kJeffersonDamage = 50, kJeffersonEnemyLives = 50,
              kJeffersonToughLives = 80;
// Four blows of 15 cost Ryan 60 of his 100 lives. His own 40 damage equals an enemy's lives, so
// one slash is enough.
constexpr int kRyanLives = 100, kRyanDamage = 40, kRyanEnemyLives = 40, kRyanEnemyDamage = 15;
constexpr int kEnemyDamage = 20;
constexpr float kShotApex = 3.f;
} // namespace

// ---- Baxter ----

void BaxterCam::OpenEnemy1() {
    open({Enemy1.get()});
    callLater(ui::opName<&BaxterCam::OpenEnemy2>(), 0.3f);
}
void BaxterCam::OpenEnemy2() {
    open({Enemy2.get()});
    callLater(ui::opName<&BaxterCam::OpenEnemy3>(), 0.3f);
}
void BaxterCam::OpenEnemy3() {
    open({Enemy3.get()});
    callLater(ui::opName<&BaxterCam::OpenEnemy4>(), 0.3f);
}
// With 0.3 seconds between enemies, the fourth appears 0.9 seconds after the first. The red turn
// follows at 1.9, Baxter at 2.4 and his attack at 2.9.
void BaxterCam::OpenEnemy4() {
    open({Enemy4.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&BaxterCam::OpenBaxter>(), 1.5f);
}
void BaxterCam::OpenBaxter() {
    open({Baxter.get()});
    callLater(ui::opName<&BaxterCam::BaxterAttack>(), 0.5f);
}

void BaxterCam::BaxterAttack() {
    // The shot needs no step word: its landing is the only hit.
    strike(Baxter.get(), Enemy1.get(), AttackTarget);
    // The sign lies on Enemy1's tile, the one aimed at, and stays until Hitted hides it.
    show(targetSign.get(), true);
}

// Only launches the shot. No enemy loses lives until it lands and Hitted deals the blows.
void BaxterCam::animAttack() {
    fire(shooter.get(), Enemy1.get());
}

// The argument is ignored: one landing hurts all four enemies, though the shot is aimed at Enemy1
// alone. The damage of 60 equals their lives.
void BaxterCam::Hitted(eng::ObjectRef) {
    for (eng::Object* e : {Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get()})
        takeBlow(e, Baxter.get());
    show(targetSign.get(), false);
}

void BaxterCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a || a == Baxter.get()) return;
    flag(a, "Death", true);
    // All four are felled by the same landing; tying the replay to Enemy1 asks for it once and not
    // four times.
    if (a == Enemy1.get()) replayAfter(5);
}

void BaxterCam::resetProps() {
    show(targetSign.get(), false);
}

void BaxterCam::ReTurn() {
    resetAll();
    OpenEnemy1();
}

// ---- Jefferson ----

void JeffersonCam::OpenFirst() {
    open({Enemy1.get(), Enemy2.get(), Enemy3.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&JeffersonCam::JeffersonOpen>(), 1.4f);
}

void JeffersonCam::JeffersonOpen() {
    enter({Jefferson.get()});
    callLater(ui::opName<&JeffersonCam::JeffersonAttack>(), 0.4f);
}

void JeffersonCam::JeffersonAttack() {
    strike(Jefferson.get(), Enemy3.get(), AttackTarget);
}

// One hit spreads into three blows at 0.1, 0.3 and 0.5 seconds, running from Enemy3 through Enemy2
// to Enemy1. The replay is timed from the hit, 3.5 seconds after the last blow, because Enemy2
// survives and no single fall marks the end.
void JeffersonCam::animAttack() {
    callLater(ui::opName<&JeffersonCam::Enemy3Attacked>(), 0.1f);
    callLater(ui::opName<&JeffersonCam::Enemy2Attacked>(), 0.3f);
    callLater(ui::opName<&JeffersonCam::Enemy1Attacked>(), 0.5f);
    replayAfter(4);
}

void JeffersonCam::Enemy3Attacked() {
    // The spike stays up after the blow, so by the end all three stand together until resetProps
    // hides them.
    show(Spike3.get(), true);
    takeBlow(Enemy3.get(), Jefferson.get());
}
void JeffersonCam::Enemy2Attacked() {
    show(Spike2.get(), true);
    takeBlow(Enemy2.get(), Jefferson.get());
}
void JeffersonCam::Enemy1Attacked() {
    show(Spike1.get(), true);
    takeBlow(Enemy1.get(), Jefferson.get());
}

void JeffersonCam::death(eng::ObjectRef actor) {
    if (eng::Object* a = actor.get(); a && a != Jefferson.get()) fall(a);
}

void JeffersonCam::resetProps() {
    for (eng::Object* s : {Spike1.get(), Spike2.get(), Spike3.get()})
        show(s, false);
}

void JeffersonCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&JeffersonCam::OpenFirst>(), 0.5f);
}

// ---- Ryan ----

void RyanCam::OpenEnemy() {
    open({Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(), Enemy5.get(), Enemy6.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&RyanCam::spawnRyan>(), 1.5f);
}

void RyanCam::spawnRyan() {
    open({Ryan.get()});
    callLater(ui::opName<&RyanCam::attackRyan1>(), 0.5f);
}

// The step's own name is its word. animAttack compares against the same opName, so renaming a step
// cannot leave the two out of agreement.
void RyanCam::attackRyan1() {
    strike(Ryan.get(), Enemy1.get(), ui::opName<&RyanCam::attackRyan1>());
    show(Arrow1.get(), true);
}
void RyanCam::attackRyan4() {
    strike(Ryan.get(), Enemy4.get(), ui::opName<&RyanCam::attackRyan4>());
    show(Arrow2.get(), true);
}
void RyanCam::attackRyan6() {
    strike(Ryan.get(), Enemy6.get(), ui::opName<&RyanCam::attackRyan6>());
    show(Arrow3.get(), true);
}
void RyanCam::AttackEnemy4() {
    strike(Enemy4.get(), Ryan.get(), ui::opName<&RyanCam::AttackEnemy4>());
}
void RyanCam::AttackEnemy5() {
    strike(Enemy5.get(), Ryan.get(), ui::opName<&RyanCam::AttackEnemy5>());
}
void RyanCam::AttackEnemy6() {
    strike(Enemy6.get(), Ryan.get(), ui::opName<&RyanCam::AttackEnemy6>());
}

// Deals one blow to everyone in the line of the slash, then hides the arrow that the attack step
// put up to show its direction.
void RyanCam::slash(std::initializer_list<eng::Object*> victims, eng::Object* arrow) {
    // Hidden and shown again, so the wind starts anew at every slash.
    show(RyanWind.get(), false);
    for (eng::Object* v : victims)
        takeBlow(v, Ryan.get());
    show(RyanWind.get(), true);
    show(arrow, false);
}

void RyanCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == ui::opName<&RyanCam::attackRyan1>()) {
        slash({Enemy1.get(), Enemy2.get(), Enemy3.get()}, Arrow1.get());
    } else if (word == ui::opName<&RyanCam::AttackEnemy4>()) {
        takeBlow(Ryan.get(), Enemy4.get());
        // The three enemies strike in a chain: each landed blow queues the next one 0.3 seconds
        // later, and Enemy6 ends it.
        callLater(ui::opName<&RyanCam::AttackEnemy5>(), 0.3f);
    } else if (word == ui::opName<&RyanCam::AttackEnemy5>()) {
        takeBlow(Ryan.get(), Enemy5.get());
        callLater(ui::opName<&RyanCam::AttackEnemy6>(), 0.3f);
    } else if (word == ui::opName<&RyanCam::AttackEnemy6>()) {
        takeBlow(Ryan.get(), Enemy6.get());
    } else if (word == ui::opName<&RyanCam::attackRyan4>()) {
        slash({Enemy4.get(), Enemy5.get()}, Arrow2.get());
    } else if (word == ui::opName<&RyanCam::attackRyan6>()) {
        slash({Enemy6.get()}, Arrow3.get());
    }
    // The blue turn of three blows ends with the last of them.
    if (Turn == 2 && word != ui::opName<&RyanCam::AttackEnemy6>()) return;
    // Ryan's first slash moves Turn from 1 to 2. The blows of Enemy4 and Enemy5 return above and
    // leave it at 2; without that, Enemy4's blow would already use up the row for 2 and bring
    // Ryan's second slash too early. Enemy6's blow moves it to 3, the second slash to 4, Enemy6's
    // next blow to 5 through the row for 4 only after Ryan is hit at 3. The last slash finds no
    // row at 5.
    turnCase({{1, 2, kBlue, 1, ui::opName<&RyanCam::AttackEnemy4>(), 1.5f},
              {2, 3, kRed, 1, ui::opName<&RyanCam::attackRyan4>(), 1.5f},
              {3, 4, kBlue, 1, ui::opName<&RyanCam::AttackEnemy6>(), 1.5f},
              {4, 5, kRed, 1, ui::opName<&RyanCam::attackRyan6>(), 1.5f}});
}

void RyanCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    fall(a);
    // Enemy6 is the sole victim of the third slash and the last to fall, so the story is over with
    // him.
    if (a == Enemy6.get()) replayAfter(4);
}

void RyanCam::resetProps() {
    for (eng::Object* o : {RyanWind.get(), Arrow1.get(), Arrow2.get(), Arrow3.get()})
        show(o, false);
}

void RyanCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&RyanCam::OpenEnemy>(), 0.5f);
}

void registerBishopPreviews(eng::World& w) {
    // The three templates are added together, so finding Baxter's is enough to know that all are
    // there. A second call changes nothing.
    if (w.templates().has(toyCamTemplate("Baxter"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Baxter"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        BaxterCam& s = root.addComponent<BaxterCam>();
        eng::Object& baxter =
            addActor(world, root, {"Baxter", "Baxter", 4, 6, 1, kBaxterLives, kBaxterDamage});
        s.Baxter = baxter;
        const int at[4][2] = {{4, 2}, {3, 1}, {5, 1}, {4, 0}};
        // Pointers to the script's own fields let the loop fill them; entry i in each of the three
        // arrays belongs to Enemy i + 1.
        eng::ObjectRef* enemies[4] = {&s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4};
        const char* looks[4] = {"Adam", "Charlie", "Vudoz", "Davod"};
        for (int i = 0; i < 4; ++i)
            *enemies[i] = addActor(world, root,
                                   {"Enemy" + std::to_string(i + 1), looks[i], at[i][0], at[i][1], -1,
                                    kBaxterEnemyLives, kEnemyDamage});
        // The launcher hangs one unit above Baxter's origin and moves with him. Its owner is the
        // root, the object that carries BaxterCam, and not Baxter.
        eng::Object& launcher = world.createObject("shooter", &baxter, false);
        launcher.transform().localPosition = {0, 1, 0};
        tt::shooter& sh = launcher.addComponent<tt::shooter>();
        sh.max_height = kShotApex;
        sh.owner = root;
        eng::Object& ball = world.createObject("Shot", &baxter, false);
        ball.addComponent<eng::Renderer>().mesh = "Board/Shot";
        sh.shootJecter = ball;
        s.shooter = launcher;
        s.targetSign = addMark(world, root, "targetSign", {4, 0.05f, 2}, eng::Color::rgb8(255, 60, 60, 150),
                               eng::ShapeKind::Tile, 1);
    });
    w.templates().add(toyCamTemplate("Jefferson"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        JeffersonCam& s = root.addComponent<JeffersonCam>();
        s.Jefferson =
            addActor(world, root, {"Jefferson", "Jefferson", 4, 6, 1, kJeffersonLives, kJeffersonDamage});
        s.Enemy1 = addActor(world, root, {"Enemy1", "Adam", 2, 4, -1, kJeffersonEnemyLives, kEnemyDamage});
        s.Enemy2 = addActor(world, root, {"Enemy2", "Charlie", 4, 2, -1, kJeffersonToughLives, kEnemyDamage});
        s.Enemy3 = addActor(world, root, {"Enemy3", "Vudoz", 6, 4, -1, kJeffersonEnemyLives, kEnemyDamage});
        const eng::Color spike = eng::Color::rgb8(170, 120, 255, 180);
        // Each spike shares its enemy's tile. From Jefferson at (4,6) the tiles (6,4) and (2,4)
        // lie on his two diagonals, and (4,2) is where the diagonals from those two meet again.
        s.Spike1 = addMark(world, root, "Spike1", {2, 0.3f, 4}, spike, eng::ShapeKind::Capsule);
        s.Spike2 = addMark(world, root, "Spike2", {4, 0.3f, 2}, spike, eng::ShapeKind::Capsule);
        s.Spike3 = addMark(world, root, "Spike3", {6, 0.3f, 4}, spike, eng::ShapeKind::Capsule);
    });
    w.templates().add(toyCamTemplate("Ryan"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        RyanCam& s = root.addComponent<RyanCam>();
        eng::Object& ryan = addActor(world, root, {"Ryan", "Ryan", 4, 5, 1, kRyanLives, kRyanDamage});
        s.Ryan = ryan;
        // Three in a line before him, two to one side, one alone.
        const int at[6][2] = {{3, 4}, {2, 3}, {1, 2}, {5, 4}, {6, 3}, {4, 4}};
        // From Ryan at (4,5) the first three enemies run down one diagonal, (3,4), (2,3), (1,2),
        // and the next two down the other, (5,4), (6,3). Enemy6 at (4,4) is straight ahead. The
        // slashes rely on this grouping.
        eng::ObjectRef* enemies[6] = {&s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4, &s.Enemy5, &s.Enemy6};
        for (int i = 0; i < 6; ++i)
            *enemies[i] = addActor(world, root,
                                   {"Enemy" + std::to_string(i + 1), i % 2 ? "Charlie" : "Adam", at[i][0],
                                    at[i][1], -1, kRyanEnemyLives, kRyanEnemyDamage});
        // The wind is attached to Ryan, while the arrows belong to the root and use board
        // coordinates.
        s.RyanWind = addMark(world, ryan, "RyanWind", {0, 1, 0.8f}, eng::Color::rgb8(200, 240, 255, 120),
                             eng::ShapeKind::Sphere, 1);
        const eng::Color arrow = eng::Color::rgb8(255, 220, 80, 170);
        // Each arrow lies on the tile of the nearest victim of its slash: Enemy1, Enemy4 and
        // Enemy6.
        s.Arrow1 = addMark(world, root, "Arrow1", {3, 0.05f, 4}, arrow, eng::ShapeKind::Tile, 0.8f);
        s.Arrow2 = addMark(world, root, "Arrow2", {5, 0.05f, 4}, arrow, eng::ShapeKind::Tile, 0.8f);
        s.Arrow3 = addMark(world, root, "Arrow3", {4, 0.05f, 4}, arrow, eng::ShapeKind::Tile, 0.8f);
    });
}

} // namespace tt
