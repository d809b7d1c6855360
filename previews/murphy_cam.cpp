/*
 * Plays one repeating scene as named steps booked with callLater: six enemies enter, Murphy enters
 * and strikes, then ReTurn resets the stage and books the entry again. MurphyAttack only begins
 * the strike; the damage is dealt in animAttack, which knows the blow by the key in AttackTarget.
 * The template registered at the end builds the actors and props that these steps show and hide.
 */
#include "previews/murphy_cam.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: the ring blow fells the two weakest enemies and leaves four standing.
constexpr int kMurphyLives = 200, kMurphyDamage = 60;
// Indexed like Enemy and kEnemyAt. Against a blow of 60, entries 1 and 3 (60 and 50 lives) run
// out, while those of 100 keep 40.
constexpr int kEnemyLives[6] = {100, 60, 100, 50, 100, 100};
constexpr int kEnemyDamage = 20;
// The six enemies in a ring round the tile ahead of Murphy.
constexpr int kEnemyAt[6][2] = {{3, 5}, {4, 5}, {5, 5}, {3, 6}, {4, 6}, {5, 6}};

void show(const eng::ObjectRef& o, bool on) {
    if (eng::Object* x = o.get()) x->setActive(on);
}
} // namespace

std::vector<eng::Object*> MurphyCam::actors() const {
    std::vector<eng::Object*> out{Murphy.get()};
    for (const eng::ObjectRef& e : Enemy)
        out.push_back(e.get());
    return out;
}

// Both delays count from this call, so Murphy comes out half a second after the red turn is
// called.
void MurphyCam::OpenEnemy() {
    enter({Enemy[0].get(), Enemy[1].get(), Enemy[2].get(), Enemy[3].get(), Enemy[4].get(), Enemy[5].get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    callLater(ui::opName<&MurphyCam::MurphyOpen>(), 1.5f);
}

void MurphyCam::MurphyOpen() {
    enter({Murphy.get()});
    show(Arrow, true);
    callLater(ui::opName<&MurphyCam::MurphyAttack>(), 0.8f);
}

// Enemy[4] shares column 4 with Murphy, so he strikes straight ahead; the other five are reached
// in animAttack.
void MurphyCam::MurphyAttack() {
    strike(Murphy.get(), Enemy[4].get(), ui::opName<&MurphyCam::MurphyAttack>());
    show(TargetSign, true);
}

void MurphyCam::animAttack() {
    show(murphyRing, true);
    if (AttackTarget != ui::opName<&MurphyCam::MurphyAttack>()) return;
    for (const eng::ObjectRef& e : Enemy)
        takeBlow(e.get(), Murphy.get());
    // The loop starts again after the blow, whoever it felled.
    callLater(ui::opName<&PreviewScript::ReTurn>(), 4);
}

// One ring blow can fell several enemies, so this may run more than once a loop; hiding the props
// again changes nothing. The ring stays up until resetProps.
void MurphyCam::death(eng::ObjectRef actor) {
    if (!actor.get()) return;
    fall(actor.get());
    show(Arrow, false);
    show(TargetSign, false);
}

void MurphyCam::resetProps() {
    show(murphyRing, false);
    show(Arrow, false);
    show(TargetSign, false);
}

void MurphyCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&MurphyCam::OpenEnemy>(), 1);
}

void registerMurphyPreview(eng::World& w) {
    if (w.templates().has(toyCamTemplate("Murphy"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Murphy"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        MurphyCam& s = root.addComponent<MurphyCam>();
        eng::Object& murphy =
            addActor(world, root, {"Murphy", "Murphy", 4, 3, 1, kMurphyLives, kMurphyDamage});
        s.Murphy = murphy;
        for (int i = 0; i < 6; ++i)
            s.Enemy[i] = addActor(world, root,
                                  {"Enemy" + std::to_string(i), i % 2 ? "Adam" : "Baba", kEnemyAt[i][0],
                                   kEnemyAt[i][1], -1, kEnemyLives[i], kEnemyDamage});
        // The ring and the arrow are Murphy's children, so their positions are relative to him.
        eng::Object& ring = world.createObject("murphyRing", &murphy, false);
        ring.transform().localPosition = {0, 0.05f, 0};
        ring.transform().localScale = {3, 1, 3};
        ring.addComponent<eng::ParticleSystem>();
        ring.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(255, 200, 80, 110));
        s.murphyRing = ring;
        eng::Object& arrow = world.createObject("Arrow", &murphy, false);
        arrow.transform().localPosition = {0, 1.8f, 0};
        arrow.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(255, 230, 120)).size = {
            0.2f, 0.2f, 0.2f};
        s.Arrow = arrow;
        eng::Object& sign = world.createObject("TargetSign", &root, false);
        // Centred on the enemies' block: columns 3 to 5 give x = 4, rows 5 and 6 give z = 5.5, and
        // the 3 by 2 scale covers those six tiles.
        sign.transform().localPosition = {4, 0.03f, 5.5f};
        sign.transform().localScale = {3, 1, 2};
        sign.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(255, 80, 80, 90));
        s.TargetSign = sign;
    });
}

} // namespace tt
