/*
 * Plays two board stories as chains of small steps, each queuing the next by name with callLater.
 * A walk step sets MovingCount, and FinishRun uses it to pick the blow that follows the walk. An
 * attack step passes strike a word for its blow, and animAttack tests AttackTarget to decide who
 * is hurt. The table given to turnCase then leads on by the value of Turn, which lets one attack
 * step serve at two points of a story. The last enemy's fall asks for the replay, and ReTurn
 * starts the story over.
 */
#include "previews/baba_dino_cams.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The previews' own numbers. Baba fells each enemy with his second blow and lives through the three
// blows he takes; Dino fells each pawn with one blow.
constexpr int kBabaLives = 100, kBabaDamage = 50, kBabaEnemyLives = 100, kBabaEnemyDamage = 20;
constexpr int kDinoLives = 100, kDinoDamage = 100, kPawnLives = 60, kPawnDamage = 20;
constexpr float kCageHeight = 0.6f;

// Baba's tiles by column and row, in the story's order: Enemy1's first three footprints ([2] its
// goal), Baba's nine ([3] his goal), then Enemy1's second and third three ([12] and [15] the goals).
constexpr int kBabaTiles[][2] = {{4, 4}, {4, 3}, {4, 2}, {7, 1}, {5, 1}, {6, 1}, {8, 1}, {3, 1}, {2, 1},
                                 {1, 1}, {0, 1}, {4, 0}, {6, 2}, {5, 2}, {3, 2}, {6, 1}, {5, 1}, {6, 0}};
} // namespace

// ---- Baba ----

void BabaCam::FirstStatue() {
    open({Baba.get()});
    callLater(ui::opName<&BabaCam::Enemy1Open>(), 1);
}

void BabaCam::Enemy1Open() {
    open({Enemy1.get()});
    callLater(ui::opName<&BabaCam::Enemy1WalkStatue>(), 0.5f);
}

// Both ends of the range count: 0 to 2 marks (4,4), (4,3) and (4,2). An index that yields no tile
// is passed over.
void BabaCam::footprints(eng::Object* walker, int from, int to) {
    walkFrom(walker);
    for (int i = from; i <= to; ++i)
        if (eng::Object* t = at(TileMap, i)) stage().markTile(t->transform().tileX(), t->transform().tileZ());
    note("footprints " + walker->name() + " " + std::to_string(stage().footSign.size()));
}

void BabaCam::Enemy1WalkStatue() {
    footprints(Enemy1.get(), 0, 2);
    // FinishRun can tell which walk has ended only by this number, so it is set before the walk
    // begins.
    MovingCount = 1;
    callLater(ui::opName<&BabaCam::Enemy1Walk>(), 0.5f);
}
void BabaCam::Enemy1Walk() {
    walkTo(at(TileMap, 2));
}
void BabaCam::BabaWalkStatue() {
    // These nine tiles are row 1 from column 0 to 8 without Baba's own column 4, and (4,0) behind
    // him. The goal (7,1) comes first and lies next to Enemy2 at (7,2).
    footprints(Baba.get(), 3, 11);
    MovingCount = 2;
    callLater(ui::opName<&BabaCam::BabaMove>(), 0.5f);
}
void BabaCam::BabaMove() {
    walkTo(at(TileMap, 3));
}
void BabaCam::Enemy1_2WalkStatue() {
    // The goal (6,2) is only diagonal to Baba at (7,1), and the blow after this walk is Enemy2's.
    // The third walk brings Enemy1 to (6,1), right beside Baba, for his own.
    footprints(Enemy1.get(), 12, 14);
    MovingCount = 3;
    callLater(ui::opName<&BabaCam::Enemy1_2Walk>(), 0.5f);
}
void BabaCam::Enemy1_2Walk() {
    walkTo(at(TileMap, 12));
}
void BabaCam::Enemy1_3WalkStatue() {
    footprints(Enemy1.get(), 15, 17);
    MovingCount = 4;
    callLater(ui::opName<&BabaCam::Enemy1_3Walk>(), 0.5f);
}
void BabaCam::Enemy1_3Walk() {
    walkTo(at(TileMap, 15));
}

// Walks 1 and 4 both end in Enemy1's blow, and Turn tells the two apart afterwards. Before the
// first walk MovingCount is 0 and nothing follows.
void BabaCam::FinishRun() {
    switch (MovingCount) {
    case 1:
    case 4:
        callLater(ui::opName<&BabaCam::Enemy1Attack>(), 0.5f);
        break;
    case 2:
        // The cage has been on Enemy1 since his first blow. It has to be gone before Enemy2
        // strikes, or cageOn would leave it where it is.
        breakCage();
        callLater(ui::opName<&BabaCam::Baba2Attack>(), 0.5f);
        break;
    case 3:
        callLater(ui::opName<&BabaCam::Enemy2Attack>(), 0.5f);
        break;
    default:
        break;
    }
}

void BabaCam::Enemy1Attack() {
    // For blows at Baba the word ends in the striker's number: Baba1 comes from Enemy1, Baba2 from
    // Enemy2.
    strike(Enemy1.get(), Baba.get(), "Baba1");
}
void BabaCam::Baba1Attack() {
    strike(Baba.get(), Enemy1.get(), "Enemy1");
}
void BabaCam::Baba2Attack() {
    strike(Baba.get(), Enemy2.get(), "Enemy2");
}
void BabaCam::Enemy2Attack() {
    strike(Enemy2.get(), Baba.get(), "Baba2");
}

void BabaCam::Enemy2Spawn() {
    open({Enemy2.get()});
    // Turn goes from 3 to 4 by hand, as no blow lands between the spawn and Baba's walk. His next
    // hit then meets the row that starts at 4.
    Turn = 4;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&BabaCam::BabaWalkStatue>(), 1.5f);
}

// One cage serves all three blows Baba takes, so the key is shown again and Die cleared, undoing
// what the last breakCage and BabaCageOut left. The cage keeps its own height and takes only x and
// z from the attacker.
void BabaCam::cageOn(eng::Object* attacker) {
    eng::Object* cage = BabaPrison.get();
    // A cage already on one enemy stays there.
    if (!cage || !attacker || cage->activeSelf()) return;
    eng::Vec3 p = attacker->transform().position();
    cage->transform().setPosition({p.x, cage->transform().position().y, p.z});
    if (eng::Object* key = cage->findChild("key")) key->setActive(true);
    cage->setActive(true);
    flag(cage, "Die", false);
    note("cage " + attacker->name());
}

// Sets Die but leaves the cage active for another 1.5 seconds before BabaCageOut hides it; until
// then cageOn still finds it in use. With no cage showing it does nothing, so death can call it
// for either enemy.
void BabaCam::breakCage() {
    eng::Object* cage = BabaPrison.get();
    if (!cage || !cage->activeSelf()) return;
    flag(cage, "Die", true);
    note("cage broken");
    callLater(ui::opName<&BabaCam::BabaCageOut>(), 1.5f);
}

void BabaCam::BabaCageOut() {
    eng::Object* cage = BabaPrison.get();
    if (!cage) return;
    if (eng::Object* key = cage->findChild("key")) key->setActive(false);
    cage->setActive(false);
}

void BabaCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == "Baba1") {
        takeBlow(Baba.get(), Enemy1.get());
        cageOn(Enemy1.get());
    } else if (word == "Baba2") {
        takeBlow(Baba.get(), Enemy2.get());
        cageOn(Enemy2.get());
    } else if (word == "Enemy1") {
        takeBlow(Enemy1.get(), Baba.get());
    } else if (word == "Enemy2") {
        takeBlow(Enemy2.get(), Baba.get());
    }
    // A row holds the Turn it answers, the Turn that follows, the next colour and its delay, then
    // the next step and its delay. From the bottom up: Enemy1 hits at 1, Baba replies at 2, hits
    // Enemy2 at 4, is hit back at 5, fells Enemy2 at 6 and is hit by Enemy1 at 7. His last blow
    // lands at 8, which has no row, so only the replay is left.
    turnCase({{7, 8, kRed, 1, ui::opName<&BabaCam::Baba1Attack>(), 2},
              {6, 7, kBlue, 1, ui::opName<&BabaCam::Enemy1_3WalkStatue>(), 2},
              {5, 6, kRed, 1, ui::opName<&BabaCam::Baba2Attack>(), 2},
              {4, 5, kBlue, 1, ui::opName<&BabaCam::Enemy1_2WalkStatue>(), 2},
              {2, 3, kBlue, 1, ui::opName<&BabaCam::Enemy2Spawn>(), 2},
              {1, 2, kRed, 1, ui::opName<&BabaCam::Baba1Attack>(), 2}});
}

void BabaCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a || a == Baba.get()) return; // Baba never falls in his own story
    flag(a, "Death", true);
    breakCage();
    // Enemy2 falls at Turn 6, in the middle of the story; Enemy1 falls last, so the replay hangs
    // on him.
    if (a == Enemy1.get()) replayAfter(5);
}

void BabaCam::resetProps() {
    MovingCount = 0;
    Turn = 1;
    BabaCageOut();
}

void BabaCam::ReTurn() {
    resetAll();
    Turn = 1;
    FirstStatue();
}

// ---- Dino ----

void DinoCam::OpenDino() {
    open({Dino.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&DinoCam::OpenEnemy>(), 1.5f);
}

void DinoCam::OpenEnemy() {
    open({Enemy1.get(), Enemy2.get()});
    // The red turn comes after 2 seconds and changeWaitRed after 3, so Turn is still 2 when Dino,
    // not yet hit, is sent into hiding.
    Turn = 2;
    callLater(ui::opName<&DinoCam::changeWaitRed>(), 3);
    callLater(ui::opName<&PreviewScript::redTurn>(), 2);
}

void DinoCam::changeWaitRed() {
    Turn = 3;
    callLater(ui::opName<&DinoCam::changeWaitBlue>(), 3);
    callLater(ui::opName<&PreviewScript::blueTurn>(), 2);
}

void DinoCam::changeWaitBlue() {
    callLater(ui::opName<&DinoCam::Enemy1MoveSpot>(), 0.5f);
}

void DinoCam::Enemy1MoveSpot() {
    MovingCount = 1;
    walkFrom(Enemy1.get(), &ControllerCam::PawnTile);
    callLater(ui::opName<&DinoCam::Enemy1Move>(), 0.5f);
}
void DinoCam::Enemy1Move() {
    walkTo(at(movingSpot, 0));
}
void DinoCam::Enemy2MoveSpot() {
    MovingCount = 2;
    walkFrom(Enemy2.get(), &ControllerCam::PawnTile);
    callLater(ui::opName<&DinoCam::Enemy2Move>(), 0.5f);
}
void DinoCam::Enemy2Move() {
    walkTo(at(movingSpot, 1));
}

void DinoCam::FinishRun() {
    if (MovingCount == 1) callLater(ui::opName<&DinoCam::Enemy1Attack>(), 0.5f);
    if (MovingCount == 2) callLater(ui::opName<&DinoCam::Enemy2Attack>(), 0.5f);
}

void DinoCam::Enemy1Attack() {
    strike(Enemy1.get(), Dino.get(), "Dino1");
}
void DinoCam::Enemy2Attack() {
    strike(Enemy2.get(), Dino.get(), "Dino2");
}
void DinoCam::Dino1Attack() {
    strike(Dino.get(), Enemy1.get(), "Enemy1");
}
void DinoCam::Dino2Attack() {
    strike(Dino.get(), Enemy2.get(), "Enemy2");
}

void DinoCam::CanMove() {
    sign("Load/ToyInfo/canMove");
    flag(Dino.get(), "Crouch", false);
    playOn(nullptr, dinoStop);
}

void DinoCam::DontMove() {
    sign("Load/ToyInfo/dontMove");
    flag(Dino.get(), "Crouch", true);
    playOn(nullptr, dinoStop);
}

// A blow on Dino keeps him standing for one red turn, the one in which he replies. The flag is
// used up here, so the following red turn hides him again.
void DinoCam::redTurn() {
    PreviewScript::redTurn();
    // A red turn after a quiet blue one sends him back into hiding.
    if (DinoAttacked)
        DinoAttacked = false;
    else
        callLater(ui::opName<&DinoCam::DontMove>(), 1);
    if (Turn == 6) {
        // Moving on to 7 at once keeps a later red turn from sending Enemy2 a second time.
        Turn = 7;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 2.5f);
        callLater(ui::opName<&DinoCam::Enemy2MoveSpot>(), 3);
    }
}

void DinoCam::blueTurn() {
    PreviewScript::blueTurn();
    // Turn is 5 after Dino has felled Enemy1, whose row names no next step. This blue turn passes
    // without a move and hands over to red.
    if (Turn == 5) {
        Turn = 6;
        callLater(ui::opName<&PreviewScript::redTurn>(), 2);
    }
}

void DinoCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == "Dino1") {
        // Set before the red turn that follows, or redTurn would send Dino back into hiding before
        // his reply.
        DinoAttacked = true;
        CanMove();
        takeBlow(Dino.get(), Enemy1.get());
    } else if (word == "Enemy1") {
        takeBlow(Enemy1.get(), Dino.get());
    } else if (word == "Dino2") {
        DinoAttacked = true;
        CanMove();
        takeBlow(Dino.get(), Enemy2.get());
    } else if (word == "Enemy2") {
        takeBlow(Enemy2.get(), Dino.get());
    }
    turnCase({{7, 8, kRed, 2, ui::opName<&DinoCam::Dino2Attack>(), 2.5f},
              {4, 5, kBlue, 2, {}, 0},
              {3, 4, kRed, 2, ui::opName<&DinoCam::Dino1Attack>(), 2.5f}});
}

void DinoCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a || a == Dino.get()) return;
    fall(a);
    if (a == Enemy2.get()) replayAfter(5);
}

void DinoCam::resetProps() {
    MovingCount = 0;
    DinoAttacked = false;
    flag(Dino.get(), "Crouch", false);
}

void DinoCam::ReTurn() {
    resetAll();
    Turn = 0;
    callLater(ui::opName<&DinoCam::OpenDino>(), 0.5f);
}

void registerBabaDinoPreviews(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Baba"))) return;
    registerStageTemplates(w);
    registerSignTemplates(w);
    w.templates().add(toyCamTemplate("Baba"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        BabaCam& s = root.addComponent<BabaCam>();
        // FirstStatue does not set Turn, so it must be 1 already for Enemy1's first blow to find
        // its row.
        s.Turn = 1;
        s.Baba = addActor(world, root, {"Baba", "Baba", 4, 1, 1, kBabaLives, kBabaDamage});
        s.Enemy1 = addActor(world, root, {"Enemy1", "Adam", 4, 5, -1, kBabaEnemyLives, kBabaEnemyDamage});
        s.Enemy2 = addActor(world, root, {"Enemy2", "Charlie", 7, 2, -1, kBabaEnemyLives, kBabaEnemyDamage});
        // Column and row are joined into the tile's name: {4, 2} finds tilePot/42. The steps
        // address tiles by index, so the order must stay that of kBabaTiles.
        for (auto [x, z] : kBabaTiles)
            s.TileMap.emplace_back(root.findChild("tilePot/" + std::to_string(x) + std::to_string(z)));
        eng::Object& cage = addProp(world, root, "BabaPrison", "Board/Crate", {0, kCageHeight, 0});
        world.createObject("key", &cage, false)
            .addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(240, 200, 60))
            .size = {0.2f, 0.2f, 0.2f};
        s.BabaPrison = cage;
    });
    w.templates().add(toyCamTemplate("Dino"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        DinoCam& s = root.addComponent<DinoCam>();
        s.Dino = addActor(world, root, {"Dino", "Dino", 4, 1, 1, kDinoLives, kDinoDamage});
        s.Enemy1 = addActor(world, root, {"Enemy1", "Vudoz", 3, 3, -1, kPawnLives, kPawnDamage});
        s.Enemy2 = addActor(world, root, {"Enemy2", "Vudoz", 5, 3, -1, kPawnLives, kPawnDamage});
        // Each goal is one row ahead of its pawn and diagonal to Dino at (4,1): (3,3) to (3,2),
        // and (5,3) to (5,2).
        s.movingSpot.emplace_back(root.findChild("tilePot/32"));
        s.movingSpot.emplace_back(root.findChild("tilePot/52"));
    });
}

} // namespace tt
