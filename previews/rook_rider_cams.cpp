/*
 * Builds and plays three looping preview scenes on a shared kind of stage, each a script whose
 * steps call or queue one another. A strike is given a word, animAttack reads it from AttackTarget
 * to land the blow or loose an arrow, and FinishRun acts when a walk is over; between them they
 * bring on the next step. Turn counts the sides' turns and co names the leg being walked. Each
 * scene ends in replayAfter, and ReTurn resets the stage and opens the story again, with
 * resetProps undoing the script's own changes.
 */
#include "previews/rook_rider_cams.h"

#include "abilities/ability_kit.h"
#include "battle/ranged_shot.h"
#include "engine/animator.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The previews' own numbers. Rudy fells the four he dashes past with one blow each and Enemy2 with
// his last; Enemy1 stands. Vincent falls at the fourth blow of the crowd (a blow costs him 100, an
// arrow 50), his blow and the boar's fell what they hit. Wallace fells Enemy2 with his second blow,
// Enemy1 and Enemy3 each with his first doubled one, and lives through the eight arrows.
constexpr int kRudyLives = 100, kRudyDamage = 50, kRudyEnemyLives = 40, kRudyToughLives = 100;
// Rudy takes two of these, 100 down to 60. He hits for 50, so an enemy with 40 falls at once and
// Enemy1 keeps 100 - 50 = 50.
constexpr int kEnemyDamage = 20;
constexpr float kDashSpeed = 4; // the stage walks at twice its speed: 8 units a second
constexpr float kDashHeight = 0.02f;
constexpr int kVincentMove = 3; // his rook footprints reach the enemy
// The crowd's first four cost Vincent 100 + 50 + 100 + 100 = 350, the whole of his lives. His 60
// just equals kFrailLives, so Enemy0 and the two by the boar's road fall to one blow; lowering one
// without the other would leave them standing.
constexpr int kVincentLives = 350, kVincentDamage = 60, kCrowdLives = 100, kFrailLives = 60;
constexpr int kCrowdBlow = 100, kCrowdArrow = 50;
constexpr float kVincentWalkSpeed = 2.5f, kBoarChargeSpeed = 3.5f, kBoarCastleSpeed = 2;
constexpr float kCrowdFirst = 1.5f, kCrowdEvery = 0.6f;
// Eight arrows of 10 take Wallace from 150 to 70. His 30 brings Enemy1 from 90 to 60 while he
// rides; on foot he hits for 60, which finishes Enemy1 and fells Enemy3 in one blow.
constexpr int kWallaceLives = 150, kWallaceDamage = 30, kWallaceMove = 6;
constexpr int kArcherLives = 60, kToughArcherLives = 90, kArcherDamage = 10;
constexpr float kWallaceFastWalk = 1.5f, kWallaceSlowWalk = 0.8f;
constexpr float kShotApex = 2.5f;

eng::Object& glow(eng::World& w, eng::Object& parent, const std::string& name, eng::Vec3 at, eng::Color c,
                  float size, bool active = false) {
    eng::Object& o = w.createObject(name, &parent, active);
    o.transform().localPosition = at;
    o.addComponent<eng::Shape>(eng::ShapeKind::Sphere, c).size = {size, size, size};
    return o;
}

// Tiles are found by a two-digit name, column then row: column 3, row 2 is "tilePot/32". Both
// numbers must stay below 10 for the name to be unambiguous.
eng::Object* tile(eng::Object& root, int x, int z) {
    return root.findChild("tilePot/" + std::to_string(x) + std::to_string(z));
}

// An archer's launcher and its arrow, aimed by the story.
void giveLauncher(eng::World& w, eng::Object& root, eng::Object& archer) {
    eng::Object& launcher = w.createObject("shooter", &archer, false);
    launcher.transform().localPosition = {0, 1, 0};
    shooter& sh = launcher.addComponent<shooter>();
    sh.max_height = kShotApex;
    sh.owner = root;
    eng::Object& arrow = w.createObject("Arrow", &archer, false);
    arrow.addComponent<eng::Renderer>().mesh = "Board/Shot";
    sh.shootJecter = arrow;
}

// Serves both the boar and the deer. The parameter names are the ones the flag calls pass, so they
// must be changed together. Attack's rule names no state to come from, and the boar's Attack is
// raised while its Run is still on.
std::shared_ptr<eng::AnimatorController> mountMoves(const std::string& name) {
    auto c = std::make_shared<eng::AnimatorController>(name);
    c->addState("Idle", 1, true);
    c->addState("Run", 0.6f, true);
    c->addState("Attack", 0.6f, true);
    c->onBool("Run", true, "Run", "Idle");
    c->onBool("Run", false, "Idle", "Run");
    c->onBool("Attack", true, "Attack");
    return c;
}
} // namespace

// ---- Rudy ----

void RudyCam::OpenEnemy() {
    open({Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(), Enemy5.get(), Enemy6.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&RudyCam::OpenRudy>(), 1.5f);
}

void RudyCam::OpenRudy() {
    open({Rudy.get()});
    callLater(ui::opName<&RudyCam::AttackRudy1>(), 0.5f);
}

// The word given to each strike is what animAttack and dashArrived branch on. AttackRudy1 to
// AttackRudy4 strike Enemy3 to Enemy6, so the number in the word is two higher than the one in the
// method's name.
void RudyCam::AttackRudy1() {
    strike(Rudy.get(), Enemy3.get(), "AttackEnemy3");
}
void RudyCam::AttackRudy2() {
    strike(Rudy.get(), Enemy4.get(), "AttackEnemy4");
}
void RudyCam::AttackRudy3() {
    strike(Rudy.get(), Enemy5.get(), "AttackEnemy5");
}
void RudyCam::AttackRudy4() {
    strike(Rudy.get(), Enemy6.get(), "AttackEnemy6");
}
void RudyCam::Enemy1Attack() {
    strike(Enemy1.get(), Rudy.get(), "Rudy");
}
void RudyCam::AttackEnemy1() {
    strike(Rudy.get(), Enemy1.get(), ui::opName<&RudyCam::AttackEnemy1>());
}
void RudyCam::Enemy2Attack() {
    strike(Enemy2.get(), Rudy.get(), "Rudy2");
}
void RudyCam::AttackEnemy2() {
    strike(Rudy.get(), Enemy2.get(), ui::opName<&RudyCam::AttackEnemy2>());
}

// Enemy2 steps from column 6, row 3 to spot 4 at column 6, row 2. That brings it next to Rudy, who
// ended his fourth dash at column 6, row 1.
void RudyCam::Enemy2MoveSpot() {
    walkFrom(Enemy2.get(), &ControllerCam::PawnTile);
    co = 4;
    toy = Enemy2;
    callLater(ui::opName<&RudyCam::moving>(), 0.3f);
}

void RudyCam::moving() {
    stage().speed = ControllerCam::kSpeed;
    walkTo(at(movingSpot, co));
}

// The dash is the stage's walk at Rudy's own speed, its move object set down at a fixed height.
void RudyCam::dashTo(int k) {
    ToyCam* c = cam(Rudy.get());
    eng::Object* spot = at(movingSpot, k);
    if (!c || !c->move.get() || !spot) return;
    dashingTile = spot;
    eng::Object* mv = c->move.get();
    mv->setParent(spot, true);
    eng::Vec3 p = spot->transform().position();
    mv->transform().setPosition({float(eng::truncToInt(p.x)), kDashHeight, float(eng::truncToInt(p.z))});
    faceFlat(*Rudy, mv->transform().position());
    show(RudyPuff.get(), true);
    show(RudyGhost.get(), true);
    ControllerCam& board = stage();
    board.MovingToy = Rudy;
    board.MovingMove = c->move;
    board.ToyCam = c;
    board.speed = kDashSpeed;
    // Enemy2's walk ends in the same FinishRun as a dash, and this flag is what tells them apart.
    // It has to be up before the move can end.
    dashing = true;
    note("dash Rudy " + std::to_string(k));
    board.startMove();
}

void RudyCam::dashArrived() {
    dashing = false;
    stage().speed = ControllerCam::kSpeed;
    show(RudyPuff.get(), false);
    show(RudyGhost.get(), false);
    // The word is copied, as a strike started below puts a new one in AttackTarget. It still names
    // the blow struck before the dash, so it tells which leg has ended.
    const std::string word = AttackTarget;
    if (word == "AttackEnemy3") {
        AttackRudy2();
    } else if (word == "AttackEnemy4") {
        AttackRudy3();
    } else if (word == "AttackEnemy5") {
        AttackRudy4();
    } else if (word == "AttackEnemy6") {
        Turn = 2;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&RudyCam::Enemy1Attack>(), 1.5f);
    } else if (word == ui::opName<&RudyCam::AttackEnemy2>()) {
        replayAfter(4);
    }
}

void RudyCam::FinishRun() {
    if (dashing)
        dashArrived();
    else
        callLater(ui::opName<&RudyCam::Enemy2Attack>(), 0.5f);
}

// A blow on one of Enemy3 to Enemy6 is followed by a dash to the spot with the same index:
// "AttackEnemy5" gives k = 2, a blow on struck[2] and a dash to column 7, row 2. The other words
// belong to the slower exchange afterwards, where a blow advances Turn and queues the answer,
// until the one on Enemy2 ends in a last dash.
void RudyCam::animAttack() {
    const std::string word = AttackTarget;
    eng::Object* const struck[] = {Enemy3.get(), Enemy4.get(), Enemy5.get(), Enemy6.get()};
    for (int k = 0; k < 4; ++k)
        if (word == "AttackEnemy" + std::to_string(k + 3)) {
            takeBlow(struck[k], Rudy.get());
            dashTo(k);
            return;
        }
    if (word == "Rudy") {
        takeBlow(Rudy.get(), Enemy1.get());
        Turn = 3;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&RudyCam::AttackEnemy1>(), 1.5f);
    } else if (word == ui::opName<&RudyCam::AttackEnemy1>()) {
        takeBlow(Enemy1.get(), Rudy.get());
        Turn = 4;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&RudyCam::Enemy2MoveSpot>(), 1.5f);
    } else if (word == "Rudy2") {
        takeBlow(Rudy.get(), Enemy2.get());
        Turn = 5;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&RudyCam::AttackEnemy2>(), 1.5f);
    } else if (word == ui::opName<&RudyCam::AttackEnemy2>()) {
        takeBlow(Enemy2.get(), Rudy.get());
        dashTo(5);
    }
}

void RudyCam::death(eng::ObjectRef actor) {
    if (eng::Object* a = actor.get()) fall(a);
}

void RudyCam::resetProps() {
    // If a reset cuts a dash short, a flag left up would make FinishRun take Enemy2's next walk
    // for a dash.
    dashing = false;
    stage().speed = ControllerCam::kSpeed;
    show(RudyPuff.get(), false);
    show(RudyGhost.get(), false);
}

void RudyCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&RudyCam::OpenEnemy>(), 0.5f);
}

// ---- Vincent ----

std::vector<eng::Object*> VincentCam::actors() const {
    // The crowd has no handles of its own, so it is read from the pot's children at each call. The
    // boar is not listed as an actor; resetProps puts it back.
    std::vector<eng::Object*> out{Vincent.get(), Enemy0.get()};
    if (eng::Object* pot = EnemyPot.get())
        for (int i = 0; i < pot->childCount(); ++i)
            out.push_back(pot->child(i));
    return out;
}

// Gives null for an index outside the pot, including the -1 that animAttack asks for before anyone
// in the crowd has struck.
eng::Object* VincentCam::potChild(int i) const {
    eng::Object* pot = EnemyPot.get();
    return pot && i >= 0 && i < pot->childCount() ? pot->child(i) : nullptr;
}

void VincentCam::castleLife(float fill, const char* life) {
    if (auto* bar = castleHealth.get() ? castleHealth->getComponent<eng::Image>() : nullptr)
        bar->setFill(fill);
    if (auto* text = castleLive.get() ? castleLive->getComponent<eng::WorldText>() : nullptr)
        text->text = life;
}

void VincentCam::OpenEnemy() {
    open({Castle.get()});
    if (eng::Object* pot = EnemyPot.get())
        for (int i = 0; i < pot->childCount(); ++i)
            enter({pot->child(i)});
    enter({Enemy0.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&VincentCam::OpenVincent>(), 1.5f);
}

void VincentCam::OpenVincent() {
    open({Vincent.get()});
    VincentStart();
}

// co is 0 both on this ride and during the fight after it. death relies on that to know the boar
// has not been loosed yet.
void VincentCam::VincentStart() {
    walkFrom(Vincent.get(), &ControllerCam::RookTile);
    co = 0;
    toy = Vincent;
    callLater(ui::opName<&VincentCam::moving>(), 0.3f);
}

void VincentCam::moving() {
    stage().speed = kVincentWalkSpeed;
    walkTo(at(movingSpot, co));
    flag(VincentBoar.get(), "Run", true);
}

void VincentCam::VincentBoarMove() {
    eng::Object* boar = VincentBoar.get();
    eng::Object* spot = at(movingSpot, co);
    if (!boar || !spot) return;
    ControllerCam& board = stage();
    board.MovingToy = boar;
    board.MovingMove = spot;
    faceFlat(*boar, spot->transform().position());
    board.speed = co == 3 ? kBoarCastleSpeed : kBoarChargeSpeed;
    board.startMove();
    flag(boar, "Run", true);
    note("charge " + std::to_string(co));
}

// co is the story's progress as well as the spot's index: 0 is Vincent's ride, 1 and 2 the boar's
// charges, 3 its run to the castle, and 4 means done, so a later call does nothing.
void VincentCam::FinishRun() {
    switch (co) {
    case 0:
        flag(VincentBoar.get(), "Run", false);
        callLater(ui::opName<&VincentCam::AttackVincent>(), 0.5f);
        break;
    case 1:
        takeBlow(potChild(6), Vincent.get());
        // co must move on before VincentBoarMove runs, since that reads it for both the spot and
        // the speed. The blow above falls on crowd member 6 at column 3, row 7, next to the spot
        // just reached at column 3, row 6.
        co = 2;
        playOn(nullptr, HogSound);
        callLater(ui::opName<&VincentCam::VincentBoarMove>(), 0.1f);
        break;
    case 2:
        takeBlow(potChild(8), Vincent.get());
        flag(VincentBoar.get(), "Attack", true);
        playOn(nullptr, BrokenSound);
        co = 3;
        VincentBoarMove();
        break;
    case 3:
        // The boar reaches the castle.
        castleLife(0.7f, "700");
        trigger(castle.get(), "Attacked");
        show(VincentBoar.get(), false);
        show(puff.get(), true);
        note("castle 700");
        co = 4;
        replayAfter(6);
        playOn(nullptr, pubbSound);
        break;
    default:
        break;
    }
}

void VincentCam::AttackVincent() {
    strike(Vincent.get(), Enemy0.get(), "Enemy0");
}

// Runs once per tick of the repeat. The striker is taken before the count rises, so afterwards
// AttackCount - 1 is the one who struck last; animAttack and Hitted rely on that. Once the pot is
// used up the call does nothing.
void VincentCam::AttackEnemyPot() {
    eng::Object* e = potChild(AttackCount);
    if (!e) return;
    strike(e, Vincent.get(), e->findChild("shooter") ? "Davod" : "Vudoz");
    ++AttackCount;
}

void VincentCam::animAttack() {
    const std::string word = AttackTarget;
    eng::Object* last = potChild(AttackCount - 1);
    if (word == "Enemy0") {
        takeBlow(Enemy0.get(), Vincent.get());
    } else if (word == "Vudoz") {
        // The cost is given outright here: 100 for a blow, though the crowd is built with
        // kEnemyDamage, which is 20.
        if (ToyCam* v = cam(Vincent.get())) v->attacked(kCrowdBlow, eng::ObjectRef(last));
    } else if (word == "Davod") {
        fire(last ? last->findChild("shooter") : nullptr, Vincent.get());
    }
    // The first strike of the loop is Vincent's on Enemy0, so this runs once and sets the crowd
    // going: at 1.5 seconds, then 2.1, 2.7 and 3.3, the fourth being the one he falls to.
    if (Turn == 1) {
        Turn = 2;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        AttackCount = 0;
        callRepeating(ui::opName<&VincentCam::AttackEnemyPot>(), kCrowdFirst, kCrowdEvery);
    }
}

void VincentCam::Hitted(eng::ObjectRef) {
    if (ToyCam* v = cam(Vincent.get())) v->attacked(kCrowdArrow, eng::ObjectRef(potChild(AttackCount - 1)));
}

void VincentCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    fall(a);
    // Only his fall sets the boar loose, and only once a loop.
    if (a != Vincent.get() || co != 0) return;
    if (eng::Object* boar = VincentBoar.get()) {
        ToyCam* v = cam(a);
        // The boar is set at Vincent's move object and then hung under the stage with its place
        // kept, so it can run while he is down.
        if (v && v->move.get()) boar->transform().setPosition(v->move->transform().position());
        boar->setParent(&object(), true);
    }
    // Raising co closes this branch for the rest of the loop. The crowd's repeat is cancelled
    // because it would otherwise go on to strike a fallen Vincent with its fifth member.
    co = 1;
    callLater(ui::opName<&VincentCam::VincentBoarMove>(), 0.5f);
    cancelCalls(ui::opName<&VincentCam::AttackEnemyPot>());
}

void VincentCam::resetProps() {
    show(puff.get(), false);
    castleLife(1, "1000");
    stage().speed = ControllerCam::kSpeed;
    co = 0;
    AttackCount = 0;
    cancelCalls(ui::opName<&VincentCam::AttackEnemyPot>());
    eng::Object* boar = VincentBoar.get();
    // The boar's seat is the child named "Vincent" under the actor of the same name. It is found
    // by that name, so the builder must keep it.
    eng::Object* saddle = Vincent.get() ? Vincent->findChild("Vincent") : nullptr;
    if (!boar) return;
    boar->setActive(true);
    flag(boar, "Run", false);
    flag(boar, "Attack", false);
    if (saddle) {
        boar->setParent(saddle, false);
        boar->transform().localPosition = {};
        boar->transform().localRotation = {};
    }
}

void VincentCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&VincentCam::OpenEnemy>(), 0.5f);
}

// ---- Wallace ----

void WallaceCam::OpenEnemy() {
    open({Enemy1.get(), Enemy2.get(), Enemy3.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&WallaceCam::WallaceOpen>(), 1.5f);
}

void WallaceCam::WallaceOpen() {
    open({Wallace.get()});
    callLater(ui::opName<&WallaceCam::WallaceMoveSpot1>(), 0.5f);
}

void WallaceCam::walkSpot(int k) {
    walkFrom(Wallace.get(), &ControllerCam::RookTile);
    co = k;
    toy = Wallace;
    callLater(ui::opName<&WallaceCam::moving>(), 0.3f);
}

void WallaceCam::WallaceMoveSpot1() {
    // The speed holds until something changes it, so WallaceMoveSpot2 also rides at 1.5, and
    // WallaceMoveSpot4 walks at the 0.8 set in WallaceMoveSpot3.
    stage().speed = kWallaceFastWalk;
    walkSpot(0);
}
void WallaceCam::WallaceMoveSpot2() {
    walkSpot(1);
}
void WallaceCam::WallaceMoveSpot3() {
    stage().speed = kWallaceSlowWalk;
    walkSpot(2);
}
void WallaceCam::WallaceMoveSpot4() {
    walkSpot(3);
}

void WallaceCam::moving() {
    walkTo(at(movingSpot, co));
    flag(deerRide.get(), "Run", true);
}

void WallaceCam::FinishRun() {
    // Indexed by the spot just reached. Index 2 leads to another walk, not a blow: on foot he
    // moves one tile at a time, from column 2 to 3 and then up to row 5.
    const std::string_view next[] = {
        ui::opName<&WallaceCam::AttackWallace1>(), ui::opName<&WallaceCam::AttackWallace2>(),
        ui::opName<&WallaceCam::WallaceMoveSpot4>(), ui::opName<&WallaceCam::AttackWallace3>()};
    if (co >= 0 && co < 4) callLater(next[co], 0.5f);
    flag(deerRide.get(), "Run", false);
}

void WallaceCam::AttackWallace1() {
    strike(Wallace.get(), Enemy2.get(), "Enemy2");
}
void WallaceCam::AttackWallace2() {
    strike(Wallace.get(), Enemy1.get(), "Enemy1");
}
void WallaceCam::AttackWallace3() {
    strike(Wallace.get(), Enemy3.get(), "Enemy3");
}
// In turn 2 all three archers shoot. In turns 4 and 6 Enemy2 is down, so the call goes straight to
// Enemy3, whose arrow must come last because Hitted waits for its word.
void WallaceCam::AttackEnemy1() {
    strike(Enemy1.get(), Wallace.get(), "WallaceEnemy1");
    callLater(Turn == 2 ? ui::opName<&WallaceCam::AttackEnemy2>() : ui::opName<&WallaceCam::AttackEnemy3>(),
              0.5f);
}
void WallaceCam::AttackEnemy2() {
    strike(Enemy2.get(), Wallace.get(), "WallaceEnemy2");
    callLater(ui::opName<&WallaceCam::AttackEnemy3>(), 0.5f);
}
void WallaceCam::AttackEnemy3() {
    strike(Enemy3.get(), Wallace.get(), "WallaceEnemy3");
}

void WallaceCam::MoveNuff() {
    sign("Load/ToyInfo/MoveNuff", "preview.sign.moveNuff");
}

void WallaceCam::animAttack() {
    const std::string word = AttackTarget;
    eng::Object* const enemies[] = {Enemy1.get(), Enemy2.get(), Enemy3.get()};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        if (word == "Enemy" + n) takeBlow(enemies[i], Wallace.get());
        if (word == "WallaceEnemy" + n && enemies[i]) fire(enemies[i]->findChild("shooter"), Wallace.get());
    }
    // Each row gives the turn it applies to, the turn that follows, the side to play and its
    // delay, then the next step and its delay. The second blow on Enemy2 finds Turn at 3 and takes
    // the second row.
    if ((Turn == 1 || Turn == 3) && word == "Enemy2")
        turnCase({{1, 2, kBlue, 1, ui::opName<&WallaceCam::AttackEnemy1>(), 1.5f},
                  {3, 4, kBlue, 1, ui::opName<&WallaceCam::AttackEnemy1>(), 1.5f}});
    // In turn 5 Enemy1 survives with 60 and shoots again. In turn 7 it falls, so Enemy3 is the
    // only archer left to answer.
    if ((Turn == 5 || Turn == 7) && word == "Enemy1")
        turnCase({{5, 6, kBlue, 1, ui::opName<&WallaceCam::AttackEnemy1>(), 1.5f},
                  {7, 8, kBlue, 1, ui::opName<&WallaceCam::AttackEnemy3>(), 1.5f}});
}

void WallaceCam::Hitted(eng::ObjectRef target) {
    // Enemy3 stands for whichever archer shot: all three are built with the same damage, and it is
    // the one that lasts until the end.
    takeBlow(target.get(), Enemy3.get());
    // The blue turn ends with the first arrow that lands once the last archer has drawn.
    if (AttackTarget != "WallaceEnemy3") return;
    // Two arrows are shot in turn 6. The first to land after Enemy3's draw moves Turn to 7, which
    // has no case here, so one still in the air only costs lives.
    if (Turn == 6) {
        deerFalls();
        Turn = 7;
        callLater(ui::opName<&PreviewScript::redTurn>(), 2);
        callLater(ui::opName<&WallaceCam::AttackWallace2>(), 2.5f);
        return;
    }
    turnCase({{2, 3, kRed, 1, ui::opName<&WallaceCam::AttackWallace1>(), 1.5f},
              {4, 5, kRed, 1, ui::opName<&WallaceCam::WallaceMoveSpot2>(), 1.5f},
              {8, 9, kRed, 1, ui::opName<&WallaceCam::WallaceMoveSpot3>(), 1.5f}});
}

// Changes him from rider to walker for the rest of the loop. His damage goes from 30 to 60 and his
// moveDistance from 6 to 1, and the two signs come up half a second apart. resetProps has to undo
// the hidden deer, the animation set and both numbers, so a new change here needs its opposite
// there.
void WallaceCam::deerFalls() {
    eng::Object* deer = deerRide.get();
    eng::Object* w = Wallace.get();
    if (!w) return;
    // Both effects remove themselves, and ride with the stage so a close takes them along.
    for (auto [path, from] : {std::pair{kit::kSouls, deer ? deer : w}, std::pair{kit::kFlares, w}}) {
        eng::Vec3 p = from->transform().position();
        if (eng::Object* fx = kit::effect(world(), path, {p.x, 0.1f, p.z})) fx->setParent(&object(), true);
    }
    show(deer, false);
    kit::swapAnimationSet(w, stand);
    if (ToyCam* c = cam(w)) {
        c->damage *= 2;
        c->moveDistance = 1;
    }
    onFoot = true;
    sign("Load/ToyInfo/AttackPlus", "preview.sign.attackTwice");
    callLater(ui::opName<&WallaceCam::MoveNuff>(), 0.5f);
    playOn(w, WallaceDeerSound);
    note("deer falls");
}

void WallaceCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    fall(a);
    // Enemy2 falls in turn 3 and Enemy1 in turn 7, so Enemy3 is the last and its fall ends the
    // story.
    if (a == Enemy3.get()) replayAfter(5);
}

void WallaceCam::resetProps() {
    show(deerRide.get(), true);
    kit::swapAnimationSet(Wallace.get(), normal);
    if (ToyCam* c = cam(Wallace.get())) {
        // Halving is right only after deerFalls has doubled. Without the flag, a reset while he
        // still rides would take 30 down to 15.
        if (onFoot) c->damage /= 2;
        c->moveDistance = kWallaceMove;
    }
    onFoot = false;
    stage().speed = ControllerCam::kSpeed;
}

void WallaceCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&WallaceCam::OpenEnemy>(), 0.5f);
}

void registerRookRiderPreviews(eng::World& w) {
    // The three templates are added together, so finding Rudy's is enough to know all are there.
    if (w.templates().has(toyCamTemplate("Rudy"))) return;
    registerStageTemplates(w);
    registerSignTemplates(w);
    kit::registerEffects(w);
    w.templates().add(toyCamTemplate("Rudy"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        RudyCam& s = root.addComponent<RudyCam>();
        eng::Object& rudy = addActor(world, root, {"Rudy", "Rudy", 1, 2, 1, kRudyLives, kRudyDamage});
        s.Rudy = rudy;
        s.Enemy1 = addActor(world, root, {"Enemy1", "Adam", 7, 0, -1, kRudyToughLives, kEnemyDamage});
        s.Enemy2 = addActor(world, root, {"Enemy2", "Vudoz", 6, 3, -1, kRudyEnemyLives, kEnemyDamage});
        const int row[4] = {1, 3, 5, 7};
        eng::ObjectRef* struck[4] = {&s.Enemy3, &s.Enemy4, &s.Enemy5, &s.Enemy6};
        for (int k = 0; k < 4; ++k)
            *struck[k] = addActor(world, root,
                                  {"Enemy" + std::to_string(k + 3), k % 2 ? "Charlie" : "Davod", row[k], 3,
                                   -1, kRudyEnemyLives, kEnemyDamage});
        // Spots 0 to 3 are Rudy's dashes, 4 is Enemy2's step and 5 his last dash. The script uses
        // these numbers, so the order is fixed.
        for (auto [x, z] : {std::pair{3, 2}, {5, 2}, {7, 2}, {6, 1}, {6, 2}, {4, 1}})
            s.movingSpot.emplace_back(tile(root, x, z));
        s.RudyPuff = glow(world, rudy, "RudyPuff", {0, 0.2f, 0}, eng::Color::rgb8(230, 230, 230, 150), 0.6f);
        s.RudyGhost = glow(world, rudy, "RudyGhost", {0, 1, -0.4f}, eng::Color::rgb8(255, 120, 90, 90), 0.9f);
    });
    w.templates().add(toyCamTemplate("Vincent"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        VincentCam& s = root.addComponent<VincentCam>();
        eng::Object& vincent = addActor(
            world, root, {"Vincent", "Vincent", 1, 1, 1, kVincentLives, kVincentDamage, kVincentMove});
        s.Vincent = vincent;
        eng::Object& saddle = world.createObject("Vincent", &vincent);
        eng::Object& boar = world.createObject("VincentBoar", &saddle);
        boar.addComponent<eng::Shape>(eng::ShapeKind::Capsule, eng::Color::rgb8(120, 80, 50)).size = {
            0.7f, 0.5f, 1};
        boar.addComponent<eng::Animator>(mountMoves("Boar"));
        s.VincentBoar = boar;
        s.Enemy0 = addActor(world, root, {"Enemy0", "Adam", 1, 5, -1, kFrailLives, kEnemyDamage});
        eng::Object& pot = world.createObject("EnemyPot", &root);
        s.EnemyPot = pot;
        // The crowd in the order it strikes; 1 and 4 shoot, 6 and 8 stand by the boar's road.
        const int crowd[9][2] = {{0, 5}, {0, 7}, {2, 5}, {2, 4}, {1, 7}, {2, 6}, {3, 7}, {4, 5}, {5, 7}};
        for (int i = 0; i < 9; ++i) {
            const bool archer = i == 1 || i == 4;
            const bool frail = i == 6 || i == 8;
            eng::Object& e = addActor(world, root,
                                      {"Crowd" + std::to_string(i), archer ? "Davod" : "Vudoz", crowd[i][0],
                                       crowd[i][1], -1, frail ? kFrailLives : kCrowdLives, kEnemyDamage});
            if (archer) giveLauncher(world, root, e);
            // Child order is the crowd's order, and potChild(6), potChild(8) and AttackCount all
            // count on it. Keeping the world place leaves each one on its tile.
            e.setParent(&pot, true);
        }
        eng::Object& fort = world.createObject("Castle", &root, false);
        fort.transform().localPosition = {8.2f, 0, 7.4f};
        s.Castle = fort;
        eng::Object& model = addProp(world, fort, "castle", "Board/House", {});
        model.setActive(true);
        s.castle = model;
        eng::Object& bar = world.createObject("castleHealth", &fort);
        bar.transform().localPosition = {0, 2, 0};
        bar.addComponent<eng::RectTransform>().sizeDelta = {80, 10};
        eng::Image& fill = bar.addComponent<eng::Image>();
        fill.filled = true;
        fill.color = eng::Color::rgb8(0, 182, 238);
        s.castleHealth = bar;
        eng::Object& life = world.createObject("castleLive", &fort);
        life.transform().localPosition = {0, 2.5f, 0};
        life.addComponent<eng::WorldText>().text = "1000";
        s.castleLive = life;
        s.puff = glow(world, fort, "puff", {0, 0.6f, 0}, eng::Color::rgb8(240, 220, 200, 170), 1.2f);
        // Indexed by co: spot 0 is three tiles ahead of Vincent's start at column 1, row 1, and 1
        // to 3 are the boar's.
        for (auto [x, z] : {std::pair{1, 4}, {3, 6}, {5, 6}, {8, 6}})
            s.movingSpot.emplace_back(tile(root, x, z));
    });
    w.templates().add(toyCamTemplate("Wallace"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        WallaceCam& s = root.addComponent<WallaceCam>();
        eng::Object& wallace = addActor(
            world, root, {"Wallace", "Wallace", 4, 0, 1, kWallaceLives, kWallaceDamage, kWallaceMove});
        s.Wallace = wallace;
        // Both animation sets are taken while building, so deerFalls can swap to one and
        // resetProps back to the other.
        s.normal = wallace.getComponent<eng::Animator>()->controller();
        s.stand = kit::variantOf(&wallace, "WallaceStand");
        eng::Object& deer = world.createObject("deerRide", &wallace);
        deer.addComponent<eng::Shape>(eng::ShapeKind::Capsule, eng::Color::rgb8(170, 120, 70)).size = {
            0.6f, 0.6f, 1.1f};
        deer.addComponent<eng::Animator>(mountMoves("Deer"));
        s.deerRide = deer;
        eng::ObjectRef* archers[3] = {&s.Enemy1, &s.Enemy2, &s.Enemy3};
        // Enemy2 stands straight ahead of spot 0, Enemy1 of spot 1, and Enemy3 diagonally from
        // spot 3, the places he strikes them from.
        const int at[3][2] = {{2, 5}, {4, 5}, {4, 6}};
        const int lives[3] = {kToughArcherLives, kArcherLives, kArcherLives};
        for (int i = 0; i < 3; ++i) {
            eng::Object& e = addActor(
                world, root,
                {"Enemy" + std::to_string(i + 1), "Rania", at[i][0], at[i][1], -1, lives[i], kArcherDamage});
            giveLauncher(world, root, e);
            *archers[i] = e;
        }
        for (auto [x, z] : {std::pair{4, 4}, {2, 4}, {3, 4}, {3, 5}})
            s.movingSpot.emplace_back(tile(root, x, z));
    });
}

} // namespace tt
