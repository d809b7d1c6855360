/*
 * Plays four battle demos that loop by themselves and builds the stages they run on. Each script
 * is a chain of small steps: a step starts a strike or walk, or schedules another step by name
 * with callLater, and control comes back through animAttack, Hitted or FinishRun, which pick what
 * follows. That choice rests on shared state: AttackTarget tells which strike is under way, Turn
 * how far the loop has come, and a walk counter which walk has ended. A step must therefore set
 * this state before the callback that reads it arrives. The closing fall, or Sabrina's second
 * shot, schedules the replay, and ReTurn resets the stage and starts again.
 */
#include "previews/queen_cams.h"

#include "battle/ranged_shot.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The previews' own numbers. Bianca's pawns start at 30 (what the replay restores); Enemy1 falls to
// Vudoz1's first boosted blow, Enemy2 to Vudoz2's. Edgar fells each enemy with his fourth blow and
// lives through the three he takes. Grace's volley leaves its row standing and her single shot fells
// the pawn. Sabrina's arrow fells what it pierces.
constexpr int kBiancaLives = 100, kBiancaPawnLives = 100, kBiancaEnemy1Lives = 80, kBiancaEnemy2Lives = 100,
              kBiancaEnemyDamage = 20;
// Four blows of 30 use up exactly 120, and three of 20 leave Edgar 40 of his 100. The turn tables
// rely on this: Enemy1 takes his blows at Turns 2, 4, 6 and 7, Enemy2 at 9, 11, 13 and 14, so
// other numbers would have a fallen enemy still being struck or the loop never ending.
constexpr int kEdgarLives = 100, kEdgarDamage = 30, kEdgarEnemyLives = 120, kEdgarEnemyDamage = 20;
// The volley leaves each enemy of the row 60 - 40 = 20, and the single shot takes the pawn from 40
// to 0. The pawn has to fall to that one shot, because its death is what schedules the replay.
constexpr int kGraceLives = 100, kGraceDamage = 40, kGraceRowLives = 60, kGracePawnLives = 40;
// One arrow of 40 empties an enemy's 40 lives, while three enemy shots of 15 leave Sabrina 55 of
// her 100 for the second attack.
constexpr int kSabrinaLives = 100, kSabrinaDamage = 40, kSabrinaEnemyLives = 40, kSabrinaEnemyDamage = 15;
// Given only to the enemies on Grace's stage, none of whom strikes in the script.
constexpr int kEnemyDamage = 20;
constexpr float kShotApex = 3.f;
constexpr float kLineHeight = 0.11f;
constexpr float kSignHeight = 0.002f;
// Common prefix of the glow templates: registerQueenPreviews registers them under it and boost
// adds "Shell" and "Head" to it, so both must go on using the same string.
const std::string kBuff = "Load/Preview/Buff";

// Looks at direct children only and keeps the last match, since the loop doesn't stop at the
// first. A null toy ends the loop at once and gives null. A result always has a Renderer, which is
// why callers use that component without testing it again.
eng::Object* huskOf(eng::Object* toy) {
    eng::Object* found = nullptr;
    for (int i = 0; toy && i < toy->childCount(); ++i)
        if (eng::Object* c = toy->child(i); c && c->tag() == "Husk" && c->getComponent<eng::Renderer>())
            found = c;
    return found;
}

void paintImage(eng::Object* o, eng::Color c) {
    if (auto* i = o ? o->getComponent<eng::Image>() : nullptr) i->color = c;
}

// A launcher under an actor with the stage root as owner, and the ball it throws.
eng::Object& launcher(eng::World& w, eng::Object& root, eng::Object& actor, const std::string& name,
                      eng::Object& ball) {
    eng::Object& l = w.createObject(name, &actor, false);
    l.transform().localPosition = {0, 1, 0};
    // The owner is the stage root, not the actor, because the script that handles Hitted sits on
    // the root.
    shooter& sh = l.addComponent<shooter>();
    sh.max_height = kShotApex;
    sh.owner = root;
    sh.shootJecter = ball;
    return l;
}
} // namespace

// ---- Bianca ----

void BiancaCam::OpenEnemy() {
    // Both delays below count from this call, so the red turn at 1 comes before OpenVudoz at 1.5.
    // Turn has to be 1 before the first blow lands, as the table in animAttack starts there.
    open({Enemy1.get(), Enemy2.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&BiancaCam::OpenVudoz>(), 1.5f);
}
void BiancaCam::OpenVudoz() {
    open({Vudoz1.get(), Vudoz2.get()});
    callLater(ui::opName<&BiancaCam::VudozAttack1>(), 0.3f);
}
// Used for the opening round and again after Vudoz1's first boost. Both strikes share
// AttackTarget, so the 0.5 gap must be long enough for the first hit frame to read "Enemy1" before
// VudozAttack2 puts "Enemy2" there.
void BiancaCam::VudozAttack1() {
    strike(Vudoz1.get(), Enemy1.get(), "Enemy1");
    callLater(ui::opName<&BiancaCam::VudozAttack2>(), 0.5f);
}
void BiancaCam::VudozAttack2() {
    strike(Vudoz2.get(), Enemy2.get(), "Enemy2");
}
// Runs only in the first enemy round. By the second one Enemy1 has fallen, and the table goes
// straight to EnemyAttack2.
void BiancaCam::EnemyAttack1() {
    strike(Enemy1.get(), Vudoz1.get(), "Vudoz1");
    callLater(ui::opName<&BiancaCam::EnemyAttack2>(), 0.5f);
}
void BiancaCam::EnemyAttack2() {
    strike(Enemy2.get(), Vudoz2.get(), "Vudoz2");
}
void BiancaCam::BiancaOpen() {
    open({Bianca.get()});
    callLater(ui::opName<&BiancaCam::BiancaMoveSpot1>(), 0.3f);
}
void BiancaCam::BiancaMoveSpot1() {
    // Set before the walk starts, since FinishRun knows only by this number which of the three
    // walks has ended.
    MovingCount = 1;
    walkFrom(Bianca.get(), &ControllerCam::QueenTile);
    callLater(ui::opName<&BiancaCam::BiancaMove1>(), 0.5f);
}
void BiancaCam::BiancaMove1() {
    walkTo(at(movingSpot, 0));
}
// Asks the stage for the tiles directly instead of going through walkFrom. This holds only while
// no other actor walks between Bianca's two walks; the pawn's walk comes after both.
void BiancaCam::BiancaMoveSpot2() {
    // The walker is still Bianca from her first walk.
    MovingCount = 2;
    stage().QueenTile();
    note("footprints Bianca " + std::to_string(stage().footSign.size()));
    callLater(ui::opName<&BiancaCam::BiancaMove2>(), 0.5f);
}
void BiancaCam::BiancaMove2() {
    walkTo(at(movingSpot, 1));
    dim(Vudoz1.get(), 0); // the first pawn's glow stays behind as she leaves
}
// The third walk takes Vudoz1 one tile forward, from column 3, row 4 to row 3, the square Enemy1
// held until it fell in the round before.
void BiancaCam::VudozMoveSpot() {
    MovingCount = 3;
    walkFrom(Vudoz1.get(), &ControllerCam::PawnTile);
    callLater(ui::opName<&BiancaCam::VudozMove>(), 0.5f);
}
void BiancaCam::VudozMove() {
    walkTo(at(movingSpot, 2));
}

// Slot 0 belongs to Vudoz1 and slot 1 to Vudoz2, and dim must be given the same pairing. The
// doubling works on the damage the pawn has now, so a first boost turns 30 into 60 and a second
// one turns 60 into 120.
void BiancaCam::boost(eng::Object* pawn, int slot) {
    if (!pawn) return;
    glow_[size_t(slot)].light(world(), object(), *pawn, skinnedMaterials, kBuff + "Shell", kBuff + "Head");
    playOn(pawn, buffSound);
    if (ToyCam* c = cam(pawn)) c->damage *= 2;
    sign("Load/ToyInfo/AttackPlus", "preview.sign.attackTwice");
    note("glow " + pawn->name() + " " + std::to_string(cam(pawn) ? cam(pawn)->damage : 0));
}

// Puts out the glow and nothing else: the doubled damage stays with the pawn until resetProps sets
// it back.
void BiancaCam::dim(eng::Object* pawn, int slot) {
    // A slot that never glowed (or is already out) has nothing to put out.
    if (!glow_[size_t(slot)].lit()) return;
    glow_[size_t(slot)].clear(world());
    playOn(pawn, DebuffSound);
    note("glow off " + (pawn ? pawn->name() : std::string()));
}

// Each walk leads on differently. After the first, VudozAttack1 brings VudozAttack2 with it, so
// both pawns strike; after the second, the pawn's own walk follows; after the third, only
// VudozAttack2 is called, because Enemy2 is the one enemy left.
void BiancaCam::FinishRun() {
    switch (MovingCount) {
    case 1:
        boost(Vudoz1.get(), 0);
        callLater(ui::opName<&BiancaCam::VudozAttack1>(), 0.5f);
        break;
    case 2:
        boost(Vudoz2.get(), 1);
        callLater(ui::opName<&BiancaCam::VudozMoveSpot>(), 0.5f);
        break;
    case 3:
        boost(Vudoz1.get(), 0);
        callLater(ui::opName<&BiancaCam::VudozAttack2>(), 0.5f);
        break;
    default:
        break;
    }
}

void BiancaCam::animAttack() {
    // The word names who is hit, and the striker follows from it, since each pawn fights only the
    // enemy with its own number. The turn moves on only at "Enemy2" and "Vudoz2", the blows that
    // close a round.
    const std::string word = AttackTarget;
    if (word == "Enemy1")
        takeBlow(Enemy1.get(), Vudoz1.get());
    else if (word == "Enemy2")
        takeBlow(Enemy2.get(), Vudoz2.get());
    else if (word == "Vudoz1")
        takeBlow(Vudoz1.get(), Enemy1.get());
    else if (word == "Vudoz2")
        takeBlow(Vudoz2.get(), Enemy2.get());
    // Turn runs 1, 2, 3, 4, 5 in the rows below, pawns striking at the odd numbers and enemies at
    // the even ones. At 5 nothing more is scheduled here; death takes over.
    if (word == "Enemy2" && Turn == 5)
        Turn = 6; // the last blow: the fall brings the replay
    else if (word == "Enemy2")
        turnCase({{1, 2, kBlue, 1, ui::opName<&BiancaCam::EnemyAttack1>(), 1.5f},
                  {3, 4, kBlue, 1, ui::opName<&BiancaCam::EnemyAttack2>(), 1.5f}});
    else if (word == "Vudoz2")
        turnCase({{2, 3, kRed, 1, ui::opName<&BiancaCam::BiancaOpen>(), 1.5f},
                  {4, 5, kRed, 1, ui::opName<&BiancaCam::BiancaMoveSpot2>(), 1.5f}});
}

// Enemy2 is the last to fall: two plain blows of 30 take it from 100 to 40, and Vudoz2's boosted
// 60 finishes it. That makes its fall the one place to start the replay.
void BiancaCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a || (a != Enemy1.get() && a != Enemy2.get())) return; // a pawn or Bianca plays no fall here
    fall(a);
    if (a == Enemy2.get()) replayAfter(5);
}

void BiancaCam::resetProps() {
    dim(Vudoz1.get(), 0);
    dim(Vudoz2.get(), 1);
    // The damage is set outright rather than halved, because Vudoz1 has been boosted twice by the
    // end of a full loop and Vudoz2 once, and a loop cut short may have boosted neither.
    for (eng::Object* p : {Vudoz1.get(), Vudoz2.get()})
        if (ToyCam* c = cam(p)) c->damage = kPawnDamage;
    MovingCount = 0;
    Turn = 1;
}

void BiancaCam::ReTurn() {
    resetAll();
    OpenEnemy();
}

// ---- Edgar ----

void EdgarCam::spawnEdgar() {
    open({Edgar.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&EdgarCam::spawnEnemy>(), 1.5f);
}
void EdgarCam::spawnEnemy() {
    open({Enemy2.get(), Enemy1.get()});
    callLater(ui::opName<&EdgarCam::Enemy1Attack>(), 0.5f);
}
// Edgar is the victim of both enemies, so the digit in "Edgar1" and "Edgar2" tells animAttack
// which of them struck.
void EdgarCam::Enemy1Attack() {
    strike(Enemy1.get(), Edgar.get(), "Edgar1");
}
void EdgarCam::Enemy2Attack() {
    strike(Enemy2.get(), Edgar.get(), "Edgar2");
}
void EdgarCam::Edgar1Attack() {
    strike(Edgar.get(), Enemy1.get(), "Enemy1");
}
void EdgarCam::Edgar2Attack() {
    strike(Edgar.get(), Enemy2.get(), "Enemy2");
}

void EdgarCam::ChangeEdgar(bool me) {
    // Switching the puff off first makes the next line a fresh activation, even when the puff is
    // still on from the last change.
    show(JokerPuff.get(), false);
    show(JokerPuff.get(), true);
    eng::Object* mine = huskOf(Edgar.get());
    auto* r = mine ? mine->getComponent<eng::Renderer>() : nullptr;
    if (!me) {
        // Always Enemy1's body, whoever made the hit, and also once Enemy1 has fallen.
        eng::Object* theirs = huskOf(Enemy1.get());
        if (r && theirs) {
            r->mesh = theirs->getComponent<eng::Renderer>()->mesh;
            r->material() = enMaterial;
        }
    } else if (r) {
        r->mesh = oldMesh;
        r->material() = oldMaterial;
    }
    show(JokerSign.get(), !me);
    note(me ? "disguise off" : "disguise on");
    ToyCam* c = cam(Edgar.get());
    // The bar colours depend on the side, so without a ToyCam or with a TeamDir other than 1 or -1
    // they stay as they are. Body and sign have already changed by then.
    if (!c || (c->TeamDir != 1 && c->TeamDir != -1)) return;
    // The look is blue when exactly one of "side is 1" and "me" holds. Edgar's side is 1:
    // disguised (me false) gives blue, his own look (me true) gives red. For side -1 the two swap.
    const bool blueLook = (c->TeamDir == 1) != me;
    const eng::Color frame = blueLook ? eng::Color::rgb8(79, 85, 126) : eng::Color::rgb8(124, 68, 68);
    const eng::Color fill = blueLook ? eng::Color::rgb8(0, 234, 255) : eng::Color::rgb8(251, 255, 0);
    if (eng::Object* m = c->move.get()) {
        paintImage(m->findChild("Healthbar/Health"), frame);
        paintImage(m->findChild("Healthbar/Background"), frame);
    }
    paintImage(c->healthColor.get(), fill);
}

// The blow comes first, then the change of look, then the turn table. The test for Turn 4 and 13
// has to stand before turnCase, which moves Turn on; at those two blows Edgar drops the disguise
// as he strikes.
void EdgarCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == "Edgar1") {
        takeBlow(Edgar.get(), Enemy1.get());
        ChangeEdgar(false);
    } else if (word == "Enemy1") {
        takeBlow(Enemy1.get(), Edgar.get());
    } else if (word == "Edgar2") {
        takeBlow(Edgar.get(), Enemy2.get());
        ChangeEdgar(false);
    } else if (word == "Enemy2") {
        takeBlow(Enemy2.get(), Edgar.get());
    }
    if (Turn == 4 || Turn == 13) ChangeEdgar(true);
    // A row gives the Turn it applies to, the next Turn, the colour and its delay, then the next
    // step and its delay. The rows for 2, 7 and 11 name no step: they only bring on a blue turn,
    // and blueTurn below carries the loop further. Turn 14 has no row, as that blow fells Enemy2
    // and death schedules the replay.
    turnCase({{1, 2, kRed, 2, ui::opName<&EdgarCam::Edgar1Attack>(), 2.5f},
              {2, 3, kBlue, 2, {}, 0},
              {4, 5, kBlue, 2, ui::opName<&EdgarCam::Enemy2Attack>(), 2.5f},
              {5, 6, kRed, 2, ui::opName<&EdgarCam::Edgar1Attack>(), 2.5f},
              {6, 7, kBlue, 2, ui::opName<&EdgarCam::Edgar1Attack>(), 2.5f},
              {7, 8, kBlue, 2, {}, 0},
              {9, 10, kBlue, 2, ui::opName<&EdgarCam::Enemy2Attack>(), 2.5f},
              {10, 11, kRed, 2, ui::opName<&EdgarCam::Edgar2Attack>(), 2.5f},
              {11, 12, kBlue, 2, {}, 0},
              {13, 14, kRed, 2, ui::opName<&EdgarCam::Edgar2Attack>(), 2.5f}});
}

void EdgarCam::blueTurn() {
    // The rows below act only at Turns 3, 8 and 12, the blue turns in which no enemy strikes. At
    // the others, such as 1 or 5, none applies, because the step that asked for the blue turn has
    // already scheduled the attack.
    PreviewScript::blueTurn();
    // The blue turn after a disguise: nobody attacks him, and the red turn follows.
    if (Turn == 8) ChangeEdgar(true);
    turnCase({{3, 4, kRed, 2, ui::opName<&EdgarCam::Edgar1Attack>(), 2.5f},
              {8, 9, kRed, 2, ui::opName<&EdgarCam::Edgar2Attack>(), 2.5f},
              {12, 13, kRed, 2, ui::opName<&EdgarCam::Edgar2Attack>(), 2.5f}});
}

// Enemy1 falls at Turn 7 and the loop goes on without it; Enemy2's fall at Turn 14 ends it.
void EdgarCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a || a == Edgar.get()) return;
    fall(a);
    if (a == Enemy2.get()) replayAfter(5);
}

void EdgarCam::resetProps() {
    show(JokerSign.get(), false);
    show(JokerPuff.get(), false);
    // A loop cut off by a hide may leave him disguised.
    if (eng::Object* mine = huskOf(Edgar.get())) {
        auto* r = mine->getComponent<eng::Renderer>();
        r->mesh = oldMesh;
        r->material() = oldMaterial;
    }
}

void EdgarCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&EdgarCam::spawnEdgar>(), 0.5f);
}

// ---- Grace ----

void GraceCam::OpenEnemy() {
    open({Enemy0.get(), Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(), Enemy5.get(), Enemy6.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&GraceCam::SpawnGrace>(), 1.5f);
}
void GraceCam::SpawnGrace() {
    open({Grace.get()});
    callLater(ui::opName<&GraceCam::GraceShootFirst>(), 0.5f);
}

void GraceCam::aimAt(eng::Object* enemy) {
    eng::Object* s = targetSign.get();
    if (!s || !enemy) return;
    eng::Vec3 p = enemy->transform().position();
    // Takes only x and z from the enemy, so the marker stays flat at its own height whatever the
    // height of the actor.
    s->transform().setPosition({p.x, kSignHeight, p.z});
    s->setActive(true);
}

// Passes AttackTarget back in as its own word, because animAttack in this script goes by targetOne
// and never reads the word.
void GraceCam::GraceShootFirst() {
    // She faces Enemy1 while the aim marker stands on Enemy4.
    strike(Grace.get(), Enemy1.get(), AttackTarget);
    aimAt(Enemy4.get());
}
// The pawn comes closer in two walks of one tile each, row 3 to 4 and then 4 to 5, which ends
// right in front of Grace in row 6. Each walk asks for its tiles anew and sets MovingCount for
// FinishRun.
void GraceCam::Enemy0MoveSpot1() {
    walkFrom(Enemy0.get(), &ControllerCam::PawnTile);
    MovingCount = 1;
    callLater(ui::opName<&GraceCam::Enemy0Move1>(), 0.2f);
}
void GraceCam::Enemy0Move1() {
    walkTo(at(movingSpot, 0));
}
void GraceCam::Enemy0MoveSpot2() {
    walkFrom(Enemy0.get(), &ControllerCam::PawnTile);
    MovingCount = 2;
    callLater(ui::opName<&GraceCam::Enemy0Move2>(), 0.2f);
}
void GraceCam::Enemy0Move2() {
    walkTo(at(movingSpot, 1));
}
void GraceCam::GraceShootSecond() {
    strike(Grace.get(), Enemy0.get(), AttackTarget);
    aimAt(Enemy0.get());
    // Must be set before the hit frame of this strike, or animAttack would fire the whole volley
    // again.
    targetOne = true;
}

// The two tests can't both hold in one call: the first only schedules Enemy0MoveSpot2, and
// MovingCount becomes 2 when that step runs.
void GraceCam::FinishRun() {
    if (MovingCount == 1) callLater(ui::opName<&GraceCam::Enemy0MoveSpot2>(), 0.5f);
    if (MovingCount == 2) {
        Turn = 3;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&GraceCam::GraceShootSecond>(), 1.5f);
    }
}

// Only launches; the damage is dealt in Hitted as each shot lands. Launcher i is paired with
// row[i], and index 6 is kept for the single shot. That branch returns early because nothing is
// left to schedule: the pawn's death brings the replay.
void GraceCam::animAttack() {
    if (targetOne) {
        fire(at(shooterPot, 6), Enemy0.get());
        return;
    }
    eng::Object* row[6] = {Enemy1.get(), Enemy2.get(), Enemy3.get(),
                           Enemy4.get(), Enemy5.get(), Enemy6.get()};
    for (int i = 0; i < 6; ++i)
        fire(at(shooterPot, i), row[i]);
    Turn = 2;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 4);
    callLater(ui::opName<&GraceCam::Enemy0MoveSpot1>(), 4.5f);
}

// Called once per landing, so six times for the volley. Grace is the striker for each of them, and
// hiding the marker again changes nothing.
void GraceCam::Hitted(eng::ObjectRef target) {
    takeBlow(target.get(), Grace.get());
    show(targetSign.get(), false); // at the first landing of the volley
}

void GraceCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a || a == Grace.get()) return;
    fall(a);
    if (a == Enemy0.get()) replayAfter(5);
}

void GraceCam::resetProps() {
    // Left at true, this would make the next loop open with the single shot at Enemy0 instead of
    // the volley.
    targetOne = false;
    MovingCount = 0;
    show(targetSign.get(), false);
    for (const eng::ObjectRef& s : shooterPot)
        show(s.get(), false);
}

void GraceCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&GraceCam::OpenEnemy>(), 1);
}

// ---- Sabrina ----

void SabrinaCam::OpenEnemy() {
    open({Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(), Enemy5.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&SabrinaCam::spawnSabrina>(), 1.5f);
}
void SabrinaCam::spawnSabrina() {
    open({Sabrina.get()});
    callLater(ui::opName<&SabrinaCam::SabrinaFirstAttack>(), 0.3f);
}
// The word is the step's own op name, and animAttack compares against the same expression, so
// renaming a step keeps both in agreement.
void SabrinaCam::SabrinaFirstAttack() {
    strike(Sabrina.get(), Enemy5.get(), ui::opName<&SabrinaCam::SabrinaFirstAttack>());
    show(targetSign1.get(), true);
}
// The three enemies start 0.2 apart and each strike replaces the word. A hit frame has to come
// within that gap to be matched with its own shooter, which is why their strike timing
// (kSnapStrike) and this delay belong together.
void SabrinaCam::AttackEnemy1() {
    strike(Enemy1.get(), Sabrina.get(), ui::opName<&SabrinaCam::AttackEnemy1>());
    callLater(ui::opName<&SabrinaCam::AttackEnemy2>(), 0.2f);
}
void SabrinaCam::AttackEnemy2() {
    strike(Enemy2.get(), Sabrina.get(), ui::opName<&SabrinaCam::AttackEnemy2>());
    callLater(ui::opName<&SabrinaCam::AttackEnemy3>(), 0.2f);
}
void SabrinaCam::AttackEnemy3() {
    strike(Enemy3.get(), Sabrina.get(), ui::opName<&SabrinaCam::AttackEnemy3>());
}
void SabrinaCam::SabrinaMoveSpot() {
    walkFrom(Sabrina.get(), &ControllerCam::QueenTile);
    // Sabrina has a single goal tile, so the index stays 0 and FinishRun needs no walk counter.
    co = 0;
    toy = Sabrina;
    callLater(ui::opName<&SabrinaCam::moving>(), 0.3f);
}
void SabrinaCam::moving() {
    walkTo(at(movingSpot, co));
}
void SabrinaCam::SabrinaSecondAttack() {
    strike(Sabrina.get(), Enemy1.get(), ui::opName<&SabrinaCam::SabrinaSecondAttack>());
    show(targetSign2.get(), true);
}
void SabrinaCam::FinishRun() {
    callLater(ui::opName<&SabrinaCam::SabrinaSecondAttack>(), 0.5f);
}

// The arrow is hidden, turned towards the aimed enemy and shown again, so it appears already
// facing the right way. The blows are dealt here at once, in the order of the line, without
// passing through Hitted; each enemy has to be listed by the caller, as nothing is looked up along
// the path.
void SabrinaCam::pierce(eng::Object* aimed, std::initializer_list<eng::Object*> line, eng::Object* sign) {
    eng::Object* arrow = SabrinaArrow.get();
    show(arrow, false);
    if (arrow && aimed) faceFlat(*arrow, aimed->transform().position());
    show(arrow, true);
    for (eng::Object* e : line)
        takeBlow(e, Sabrina.get());
    show(sign, false);
}

void SabrinaCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == ui::opName<&SabrinaCam::SabrinaFirstAttack>())
        pierce(Enemy5.get(), {Enemy4.get(), Enemy5.get()}, targetSign1.get());
    else if (word == ui::opName<&SabrinaCam::AttackEnemy1>())
        shoot(Enemy1.get(), Sabrina.get());
    else if (word == ui::opName<&SabrinaCam::AttackEnemy2>())
        shoot(Enemy2.get(), Sabrina.get());
    else if (word == ui::opName<&SabrinaCam::AttackEnemy3>())
        shoot(Enemy3.get(), Sabrina.get());
    else if (word == ui::opName<&SabrinaCam::SabrinaSecondAttack>())
        pierce(Enemy1.get(), {Enemy1.get(), Enemy2.get(), Enemy3.get()}, targetSign2.get());
    // The enemies' three shots all arrive at Turn 2, and only the third moves the loop on. Without
    // the test on the word, the first hit frame would send Sabrina walking while the others still
    // shoot.
    if (Turn == 2) {
        if (word == ui::opName<&SabrinaCam::AttackEnemy3>())
            turnCase({{2, 3, kRed, 1, ui::opName<&SabrinaCam::SabrinaMoveSpot>(), 1.5f}});
    } else if (Turn == 1) {
        turnCase({{1, 2, kBlue, 1, ui::opName<&SabrinaCam::AttackEnemy1>(), 1.5f}});
    } else if (Turn == 3 && word == ui::opName<&SabrinaCam::SabrinaSecondAttack>()) {
        // Only her second shot ends the loop: an enemy's hit frame that comes late adds no replay.
        replayAfter(7);
    }
}

void SabrinaCam::Hitted(eng::ObjectRef) {
    // Every enemy shot carries Enemy1's damage, whoever fired it.
    takeBlow(Sabrina.get(), Enemy1.get());
}

// Unlike the other scripts, no replay starts from a fall: her second shot fells three enemies at
// once, and animAttack schedules the replay a single time.
void SabrinaCam::death(eng::ObjectRef actor) {
    fall(actor.get());
}

void SabrinaCam::resetProps() {
    show(SabrinaArrow.get(), false);
    for (eng::Object* s : {targetSign1.get(), targetSign2.get()})
        show(s, false);
}

void SabrinaCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&SabrinaCam::OpenEnemy>(), 0.5f);
}

// ---- templates ----

void registerQueenPreviews(eng::World& w) {
    // One name stands for all four, since they are added together below. A second call returns
    // before it registers anything twice.
    if (w.templates().has(toyCamTemplate("Bianca"))) return;
    registerStageTemplates(w);
    registerSignTemplates(w);
    registerGlowTemplates(w, kBuff, eng::Color::rgb8(255, 120, 220, 140));
    w.templates().add(toyCamTemplate("Bianca"), [](eng::World& world, eng::Object& root) {
        // The root is switched off before the stage and script are added, so the references are
        // filled in while it is inactive. The same order holds in the other three builders.
        root.setActive(false);
        buildStage(world, root);
        BiancaCam& s = root.addComponent<BiancaCam>();
        eng::Object& bianca = addActor(world, root, {"Bianca", "Bianca", 4, 6, 1, kBiancaLives, 10});
        s.Bianca = bianca;
        s.Vudoz1 =
            addActor(world, root,
                     {"Vudoz1", "Vudoz", 3, 4, 1, kBiancaPawnLives, BiancaCam::kPawnDamage, 1, kQuickStrike});
        s.Vudoz2 =
            addActor(world, root,
                     {"Vudoz2", "Vudoz", 5, 4, 1, kBiancaPawnLives, BiancaCam::kPawnDamage, 1, kQuickStrike});
        s.Enemy1 =
            addActor(world, root,
                     {"Enemy1", "Adam", 3, 3, -1, kBiancaEnemy1Lives, kBiancaEnemyDamage, 1, kQuickStrike});
        s.Enemy2 = addActor(
            world, root,
            {"Enemy2", "Charlie", 5, 3, -1, kBiancaEnemy2Lives, kBiancaEnemyDamage, 1, kQuickStrike});
        // The order is the order of the walks. Read as column and row, 35 lies right behind
        // Vudoz1, 55 right behind Vudoz2, and 33 is Enemy1's square. The tiles are looked up after
        // buildStage, which has to come first.
        for (const char* tile : {"tilePot/35", "tilePot/55", "tilePot/33"})
            s.movingSpot.emplace_back(root.findChild(tile));
        // The magic line rides under her, laid once with the template.
        eng::Object& line = addMark(world, bianca, "magicLine", {0, kLineHeight, 0},
                                    eng::Color::rgb8(255, 150, 230, 150), eng::ShapeKind::Tile, 0.9f);
        // Switched on here because no step shows it later, unlike the signs, which come and go
        // with the script.
        line.setActive(true);
        s.magicLine = line;
        s.skinnedMaterials.name = "BiancaGlow";
        s.skinnedMaterials.color = eng::Color::rgb8(255, 150, 230);
    });
    w.templates().add(toyCamTemplate("Edgar"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        EdgarCam& s = root.addComponent<EdgarCam>();
        eng::Object& edgar = addActor(world, root, {"Edgar", "Edgar", 4, 5, 1, kEdgarLives, kEdgarDamage});
        s.Edgar = edgar;
        s.Enemy1 = addActor(world, root, {"Enemy1", "Adam", 3, 3, -1, kEdgarEnemyLives, kEdgarEnemyDamage});
        s.Enemy2 =
            addActor(world, root, {"Enemy2", "Charlie", 5, 3, -1, kEdgarEnemyLives, kEdgarEnemyDamage});
        // Keeps Edgar's own mesh and material while he still wears them. ChangeEdgar(true) and
        // resetProps write these copies back, so they must be taken before any disguise.
        if (eng::Object* husk = huskOf(&edgar)) {
            s.oldMesh = husk->getComponent<eng::Renderer>()->mesh;
            s.oldMaterial = husk->getComponent<eng::Renderer>()->material();
        }
        s.enMaterial.name = "EdgarDisguise";
        s.enMaterial.color = eng::Color::rgb8(150, 170, 255);
        s.JokerSign = addMark(world, edgar, "JokerSign", {0, 2.2f, 0}, eng::Color::rgb8(160, 60, 220),
                              eng::ShapeKind::Sphere, 0.35f);
        eng::Object& puff = addMark(world, edgar, "JokerPuff", {0, 1, 0},
                                    eng::Color::rgb8(220, 220, 230, 150), eng::ShapeKind::Sphere, 1.2f);
        puff.addComponent<eng::ParticleSystem>();
        s.JokerPuff = puff;
    });
    w.templates().add(toyCamTemplate("Grace"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        GraceCam& s = root.addComponent<GraceCam>();
        eng::Object& grace = addActor(world, root, {"Grace", "Grace", 4, 6, 1, kGraceLives, kGraceDamage});
        s.Grace = grace;
        s.Enemy0 = addActor(world, root, {"Enemy0", "Vudoz", 4, 3, -1, kGracePawnLives, kEnemyDamage});
        // Pointers to the members let the loop fill Enemy1 to Enemy6 in order: index 0 becomes
        // "Enemy1" in column 1, index 5 "Enemy6" in column 6, all in row 1.
        eng::ObjectRef* row[6] = {&s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4, &s.Enemy5, &s.Enemy6};
        for (int i = 0; i < 6; ++i)
            *row[i] = addActor(world, root,
                               {"Enemy" + std::to_string(i + 1), i % 2 ? "Charlie" : "Adam", i + 1, 1, -1,
                                kGraceRowLives, kEnemyDamage});
        for (const char* tile : {"tilePot/44", "tilePot/45"})
            s.movingSpot.emplace_back(root.findChild(tile));
        // A single ball object, handed to all the launchers as the thing they throw.
        eng::Object& ball = world.createObject("Shot", &grace, false);
        ball.addComponent<eng::Renderer>().mesh = "Board/Shot";
        // Seven launchers, made once with the template: the volley's six and the single shot.
        for (int i = 0; i < 7; ++i)
            s.shooterPot.emplace_back(
                &launcher(world, root, grace, i == 0 ? "shooter" : "shooterCopy", ball));
        // Starts on Enemy4's square, column 4, row 1, where the first aimAt puts it too.
        s.targetSign = addMark(world, root, "targetSign", {4, kSignHeight, 1},
                               eng::Color::rgb8(255, 60, 60, 150), eng::ShapeKind::Tile, 1);
    });
    w.templates().add(toyCamTemplate("Sabrina"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        SabrinaCam& s = root.addComponent<SabrinaCam>();
        eng::Object& sabrina =
            addActor(world, root, {"Sabrina", "Sabrina", 4, 6, 1, kSabrinaLives, kSabrinaDamage});
        s.Sabrina = sabrina;
        // The first line straight ahead of her, the second ahead of her walk's goal.
        const int at[5][2] = {{2, 3}, {2, 2}, {2, 1}, {4, 4}, {4, 3}};
        eng::ObjectRef* enemies[5] = {&s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4, &s.Enemy5};
        // Indices 0 to 2 are the line in column 2 for her second shot, 3 and 4 the line in column
        // 4 for her first. Only the first three get a launcher, because Enemy4 and Enemy5 fall
        // before the enemies shoot.
        for (int i = 0; i < 5; ++i) {
            eng::Object& e =
                addActor(world, root,
                         {"Enemy" + std::to_string(i + 1), i % 2 ? "Charlie" : "Davod", at[i][0], at[i][1],
                          -1, kSabrinaEnemyLives, kSabrinaEnemyDamage, 1, kSnapStrike});
            if (i < 3) addLauncher(world, root, e);
            *enemies[i] = e;
        }
        // From column 4, row 6 to column 2, row 4 is a diagonal of two tiles, and it leaves
        // Enemy1, Enemy2 and Enemy3 straight ahead of her in rows 3, 2 and 1.
        s.movingSpot.emplace_back(root.findChild("tilePot/24"));
        s.SabrinaArrow = addMark(world, sabrina, "SabrinaArrow", {0, 1, 0},
                                 eng::Color::rgb8(255, 230, 120, 170), eng::ShapeKind::Capsule, 0.4f);
        const eng::Color aim = eng::Color::rgb8(255, 60, 60, 150);
        s.targetSign1 =
            addMark(world, root, "targetSign1", {4, kSignHeight, 3}, aim, eng::ShapeKind::Tile, 1);
        // Lies under Enemy2, the middle of the three, although the strike itself is aimed at
        // Enemy1; the first sign lies under Enemy5, the enemy aimed at.
        s.targetSign2 =
            addMark(world, root, "targetSign2", {2, kSignHeight, 2}, aim, eng::ShapeKind::Tile, 1);
    });
}

} // namespace tt
