/*
 * Plays a scripted fight in a loop, driven by three things: steps booked with callLater, blows
 * that arrive in animAttack, and falls that arrive in death. A step starts a strike under its own
 * key; animAttack finds that key in AttackTarget, deals the damage and, where the blow ends a
 * turn, advances Turn and books what comes next. The falls raise the survivors' damage, which
 * later blows need in order to kill, so lives, damage and step order depend on one another. The
 * last enemy's fall books ReTurn, which resets everything.
 */
#include "previews/poco_cam.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: every enemy blow fells a Poco; the first enemy falls to the fourth Poco
// blow (after the first power-up), the second to Poco2's 480, the third to Poco2's 960 after Poco5's 60.
constexpr int kPocoLives = 100;
constexpr int kEnemyDamage = 150;
// Enemy1 takes 3 x 60 = 180 in turn 1 and has 60 left, so Poco3's second blow, now 120, fells it.
// Enemy3 drops from 900 to 840 under Poco5's 60, within reach of the final 960 but not of 480.
constexpr int kEnemy1Lives = 240, kEnemy2Lives = 400, kEnemy3Lives = 900;
constexpr float kHeadHeight = 1.6f; // just above the actor's head, at this board's scale
} // namespace

void PocoCam::OpenEnemy() {
    enter({Enemy1.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&PocoCam::OpenPoco1>(), 1.5f);
}
// The entrances and first strikes run 0.2 apart: counted from OpenEnemy, the Pocos enter at 1.5,
// 1.7, 1.9 and 2.1, and strike at 2.3, 2.5 and 2.7.
void PocoCam::OpenPoco1() {
    enter({Poco1.get()});
    callLater(ui::opName<&PocoCam::OpenPoco2>(), 0.2f);
}
void PocoCam::OpenPoco2() {
    enter({Poco2.get()});
    callLater(ui::opName<&PocoCam::OpenPoco3>(), 0.2f);
}
void PocoCam::OpenPoco3() {
    enter({Poco3.get()});
    callLater(ui::opName<&PocoCam::OpenPoco4>(), 0.2f);
}
void PocoCam::OpenPoco4() {
    enter({Poco4.get()});
    callLater(ui::opName<&PocoCam::OpenPoco1Attack>(), 0.2f);
}
// animAttack tells blows apart by AttackTarget alone, so each of these close strikes has to land
// before the next one puts its own key there.
void PocoCam::OpenPoco1Attack() {
    strike(Poco1.get(), Enemy1.get(), ui::opName<&PocoCam::OpenPoco1Attack>());
    callLater(ui::opName<&PocoCam::OpenPoco2Attack>(), 0.2f);
}
void PocoCam::OpenPoco2Attack() {
    strike(Poco2.get(), Enemy1.get(), ui::opName<&PocoCam::OpenPoco2Attack>());
    callLater(ui::opName<&PocoCam::OpenPoco3Attack>(), 0.2f);
}
// Books nothing itself, because it runs twice a loop with different sequels; animAttack chooses
// between them by Turn.
void PocoCam::OpenPoco3Attack() {
    strike(Poco3.get(), Enemy1.get(), ui::opName<&PocoCam::OpenPoco3Attack>());
}
void PocoCam::Enemy1Attack1() {
    strike(Enemy1.get(), Poco1.get(), ui::opName<&PocoCam::Enemy1Attack1>());
}
void PocoCam::Enemy3Spawn() {
    enter({Enemy2.get(), Enemy3.get()});
}
// The two enemy blows share one turn: this one books the other, and only Enemy3's has a row in the
// step table, so the turn passes once.
void PocoCam::Enemy2Attack1() {
    strike(Enemy2.get(), Poco3.get(), ui::opName<&PocoCam::Enemy2Attack1>());
    callLater(ui::opName<&PocoCam::Enemy3Attack1>(), 0.7f);
}
void PocoCam::Enemy3Attack1() {
    strike(Enemy3.get(), Poco4.get(), ui::opName<&PocoCam::Enemy3Attack1>());
}
void PocoCam::Poco5Spawn() {
    enter({Poco5.get()});
}
void PocoCam::OpenPoco5Attack() {
    strike(Poco5.get(), Enemy3.get(), ui::opName<&PocoCam::OpenPoco5Attack>());
    callLater(ui::opName<&PocoCam::OpenPoco2Attack2>(), 0.7f);
}
void PocoCam::OpenPoco2Attack2() {
    strike(Poco2.get(), Enemy2.get(), ui::opName<&PocoCam::OpenPoco2Attack2>());
}
void PocoCam::Enemy3Attack2() {
    strike(Enemy3.get(), Poco5.get(), ui::opName<&PocoCam::Enemy3Attack2>());
}
// The walk starts from co = 0, the single spot in movingSpot, and toy names the walker; both are
// set before moving runs 0.3 later.
void PocoCam::Poco2MovePot() {
    walkFrom(Poco2.get(), &ControllerCam::PawnTile);
    co = 0;
    toy = Poco2;
    callLater(ui::opName<&PocoCam::moving>(), 0.3f);
}
// Past the last spot the target is null instead of an index out of range.
void PocoCam::moving() {
    walkTo(co < int(movingSpot.size()) ? movingSpot[co].get() : nullptr);
}
// Registered under kFinishRun in the header's op list, not under its own name, and not booked by
// any step here. It leaves half a second between the walk and the last strike.
void PocoCam::FinishRun() {
    callLater(ui::opName<&PocoCam::OpenPoco2Attack3>(), 0.5f);
}
void PocoCam::OpenPoco2Attack3() {
    strike(Poco2.get(), Enemy3.get(), ui::opName<&PocoCam::OpenPoco2Attack3>());
}

void PocoCam::animAttack() {
    struct Blow {
        std::string_view key;
        eng::ObjectRef PocoCam::*victim;
        eng::ObjectRef PocoCam::*striker;
    };
    // Who is hit and by whom, for each strike key. A new strike step needs a row here, or its blow
    // deals no damage.
    static const Blow kBlows[] = {
        {ui::opName<&PocoCam::OpenPoco1Attack>(), &PocoCam::Enemy1, &PocoCam::Poco1},
        {ui::opName<&PocoCam::OpenPoco2Attack>(), &PocoCam::Enemy1, &PocoCam::Poco2},
        {ui::opName<&PocoCam::OpenPoco3Attack>(), &PocoCam::Enemy1, &PocoCam::Poco3},
        {ui::opName<&PocoCam::Enemy1Attack1>(), &PocoCam::Poco1, &PocoCam::Enemy1},
        {ui::opName<&PocoCam::Enemy2Attack1>(), &PocoCam::Poco3, &PocoCam::Enemy2},
        {ui::opName<&PocoCam::Enemy3Attack1>(), &PocoCam::Poco4, &PocoCam::Enemy3},
        {ui::opName<&PocoCam::OpenPoco5Attack>(), &PocoCam::Enemy3, &PocoCam::Poco5},
        {ui::opName<&PocoCam::OpenPoco2Attack2>(), &PocoCam::Enemy2, &PocoCam::Poco2},
        {ui::opName<&PocoCam::Enemy3Attack2>(), &PocoCam::Poco5, &PocoCam::Enemy3},
        {ui::opName<&PocoCam::OpenPoco2Attack3>(), &PocoCam::Enemy3, &PocoCam::Poco2},
    };
    for (const Blow& b : kBlows)
        if (AttackTarget == b.key) {
            takeBlow((this->*b.victim).get(), (this->*b.striker).get());
            break;
        }
    struct Step {
        std::string_view key;
        int turn;
        bool red;
        std::string_view next;
        float at;
        std::string_view then; // none when empty
        float thenAt;
    };
    // What follows a blow that ends a turn. The key alone is not enough: OpenPoco3Attack leads to
    // Enemy1's reply in turn 1 and to the new enemies in turn 3. Both delays count from the blow,
    // so with 1.5 and 3 the second step comes 1.5 after the first.
    static const Step kSteps[] = {
        {ui::opName<&PocoCam::OpenPoco3Attack>(),
         1,
         false,
         ui::opName<&PocoCam::Enemy1Attack1>(),
         1.5f,
         {},
         0},
        {ui::opName<&PocoCam::Enemy1Attack1>(),
         2,
         true,
         ui::opName<&PocoCam::OpenPoco3Attack>(),
         1.5f,
         {},
         0},
        {ui::opName<&PocoCam::OpenPoco3Attack>(), 3, false, ui::opName<&PocoCam::Enemy3Spawn>(), 1.5f,
         ui::opName<&PocoCam::Enemy2Attack1>(), 3},
        {ui::opName<&PocoCam::Enemy3Attack1>(), 4, true, ui::opName<&PocoCam::Poco5Spawn>(), 1.5f,
         ui::opName<&PocoCam::OpenPoco5Attack>(), 2},
        {ui::opName<&PocoCam::OpenPoco2Attack2>(),
         5,
         false,
         ui::opName<&PocoCam::Enemy3Attack2>(),
         1.5f,
         {},
         0},
        {ui::opName<&PocoCam::Enemy3Attack2>(), 6, true, ui::opName<&PocoCam::Poco2MovePot>(), 1.5f, {}, 0},
    };
    for (const Step& s : kSteps)
        if (AttackTarget == s.key && Turn == s.turn) {
            // Turn moves on before the search stops, so a repeat of the same blow in this loop no
            // longer matches its row.
            Turn = s.turn + 1;
            callLater(s.red ? ui::opName<&PreviewScript::redTurn>() : ui::opName<&PreviewScript::blueTurn>(),
                      1);
            callLater(s.next, s.at);
            if (!s.then.empty()) callLater(s.then, s.thenAt);
            break;
        }
}

// The effect is already on from an earlier fall, so it is switched off first to make it start
// afresh.
void PocoCam::restartSideEffect(eng::Object* poco) {
    if (eng::Object* fx = poco ? poco->findChild("sideEffect") : nullptr) {
        fx->setActive(false);
        fx->setActive(true);
    }
}

// The slot must stay the same for a given Poco (0 for Poco2, 1 for Poco3, 2 for Poco4), since its
// mark remembers the parts to replace. The damage is set outright, not multiplied, so it doesn't
// depend on the previous value.
void PocoCam::powerUp(eng::Object* poco, int slot, int level, int damage) {
    if (!poco) return;
    marks[slot].raise(object(), *poco, level, power);
    if (ToyCam* c = cam(poco)) c->damage = damage;
    stage().record("power " + poco->name() + " " + std::to_string(damage));
}

// Each fallen Poco doubles the survivors' damage: 120 after Poco1, 240 after Poco3, 480 after
// Poco4 and 960 after Poco5. The level passed along is the number of Pocos fallen so far. Enemy1
// and Enemy2 simply fall; Enemy3's fall is what books the restart.
void PocoCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    fall(a);
    auto fallEffect = [&](int i) {
        if (eng::Object* fx = deathEffectONE[i].get()) fx->setActive(true);
    };
    if (a == Poco1.get()) {
        fallEffect(0);
        for (eng::Object* p : {Poco2.get(), Poco3.get(), Poco4.get()})
            if (eng::Object* fx = p ? p->findChild("sideEffect") : nullptr) fx->setActive(true);
        powerUp(Poco2.get(), 0, 1, 2 * kBaseDamage);
        powerUp(Poco3.get(), 1, 1, 2 * kBaseDamage);
        powerUp(Poco4.get(), 2, 1, 2 * kBaseDamage);
    } else if (a == Poco3.get()) {
        fallEffect(1);
        restartSideEffect(Poco2.get());
        restartSideEffect(Poco4.get());
        powerUp(Poco2.get(), 0, 2, 4 * kBaseDamage);
        powerUp(Poco4.get(), 2, 2, 4 * kBaseDamage);
    } else if (a == Poco4.get()) {
        fallEffect(2);
        restartSideEffect(Poco2.get());
        powerUp(Poco2.get(), 0, 3, 8 * kBaseDamage);
    } else if (a == Poco5.get()) {
        fallEffect(3);
        restartSideEffect(Poco2.get());
        powerUp(Poco2.get(), 0, 4, 16 * kBaseDamage);
    } else if (a == Enemy3.get()) {
        callLater(ui::opName<&PreviewScript::ReTurn>(), 8);
    }
}

// Undoes what the falls left behind. Without the return to 60, the next loop would open with Poco2
// still striking for 960.
void PocoCam::resetProps() {
    for (PowerMark& m : marks)
        m.clear();
    for (const eng::ObjectRef& fx : deathEffectONE)
        if (eng::Object* o = fx.get()) o->setActive(false);
    for (eng::Object* p : {Poco1.get(), Poco2.get(), Poco3.get(), Poco4.get(), Poco5.get()}) {
        if (ToyCam* c = cam(p)) c->damage = kBaseDamage;
        if (eng::Object* fx = p ? p->findChild("sideEffect") : nullptr) fx->setActive(false);
    }
}

void PocoCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&PocoCam::OpenEnemy>(), 0.5f);
}

void registerPocoPreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Poco"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Poco"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        PocoCam& s = root.addComponent<PocoCam>();
        eng::ObjectRef* pocos[] = {&s.Poco1, &s.Poco2, &s.Poco3, &s.Poco4, &s.Poco5};
        for (int i = 0; i < 5; ++i) {
            eng::Object& p = addActor(world, root,
                                      {"Poco" + std::to_string(i + 1), "Poco", 2 + i, 3, 1, kPocoLives,
                                       PocoCam::kBaseDamage, 1, kQuickStrike});
            *pocos[i] = p;
            // Just the Pocos that gain power get this effect; Poco1 and Poco5 have none, which is
            // why lookups elsewhere allow for a missing child.
            if (i >= 1 && i <= 3) {
                eng::Object& side = world.createObject("sideEffect", &p, false);
                side.addComponent<eng::ParticleSystem>();
                side.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(255, 200, 80, 120));
            }
        }
        s.Enemy1 = addActor(world, root, {"Enemy1", "Adam", 3, 5, -1, kEnemy1Lives, kEnemyDamage});
        s.Enemy2 = addActor(world, root, {"Enemy2", "Baba", 5, 6, -1, kEnemy2Lives, kEnemyDamage});
        s.Enemy3 = addActor(world, root, {"Enemy3", "Dino", 4, 6, -1, kEnemy3Lives, kEnemyDamage});
        s.movingSpot.emplace_back(boardTile(root, 4, 4));
        // The fall effects stand where the four Pocos that fall stand.
        const int falls[4] = {2, 4, 5, 6};
        // The index matches fallEffect in death: columns 2, 4, 5 and 6 belong to Poco1, Poco3,
        // Poco4 and Poco5. Column 3 is Poco2's, who survives.
        for (int i = 0; i < 4; ++i) {
            eng::Object& fx = world.createObject("deathEffectONE" + std::to_string(i), &root, false);
            fx.transform().localPosition = {float(falls[i]), 0.05f, 3};
            fx.addComponent<eng::ParticleSystem>();
            fx.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(255, 170, 60, 130));
            s.deathEffectONE[i] = fx;
        }
        s.power = powerLooks(world, root, "Tint/AttackBuff", kHeadHeight);
    });
}

} // namespace tt
