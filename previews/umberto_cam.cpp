/*
 * Plays an endless scene in which each step queues the next by name with callLater. The opening
 * steps bring in the enemies and then Umberto; after that the scene is driven by animAttack, the
 * hit frame of each strike. There AttackTarget tells which strike has landed, and so who takes the
 * blow, while Turn tells what to queue next. After the third strike ReTurn resets the stage and
 * queues the opening step again.
 */
#include "previews/umberto_cam.h"

#include "battle/unit_markers.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: no blow fells anyone; the loop's length is fixed by its steps.
constexpr int kUmbertoLives = 200, kUmbertoDamage = 30;
// Each enemy is hit once per loop, so at 30 a blow it keeps 70 of its 100; Umberto loses 20 of his
// 200.
constexpr int kEnemyLives = 100, kEnemyDamage = 20;
constexpr float kEffectHeight = 0.05f;
constexpr float kEffectSeconds = 1.2f;
// The seven enemies round the tile ahead of Umberto; Enemy0 stands apart, off the chain.
constexpr int kEnemyAt[7][2] = {{4, 4}, {3, 6}, {2, 7}, {2, 6}, {4, 6}, {4, 7}, {5, 7}};
// The chain: each link's enemy and the one the arc comes from (-1: the first, struck from above).
constexpr int kChain[6][2] = {{5, -1}, {6, 5}, {4, 5}, {1, 4}, {3, 1}, {2, 3}};

eng::Object& effectTemplate(eng::World& w, eng::Object& root, const char* name, eng::Color c,
                            eng::Vec3 size) {
    // The pattern is kept inactive under the stage root, so its lifetime runs only in the copies
    // that effectAt wakes.
    eng::Object& fx = w.createObject(name, &root, false);
    fx.addComponent<eng::ParticleSystem>();
    fx.addComponent<eng::Shape>(eng::ShapeKind::Box, c).size = size;
    fx.addComponent<RealTimeDestroy>().time = kEffectSeconds;
    return fx;
}
} // namespace

// Handles are not filtered here: an actor that has gone leaves a null in the list.
std::vector<eng::Object*> UmbertoCam::actors() const {
    std::vector<eng::Object*> out{Umberto.get()};
    for (const eng::ObjectRef& e : Enemy)
        out.push_back(e.get());
    return out;
}

void UmbertoCam::OpenEnemy() {
    enter({Enemy[0].get(), Enemy[1].get(), Enemy[2].get(), Enemy[3].get(), Enemy[4].get(), Enemy[5].get(),
           Enemy[6].get()});
    // Turn has to be 1 again before the first blow lands, since animAttack picks the follow-up
    // from it alone. The turn sign comes at 1 s, Umberto at 1.5 s and his first strike at 2 s.
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&UmbertoCam::UmbertoOpen>(), 1.5f);
}

void UmbertoCam::UmbertoOpen() {
    enter({Umberto.get()});
    callLater(ui::opName<&UmbertoCam::UmbertoAttackFirst>(), 0.5f);
}

// The third argument is the name animAttack later looks for in AttackTarget. A name it doesn't
// know would deal no damage, yet the turn would still move on.
void UmbertoCam::UmbertoAttackFirst() {
    strike(Umberto.get(), Enemy[5].get(), ui::opName<&UmbertoCam::UmbertoAttackFirst>());
}
void UmbertoCam::AttackEnemy0() {
    strike(Enemy[0].get(), Umberto.get(), ui::opName<&UmbertoCam::AttackEnemy0>());
}
void UmbertoCam::UmbertoAttackSecond() {
    strike(Umberto.get(), Enemy[0].get(), ui::opName<&UmbertoCam::UmbertoAttackSecond>());
}

eng::Object* UmbertoCam::effectAt(const eng::ObjectRef& tpl, eng::Object* enemy, eng::Quat rotation) {
    if (!tpl.get() || !enemy) return nullptr;
    // Only x and z come from the enemy; the height is fixed, so the effect stays at the board
    // whatever height the enemy's own position has.
    eng::Vec3 p = enemy->transform().position();
    eng::Object* fx = world().instantiate(*tpl, {p.x, kEffectHeight, p.z}, rotation, &object());
    if (fx) fx->setActive(true);
    return fx;
}

void UmbertoCam::strikeFirst(eng::Object* enemy) {
    // The bolt's box is 2.5 long on its z axis; turning it by 90 degrees about x stands it
    // upright. The side effect is a flat box and needs no turn.
    effectAt(lightningS, enemy, eng::Quat::euler(-90, 0, 0));
    effectAt(lightningSide, enemy);
    takeBlow(enemy, Umberto.get());
}

void UmbertoCam::strikeFrom(eng::Object* enemy, eng::Object* from) {
    // The arc faces the enemy it leaps from, fallen or not; it stays as it is when they share a spot.
    if (eng::Object* arc = effectAt(lightningSideOther, enemy); arc && from)
        faceFlat(*arc, from->transform().position());
    effectAt(lightningSide, enemy);
    if (enemy && from) stage().record("arc " + enemy->name() + " " + from->name());
    // Umberto is passed as the striker on every link, so the damage is his; the enemy before only
    // gives the arc its direction and its entry in the record.
    takeBlow(enemy, Umberto.get());
}

void UmbertoCam::animAttack() {
    // All six links land in this one hit frame, in table order: Enemy5 from above, then 5 to 6, 5
    // to 4, 4 to 1, 1 to 3 and 3 to 2. Enemy5 thus feeds two arcs, and Enemy0 isn't touched.
    if (AttackTarget == ui::opName<&UmbertoCam::UmbertoAttackFirst>()) {
        for (auto [to, from] : kChain)
            if (from < 0)
                strikeFirst(Enemy[to].get());
            else
                strikeFrom(Enemy[to].get(), Enemy[from].get());
    } else if (AttackTarget == ui::opName<&UmbertoCam::AttackEnemy0>()) {
        takeBlow(Umberto.get(), Enemy[0].get());
    } else if (AttackTarget == ui::opName<&UmbertoCam::UmbertoAttackSecond>()) {
        strikeFirst(Enemy[0].get());
    }
    // Each landed strike must bring exactly one call. A second call for the first blow would move
    // Turn from 2 to 3 and queue Umberto's second strike alongside Enemy0's.
    if (Turn == 1) {
        Turn = 2;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&UmbertoCam::AttackEnemy0>(), 1.5f);
    } else if (Turn == 2) {
        Turn = 3;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&UmbertoCam::UmbertoAttackSecond>(), 1.5f);
    } else if (Turn == 3) {
        callLater(ui::opName<&PreviewScript::ReTurn>(), 5);
    }
}

// Nothing is queued here, because the loop goes on from the landed strikes and doesn't wait for a
// death.
void UmbertoCam::death(eng::ObjectRef actor) {
    fall(actor.get());
}

void UmbertoCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&UmbertoCam::OpenEnemy>(), 0.5f);
}

void registerUmbertoPreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Umberto"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Umberto"), [](eng::World& world, eng::Object& root) {
        // The root is inactive before the script is added, as the script's handles are filled in
        // only afterwards.
        root.setActive(false);
        buildStage(world, root);
        UmbertoCam& s = root.addComponent<UmbertoCam>();
        s.Umberto = addActor(world, root, {"Umberto", "Umberto", 4, 3, 1, kUmbertoLives, kUmbertoDamage});
        for (int i = 0; i < 7; ++i)
            s.Enemy[i] = addActor(world, root,
                                  {"Enemy" + std::to_string(i), i % 2 ? "Adam" : "Baba", kEnemyAt[i][0],
                                   kEnemyAt[i][1], -1, kEnemyLives, kEnemyDamage});
        s.lightningS = effectTemplate(world, root, "lightningS", eng::Color::rgb8(255, 250, 150, 220),
                                      {0.15f, 0.15f, 2.5f});
        s.lightningSide = effectTemplate(world, root, "lightningSide", eng::Color::rgb8(200, 230, 255, 160),
                                         {0.8f, 0.05f, 0.8f});
        s.lightningSideOther = effectTemplate(world, root, "lightningSideOther",
                                              eng::Color::rgb8(220, 240, 255, 200), {0.08f, 0.08f, 1.0f});
    });
}

} // namespace tt
