/*
 * Runs five looping skill previews, one script class each: a sweep that fells three, a dash that
 * leaves striking images behind, a rider's leaps, shots that set tiles alight, and a pack of dogs
 * that defends its master. The scripts share a pattern. callLater() runs steps by name, an attack
 * leaves a word in AttackTarget, animAttack() reads it as the swing lands, and shots hurt later,
 * in Hitted(). turnCase() moves Turn on and books the next step; ReTurn() resets the stage and
 * opens it again. The dogs have their own script, moved frame by frame in update().
 */
#include "previews/knight_cams.h"

#include "abilities/ability_kit.h"
#include "battle/ranged_shot.h"
#include "engine/animator.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The previews' own numbers. Justin's sweep fells all three. Mattew's lunges fell what they hit.
// Nero's enemies fall to his second blow each (Enemy0 in turn 3, Enemy1 in turn 5) and he lives
// through their three shots. Esteban's Enemy1 outlives one shot and the burn it stands in and falls to
// the turn-5 shot; Enemy2 lives through the loop. Hunter's Enemy2 falls to his turn-4 shot after the
// pack's three bites; Hunter lives through the two blows that reach him.
constexpr int kJustinLives = 100, kJustinDamage = 50, kJustinEnemyLives = 50;
// One lunge of 40 takes exactly an enemy's 40 lives.
constexpr int kMattewLives = 100, kMattewDamage = 40, kMattewEnemyLives = 40;
// Blows of 40 take an enemy from 60 to 20 and then out; three shots of 15 cost Nero 45 of his 100.
constexpr int kNeroLives = 100, kNeroDamage = 40, kNeroEnemyLives = 60, kNeroEnemyDamage = 15;
constexpr int kEstebanLives = 100, kEstebanDamage = 30, kEstebanEnemy1Lives = 70, kEstebanEnemy2Lives = 100;
constexpr int kHunterLives = 100, kHunterDamage = 50, kHunterEnemyLives = 100, kHunterBlowLives = 80;
// Turn 1 of Hunter's story has three attacks 0.5 s apart, and each must meet the pack after the dogs
// sent at the one before have bitten: the first shooter strikes at once and shoots low, the melee
// blow lands late in its swing (but before the next attack's word replaces its own), and the dogs
// leap low and fast.
constexpr ClipTimes kHunterBlow{1.0f, 0.45f, 0.6f, {0.15f, 0.45f}, 1.2f};
constexpr float kLowShot = 1.3f;
constexpr int kEnemyDamage = 20;
constexpr float kNeroApex = 2.5f, kDogApex = 0.6f;
constexpr float kFireHeight = -0.11f;
// distance() counts height too: an actor at height 0 in the middle of a burning tile is 0.11 away
// and burns, while one on the next tile is more than 1 away and does not.
constexpr float kFireReach = 0.3f;
constexpr float kFireOutSeconds = 1.f; // the dying fire plays this long before the tile goes
constexpr float kBiteHeight = 0.3f;
constexpr float kSoulsHeight = 0.1f;
const std::string kFireTilePath = "Load/Preview/FireTile";

// Builds one dog with a controller of its own. The event at the end of its Death clip calls
// DeathDOG() by name. The home spot hangs on the stage root, not on the pack, so it stays put when
// the pack or Hunter moves.
eng::Object* dogAt(eng::World& w, eng::Object& pack, eng::Object& root, const std::string& name,
                   eng::Vec3 home) {
    eng::Object& dog = w.createObject(name, &pack);
    dog.transform().setPosition(home);
    auto c = std::make_shared<eng::AnimatorController>("HunterDog");
    c->addState("Idle", 1, true);
    c->addState("Run", 0.4f, true);
    c->addState("Attack", 0.4f);
    c->addState("Death", 0.8f);
    c->addEvent("Death", 0.8f, std::string(ui::opName<&HunterDogsCam::DeathDOG>()));
    // In these transitions the state entered comes before the state left. Attack starts from Idle
    // alone, so stop() has to drop Run after a trip for the next attack to play.
    c->onTrigger("Attack", "Attack", "Idle");
    c->onBool("Run", true, "Run", "Idle");
    c->onBool("Run", false, "Idle", "Run");
    for (const char* from : {"Idle", "Run", "Attack"})
        c->onBool("Death", true, "Death", from);
    dog.addComponent<eng::Animator>(c);
    dog.addComponent<eng::AudioSource>().playOnEnable = false;
    dog.addComponent<eng::Shape>(eng::ShapeKind::Capsule, eng::Color::rgb8(170, 120, 70)).size = {
        0.35f, 0.35f, 0.5f};
    HunterDogsCam& d = dog.addComponent<HunterDogsCam>();
    eng::Object& spot = w.createObject(name + "Home", &root);
    spot.transform().setPosition(home);
    d.myPosition = spot;
    d.max_height = kDogApex;
    d.stageRoot = root;
    return &dog;
}
} // namespace

// ---- Justin ----

void JustinCam::OpenFirst() {
    open({Enemy0.get(), Enemy1.get(), Enemy2.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&JustinCam::OpenJustin>(), 1.5f);
}
void JustinCam::OpenJustin() {
    open({Justin.get()});
    show(Arrow.get(), true);
    callLater(ui::opName<&JustinCam::JustinAttack>(), 1.5f);
}
// The swing is aimed at Enemy1, the middle one, but its word is this step's own name, which
// animAttack() takes as a sweep over all three. The sword gets the same trigger to keep pace with
// him.
void JustinCam::JustinAttack() {
    strike(Justin.get(), Enemy1.get(), ui::opName<&JustinCam::JustinAttack>());
    trigger(soward.get(), "Attack");
    show(TargetSign.get(), true);
}
void JustinCam::animAttack() {
    if (AttackTarget != ui::opName<&JustinCam::JustinAttack>()) return;
    for (eng::Object* e : {Enemy0.get(), Enemy1.get(), Enemy2.get()})
        takeBlow(e, Justin.get());
    // Booked once for the sweep, not in death(), which may run three times for it.
    replayAfter(3);
}
void JustinCam::death(eng::ObjectRef actor) {
    show(Arrow.get(), false);
    show(TargetSign.get(), false);
    fall(actor.get());
}
// A loop cut short before the blow does not reach death(), so the marks are hidden here as well.
void JustinCam::resetProps() {
    show(Arrow.get(), false);
    show(TargetSign.get(), false);
}
void JustinCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&JustinCam::OpenFirst>(), 1);
}

// ---- Mattew ----

void MattewCam::OpenFirst() {
    open({Enemy0.get(), Enemy1.get(), Enemy2.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&MattewCam::MattewOpen>(), 1.5f);
}
// MovingCount numbers the walk under way, 1 to 3, and co is the index of its goal, one less. When
// the walk ends, FinishRun() raises co to the walk's number, which picks the image to show and
// then the next goal.
void MattewCam::MattewOpen() {
    open({Mattew.get()});
    MovingCount = 1;
    co = 0;
    toy = Mattew;
    callLater(ui::opName<&MattewCam::MattewMoveSpot>(), 0.3f);
}
void MattewCam::MattewMoveSpot() {
    walkFrom(Mattew.get(), &ControllerCam::KnightTile);
    callLater(ui::opName<&MattewCam::moving>(), 0.3f);
}
void MattewCam::moving() {
    walkTo(at(movingSpot, co));
}
// Works from co as FinishRun() has just set it: after walk 1 it is 1, and image 0 appears on the
// start tile he has left.
void MattewCam::MattewChildSpawn() {
    eng::Object* child = co == 1   ? MattewChild0.get()
                         : co == 2 ? MattewChild1.get()
                         : co == 3 ? MattewChild2.get()
                                   : nullptr;
    if (!child) return;
    child->setActive(true);
    note("image " + child->name());
}
// Ends a walk with a puff and an image, then books the next walk or, after the third, the lunges
// at 0.5, 1 and 1.5 s. co has to be set before MattewChildSpawn() reads it.
void MattewCam::FinishRun() {
    eng::Object* puffs[3] = {sPUFF0.get(), sPUFF1.get(), sPUFF2.get()};
    if (MovingCount >= 1 && MovingCount <= 3) {
        // Hidden first, so that the show is a fresh activation even if the puff is still up.
        show(puffs[MovingCount - 1], false);
        show(puffs[MovingCount - 1], true);
        co = MovingCount;
    }
    MattewChildSpawn();
    if (MovingCount == 1 || MovingCount == 2) {
        ++MovingCount;
        toy = Mattew;
        callLater(ui::opName<&MattewCam::MattewMoveSpot>(), 0.3f);
    } else if (MovingCount == 3) {
        callLater(ui::opName<&MattewCam::MattewChild0Attack>(), 0.5f);
        callLater(ui::opName<&MattewCam::MattewChild2Attack>(), 1);
        callLater(ui::opName<&MattewCam::MattewAttack>(), 1.5f);
    }
}

// Puts the attacker straight onto its target's spot, without a walk, and leaves the word for
// animAttack(). AttackTarget is shared and the lunges start 0.5 s apart, so a blow has to land
// before the next lunge replaces its word.
void MattewCam::lunge(eng::Object* attacker, eng::Object* target, eng::Object* puff, const char* word) {
    if (!attacker || !target) return;
    attacker->transform().setPosition(target->transform().position());
    trigger(attacker, "Attack");
    show(puff, true);
    AttackTarget = word;
    note("lunge " + attacker->name() + " " + target->name());
}
// The images go back to the local positions saved when the stage was built, which hold wherever
// the stage stands.
void MattewCam::putBack(eng::Object* actor, eng::Vec3 at, eng::Object* puff) {
    show(puff, false);
    if (actor) actor->transform().localPosition = at;
}

void MattewCam::MattewChild0Attack() {
    // The puffs of the walks may still be up; they go out before the lunges show them again.
    for (eng::Object* p : {sPUFF0.get(), sPUFF1.get(), sPUFF2.get()})
        show(p, false);
    lunge(MattewChild0.get(), Enemy0.get(), sPUFF0.get(), "Enemy0");
    callLater(ui::opName<&MattewCam::MattewChild0Return>(), 0.5f);
}
void MattewCam::MattewChild0Return() {
    putBack(MattewChild0.get(), MattewChild0Position, sPUFF0.get());
}
void MattewCam::MattewChild2Attack() {
    lunge(MattewChild2.get(), Enemy1.get(), sPUFF2.get(), "Enemy1");
    callLater(ui::opName<&MattewCam::MattewChild2Return>(), 0.5f);
}
void MattewCam::MattewChild2Return() {
    putBack(MattewChild2.get(), MattewChild2Position, sPUFF2.get());
}
void MattewCam::MattewAttack() {
    lunge(Mattew.get(), Enemy2.get(), sPUFF3.get(), "Enemy2");
    callLater(ui::opName<&MattewCam::MattewReturn>(), 0.5f);
}
// Mattew has no saved spot: he returns to the goal of his third walk, tile (4, 2), right in front
// of Enemy2 at (4, 1).
void MattewCam::MattewReturn() {
    eng::Object* last = at(movingSpot, 2);
    show(sPUFF3.get(), false);
    if (last && Mattew.get()) Mattew->transform().setPosition(last->transform().position());
}

void MattewCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == "Enemy0") {
        takeBlow(Enemy0.get(), MattewChild0.get());
    } else if (word == "Enemy1") {
        takeBlow(Enemy1.get(), MattewChild2.get()); // the third image's blow: the second never strikes
    } else if (word == "Enemy2") {
        takeBlow(Enemy2.get(), Mattew.get());
        // The row reads: from turn 1 to turn 2, blue after 1 s, the named step after 2 s. It hangs
        // on the last of the three blows, so the images stay until the lunges are done.
        turnCase({{1, 2, kBlue, 1, ui::opName<&MattewCam::MattewChildrenOut>(), 2}});
    }
}

// Sends the images off in puffs, switched off and on for a fresh start, and books the replay. No
// death does that in this story.
void MattewCam::MattewChildrenOut() {
    for (eng::Object* c : {MattewChild0.get(), MattewChild1.get(), MattewChild2.get()})
        show(c, false);
    for (eng::Object* p : {sPUFF0.get(), sPUFF1.get(), sPUFF2.get()})
        show(p, false);
    for (eng::Object* p : {sPUFF0.get(), sPUFF1.get(), sPUFF2.get()})
        show(p, true);
    replayAfter(2);
}

void MattewCam::death(eng::ObjectRef actor) {
    fall(actor.get());
}

void MattewCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&MattewCam::OpenFirst>(), 1);
}

// ---- Nero ----

void NeroCam::OpenEnemy() {
    open({Enemy0.get(), Enemy1.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&NeroCam::OpenNero>(), 1.5f);
}
void NeroCam::OpenNero() {
    open({Nero.get()});
    callLater(ui::opName<&NeroCam::NeroAttack>(), 0.5f);
}
void NeroCam::NeroAttack() {
    leapAt(Enemy0.get(), "Enemy0");
}
void NeroCam::NeroAttackSecond() {
    leapAt(Enemy1.get(), "Enemy1");
}
void NeroCam::AttackEnemy0() {
    strike(Enemy0.get(), Nero.get(), "Enemy0Attack");
}
void NeroCam::AttackEnemy1() {
    strike(Enemy1.get(), Nero.get(), "Enemy1Attack");
}

// Runs where a leap at an enemy comes down. In turn 1 the blow leaves Enemy0 at 20 and Nero goes
// home. In turn 3 it fells Enemy0 and he leaps on; the second landing carries the word "Enemy1",
// so the chain ends and he goes home. Turn 5 finishes Enemy1.
void NeroCam::landed() {
    const std::string word = AttackTarget;
    takeBlow(word == "Enemy0" ? Enemy0.get() : word == "Enemy1" ? Enemy1.get() : nullptr, Nero.get());
    if (Turn == 3 && word == "Enemy0") {
        // The chain: on from here to Enemy1, and home is now where he came down.
        leapAt(Enemy1.get(), "Enemy1");
        return;
    }
    leapHome();
}

// Runs once he is back down. After the chain of turn 3 his move object is set on the place of
// Enemy0's, so the tile of the enemy he felled becomes his own.
void NeroCam::home() {
    if (Turn == 3 && AttackTarget == "Enemy1") {
        ToyCam* mine = cam(Nero.get());
        ToyCam* theirs = cam(Enemy0.get());
        if (mine && theirs && mine->move.get() && theirs->move.get())
            mine->move->transform().setPosition(theirs->move->transform().position());
    }
    // Both enemies are down after turn 5, so no further turn is booked, just the replay.
    if (Turn == 5) {
        replayAfter(4);
        return;
    }
    turnCase({{3, 4, kBlue, 1, ui::opName<&NeroCam::AttackEnemy1>(), 1.5f},
              {1, 2, kBlue, 1, ui::opName<&NeroCam::AttackEnemy0>(), 1.2f}});
}

// The enemies' swings launch shots here. Nero's own words match neither test, because his blows
// land through landed().
void NeroCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == "Enemy0Attack") shoot(Enemy0.get(), Nero.get());
    if (word == "Enemy1Attack") shoot(Enemy1.get(), Nero.get());
}

// Turn 2 chains two shots: the landing of Enemy0's starts Enemy1's and books turn 3. The second
// lands with Turn already moved on, so it costs Nero its 15 and books nothing, which keeps his
// next attack from being booked twice. In turn 4 Enemy1 shoots alone.
void NeroCam::Hitted(eng::ObjectRef) {
    // The word and the turn are read once: the next attack started here changes neither test.
    const std::string word = AttackTarget;
    const int turn = Turn;
    if (word == "Enemy0Attack") {
        takeBlow(Nero.get(), Enemy0.get());
        AttackEnemy1();
    } else if (word == "Enemy1Attack") {
        takeBlow(Nero.get(), Enemy1.get());
    }
    if (turn == 4)
        turnCase({{4, 5, kRed, 1, ui::opName<&NeroCam::NeroAttackSecond>(), 1.5f}});
    else if (turn == 2)
        turnCase({{2, 3, kRed, 1, ui::opName<&NeroCam::NeroAttack>(), 1.5f}});
}

// An enemy's death just drops it; the replay is booked by home() in turn 5.
void NeroCam::death(eng::ObjectRef actor) {
    if (actor.get() != Nero.get()) fall(actor.get());
}

void NeroCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&NeroCam::OpenEnemy>(), 0.7f);
}

// ---- Esteban ----

void EstebanCam::OpenFirst() {
    open({Enemy1.get(), Esteban.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&EstebanCam::Esteban1Attack>(), 1.5f);
}
// Both turn changes book FireAct() 0.5 s ahead, so the fires age and burn once per turn, whichever
// side is to move.
void EstebanCam::redTurn() {
    callLater(ui::opName<&EstebanCam::FireAct>(), 0.5f);
    PreviewScript::redTurn();
}
void EstebanCam::blueTurn() {
    callLater(ui::opName<&EstebanCam::FireAct>(), 0.5f);
    PreviewScript::blueTurn();
}
void EstebanCam::Esteban1Attack() {
    strike(Esteban.get(), Enemy1.get(), "Enemy1");
}
void EstebanCam::Esteban2Attack() {
    strike(Esteban.get(), Enemy2.get(), "Enemy2");
}
void EstebanCam::Enemy2Spawn() {
    open({Enemy2.get()});
    callLater(ui::opName<&EstebanCam::Enemy1MoveSpot>(), 0.5f);
}
void EstebanCam::Enemy1MoveSpot() {
    // FinishRun() tells the two walks apart by this count: 1 hands the turn to Esteban, 2 leads to
    // Enemy1's blow.
    MovingCount = 1;
    walkFrom(Enemy1.get(), &ControllerCam::PawnTile);
    callLater(ui::opName<&EstebanCam::Enemy1Move>(), 0.5f);
}
void EstebanCam::Enemy1Move() {
    walkTo(at(movingSpot, 0));
}
void EstebanCam::Enemy1MoveSpot2() {
    MovingCount = 2;
    walkFrom(Enemy1.get(), &ControllerCam::PawnTile);
    callLater(ui::opName<&EstebanCam::Enemy1Move2>(), 0.5f);
}
void EstebanCam::Enemy1Move2() {
    walkTo(at(movingSpot, 1));
}
void EstebanCam::Enemy1Attack() {
    strike(Enemy1.get(), Esteban.get(), "Esteban");
}
void EstebanCam::FinishRun() {
    if (MovingCount == 1) turnCase({{2, 3, kRed, 1, ui::opName<&EstebanCam::Esteban2Attack>(), 1.5f}});
    if (MovingCount == 2) callLater(ui::opName<&EstebanCam::Enemy1Attack>(), 0.5f);
}

void EstebanCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == "Enemy1")
        fire(shooter.get(), Enemy1.get());
    else if (word == "Enemy2")
        fire(shooter.get(), Enemy2.get());
    else if (word == "Esteban")
        takeBlow(Esteban.get(), Enemy1.get());
    // Matches in turn 4 alone, where the swing is Enemy1's blow. Esteban's shots move the turn on
    // when they land, in Hitted().
    turnCase({{4, 5, kRed, 1, ui::opName<&EstebanCam::Esteban1Attack>(), 1.8f}});
}

// Lays a fire on the tile marked by the victim's move object, cut to whole numbers: x 4.6 and z
// 3.2 would give tile (4, 3). The tile enters slot 0 of the queue that FireAct() pushes along.
void EstebanCam::layFire(eng::Object* victim) {
    ToyCam* c = cam(victim);
    eng::Object* m = c ? c->move.get() : nullptr;
    if (!m) return;
    eng::Vec3 p = m->transform().position();
    const int x = eng::truncToInt(p.x), z = eng::truncToInt(p.z);
    eng::Object* tile =
        world().instantiate(kFireTilePath, {float(x), kFireHeight, float(z)}, eng::Quat{}, &object());
    if (!tile) return;
    // The queue is pushed along at every burn, so slot 0 is free here; a tile still in it goes out.
    if (eng::Object* old = HotSpot[0].get()) endFire(old);
    HotSpot[0] = eng::ObjectRef(tile);
    tile->setActive(true);
    note("fire " + std::to_string(x) + " " + std::to_string(z));
}

// Swaps the flames for the dying fire and leaves the tile 1 s to show it. The caller has to take
// the tile out of HotSpot, or FireAct() would go on burning with it until it is gone.
void EstebanCam::endFire(eng::Object* tile) {
    if (!tile) return;
    show(tile->findChild("FireFieldEnd"), true);
    show(tile->findChild("FireField"), false);
    world().destroy(*tile, kFireOutSeconds);
}

// Ages the queue by one slot, then burns. A tile laid in slot 0 burns from slots 1, 2, 3 and 4 on
// the next four turn changes and goes out on the fifth. The shift runs from the high end down; the
// other way it would copy slot 0 into the whole queue.
void EstebanCam::FireAct() {
    if (eng::Object* last = HotSpot[4].get()) {
        endFire(last);
        note("fire out");
    }
    for (size_t i = 4; i > 0; --i)
        HotSpot[i] = HotSpot[i - 1];
    HotSpot[0] = {};
    for (const eng::ObjectRef& slot : HotSpot) {
        eng::Object* tile = slot.get();
        if (!tile) continue;
        playOn(tile, FireSound);
        const eng::Vec3 p = tile->transform().position();
        for (eng::Object* e : {Enemy1.get(), Enemy2.get()})
            if (ToyCam* c = cam(e); c && eng::distance(p, e->transform().position()) < kFireReach) {
                c->attacked(kBurn, {});
                break; // one tile burns one actor, Enemy1 first
            }
    }
}

void EstebanCam::DestroyFire() {
    for (eng::ObjectRef& slot : HotSpot) {
        endFire(slot.get());
        slot = {};
    }
}

// Goes by the name of the target hit, not by AttackTarget. The fire is laid after the blow. Turns
// 1 and 3 move on from here; the shot of turn 5 matches no row, and Enemy1's death books the
// replay instead.
void EstebanCam::Hitted(eng::ObjectRef target) {
    eng::Object* t = target.get();
    const std::string name = t ? t->name() : std::string();
    if (name == "Enemy1" || name == "Enemy2") {
        takeBlow(t, Esteban.get());
        layFire(t);
    }
    // The 1.8 s leave room for the fire: blue opens at 1 s, FireAct() burns at 1.5 s, and the
    // enemies' step comes after that, so Enemy1 is still on its burning tile in turn 2.
    turnCase({{3, 4, kBlue, 1, ui::opName<&EstebanCam::Enemy1MoveSpot2>(), 1.8f},
              {1, 2, kBlue, 1, ui::opName<&EstebanCam::Enemy2Spawn>(), 1.8f}});
}

void EstebanCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a || a == Esteban.get()) return;
    fall(a);
    if (a->name() == "Enemy1") {
        // The fires go out 2 s after the death, ahead of the replay at 5 s. With a replay already
        // pending they are not booked to go out again.
        if (!isCallPending(ui::opName<&PreviewScript::ReTurn>()))
            callLater(ui::opName<&EstebanCam::DestroyFire>(), 2);
        replayAfter(5);
    }
}

void EstebanCam::resetProps() {
    MovingCount = 0;
    show(shooter.get(), false);
    // A loop cut short can leave tiles in the queue; they must not burn in the next one.
    DestroyFire();
}

void EstebanCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&EstebanCam::OpenFirst>(), 0.5f);
}

// ---- Hunter's dogs ----

void HunterDogsCam::note(const std::string& what) {
    // A dog's notes go to the record of the controller on the stage root; without a root or a
    // controller nothing is recorded.
    if (auto* board = stageRoot.get() ? stageRoot->getComponent<tt::ControllerCam>() : nullptr)
        board->record(what);
}

// Starts a trip of a leap out, a bite and a run home, which update() carries through. If an
// earlier trip is still under way, the dog is set down on the floor where it is and aimed anew
// from there.
void HunterDogsCam::attack(eng::Object* en) {
    if (!en) return;
    eng::Vec3 p = transform().position();
    transform().setPosition({p.x, 0, p.z});
    if (auto* a = object().getComponent<eng::Animator>()) a->setTrigger("Attack");
    enemy = en;
    faceFlat(object(), en->transform().position());
    leap_.aim(transform().position(), en->transform().position(), max_height);
    enPosition = en->transform().position();
    attacked = false;
    leaping_ = true;
    if (auto* src = object().getComponent<eng::AudioSource>(); src && !bark.empty()) {
        src->clip = bark;
        src->play();
    }
}

void HunterDogsCam::stop() {
    leaping_ = false;
    attacked = false;
    if (auto* a = object().getComponent<eng::Animator>()) a->setBool("Run", false);
}

// Flies one of two legs, told apart by attacked: out until the landing bites, then home. fly()
// gives false while the dog is still on its way. The landing also aims the way home, but the first
// step of it is flown on the next frame.
void HunterDogsCam::update() {
    if (!leaping_) return;
    const float dt = world().deltaTime();
    auto* anim = object().getComponent<eng::Animator>();
    if (!attacked) {
        if (!leap_.fly(object(), dt, kOutClock)) return;
        eng::Vec3 p = transform().position();
        transform().setPosition({p.x, 0, p.z});
        // The enemy may be gone by the time the dog lands; then nothing is bitten, and the dog
        // still turns for home.
        if (auto* c = enemy.get() ? enemy->getComponent<ToyCam>() : nullptr) {
            note("bite " + object().name() + " " + enemy->name());
            c->attacked(damage, eng::ObjectRef(&object()));
        }
        eng::Object* home = myPosition.get();
        if (!home) {
            stop();
            return;
        }
        // Aimed while the dog is on the floor and lifted to 0.3 afterwards, so the arc is worked
        // out from height 0.
        leap_.aim(transform().position(), home->transform().position(), max_height);
        transform().setPosition({p.x, kBiteHeight, p.z});
        faceFlat(object(), home->transform().position());
        attacked = true;
        return;
    }
    if (anim) anim->setBool("Run", true);
    if (!leap_.fly(object(), dt, kHomeClock)) return;
    // Put exactly on its spot and facing as at the start, so the next trip begins from the same
    // place.
    if (eng::Object* home = myPosition.get()) transform().setPosition(home->transform().position());
    transform().setRotation(eng::Quat{});
    stop();
    if (auto* src = object().getComponent<eng::AudioSource>(); src && !die.empty()) {
        src->clip = die;
        src->play();
    }
    // Set after stop(), so the leading dog falls at home with its bite done. The Death clip calls
    // DeathDOG() 0.8 s in.
    if (deathd && anim) anim->setBool("Death", true);
}

void HunterDogsCam::DeathDOG() {
    eng::Vec3 p = transform().position();
    eng::Object* root = stageRoot.get();
    if (eng::Object* souls = world().instantiate(kit::kSouls, {p.x, kSoulsHeight, p.z}, eng::Quat{}, root))
        souls->setActive(true);
    note("dog falls " + object().name());
    // The fallen dog stays in view for 2 s. resetProps() cancels this call if the loop restarts
    // sooner.
    callLater(ui::opName<&HunterDogsCam::inEctive>(), 2);
}

void HunterDogsCam::inEctive() {
    object().setActive(false);
}

// ---- Hunter ----

void HunterCam::OpenFirst() {
    open({Hunter.get(), Enemy1.get(), Enemy2.get(), Enemy3.get()});
    // The pack stays where it is as Hunter turns; under the stage root, a close still takes it along.
    if (eng::Object* pack = hunterDogs.get()) pack->setParent(&object(), true);
    myTurn = false;
    Turn = 1;
    // Three attacks meet a pack of three dogs. A defence costs one dog, so the pack is empty when
    // this turn is over.
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&HunterCam::Enemy1Attack>(), 1.5f);
    callLater(ui::opName<&HunterCam::Enemy2Attack>(), 2);
    callLater(ui::opName<&HunterCam::Enemy3Attack>(), 2.5f);
}
void HunterCam::Enemy1Attack() {
    strike(Enemy1.get(), Hunter.get(), ui::opName<&HunterCam::Enemy1Attack>());
}
void HunterCam::Enemy2Attack() {
    strike(Enemy2.get(), Hunter.get(), ui::opName<&HunterCam::Enemy2Attack>());
}
void HunterCam::Enemy3Attack() {
    strike(Enemy3.get(), Hunter.get(), ui::opName<&HunterCam::Enemy3Attack>());
}
void HunterCam::HunterAttack() {
    strike(Hunter.get(), Enemy3.get(), "Enemy3");
}
void HunterCam::HunterAttack2() {
    strike(Hunter.get(), Enemy2.get(), "Enemy2");
}

// The dogs left in the pack leap at the attacker in Hunter's place, and the leading one is marked
// to fall once it is home. Successive defences send 3, 2 and 1 dogs; the two attacks of turn 3
// find the pack empty and reach Hunter, at 20 each.
void HunterCam::defend(eng::Object* attacker) {
    eng::Object* pack = hunterDogs.get();
    if (!pack || pack->childCount() == 0) {
        takeBlow(Hunter.get(), attacker);
        return;
    }
    if (auto* lead = pack->child(0)->getComponent<HunterDogsCam>()) lead->deathd = true;
    note("pack " + std::to_string(pack->childCount()) + " " + (attacker ? attacker->name() : std::string()));
    // The leading dog is taken out after this loop. Taken out before it, that dog would miss the
    // leap and the next one would be child 0.
    for (int i = 0; i < pack->childCount(); ++i)
        if (auto* d = pack->child(i)->getComponent<HunterDogsCam>()) {
            d->damage = kBite;
            d->attack(attacker);
        }
    // The leading dog leaves the pack: the next defence starts with the next dog.
    pack->child(0)->setParent(&object(), true);
}

void HunterCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == ui::opName<&HunterCam::Enemy1Attack>()) {
        shoot(Enemy1.get(), Hunter.get());
        // Kept for Hitted(): by the time the shot lands, the next attack may have put its own word
        // in AttackTarget.
        attackedEnemy = Enemy1;
    } else if (word == ui::opName<&HunterCam::Enemy2Attack>()) {
        // A melee blow has no flight, so the defence starts on the swing. attackedEnemy is left
        // alone and goes on naming the last shooter.
        defend(Enemy2.get());
    } else if (word == ui::opName<&HunterCam::Enemy3Attack>()) {
        shoot(Enemy3.get(), Hunter.get());
        attackedEnemy = Enemy3;
    } else if (word == "Enemy3") {
        shoot(Hunter.get(), Enemy3.get());
    } else if (word == "Enemy2") {
        shoot(Hunter.get(), Enemy2.get());
    }
}

void HunterCam::Hitted(eng::ObjectRef) {
    const std::string word = AttackTarget;
    // myTurn, not the word, tells whose shot has landed. On Hunter's turn the word picks the
    // victim; on the enemies' turn the defence goes against the remembered shooter.
    if (myTurn) {
        if (word == "Enemy3") takeBlow(Enemy3.get(), Hunter.get());
        if (word == "Enemy2") takeBlow(Enemy2.get(), Hunter.get());
    } else {
        defend(attackedEnemy.get());
    }
    eng::Object* from = attackedEnemy.get();
    // This is the object's name, not the field's: the field Enemy3 holds the object "Enemy2". Turn
    // 1 therefore passes to Hunter when the third attack lands, and the first shooter's landing
    // books nothing.
    if (Turn == 1 && from && from->name() == "Enemy2") {
        myTurn = true;
        turnCase({{1, 2, kRed, 1, ui::opName<&HunterCam::HunterAttack>(), 1.5f}});
    } else if (Turn == 3) {
        // One shot is fired in turn 3, so its landing ends the turn. The melee blow of that turn
        // is met from animAttack(), which does not look at myTurn, so setting it here does not
        // disturb the blow.
        myTurn = true;
        turnCase({{3, 4, kRed, 1, ui::opName<&HunterCam::HunterAttack2>(), 1.5f}});
    } else if (Turn == 2) {
        myTurn = false;
        turnCase({{2, 3, kBlue, 1, ui::opName<&HunterCam::Enemy1Attack>(), 1.5f}});
        callLater(ui::opName<&HunterCam::Enemy2Attack>(), 2);
    }
}

void HunterCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    fall(a);
    // The object "Enemy1" is the field Enemy2, the target of Hunter's shot in turn 4. Its fall
    // ends the story.
    if (a->name() == "Enemy1") replayAfter(5);
}

void HunterCam::resetProps() {
    attackedEnemy = {};
    myTurn = false;
    eng::Object* pack = hunterDogs.get();
    if (!pack) return;
    // Undoes the move to the stage root made in OpenFirst(), keeping the pack where it stands.
    pack->setParent(Hunter.get(), true);
    // Every dog back in the pack, in its first order, on its spot and on its feet.
    for (const eng::ObjectRef& ref : Dogs)
        if (eng::Object* dog = ref.get()) {
            dog->setParent(pack, true);
            auto* d = dog->getComponent<HunterDogsCam>();
            if (d) {
                d->stop();
                // Left set, it would make a dog that led in this loop fall after its first leap in
                // the next, even when another dog leads.
                d->deathd = false;
                // A pending inEctive() would otherwise hide the dog again after the restart.
                d->cancelCalls();
                if (eng::Object* home = d->myPosition.get())
                    dog->transform().setPosition(home->transform().position());
            }
            // Off and on again, so a dog already hidden and one still in view both get a fresh
            // activation.
            dog->setActive(false);
            dog->setActive(true);
        }
}

void HunterCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&HunterCam::OpenFirst>(), 1);
}

// ---- templates ----

void registerKnightPreviews(eng::World& w) {
    // Justin's template stands for all five, which are registered together below.
    if (w.templates().has(toyCamTemplate("Justin"))) return;
    registerStageTemplates(w);
    kit::registerEffects(w);
    if (!w.templates().has(kFireTilePath))
        w.templates().add(kFireTilePath, [](eng::World& world, eng::Object& root) {
            root.setActive(false);
            root.addComponent<eng::AudioSource>().playOnEnable = false;
            // Shown from the start, until endFire() swaps it for FireFieldEnd. It finds both by
            // name, so the names must match.
            addMark(world, root, "FireField", {0, 0.12f, 0}, eng::Color::rgb8(255, 120, 30, 170),
                    eng::ShapeKind::Tile, 0.9f)
                .setActive(true);
            addMark(world, root, "FireFieldEnd", {0, 0.12f, 0}, eng::Color::rgb8(120, 120, 120, 140),
                    eng::ShapeKind::Tile, 0.9f);
        });
    w.templates().add(toyCamTemplate("Justin"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        JustinCam& s = root.addComponent<JustinCam>();
        eng::Object& justin =
            addActor(world, root, {"Justin", "Justin", 4, 6, 1, kJustinLives, kJustinDamage});
        s.Justin = justin;
        // The three stand side by side at (3, 4), (4, 4) and (5, 4), so the TargetSign of size 3
        // centred on (4, 4) covers them.
        eng::ObjectRef* enemies[3] = {&s.Enemy0, &s.Enemy1, &s.Enemy2};
        for (int i = 0; i < 3; ++i)
            *enemies[i] = addActor(world, root,
                                   {"Enemy" + std::to_string(i), i % 2 ? "Charlie" : "Adam", 3 + i, 4, -1,
                                    kJustinEnemyLives, kEnemyDamage});
        eng::Object& sword = addMark(world, justin, "soward", {0.4f, 1, 0.3f},
                                     eng::Color::rgb8(220, 220, 235), eng::ShapeKind::Capsule, 0.6f);
        // The sword follows Justin's moves; their hit events are his, not the sword's.
        auto swordMoves = std::make_shared<eng::AnimatorController>(*kit::variantOf(&justin, "JustinSword"));
        // These moves are a copy, so Justin keeps his own events. Left in, the sword's would send
        // a second set of hits for one swing.
        for (eng::AnimState& st : swordMoves->states)
            st.events.clear();
        sword.addComponent<eng::Animator>(swordMoves);
        sword.setActive(true);
        s.soward = sword;
        s.Arrow = addMark(world, root, "Arrow", {4, 0.02f, 5}, eng::Color::rgb8(255, 220, 80, 170),
                          eng::ShapeKind::Tile, 0.8f);
        s.TargetSign = addMark(world, root, "TargetSign", {4, 0.02f, 4}, eng::Color::rgb8(255, 60, 60, 150),
                               eng::ShapeKind::Tile, 3);
    });
    w.templates().add(toyCamTemplate("Mattew"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        MattewCam& s = root.addComponent<MattewCam>();
        s.Mattew = addActor(world, root,
                            {"Mattew", "Mattew", 4, 7, 1, kMattewLives, kMattewDamage, 1, kQuickStrike});
        // The afterimages stand on the tiles his walks leave: his start, then his first two goals.
        const int images[3][2] = {{4, 7}, {3, 5}, {5, 4}};
        eng::ObjectRef* children[3] = {&s.MattewChild0, &s.MattewChild1, &s.MattewChild2};
        for (int i = 0; i < 3; ++i)
            *children[i] = addActor(world, root,
                                    {"MattewChild" + std::to_string(i), "Mattew", images[i][0], images[i][1],
                                     1, kMattewLives, kMattewDamage, 1, kQuickStrike});
        // Read once the images stand on their tiles. MattewChild1 needs no saved position, as it
        // does not lunge.
        s.MattewChild0Position = s.MattewChild0->transform().localPosition;
        s.MattewChild2Position = s.MattewChild2->transform().localPosition;
        const int enemies[3][2] = {{2, 2}, {6, 3}, {4, 1}};
        eng::ObjectRef* foes[3] = {&s.Enemy0, &s.Enemy1, &s.Enemy2};
        for (int i = 0; i < 3; ++i)
            *foes[i] = addActor(world, root,
                                {"Enemy" + std::to_string(i), i % 2 ? "Charlie" : "Adam", enemies[i][0],
                                 enemies[i][1], -1, kMattewEnemyLives, kEnemyDamage});
        // Tiles (3, 5), (5, 4) and (4, 2). From the start at (4, 7) each is one knight's move
        // further: 1 by 2, 2 by 1, 1 by 2.
        for (const char* tile : {"tilePot/35", "tilePot/54", "tilePot/42"})
            s.movingSpot.emplace_back(root.findChild(tile));
        const eng::Color puff = eng::Color::rgb8(220, 220, 240, 140);
        // The first three puffs stand on the images' tiles and the fourth on his last goal, so a
        // lunge's puff marks the spot the attacker left.
        const eng::Vec3 puffs[4] = {{4, 0.5f, 7}, {3, 0.5f, 5}, {5, 0.5f, 4}, {4, 0.5f, 2}};
        eng::ObjectRef* puffRefs[4] = {&s.sPUFF0, &s.sPUFF1, &s.sPUFF2, &s.sPUFF3};
        for (int i = 0; i < 4; ++i) {
            eng::Object& p = addMark(world, root, "sPUFF" + std::to_string(i), puffs[i], puff,
                                     eng::ShapeKind::Sphere, 0.9f);
            p.addComponent<eng::ParticleSystem>();
            *puffRefs[i] = p;
        }
    });
    w.templates().add(toyCamTemplate("Nero"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        NeroCam& s = root.addComponent<NeroCam>();
        eng::Object& nero = addActor(world, root, {"Nero", "Nero", 4, 6, 1, kNeroLives, kNeroDamage});
        s.Nero = nero;
        eng::Object& e0 =
            addActor(world, root, {"Enemy0", "Rania", 4, 3, -1, kNeroEnemyLives, kNeroEnemyDamage});
        eng::Object& e1 =
            addActor(world, root, {"Enemy1", "Davod", 6, 2, -1, kNeroEnemyLives, kNeroEnemyDamage});
        // The enemies alone get launchers, since Nero strikes by leaping.
        addLauncher(world, root, e0);
        addLauncher(world, root, e1);
        s.Enemy0 = e0;
        s.Enemy1 = e1;
        s.max_height = kNeroApex;
        s.SetDownPosition = world.createObject("SetDownPosition", &root);
        s.attackEffect = addMark(world, nero, "attackEffect", {0, 1.2f, 0.6f},
                                 eng::Color::rgb8(255, 200, 90, 150), eng::ShapeKind::Sphere, 0.9f);
        s.horse = addMark(world, nero, "horse", {0, 0.4f, 0}, eng::Color::rgb8(60, 60, 70),
                          eng::ShapeKind::Capsule, 0.7f);
        s.horse->setActive(true);
    });
    w.templates().add(toyCamTemplate("Esteban"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        EstebanCam& s = root.addComponent<EstebanCam>();
        eng::Object& esteban =
            addActor(world, root, {"Esteban", "Esteban", 4, 6, 1, kEstebanLives, kEstebanDamage});
        s.Esteban = esteban;
        s.shooter = addLauncher(world, root, esteban);
        s.Enemy1 = addActor(world, root, {"Enemy1", "Vudoz", 4, 3, -1, kEstebanEnemy1Lives, kEnemyDamage});
        s.Enemy2 = addActor(world, root, {"Enemy2", "Charlie", 6, 3, -1, kEstebanEnemy2Lives, kEnemyDamage});
        // Enemy1 goes from (4, 3) to (4, 4) to (4, 5), one row per walk, and ends next to Esteban
        // at (4, 6), ready for its blow.
        for (const char* tile : {"tilePot/44", "tilePot/45"})
            s.movingSpot.emplace_back(root.findChild(tile));
    });
    w.templates().add(toyCamTemplate("Hunter"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        HunterCam& s = root.addComponent<HunterCam>();
        eng::Object& hunter =
            addActor(world, root, {"Hunter", "Hunter", 4, 6, 1, kHunterLives, kHunterDamage});
        s.Hunter = hunter;
        addLauncher(world, root, hunter);
        // Two of the three carry the names the story tells them by: the blow is "Enemy1", the second
        // shooter "Enemy2".
        eng::Object& a = addActor(
            world, root, {"Enemy0", "Rania", 2, 3, -1, kHunterEnemyLives, kEnemyDamage, 1, kSnapStrike});
        eng::Object& b = addActor(
            world, root, {"Enemy1", "Adam", 4, 4, -1, kHunterBlowLives, kEnemyDamage, 1, kHunterBlow});
        eng::Object& c = addActor(
            world, root, {"Enemy2", "Davod", 6, 3, -1, kHunterEnemyLives, kEnemyDamage, 1, kQuickStrike});
        addLauncher(world, root, a).getComponent<tt::shooter>()->max_height = kLowShot;
        addLauncher(world, root, c);
        // The fields run one ahead of the object names: field Enemy1 is the object "Enemy0",
        // Enemy2 is "Enemy1", Enemy3 is "Enemy2". The attack words follow the fields, while the
        // name tests in Hitted() and death() follow the objects.
        s.Enemy1 = a;
        s.Enemy2 = b;
        s.Enemy3 = c;
        eng::Object& pack = world.createObject("hunterDogs", &hunter);
        s.hunterDogs = pack;
        const eng::Vec3 homes[3] = {{3.5f, 0, 5.5f}, {4, 0, 5.3f}, {4.5f, 0, 5.5f}};
        for (int i = 0; i < 3; ++i)
            s.Dogs.emplace_back(dogAt(world, pack, root, "Dog" + std::to_string(i + 1), homes[i]));
    });
}

} // namespace tt
