/*
 * Builds and runs the two battle demos of chapters 6 and 7. In the first, scripted attackers
 * strike one after another, then the attack area around a tile is marked; in the second, actors
 * are scattered over the board, aim spots gather on it and an archer shoots at them in turn. Both
 * scripts advance through operations scheduled by name and through the pages' Next buttons, and
 * finish by turning the book. The builders at the end set up the boards and fill the fields that
 * the scripts read, so the two must agree on names, tags and list order.
 */
#include "tutorial/rule_demos_attack.h"

#include <algorithm>

#include "battle/ranged_shot.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/presentation.h"
#include "engine/world.h"
#include "match/match_ui.h"
#include "previews/castle_cam.h"
#include "previews/preview_stage.h"
#include "rules/toy_table.h"
#include "tutorial/rule_book_rules.h"
#include "ui/op_name.h"

namespace tt {

namespace {
constexpr float kAttackStep = 1.5f;  // between two attackers' strikes
constexpr float kVolleyStep = 0.12f; // between two arrows
constexpr const char* kTargetSign = "Load/targetSign";

// The first toys of the roster that fight in melee and from afar, for the actors' looks.
std::string lookWhere(bool ranged, int skip = 0) {
    // The skip count drops only on entries that pass the earlier tests, since && stops at the
    // first false one. With skip 2 the first two matches count it down to 0 and the third is
    // returned; a roster with too few matches gives the fallback name.
    for (const ToyEntry& t : toyTable())
        if (t.kind && t.ranged == ranged && skip-- == 0) return std::string(t.name);
    return "Adam";
}

void registerTargetSign(eng::World& w) {
    if (w.templates().has(kTargetSign)) return;
    w.templates().add(kTargetSign, [](eng::World&, eng::Object& root) {
        root.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(255, 60, 40, 180));
    });
}

eng::Object* marker(eng::World& w, eng::Object& root, eng::Vec3 at) {
    eng::Object* m = w.instantiate(kTargetSign, at, eng::Quat{}, &root);
    if (m) m->setActive(true);
    return m;
}

// A fallen actor: its death clip plays (its end hides it) and its move object goes back under it.
void fall(eng::Object* actor) {
    if (!actor) return;
    mui::setBool(actor, "Death", true);
    if (auto* cam = actor->getComponent<ToyCam>(); cam && cam->move.get()) cam->move->setParent(actor, true);
}

void destroyAll(eng::World& w, std::vector<eng::ObjectRef>& list) {
    // References whose object is already gone are passed over, and the emptied list makes a second
    // call harmless.
    for (auto& r : list)
        if (eng::Object* o = r.get()) w.destroy(*o);
    list.clear();
}
} // namespace

// ---- TutorialToy ----

void TutorialToy::enabled() {
    // A Toy set by the builder is kept; otherwise the parent object is taken, and with no parent
    // there is nothing to hook up.
    if (!Toy) Toy = object().parent() ? object().parent()->ref() : eng::ObjectRef{};
    if (auto* cam = Toy ? Toy->getComponent<ToyCam>() : nullptr) cam->controller = object().ref();
}

void TutorialToy::hitAll() {
    for (auto& d : damager)
        if (auto* cam = d ? d->getComponent<ToyCam>() : nullptr) cam->attacked(damage, object().ref());
}

// Without a shooter the blow lands at once. With one, nothing is hit here: the shot is sent off
// and the damage waits for Hitted.
void TutorialToy::animAttack() {
    auto* s = shooter ? shooter->getComponent<tt::shooter>() : nullptr;
    if (!s) {
        hitAll();
        return;
    }
    // Switched off first so that switching it on is a fresh activation, which finds the target and
    // owner already set. The shot is read from the shooter only after that.
    shooter->setActive(false);
    s->target = shooterTarget;
    s->owner = object().ref();
    shooter->setActive(true);
    // The shot flies inside the demo, so a stopped demo takes it along.
    if (eng::Object* shot = s->shootJect.get(); shot && Toy && Toy->parent())
        shot->setParent(Toy->parent(), true);
}

// Strikes everyone in the damager list, whichever object the argument names.
void TutorialToy::Hitted(eng::ObjectRef) {
    hitAll();
}

// Plays the death of this attacker's own Toy and ignores the argument, unlike the demos' death
// operations, which act on the actor passed in.
void TutorialToy::death(eng::ObjectRef) {
    mui::setBool(Toy.get(), "Death", true);
}

// ---- TutorialSixth ----

void TutorialSixth::enabled() {
    showPart("", true);
    openPage<&TutorialSixth::First>();
}

void TutorialSixth::SecondOpen() {
    openPage<&TutorialSixth::First, &TutorialSixth::Second>();
}

// Runs once per attacker and reschedules itself. With three attackers and the first call at 0 s,
// strikes start at 0, 1.5 and 3 s; the call at 4.5 s finds the list used up and sets FinishAttack
// for 6 s.
void TutorialSixth::Attack() {
    if (AttackCount == 0) {
        showPart("RedAttack", true);
        showPart("Second", false);
    }
    if (AttackCount >= static_cast<int>(attacker.size())) {
        callLater(ui::opName<&TutorialSixth::FinishAttack>(), kAttackStep);
        return;
    }
    eng::Object* a = attacker[static_cast<std::size_t>(AttackCount)].get();
    if (a) {
        mui::setTrigger(a, "Attack");
        auto* cam = a->getComponent<ToyCam>();
        auto* toy = cam && cam->move ? cam->move->getComponent<TutorialToy>() : nullptr;
        // Only the first target decides the facing, so Attacker3 turns to Enemy3 although it
        // strikes Enemy1 as well.
        if (toy && !toy->damager.empty() && toy->damager.front())
            faceFlat(*a, toy->damager.front()->transform().position());
    }
    // Scheduled outside the test for a live actor, so a missing attacker costs one beat but does
    // not stall the demo.
    callLater(ui::opName<&TutorialSixth::Attack>(), kAttackStep);
    ++AttackCount;
}

void TutorialSixth::FinishAttack() {
    showPart("Third", true);
    ShowAttackTile();
    callLater(ui::opName<&TutorialSixth::Third>(), kNextAfter);
}

// Marks the tiles around AttackTile and keeps the markers in AttackSign for FourthOpen to remove.
// Around column 4, row 3 the square spans columns 1 to 7 and rows 0 to 6, 48 tiles if the board
// holds them all.
void TutorialSixth::ShowAttackTile() {
    tt::ControllerCam* c = ControllerCam.get();
    eng::Object* centre = AttackTile.get();
    if (!c || !centre) return;
    const rulebook::Tile mid{centre->transform().tileX(), centre->transform().tileZ()};
    for (const rulebook::Tile& t : rulebook::attackArea(mid, c->CubeX, c->CubeZ))
        if (eng::Object* tileObj = c->tileAt(t.first, t.second))
            if (eng::Object* m = marker(world(), object(), tileObj->transform().position()))
                AttackSign.emplace_back(m);
}

void TutorialSixth::FourthOpen() {
    destroyAll(world(), AttackSign);
    openPage<&TutorialSixth::Third, &TutorialSixth::Fourth>();
}

void TutorialSixth::End() {
    showPart("Fourth", false);
    // Comes last, since it destroys this demo.
    turnPage();
}

void TutorialSixth::death(eng::ObjectRef actor) {
    fall(actor.get());
}

// ---- TutorialSeventh ----

eng::Object* TutorialSeventh::tile(int x, int z) const {
    if (x < 0 || z < 0 || x >= kGrid || z >= kGrid) return nullptr;
    return placeTile[static_cast<std::size_t>(x)][static_cast<std::size_t>(z)].get();
}

void TutorialSeventh::enabled() {
    // Tiles are found by name, column digit then row digit: "43" is column 4, row 3. This must be
    // done before Open runs, because place reads the table.
    if (eng::Object* map = tileMap.get())
        for (int x = 0; x < kColumns; ++x)
            for (int z = 0; z <= CubeZ && z < kGrid; ++z)
                placeTile[static_cast<std::size_t>(x)][static_cast<std::size_t>(z)] =
                    eng::ObjectRef(map->findChild(std::to_string(x) + std::to_string(z)));
    callLater(ui::opName<&TutorialSeventh::Open>(), 1);
    showPart("", true);
    openPage<&TutorialSeventh::First>();
}

void TutorialSeventh::place(std::vector<eng::ObjectRef>& pot, int firstKind, bool enemy) {
    // Drawn from the tiles that are free now, so no tile gets two actors and a board with too few free
    // tiles places what it can instead of drawing for ever.
    std::vector<rulebook::Tile> free;
    // An actor becomes a child of its tile, so the child count tells whether the tile is taken.
    // The row CubeZ itself is left out.
    for (int x = 0; x < kColumns; ++x)
        for (int z = 0; z < CubeZ; ++z)
            if (eng::Object* t = tile(x, z); t && t->childCount() == 0 && t->tag() != "redCastle")
                free.emplace_back(x, z);
    // Tops the pot up to kEach. The comparison comes first because the sizes are unsigned and a
    // fuller pot would wrap round to a huge number.
    const std::size_t want = kEach > pot.size() ? kEach - pot.size() : 0;
    for (const rulebook::Tile& at : rulebook::drawTiles(free, want, world().random())) {
        // Each side owns two neighbouring entries of ToyPot, melee then ranged: 0 and 1 for the
        // enemies, 2 and 3 for the own side.
        ActorSpec toy = ToyPot[static_cast<std::size_t>(firstKind + world().random().range(0, 2))];
        toy.name = (enemy ? "Enemy" : "Own") + std::to_string(pot.size() + 1);
        toy.x = at.first;
        toy.z = at.second;
        eng::Object& a = addActor(world(), object(), toy);
        // Hanging the actor under its tile is also what marks the tile as taken for the next call
        // of place.
        a.setParent(tile(at.first, at.second), false);
        a.transform().localPosition = {0, 0.003f, 0};
        pot.emplace_back(&a);
        a.setActive(true);
    }
}

// The enemies choose first; the own actors then draw from the tiles still empty.
void TutorialSeventh::Open() {
    place(enemyPot, 0, true);
    place(minePot, 2, false);
}

void TutorialSeventh::SecondOpen() {
    showPart("First", false);
    showPart("Second", true);
    // From here on update draws aim spots, until ShootArrow clears the flag.
    clicked = true;
    callLater(ui::opName<&TutorialSeventh::Second>(), kNextAfter);
}

void TutorialSeventh::update() {
    if (!clicked) return;
    arrowTimer += world().deltaTime();
    if (arrowTimer <= waitingTime) return;
    HumanArrow(world().random().range(0, kColumns), world().random().range(0, CubeZ));
    // Back to zero instead of subtracting the wait, so a long frame brings one draw and no burst
    // of late ones.
    arrowTimer = 0;
}

// Keeps three lists in step, oldest first: spots_ holds the coordinates, arrowSpot the tiles and
// footSign the markers. The aim rule edits spots_, and its result is repeated here on the other
// two.
void TutorialSeventh::HumanArrow(int x, int z) {
    eng::Object* t = tile(x, z);
    if (!t) return;
    const bool qualifies = t->childCount() == 0 || t->tag() != "redCastle";
    const rulebook::AimResult r = rulebook::aim(spots_, {x, z}, qualifies);
    if (r.added) {
        arrowSpot.emplace_back(t);
        // Stored even when no marker could be made, so that positions in footSign still match
        // those in arrowSpot.
        footSign.emplace_back(marker(world(), object(), t->transform().position()));
    }
    if (r.dropped) {
        if (!footSign.empty()) {
            if (eng::Object* m = footSign.front().get()) world().destroy(*m);
            footSign.erase(footSign.begin());
        }
        if (!arrowSpot.empty()) arrowSpot.erase(arrowSpot.begin());
    }
}

void TutorialSeventh::ShootArrow() {
    showPart("Second", false);
    showPart("Third", true);
    // Stops new aim spots before the volley starts; otherwise update would go on refilling the
    // list that Shooted empties.
    clicked = false;
    shoot();
    callLater(ui::opName<&TutorialSeventh::Third>(), kNextAfter);
}

void TutorialSeventh::shoot() {
    mui::setBool(shooter.get(), "shoted", true);
    Shooted();
}

// Shoots one arrow per call and schedules the next. Fourteen spots give arrows at 0, 0.12 and so
// on up to 1.56 s; the call at 1.68 s finds the list empty, removes the markers and ends the
// archer's shooting pose.
void TutorialSeventh::Shooted() {
    if (arrowSpot.empty()) {
        clearAim();
        cancelCalls(ui::opName<&TutorialSeventh::Shooted>());
        mui::setBool(shooter.get(), "shoted", false);
        return;
    }
    eng::Object* spot = arrowSpot.front().get();
    arrowSpot.erase(arrowSpot.begin());
    // Popped together with arrowSpot to keep both lists matched; the markers stay on the board
    // until the volley is over.
    if (!spots_.empty()) spots_.pop_front();
    // Scheduled ahead of the early returns below, so a vanished tile or a failed copy loses one
    // arrow and not the rest of the volley.
    callLater(ui::opName<&TutorialSeventh::Shooted>(), kVolleyStep);
    eng::Object* tpl = bullet.get();
    if (!spot || !tpl) return;
    if (effectsOn()) mui::play(&object(), ShootSound);
    if (eng::Object* s = shooter.get()) faceFlat(*s, spot->transform().position());
    eng::Object* shot =
        world().instantiate(*tpl, tpl->transform().position(), tpl->transform().rotation(), &object());
    if (!shot) return;
    // The target is set while the copy is still inactive, so it is in place when the arrow wakes.
    if (auto* b = shot->getComponent<CastleBulletCam>()) b->target = spot->ref();
    shot->setActive(true);
    if (effectsOn()) mui::play(shot, BulletSound);
}

void TutorialSeventh::clearAim() {
    destroyAll(world(), footSign);
    arrowSpot.clear();
    spots_.clear();
}

void TutorialSeventh::End() {
    showPart("Third", false);
    turnPage();
}

void TutorialSeventh::death(eng::ObjectRef actor) {
    fall(actor.get());
}

// ---- the templates ----

namespace {

// Chapter 6's board: three red attackers, the first and the third in melee, the second shooting; the
// third strikes two enemies at once. The first enemy falls to the second blow it takes.
constexpr int kAttackDamage = 60, kEnemyLives = 100;

void buildSixth(eng::World& w, eng::Object& root) {
    // Inactive from the start, so the script does not begin before its fields are filled.
    root.setActive(false);
    tt::ControllerCam& stage = buildStage(w, root);
    TutorialSixth& s = root.addComponent<TutorialSixth>();
    s.ControllerCam = eng::Ref<tt::ControllerCam>(&stage);
    auto enemy = [&](const char* name, int x, int z) {
        // The third melee look, while the melee attackers use the first and second, so the sides
        // can be told apart.
        eng::Object& e = addActor(w, root, {name, lookWhere(false, 2), x, z, -1, kEnemyLives, 10});
        e.setActive(true);
        return e.ref();
    };
    const eng::ObjectRef e1 = enemy("Enemy1", 3, 3), e2 = enemy("Enemy2", 5, 2), e3 = enemy("Enemy3", 4, 3);
    // The order of this array is the order of the strikes. Enemy1 is hit by Attacker1 and
    // Attacker3, 2 * 60 = 120 against 100 lives, while Enemy2 and Enemy3 take 60 each.
    struct Attacker {
        const char* name;
        bool ranged;
        int look; // which of the melee or ranged looks
        int x, z;
        std::vector<eng::ObjectRef> hits;
    } attackers[] = {{"Attacker1", false, 0, 3, 4, {e1}},
                     {"Attacker2", true, 0, 5, 5, {e2}},
                     {"Attacker3", false, 1, 4, 4, {e3, e1}}};
    for (const Attacker& a : attackers) {
        eng::Object& actor =
            addActor(w, root, {a.name, lookWhere(a.ranged, a.look), a.x, a.z, 1, 100, kAttackDamage});
        // Relies on addActor giving the actor a ToyCam with a move object, which carries the
        // TutorialToy that Attack looks up later.
        auto* cam = actor.getComponent<ToyCam>();
        TutorialToy& toy = cam->move->addComponent<TutorialToy>();
        toy.Toy = actor.ref();
        toy.damage = kAttackDamage;
        toy.damager = a.hits;
        if (a.ranged) {
            toy.shooter = addLauncher(w, root, actor).ref();
            toy.shooterTarget = a.hits.front();
        }
        actor.setActive(true);
        s.attacker.push_back(actor.ref());
    }
    // The centre of the marked attack area is the tile on which Enemy3 stands.
    s.AttackTile = eng::ObjectRef(boardTile(root, 4, 3));
}

// Chapter 7's board: the red castle covers the middle of the two near rows; its archer stands on its back
// row, where the camera still sees it.
constexpr int kArrowDamage = 60, kUnitLives = 100;
constexpr eng::Vec3 kArcherAt{4, 0, 7.2f};

void buildSeventh(eng::World& w, eng::Object& root) {
    root.setActive(false);
    tt::ControllerCam& stage = buildStage(w, root);
    TutorialSeventh& s = root.addComponent<TutorialSeventh>();
    s.tileMap = stage.tilePot;
    s.CubeZ = tt::ControllerCam::kRows - 1;
    // Tags six tiles, columns 3 to 5 on the last two rows; place skips tiles with this tag, so no
    // actor stands on the castle.
    for (int x = 3; x <= 5; ++x)
        for (int z = s.CubeZ - 1; z <= s.CubeZ; ++z)
            if (eng::Object* t = boardTile(root, x, z)) t->setTag("redCastle");
    // The order matters to place, which picks by index. Name, column and row are only placeholders
    // that it overwrites for each actor.
    s.ToyPot = {ActorSpec{"Enemy", lookWhere(false, 3), 0, 0, -1, kUnitLives, 10},
                ActorSpec{"Enemy", lookWhere(true, 2), 0, 0, -1, kUnitLives, 10},
                ActorSpec{"Own", lookWhere(false, 4), 0, 0, 1, kUnitLives, 10},
                ActorSpec{"Own", lookWhere(true, 3), 0, 0, 1, kUnitLives, 10}};
    eng::Object& archer = w.createObject("Archer", &root);
    archer.transform().localPosition = kArcherAt;
    archer.addComponent<eng::Renderer>().mesh = "Castle/HUMAN";
    auto c = std::make_shared<eng::AnimatorController>("Archer");
    c->addState("Idle", 1, true);
    c->addState("Shoot", 0.4f, true);
    // The flag is raised by shoot and lowered by Shooted once no spot is left.
    c->onBool("shoted", true, "Shoot", "Idle");
    c->onBool("shoted", false, "Idle", "Shoot");
    archer.addComponent<eng::Animator>(c);
    s.shooter = archer.ref();
    // An inactive pattern that Shooted copies for each arrow. It sits 1.5 above the archer's
    // position, and the copies start from there.
    eng::Object& shot = w.createObject("Arrow", &root, false);
    shot.transform().localPosition = kArcherAt + eng::Vec3{0, 1.5f, 0};
    shot.addComponent<eng::Renderer>().mesh = "Board/Shot";
    // Silent on activation, because Shooted plays the sounds itself and only when effects are
    // switched on.
    shot.addComponent<eng::AudioSource>().playOnEnable = false;
    CastleBulletCam& b = shot.addComponent<CastleBulletCam>();
    b.damage = kArrowDamage;
    b.max_height = 3;
    s.bullet = shot.ref();
    root.addComponent<eng::AudioSource>().playOnEnable = false;
}

} // namespace

void registerAttackDemos(eng::World& w) {
    // One template stands for all four, as they are added together; a second call changes nothing.
    if (w.templates().has(rulebook::chapter(6).demoTemplate)) return;
    registerStageTemplates(w);
    registerTargetSign(w);
    w.templates().add(rulebook::chapter(6).demoTemplate, buildSixth);
    w.templates().add(rulebook::chapter(7).demoTemplate, buildSeventh);
    w.templates().add(rulebook::chapter(6).panelTemplate, [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildPagePanel(world, root, "ruleBook.ch6",
                       {{"First"}, {"Second"}, {"RedAttack", false}, {"Third"}, {"Fourth"}});
    });
    w.templates().add(rulebook::chapter(7).panelTemplate, [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildPagePanel(world, root, "ruleBook.ch7", {{"First"}, {"Second"}, {"Third"}});
    });
}

} // namespace tt
