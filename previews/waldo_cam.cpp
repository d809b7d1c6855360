/*
 * Plays a loop in which pawns change sides and then turn on their former ally. The opening steps
 * bring in the enemies and Waldo, WaldoTeam repaints the pawns' health bars and adds the effects,
 * and Enemy4 strikes. When that blow lands, animAttack queues the answer, whose three strikes
 * follow each other by timer. A death queues ReTurn, and resetProps undoes the conversion, using
 * the colours that enabled took when the stage was first shown.
 */
#include "previews/waldo_cam.h"

#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: the three turncoats' blows fell the fourth enemy; its blow fells no one.
constexpr int kWaldoLives = 200, kWaldoDamage = 40;
constexpr int kPawnLives = 100, kPawnDamage = 30;
// Three blows of 30 bring 90 to exactly 0. With more lives the fourth enemy would survive them,
// and nothing else queues the restart.
constexpr int kFourthLives = 90;
constexpr float kAuraSeconds = 3;

// Goes from the actor through its ToyCam to the move object that carries the health bar; a missing
// link on the way gives null.
eng::Object* barPart(eng::Object* actor, const char* part) {
    ToyCam* c = actor ? actor->getComponent<ToyCam>() : nullptr;
    eng::Object* m = c ? c->move.get() : nullptr;
    return m ? m->findChild(std::string("Healthbar/") + part) : nullptr;
}

void paintBar(eng::Object* actor, eng::Color c) {
    looks::setColor(barPart(actor, "Background"), c);
    looks::setColor(barPart(actor, "Health"), c);
}
} // namespace

void WaldoCam::enabled() {
    // The colours are read once only. If the stage were shown again after the conversion, Enemy1's
    // bar would already wear Waldo's colour, and resetProps would then paint that back.
    if (!coloursTaken_) {
        coloursTaken_ = true;
        WaldoColor = looks::color(barPart(Waldo.get(), "Background"));
        EnemyColor = looks::color(barPart(Enemy1.get(), "Background"));
    }
    PreviewScript::enabled();
}

void WaldoCam::OpenEnemy() {
    enter({Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&WaldoCam::WaldoOpen>(), 1.5f);
}

void WaldoCam::WaldoOpen() {
    enter({Waldo.get()});
    // Turn 2 marks the wait for Enemy4's blow. The conversion comes at 1.5 s and the blow starts
    // at 2 s, so Enemy2 has already changed sides when it is struck.
    Turn = 2;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&WaldoCam::WaldoTeam>(), 1.5f);
    callLater(ui::opName<&WaldoCam::AttackEnemy4>(), 2);
}

void WaldoCam::WaldoTeam() {
    for (const eng::ObjectRef& r : waldoTeam) {
        eng::Object* pawn = r.get();
        if (!pawn) continue;
        paintBar(pawn, WaldoColor);
        // The aura is placed under the stage root at the pawn's present spot, so it doesn't follow
        // the pawn, and its own timer of 3 s ends it.
        const eng::Vec3 p = pawn->transform().position();
        if (eng::Object* tpl = aura.get())
            if (eng::Object* a =
                    world().instantiate(*tpl, {p.x, 0.02f, p.z}, eng::Quat::euler(-90, 0, 0), &object()))
                a->setActive(true);
        if (eng::Object* tpl = waldoEf.get())
            if (eng::Object* mark = world().instantiate(*tpl, pawn)) {
                mark->transform().localPosition = {0, 1.8f, 0}; // over its head, at this board's scale
                mark->setActive(true);
                // The mark hangs on the pawn and has no timer, so it is noted here for resetProps
                // to remove; otherwise each loop would add another.
                marks_.emplace_back(mark);
            }
        looks::play(*pawn, WaldoTeamSound);
        stage().record("convert " + pawn->name());
    }
}

// The number in a step's name is the striker: here Enemy4 hits Enemy2, and in the three steps
// below the turncoats hit Enemy4.
void WaldoCam::AttackEnemy4() {
    strike(Enemy4.get(), Enemy2.get(), ui::opName<&WaldoCam::AttackEnemy4>());
}
void WaldoCam::AttackEnemy1() {
    strike(Enemy1.get(), Enemy4.get(), ui::opName<&WaldoCam::AttackEnemy1>());
    // The next strike is queued from here and not from animAttack, so the answer is a chain of
    // timers half a second apart.
    callLater(ui::opName<&WaldoCam::AttackEnemy2>(), 0.5f);
}
void WaldoCam::AttackEnemy2() {
    strike(Enemy2.get(), Enemy4.get(), ui::opName<&WaldoCam::AttackEnemy2>());
    callLater(ui::opName<&WaldoCam::AttackEnemy3>(), 0.5f);
}
void WaldoCam::AttackEnemy3() {
    strike(Enemy3.get(), Enemy4.get(), ui::opName<&WaldoCam::AttackEnemy3>());
}

void WaldoCam::animAttack() {
    if (AttackTarget == ui::opName<&WaldoCam::AttackEnemy4>())
        takeBlow(Enemy2.get(), Enemy4.get());
    else if (AttackTarget == ui::opName<&WaldoCam::AttackEnemy1>())
        takeBlow(Enemy4.get(), Enemy1.get());
    else if (AttackTarget == ui::opName<&WaldoCam::AttackEnemy2>())
        takeBlow(Enemy4.get(), Enemy2.get());
    else if (AttackTarget == ui::opName<&WaldoCam::AttackEnemy3>())
        takeBlow(Enemy4.get(), Enemy3.get());
    // Only Enemy4's blow finds Turn at 2. Moving it to 3 keeps the turncoats' own blows from
    // queuing the whole answer again.
    if (Turn == 2) {
        Turn = 3;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&WaldoCam::AttackEnemy1>(), 1.5f);
    }
}

// Any actor's death ends the loop, but with these numbers only Enemy4 loses all its lives.
void WaldoCam::death(eng::ObjectRef actor) {
    if (!actor.get()) return;
    fall(actor.get());
    callLater(ui::opName<&PreviewScript::ReTurn>(), 5);
}

void WaldoCam::resetProps() {
    // One colour serves all three pawns, since each bar was given the same blue when the stage was
    // built.
    for (const eng::ObjectRef& r : waldoTeam)
        paintBar(r.get(), EnemyColor);
    // A mark may have gone already, so each handle is checked before its object is destroyed.
    // Auras aren't listed: they last 3 s, less than the 5 s between a death and ReTurn.
    for (const eng::ObjectRef& m : marks_)
        if (eng::Object* o = m.get()) world().destroy(*o);
    marks_.clear();
}

void WaldoCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&WaldoCam::OpenEnemy>(), 0.5f);
}

void registerWaldoPreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Waldo"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Waldo"), [](eng::World& world, eng::Object& root) {
        // The root has to be inactive while it is built: enabled reads the bars of Waldo and
        // Enemy1, which must exist and be painted by then.
        root.setActive(false);
        buildStage(world, root);
        WaldoCam& s = root.addComponent<WaldoCam>();
        eng::Object& waldo = addActor(world, root, {"Waldo", "Waldo", 4, 4, 1, kWaldoLives, kWaldoDamage});
        s.Waldo = waldo;
        paintBar(&waldo, looks::kRedSideColour);
        // Three pawns round Waldo change sides; the fourth stands off and strikes one of them.
        const int at[4][2] = {{3, 5}, {4, 5}, {5, 5}, {4, 7}};
        eng::ObjectRef* enemies[] = {&s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4};
        for (int i = 0; i < 4; ++i) {
            eng::Object& e = addActor(world, root,
                                      {"Enemy" + std::to_string(i + 1), i == 3 ? "Charlie" : "Adam", at[i][0],
                                       at[i][1], -1, i == 3 ? kFourthLives : kPawnLives, kPawnDamage});
            paintBar(&e, looks::kBlueSideColour);
            *enemies[i] = e;
            // Only the first three join the team; the fourth, at (4, 7), keeps its side and stands
            // two tiles from Enemy2 at (4, 5).
            if (i < 3) s.waldoTeam.emplace_back(&e);
        }
        eng::Object& auraFx = world.createObject("aura", &root, false);
        auraFx.addComponent<eng::ParticleSystem>();
        auraFx.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(230, 90, 80, 120));
        auraFx.addComponent<RealTimeDestroy>().time = kAuraSeconds;
        s.aura = auraFx;
        eng::Object& mark = world.createObject("waldo", &root, false);
        mark.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(230, 90, 80, 200)).size = {
            0.25f, 0.25f, 0.25f};
        s.waldoEf = mark;
    });
}

} // namespace tt
