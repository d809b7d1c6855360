/*
 * Holds two scripted fights that share one registration. In both, a strike carries a word,
 * animAttack reads it back when the blow lands, applies the damage and schedules what follows,
 * with Turn keeping the phases apart. Farrell's fight takes its plain turn changes from a small
 * table and handles the rage separately; James's fight checks each word by hand and adds a walking
 * part driven by FinishRun. Each ends with the death of its Enemy1, and the replay depends on
 * resetProps undoing the effects, counters and damage changed on the way.
 */
#include "previews/farrell_james_cams.h"

#include "abilities/ability_kit.h"
#include "engine/animator.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The previews' own numbers. Farrell is at half his lives when the rage comes; raging, one blow fells
// Enemy2 and the next Enemy1. James's enemy fells a pawn with one blow and falls to the sixth pawn
// blow; the pawns' blows leave it standing until then.
constexpr int kFarrellLives = 100, kFarrellDamage = 30;
// Enemy1 goes 90, 60, 0: one plain blow of 30, then a raging one of 60. Enemy2 has exactly the 60
// of a raging blow. Farrell takes 25 three times, twice before the rage and once after it, and
// ends at 25.
constexpr int kFarrellEnemy1Lives = 90, kFarrellEnemy2Lives = 60, kFarrellEnemyDamage = 25;
constexpr int kJamesLives = 100, kJamesDamage = 10, kPawnLives = 50, kPawnDamage = 20;
// Six pawn blows of 20 make up the 120 exactly. The enemy's 60 exceeds a pawn's 50, so a pawn
// survives its blow only if the shield takes it.
constexpr int kJamesEnemyLives = 120, kJamesEnemyDamage = 60;
constexpr float kOverHead = 2.1f;

// Gives an object a coloured sphere and returns the same object, so the call can stand inside an
// assignment.
eng::Object& glow(eng::Object& o, eng::Color c, float size) {
    o.addComponent<eng::Shape>(eng::ShapeKind::Sphere, c).size = {size, size, size};
    return o;
}
} // namespace

// ---- Farrell ----

void FarrellCam::spawnEnemy() {
    open({Enemy1.get(), Enemy2.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&FarrellCam::spawnFarrell>(), 1.5f);
}

void FarrellCam::spawnFarrell() {
    open({Farrell.get()});
    callLater(ui::opName<&FarrellCam::Farrell1Attack>(), 0.5f);
}

void FarrellCam::Farrell1Attack() {
    // The word names who is hit. The enemies' blows both hit Farrell, so theirs are numbered by
    // the striker instead: "Farrell1" comes from Enemy1 and "Farrell2" from Enemy2.
    strike(Farrell.get(), Enemy1.get(), "Enemy1");
}
void FarrellCam::Farrell2Attack() {
    strike(Farrell.get(), Enemy2.get(), "Enemy2");
}
void FarrellCam::Enemy1Attack() {
    strike(Enemy1.get(), Farrell.get(), "Farrell1");
}
void FarrellCam::Enemy2Attack() {
    strike(Enemy2.get(), Farrell.get(), "Farrell2");
}

void FarrellCam::attackPlus() {
    sign("Load/ToyInfo/AttackPlus", "preview.sign.rage");
}

// Begins turn 3 and doubles Farrell's damage from 30 to 60. The raging flag records that the
// doubling has to be undone. The animation set is changed before the taunt is triggered, so that
// the taunt goes to the raging set.
void FarrellCam::rage() {
    Turn = 3;
    attackPlus();
    show(ExtremeHot.get(), true);
    if (ToyCam* c = cam(Farrell.get())) c->damage *= 2;
    raging = true;
    kit::swapAnimationSet(Farrell.get(), Extreme);
    trigger(Farrell.get(), "Taunt");
    note("rage Farrell");
}

void FarrellCam::animAttack() {
    // Copied first, so the checks below the blow still see this blow's word if AttackTarget
    // changes in between.
    const std::string word = AttackTarget;
    if (word == "Enemy1")
        takeBlow(Enemy1.get(), Farrell.get());
    else if (word == "Enemy2")
        takeBlow(Enemy2.get(), Farrell.get());
    else if (word == "Farrell1")
        takeBlow(Farrell.get(), Enemy1.get());
    else if (word == "Farrell2")
        takeBlow(Farrell.get(), Enemy2.get());
    // Turn 2 waits for both enemies: the second one's blow brings the rage.
    if (Turn == 2) {
        if (word == "Farrell1") {
            callLater(ui::opName<&FarrellCam::Enemy2Attack>(), 0.5f);
        } else if (word == "Farrell2") {
            // Red's turn is put off to 3 seconds here, against 1 in the table below, leaving time
            // for the taunt and the sign.
            callLater(ui::opName<&PreviewScript::redTurn>(), 3);
            callLater(ui::opName<&FarrellCam::Farrell2Attack>(), 3.5f);
            rage();
        }
        // The rage has just set Turn to 3. Without this return the same blow would go on to the
        // table, match its row for turn 3 and send Enemy1 to attack before Farrell's raging blow.
        return;
    }
    // A row reads: turn now, turn next, side, delay of the turn change, next step and its delay.
    // Farrell's first blow moves 1 to 2, his blow on Enemy2 moves 3 to 4, and Enemy1's answer
    // moves 4 to 5. Turn 5 has no row, so the final blow schedules nothing and the death takes
    // over.
    turnCase({{1, 2, kBlue, 1, ui::opName<&FarrellCam::Enemy1Attack>(), 1.5f},
              {3, 4, kBlue, 1, ui::opName<&FarrellCam::Enemy1Attack>(), 1.5f},
              {4, 5, kRed, 1, ui::opName<&FarrellCam::Farrell1Attack>(), 1.5f}});
}

void FarrellCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    // Farrell's own death is ignored. Enemy2 falls in the middle of the fight, so only Enemy1, the
    // last to fall, brings the replay.
    if (!a || a == Farrell.get()) return;
    fall(a);
    if (a == Enemy1.get()) replayAfter(5);
}

void FarrellCam::resetProps() {
    show(ExtremeHot.get(), false);
    // Halved only after a rage: 60 goes back to 30, while a reset before the rage would otherwise
    // leave 15.
    if (raging)
        if (ToyCam* c = cam(Farrell.get())) c->damage /= 2;
    raging = false;
    kit::swapAnimationSet(Farrell.get(), Normal);
}

void FarrellCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&FarrellCam::spawnEnemy>(), 0.5f);
}

// ---- James ----

void JamesCam::OpenFirst() {
    open({James.get(), Vudoz1.get(), Vudoz2.get(), Vudoz3.get(), Vudoz4.get(), Vudoz5.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&JamesCam::EnemyOpen>(), 1.5f);
}

void JamesCam::EnemyOpen() {
    enter({Enemy1.get()});
    // The opening blow fells Vudoz1, whose 50 lives are below the enemy's 60.
    callLater(ui::opName<&JamesCam::EnemyAttack1>(), 0.6f);
}

void JamesCam::EnemyAttack1() {
    // These steps use their own op name as the word, and animAttack compares with the same
    // expression, so a renamed step cannot leave an old string behind.
    strike(Enemy1.get(), Vudoz1.get(), ui::opName<&JamesCam::EnemyAttack1>());
}
void JamesCam::EnemyAttack2() {
    strike(Enemy1.get(), Vudoz2.get(), ui::opName<&JamesCam::EnemyAttack2>());
}
void JamesCam::EnemyAttack3() {
    strike(Enemy1.get(), Vudoz3.get(), ui::opName<&JamesCam::EnemyAttack3>());
}
void JamesCam::Vudoz2Attack() {
    strike(Vudoz2.get(), Enemy1.get(), ui::opName<&JamesCam::Vudoz2Attack>());
}
void JamesCam::Vudoz3Attack() {
    strike(Vudoz3.get(), Enemy1.get(), ui::opName<&JamesCam::Vudoz3Attack>());
}
void JamesCam::Vudoz4Attack() {
    strike(Vudoz4.get(), Enemy1.get(), ui::opName<&JamesCam::Vudoz4Attack>());
}
void JamesCam::Vudoz5Attack() {
    strike(Vudoz5.get(), Enemy1.get(), ui::opName<&JamesCam::Vudoz5Attack>());
}

void JamesCam::JamesShield() {
    show(shieldStart.get(), true);
}

void JamesCam::ShieldBuff() {
    // Only shows the shields and plays the sound on each pawn; the protection itself is the branch
    // for EnemyAttack3 in animAttack. Vudoz2 gets no shield and falls to the blow that is
    // scheduled 0.2 seconds later.
    for (auto [shield, pawn] :
         {std::pair{Vudoz3Shield.get(), Vudoz3.get()}, std::pair{Vudoz4Shield.get(), Vudoz4.get()},
          std::pair{Vudoz5Shield.get(), Vudoz5.get()}}) {
        show(shield, true);
        playOn(pawn, SpellSound);
    }
    note("shields up");
}

void JamesCam::Vudoz4MoveSpot() {
    walkFrom(Vudoz4.get(), &ControllerCam::PawnTile);
    callLater(ui::opName<&JamesCam::moving>(), 0.3f);
}
void JamesCam::Vudoz5MoveSpot() {
    walkFrom(Vudoz5.get(), &ControllerCam::PawnTile);
    callLater(ui::opName<&JamesCam::moving>(), 0.3f);
}
void JamesCam::moving() {
    // The target is chosen by co, which must be set before the walk is scheduled: 0 for Vudoz4's
    // tile, 1 and 2 for Vudoz5's two tiles.
    walkTo(at(movingSpot, co));
}

void JamesCam::FinishRun() {
    // Counts finished walks. After the first, Vudoz5 sets out for spot 1, after the second it goes
    // on to spot 2, and after the third the three remaining pawns strike 0.2 seconds apart. Later
    // calls do nothing until resetProps zeroes the count.
    const int count = MovingCount++;
    if (count == 0 || count == 1) {
        toy = Vudoz5;
        co = count + 1;
        callLater(ui::opName<&JamesCam::Vudoz5MoveSpot>(), 0.2f);
    } else if (count == 2) {
        callLater(ui::opName<&JamesCam::Vudoz3Attack>(), 0.2f);
        callLater(ui::opName<&JamesCam::Vudoz4Attack>(), 0.4f);
        callLater(ui::opName<&JamesCam::Vudoz5Attack>(), 0.6f);
    }
}

void JamesCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == ui::opName<&JamesCam::EnemyAttack1>()) {
        takeBlow(Vudoz1.get(), Enemy1.get());
        // Red answers with Vudoz2 and then Vudoz3, taking the enemy from 120 to 80. Vudoz3's blow,
        // the later of the two, closes the turn further down.
        Turn = 2;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&JamesCam::Vudoz2Attack>(), 1.5f);
        callLater(ui::opName<&JamesCam::Vudoz3Attack>(), 2);
    } else if (word == ui::opName<&JamesCam::Vudoz2Attack>()) {
        takeBlow(Enemy1.get(), Vudoz2.get());
    } else if (word == ui::opName<&JamesCam::Vudoz3Attack>()) {
        takeBlow(Enemy1.get(), Vudoz3.get());
    } else if (word == ui::opName<&JamesCam::EnemyAttack2>()) {
        takeBlow(Vudoz2.get(), Enemy1.get());
        Turn = 4;
        // Prepares the first walk before scheduling it: Vudoz4 goes to spot 0, and FinishRun picks
        // the walkers after that.
        co = 0;
        toy = Vudoz4;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&JamesCam::Vudoz4MoveSpot>(), 1.5f);
    } else if (word == ui::opName<&JamesCam::Vudoz4Attack>()) {
        takeBlow(Enemy1.get(), Vudoz4.get());
    } else if (word == ui::opName<&JamesCam::Vudoz5Attack>()) {
        takeBlow(Enemy1.get(), Vudoz5.get());
    } else if (word == ui::opName<&JamesCam::EnemyAttack3>()) {
        // The magic shield takes the blow whole.
        flag(Vudoz3Shield.get(), "Die", true);
        playOn(Vudoz3.get(), BrokenSound);
        note("shield broken Vudoz3");
        Turn = 6;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&JamesCam::Vudoz3Attack>(), 1.5f);
    }
    // Vudoz3 strikes in turns 2, 4 and 6, and only its blow in turn 2 should bring out the
    // shields; the turn check keeps the later two from starting that part again.
    if (word == ui::opName<&JamesCam::Vudoz3Attack>() && Turn == 2) {
        Turn = 3;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&JamesCam::JamesShield>(), 1.5f);
        callLater(ui::opName<&JamesCam::ShieldBuff>(), 2);
        callLater(ui::opName<&JamesCam::EnemyAttack2>(), 2.2f);
    } else if (word == ui::opName<&JamesCam::Vudoz5Attack>() && Turn == 4) {
        Turn = 5;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&JamesCam::EnemyAttack3>(), 1.5f);
    }
}

void JamesCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    // Fallen pawns are part of the story and schedule nothing; the replay waits for the enemy.
    fall(a);
    if (a == Enemy1.get()) replayAfter(5);
}

void JamesCam::resetProps() {
    // Without this the count would start the replay at 3 or more, and FinishRun would send no
    // second walker and no attack.
    MovingCount = 0;
    for (eng::Object* s : {Vudoz3Shield.get(), Vudoz4Shield.get(), Vudoz5Shield.get()})
        show(s, false);
    // Only this shield breaks, so only this one needs repair: its flag is lowered, its four parts
    // are switched back on and the explosion is hidden.
    if (eng::Object* s = Vudoz3Shield.get()) {
        flag(s, "Die", false);
        for (const char* part : {"shield1", "shield2", "shield3", "MagicShield"})
            show(s->findChild(part), true);
        show(s->findChild("Cartoon explosion1"), false);
    }
    show(shieldStart.get(), false);
}

void JamesCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&JamesCam::OpenFirst>(), 1);
}

void registerFarrellJamesPreviews(eng::World& w) {
    // One check covers both templates, since Farrell's and James's are added together below.
    if (w.templates().has(toyCamTemplate("Farrell"))) return;
    registerStageTemplates(w);
    registerSignTemplates(w);
    kit::registerEffects(w);
    w.templates().add(toyCamTemplate("Farrell"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        FarrellCam& s = root.addComponent<FarrellCam>();
        eng::Object& farrell =
            addActor(world, root, {"Farrell", "Farrell", 4, 7, 1, kFarrellLives, kFarrellDamage});
        s.Farrell = farrell;
        s.Enemy1 =
            addActor(world, root, {"Enemy1", "Adam", 3, 6, -1, kFarrellEnemy1Lives, kFarrellEnemyDamage});
        s.Enemy2 =
            addActor(world, root, {"Enemy2", "Charlie", 5, 6, -1, kFarrellEnemy2Lives, kFarrellEnemyDamage});
        // The set Farrell starts with is kept, so that resetProps can return to it after the rage.
        s.Normal = farrell.getComponent<eng::Animator>()->controller();
        s.Extreme = kit::variantOf(&farrell, "FarrellExtreme");
        s.ExtremeHot = glow(*kit::attachHidden(world, kit::kExtremeHot, farrell, 1),
                            eng::Color::rgb8(255, 110, 30, 150), 1.2f);
    });
    w.templates().add(toyCamTemplate("James"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        JamesCam& s = root.addComponent<JamesCam>();
        s.James = addActor(world, root, {"James", "James", 4, 1, 1, kJamesLives, kJamesDamage});
        s.Vudoz1 = addActor(world, root, {"Vudoz1", "Vudoz", 3, 4, 1, kPawnLives, kPawnDamage});
        s.Vudoz2 = addActor(world, root, {"Vudoz2", "Vudoz", 5, 4, 1, kPawnLives, kPawnDamage});
        eng::Object& v3 = addActor(world, root, {"Vudoz3", "Vudoz", 4, 4, 1, kPawnLives, kPawnDamage});
        eng::Object& v4 = addActor(world, root, {"Vudoz4", "Vudoz", 3, 3, 1, kPawnLives, kPawnDamage});
        eng::Object& v5 = addActor(world, root, {"Vudoz5", "Vudoz", 5, 2, 1, kPawnLives, kPawnDamage});
        s.Vudoz3 = v3;
        s.Vudoz4 = v4;
        s.Vudoz5 = v5;
        s.Enemy1 = addActor(world, root, {"Enemy1", "Baba", 4, 5, -1, kJamesEnemyLives, kJamesEnemyDamage});
        const eng::Color shieldBlue = eng::Color::rgb8(120, 200, 255, 110);
        s.Vudoz3Shield = glow(*kit::attachHidden(world, kit::kZazaShield, v3, 1), shieldBlue, 1.1f);
        s.Vudoz4Shield = glow(*kit::attachHidden(world, kit::kZazaShield, v4, 1), shieldBlue, 1.1f);
        s.Vudoz5Shield = glow(*kit::attachHidden(world, kit::kZazaShield, v5, 1), shieldBlue, 1.1f);
        eng::Object* breaking = s.Vudoz3Shield.get();
        // Two states ruled by the "Die" flag: raising it leads from Stand to Die, and lowering it
        // leads back to Stand for the replay.
        auto c = std::make_shared<eng::AnimatorController>("MagicShield");
        c->addState("Stand", 1, true);
        c->addState("Die", 0.5f);
        c->onBool("Die", true, "Die", "Stand");
        c->onBool("Die", false, "Stand", "Die");
        breaking->addComponent<eng::Animator>(c);
        // The names have to match those in resetProps, which finds the parts by name to switch
        // them on again. The explosion is created inactive.
        for (const char* part : {"shield1", "shield2", "shield3", "MagicShield"})
            world.createObject(part, breaking);
        world.createObject("Cartoon explosion1", breaking, false);
        s.shieldStart = glow(world.createObject("shieldStart", s.James.get(), false),
                             eng::Color::rgb8(200, 160, 255, 140), 1.4f);
        s.shieldStart->transform().localPosition = {0, kOverHead, 0};
        // A tile's name is its column, then its row. Vudoz4 goes from column 3, row 3 to "34";
        // Vudoz5 goes from column 5, row 2 to "53" and then "54". The order matters, because co is
        // the index into this list.
        for (const char* tile : {"34", "53", "54"})
            s.movingSpot.emplace_back(root.findChild(std::string("tilePot/") + tile));
    });
}

} // namespace tt
