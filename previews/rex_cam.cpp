/*
 * Runs a looping scene of two strike chains with two walks between them and a heal at the end. The
 * table kChain holds both chains: chain strikes by one row and queues that row's next step, and
 * animAttack finds the row again through AttackTarget to land the blow. The last blow of each
 * chain moves Turn on and queues the next act. FinishRun links the walks by co, and HealRex, not a
 * death, brings the loop round.
 */
#include "previews/rex_cam.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: nobody falls; the heal tops Vudoz3 up to full and no further.
constexpr int kRexLives = 300, kRexDamage = 100;
// Vudoz1 is hit twice and keeps 300 - 200 = 100. Vudoz3 is hit once, so the heal's 200 would make
// 400 and stops at 300.
constexpr int kVudozLives = 300, kVudozDamage = 60;
// Rex's 100 leaves Enemy1 at 100, and a Vudoz's 60 leaves each of the other three at 140.
constexpr int kEnemyLives = 200, kEnemyDamage = 100;

// The attacker and victim are member pointers, so one constant table serves every RexCam and the
// actors are looked up when the blow is played.
struct Blow {
    std::string_view key; // the attack step's own name
    eng::ObjectRef RexCam::*attacker;
    eng::ObjectRef RexCam::*victim;
    std::string_view next; // the chain's next step, half a second on (none when empty)
};
// The header addresses these rows by number: 0 to 3 are the enemies' chain, 4 to 7 the reply.
// Moving a row means changing the chain calls too. An empty next ends a chain, and animAttack then
// carries the story on.
const Blow kChain[] = {
    {ui::opName<&RexCam::Enemy1Attack>(), &RexCam::Enemy1, &RexCam::Vudoz4,
     ui::opName<&RexCam::Enemy2Attack>()},
    {ui::opName<&RexCam::Enemy2Attack>(), &RexCam::Enemy2, &RexCam::Vudoz1,
     ui::opName<&RexCam::Enemy3Attack>()},
    {ui::opName<&RexCam::Enemy3Attack>(), &RexCam::Enemy3, &RexCam::Vudoz3,
     ui::opName<&RexCam::Enemy4Attack>()},
    {ui::opName<&RexCam::Enemy4Attack>(), &RexCam::Enemy4, &RexCam::Vudoz1, {}},
    {ui::opName<&RexCam::RexAttack>(), &RexCam::Rex, &RexCam::Enemy1, ui::opName<&RexCam::Vudoz2Attack>()},
    {ui::opName<&RexCam::Vudoz2Attack>(), &RexCam::Vudoz2, &RexCam::Enemy2,
     ui::opName<&RexCam::Vudoz3Attack>()},
    {ui::opName<&RexCam::Vudoz3Attack>(), &RexCam::Vudoz3, &RexCam::Enemy3,
     ui::opName<&RexCam::Vudoz4Attack>()},
    {ui::opName<&RexCam::Vudoz4Attack>(), &RexCam::Vudoz4, &RexCam::Enemy4, {}},
};

void show(eng::Object* o, bool on) {
    if (o) o->setActive(on);
}
void showBall(const eng::ObjectRef& vudoz, bool on) {
    show(vudoz.get() ? vudoz->findChild("healBall") : nullptr, on);
}
} // namespace

void RexCam::OpenRex() {
    enter({Rex.get(), Vudoz1.get(), Vudoz2.get(), Vudoz3.get(), Vudoz4.get(), Vudoz5.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&RexCam::OpenEnemy1>(), 1.2f);
    callLater(ui::opName<&RexCam::OpenEnemy2>(), 1.4f);
    callLater(ui::opName<&RexCam::OpenEnemy3>(), 1.6f);
    callLater(ui::opName<&RexCam::OpenEnemy4>(), 1.8f);
}

// Only the last enemy to enter starts the fighting, at 1.8 + 0.3 = 2.1 seconds, so all four have
// been called in by then.
void RexCam::OpenEnemy4() {
    enter({Enemy4.get()});
    callLater(ui::opName<&RexCam::Enemy1Attack>(), 0.3f);
}

void RexCam::chain(int i) {
    const Blow& b = kChain[i];
    strike((this->*b.attacker).get(), (this->*b.victim).get(), b.key);
    // The next strike is queued at once, without waiting for this one to land. AttackTarget holds
    // a single key, so each blow has to reach animAttack within the half second, before the next
    // strike replaces it.
    if (!b.next.empty()) callLater(b.next, 0.5f);
}

void RexCam::walkStep(const eng::ObjectRef& who, int spot) {
    walkFrom(who.get(), &ControllerCam::PawnTile);
    co = spot;
    toy = who;
    callLater(ui::opName<&RexCam::moving>(), 0.3f);
}

void RexCam::moving() {
    walkTo(co < int(movingSpot.size()) ? movingSpot[co].get() : nullptr);
}

void RexCam::FinishRun() {
    // co is still the index of the walk just ended: after Vudoz2's (0) Vudoz4 sets off, after
    // Vudoz4's (1) Rex opens the second chain.
    if (co == 0)
        callLater(ui::opName<&RexCam::Vudoz4MoveSpot>(), 0.2f);
    else if (co == 1)
        callLater(ui::opName<&RexCam::RexAttack>(), 0.2f);
}

void RexCam::animAttack() {
    for (const Blow& b : kChain)
        if (AttackTarget == b.key) {
            takeBlow((this->*b.victim).get(), (this->*b.attacker).get());
            break;
        }
    if (AttackTarget == ui::opName<&RexCam::Enemy4Attack>() && Turn == 1) {
        Turn = 2;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&RexCam::Vudoz2MoveSpot>(), 2);
    } else if (AttackTarget == ui::opName<&RexCam::Vudoz4Attack>() && Turn == 2) {
        Turn = 3;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&RexCam::RexEffect>(), 2);
        callLater(ui::opName<&RexCam::HealRex>(), 3);
    }
}

void RexCam::RexEffect() {
    show(RexHeal.get(), true);
    show(targetHeal.get(), true);
}

void RexCam::HealRex() {
    // The same three stand in resetProps and, as i = 1, 2 and 4, in the builder that makes the
    // healBalls; the lists must agree.
    for (const eng::ObjectRef* v : {&Vudoz2, &Vudoz3, &Vudoz5}) {
        if (ToyCam* c = cam(v->get())) c->healed(kHeal);
        showBall(*v, true);
    }
    show(targetHeal.get(), false);
    callLater(ui::opName<&PreviewScript::ReTurn>(), 6);
}

void RexCam::death(eng::ObjectRef actor) {
    fall(actor.get());
}

void RexCam::resetProps() {
    show(RexHeal.get(), false);
    for (const eng::ObjectRef* v : {&Vudoz2, &Vudoz3, &Vudoz5})
        showBall(*v, false);
}

void RexCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&RexCam::OpenRex>(), 1);
}

void registerRexPreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Rex"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Rex"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        RexCam& s = root.addComponent<RexCam>();
        eng::Object& rex =
            addActor(world, root, {"Rex", "Rex", 4, 2, 1, kRexLives, kRexDamage, 1, kQuickStrike});
        s.Rex = rex;
        eng::ObjectRef* vudozes[] = {&s.Vudoz1, &s.Vudoz2, &s.Vudoz3, &s.Vudoz4, &s.Vudoz5};
        for (int i = 0; i < 5; ++i) {
            eng::Object& v = addActor(world, root,
                                      {"Vudoz" + std::to_string(i + 1), "Vudoz", 2 + i, 3, 1, kVudozLives,
                                       kVudozDamage, 1, kQuickStrike});
            *vudozes[i] = v;
            if (i == 1 || i == 2 || i == 4) {
                eng::Object& ball = world.createObject("healBall", &v, false);
                ball.transform().localPosition = {0, 1.5f, 0};
                ball.addComponent<eng::ParticleSystem>();
                ball.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(120, 255, 140, 170))
                    .size = {0.3f, 0.3f, 0.3f};
            }
        }
        eng::ObjectRef* enemies[] = {&s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4};
        const int enemyX[4] = {5, 2, 4, 6};
        for (int i = 0; i < 4; ++i)
            *enemies[i] = addActor(world, root,
                                   {"Enemy" + std::to_string(i + 1), i % 2 ? "Adam" : "Baba", enemyX[i], 6,
                                    -1, kEnemyLives, kEnemyDamage, 1, kQuickStrike});
        // The order must match co. Vudoz2 starts at column 3, row 3 and Vudoz4 at column 5, row 3,
        // so each walks one row up.
        s.movingSpot.emplace_back(boardTile(root, 3, 4));
        s.movingSpot.emplace_back(boardTile(root, 5, 4));
        eng::Object& heal = world.createObject("RexHeal", &rex, false);
        heal.transform().localPosition = {0, 0.05f, 0};
        heal.transform().localScale = {4, 1, 3};
        heal.addComponent<eng::ParticleSystem>();
        heal.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(120, 255, 140, 90));
        s.RexHeal = heal;
        eng::Object& marks = world.createObject("targetHeal", &root, false);
        // Centred on column 4 and scaled to 5, the mark spans columns 2 to 6, where the five
        // Vudozes stand.
        marks.transform().localPosition = {4, 0.04f, 3.5f};
        marks.transform().localScale = {5, 1, 1};
        marks.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(120, 255, 140, 70));
        s.targetHeal = marks;
    });
}

} // namespace tt
