/*
 * Plays the preview of Adam as a looping little battle: he enters, his house rises, an enemy walks
 * up, and the two trade blows until the house and then the enemy fall. The steps are a chain of
 * methods, most of which schedule the next one by name with callLater. Turn tells animAttack and
 * death whose blow comes next, and ReTurn starts the chain again. registerAdamPreview builds the
 * stage, the actors and the props that these steps show and hide.
 */
#include "previews/adam_cam.h"

#include "engine/animator.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The preview's own numbers: the house stands one enemy blow and falls to the second; the enemy
// stands one of Adam's blows and falls to the second.
constexpr int kAdamLives = 100, kAdamDamage = 35;
// Traced with these numbers: the enemy's 40 leaves the house 20 of 60 and the second blow fells
// it; Adam's 35 leaves the enemy 25 of 60 and his second blow fells it. Changing one value can
// break the order of the steps below.
constexpr int kHouseLives = 60;
constexpr int kEnemyLives = 60, kEnemyDamage = 40;
constexpr const char* kHouseSpawnSound = "Sound/Battle/HouseSpawn";

// An empty handle is skipped, so a step still runs when a prop is not there.
void show(const eng::ObjectRef& o, bool on) {
    if (eng::Object* x = o.get()) x->setActive(on);
}

void showChild(const eng::ObjectRef& o, const char* name, bool on) {
    if (eng::Object* c = o.get() ? o->findChild(name) : nullptr) c->setActive(on);
}

// The house's own picture, which the collapse hides and a fresh start shows again.
void showMesh(const eng::ObjectRef& house, bool on) {
    // Only the renderer is switched off. The house object must stay active, because the collapse
    // picture is its child and would vanish with it.
    if (eng::Object* h = house.get())
        if (eng::Object* skin = h->findChild("House"))
            if (auto* r = skin->getComponent<eng::Renderer>()) r->visible = on;
}
} // namespace

void AdamCam::FirstStatue() {
    enter({Adam.get()});
    show(AdamMove, true);
    callLater(ui::opName<&AdamCam::HouseOpen>(), 1);
}

// The opening effect is switched on before its parent, so it appears together with the house.
void AdamCam::HouseOpen() {
    show(InfoFirst, false);
    showChild(AdamHouse, "openAdamHouse", true);
    show(AdamHouse, true);
    show(AdamHouseLive, true);
    playSound(kHouseSpawnSound);
    stage().record("enter AdamHouse");
    // Turn 1 means the enemy's first blow is due, 2 Adam's answer, 3 the enemy's second blow, and
    // 4 that the house has fallen and Adam strikes last.
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&AdamCam::EnemyOpen>(), 2);
}

void AdamCam::EnemyOpen() {
    enter({Enemy.get()});
    callLater(ui::opName<&AdamCam::EnemyWalkStatue>(), 1);
}

void AdamCam::EnemyWalkStatue() {
    ControllerCam& board = stage();
    // The footprints face the enemy's move object as the stage's own do.
    if (ToyCam* c = cam(Enemy.get())) board.MovingMove = c->move;
    for (const eng::ObjectRef& t : TileMap)
        if (eng::Object* tile = t.get()) board.markTile(tile->transform().tileX(), tile->transform().tileZ());
    callLater(ui::opName<&AdamCam::EnemyWalk>(), 1);
}

// Needs the enemy's ToyCam and at least two tiles, or the chain stops here. TileMap[1] is the
// middle tile, x 4 and z 5, between the enemy's start at z 6 and the house at z 4.
void AdamCam::EnemyWalk() {
    ToyCam* c = cam(Enemy.get());
    if (!c || TileMap.size() < 2) return;
    EnemyMove = c->move;
    walkFrom(Enemy.get());
    walkTo(TileMap[1].get());
}

// EnemyWalk schedules nothing itself, so the story goes on only through this call, half a second
// later.
void AdamCam::FinishRun() {
    callLater(ui::opName<&AdamCam::EnemyAttack>(), 0.5f);
}

void AdamCam::EnemyAttack() {
    // The blow is aimed at Adam, but the word "House" makes animAttack give the damage to the
    // house standing in front of him.
    strike(Enemy.get(), Adam.get(), "House");
}
void AdamCam::AdamAttack() {
    strike(Adam.get(), Enemy.get(), "Enemy");
}

// Lands the blow first and looks at Turn afterwards. The first enemy blow takes Turn from 1 to 2
// and Adam's answer from 2 to 3, each scheduling the next strike; at 3 or 4 nothing is scheduled
// here, and death carries the story on.
void AdamCam::animAttack() {
    // Neither blow names its striker, so no victim turns toward it.
    if (AttackTarget == "House") {
        if (ToyCam* house = cam(AdamHouse.get()); house && cam(Enemy.get()))
            house->attacked(cam(Enemy.get())->damage, {});
    } else if (AttackTarget == "Enemy") {
        if (ToyCam* e = cam(Enemy.get()); e && cam(Adam.get())) e->attacked(cam(Adam.get())->damage, {});
    }
    // The house's collapse has already handed the turn on (Turn 4) when its blow gets here.
    if (Turn == 2) {
        Turn = 3;
        callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
        callLater(ui::opName<&AdamCam::EnemyAttack>(), 2);
    } else if (Turn == 1) {
        Turn = 2;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&AdamCam::AdamAttack>(), 2);
    }
}

void AdamCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    if (a == AdamHouse.get()) {
        if (auto* an = a->getComponent<eng::Animator>()) an->setBool("Die", true);
        // The same 0.25 s as the "Die" state of the house's controller, so the collapse picture
        // replaces the house when that state ends.
        callLater(ui::opName<&AdamCam::AdamHouseDeath>(), 0.25f);
        Turn = 4;
        callLater(ui::opName<&PreviewScript::redTurn>(), 1);
        callLater(ui::opName<&AdamCam::AdamAttack>(), 2);
    } else if (a == Enemy.get()) {
        fall(a);
        // The enemy's fall ends the round; five seconds are left to see it before the restart.
        callLater(ui::opName<&PreviewScript::ReTurn>(), 5);
    }
}

void AdamCam::AdamHouseDeath() {
    show(AdamHouseLive, false);
    showChild(AdamHouse, "closeAdamHouse", true);
    showMesh(AdamHouse, false);
}

// Undoes what the steps changed, so a new round finds the house standing. Turn needs no reset
// here, since HouseOpen sets it to 1.
void AdamCam::resetProps() {
    show(AdamMove, false);
    show(AdamHouseLive, false);
    if (auto* an = AdamHouse.get() ? AdamHouse->getComponent<eng::Animator>() : nullptr)
        an->setBool("Die", false);
    showMesh(AdamHouse, true);
    showChild(AdamHouse, "closeAdamHouse", false);
    showChild(AdamHouse, "openAdamHouse", false);
}

void AdamCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&AdamCam::FirstStatue>(), 1);
}

void registerAdamPreview(eng::World& w) {
    // A second call finds the template and returns, so the stage templates are not registered
    // again through here either.
    if (w.templates().has(toyCamTemplate("Adam"))) return;
    registerStageTemplates(w);
    w.templates().add(toyCamTemplate("Adam"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        AdamCam& s = root.addComponent<AdamCam>();
        eng::Object& adam = addActor(world, root, {"Adam", "Adam", 4, 3, 1, kAdamLives, kAdamDamage});
        s.Adam = adam;
        // The house: an actor of its own (it has lives and a bar) that stands in front of Adam.
        eng::Object& house = addActor(world, root, {"AdamHouse", "Adam", 4, 4, 1, kHouseLives, 0});
        if (auto* capsule = house.getComponent<eng::Shape>()) capsule->kind = eng::ShapeKind::None;
        // addActor names the skin after its model, "Adam". It is renamed because showMesh looks
        // for a child called "House".
        if (eng::Object* skin = house.findChild("Adam")) {
            skin->setName("House");
            skin->getComponent<eng::Renderer>()->mesh = "Board/House";
        }
        // It sounds as the battle's house does.
        ToyCam& houseCam = *house.getComponent<ToyCam>();
        houseCam.damagedSound = "Sound/Battle/HouseHit";
        houseCam.deathSound = "Sound/Battle/HouseCollapse";
        houseCam.attackSound = houseCam.weaponSound = houseCam.footSound = {};
        auto houseClips = std::make_shared<eng::AnimatorController>("AdamHouse");
        houseClips->addState("Stand", 1, true);
        houseClips->addState("Die", 0.25f);
        // The two transitions run both ways, so clearing "Die" in resetProps brings the house back
        // to "Stand".
        houseClips->onBool("Die", true, "Die", "Stand");
        houseClips->onBool("Die", false, "Stand", "Die");
        house.getComponent<eng::Animator>()->setController(houseClips);
        // Created inactive, like the collapse picture below; the steps find both by these names
        // through showChild.
        eng::Object& opened = world.createObject("openAdamHouse", &house, false);
        opened.addComponent<eng::ParticleSystem>();
        opened.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(255, 240, 170, 140)).size = {
            0.7f, 0.7f, 0.7f};
        eng::Object& collapsed = world.createObject("closeAdamHouse", &house, false);
        collapsed.addComponent<eng::Renderer>().mesh = "Board/House@Collapse";
        s.AdamHouse = house;
        eng::Object& live = world.createObject("AdamHouseLive", &root, false);
        live.transform().localPosition = {4, 0.02f, 4};
        live.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(255, 220, 120, 110));
        s.AdamHouseLive = live;
        eng::Object& ring = world.createObject("AdamMove", &root, false);
        ring.transform().localPosition = {4, 0.02f, 3};
        ring.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(230, 90, 80, 110));
        s.AdamMove = ring;
        eng::Object& info = world.createObject("InfoFirst", &root);
        info.transform().localPosition = {4, 1.2f, 4};
        info.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(255, 255, 255, 120)).size = {
            0.3f, 0.3f, 0.3f};
        s.InfoFirst = info;
        s.Enemy = addActor(world, root, {"Charlie", "Charlie", 4, 6, -1, kEnemyLives, kEnemyDamage});
        // The order matters: EnemyWalk uses the second entry, x 4, as its goal, while
        // EnemyWalkStatue marks all three.
        for (int x : {3, 4, 5})
            s.TileMap.emplace_back(boardTile(root, x, 5));
    });
}

} // namespace tt
