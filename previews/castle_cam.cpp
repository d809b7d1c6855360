/*
 * Plays a looping castle attack on a small board, built as one template per race. CastleCam drives
 * the loop through delayed calls: OpenEnemy, OpenMine, CastleAttack, ShootArrow, shoot, ReTurn,
 * and back to OpenEnemy. Between CastleAttack and ShootArrow, update() fills arrowSpot through
 * aimAt(); Shooted() then empties it one spot at a time, launching a CastleBulletCam or
 * UndeadLightningCam that does its damage by itself. The Elf skips the spots and heals in shoot().
 * A tile's first child counts as its occupant, so targeting, healing and damage depend on how
 * place() parents and tags units.
 */
#include "previews/castle_cam.h"

#include <algorithm>
#include <cmath>

#include "battle/house.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/animator.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {

// The previews' own numbers.
constexpr int kUnitLives = 100, kUnitDamage = 10;
constexpr int kShotDamage = 60; // an arrow or ball: two fell a unit
constexpr int kBoltDamage = 50;
constexpr float kEffectSeconds = 1.0f; // landing puffs, arcs and heal balls clear by then
constexpr float kBoltLinger = 1.0f;    // a bolt stays this long after it has struck
constexpr float kVolleyStep = 0.12f;
// Must outlast the slowest leftover: a bolt waits 1 s, strikes, then lingers 1 s, so the board is
// not cleared under it.
constexpr float kRestartWait = 6.f;
constexpr eng::Vec3 kWeaponAt{4, 0, 8.6f}; // the castle behind the red rows

const char* enemyLooks[2] = {"Adam", "Baba"};
const char* ownLooks[2] = {"Charlie", "Davod"};

// The result goes into template paths, sound names and the mesh name, so its spelling has to match
// those keys. The last return covers a value outside the enum.
std::string raceName(CastleRace r) {
    switch (r) {
    case CastleRace::Human:
        return "Human";
    case CastleRace::Elf:
        return "Elf";
    case CastleRace::Gobline:
        return "Gobline";
    case CastleRace::Undead:
        return "Undead";
    }
    return "Human";
}

// Accepts null, so a tile lookup can be passed straight in; an empty tile gives null too.
eng::Object* firstChild(eng::Object* o) {
    return o && o->childCount() > 0 ? o->child(0) : nullptr;
}

bool contains(const std::vector<eng::ObjectRef>& v, const eng::Object* o) {
    return std::any_of(v.begin(), v.end(), [o](const eng::ObjectRef& r) { return r.get() == o; });
}

// Switching off and on again makes the object's enabled() hooks run anew, which replays it from
// the start.
void restart(eng::Object* o) {
    if (!o) return;
    o->setActive(false);
    o->setActive(true);
}

// Effect templates are kept inactive, so the copy has to be switched on here. A null template
// gives no effect and no error.
eng::Object* effectCopy(eng::World& w, eng::Object* tpl, eng::Vec3 at, eng::Object* parent) {
    if (!tpl) return nullptr;
    eng::Object* c = w.instantiate(*tpl, at, eng::Quat{}, parent);
    if (c) c->setActive(true);
    return c;
}

} // namespace

// ---- CastleCam ----

ControllerCam& CastleCam::stage() const {
    return *object().getComponent<ControllerCam>();
}

// Asks for the board before each lookup, so no caller has to care whether it has been built yet.
// The board scans call this once per tile, so buildBoard() must stay cheap to repeat.
eng::Object* CastleCam::tile(int x, int z) const {
    stage().buildBoard();
    return stage().tileAt(x, z);
}

// The Elf takes no aim spots: its update() branch never calls aimAt().
int CastleCam::aimLimit() const {
    switch (race_) {
    case CastleRace::Human:
        return 14;
    case CastleRace::Gobline:
        return 1;
    case CastleRace::Undead:
        return 5;
    case CastleRace::Elf:
        return 0;
    }
    return 0;
}

void CastleCam::enabled() {
    // Shown (again): a clean board and the loop from its start, whatever was under way at the hide.
    clearBoard();
    clicked = ArrowReady = false;
    callLater(ui::opName<&CastleCam::OpenEnemy>(), 0.5f);
}

// Drops the whole chain of delayed calls. A step left pending would carry on beside the new chain
// that enabled() starts, and two loops would share one board.
void CastleCam::disabled() {
    cancelCalls();
    clicked = ArrowReady = false;
}

// Draws random tiles until the list holds count units. A draw that hits an occupied or castle tile
// is thrown away but still counts towards kPlaceDraws, so a crowded board can end up with fewer
// units.
void CastleCam::place(bool enemy, int count) {
    std::vector<eng::ObjectRef>& list = enemy ? enemyPot : minePot;
    eng::Random& rnd = world().random();
    int draws = 0;
    // The draws are bounded: a board too full for the count stops placing instead of spinning.
    while (int(list.size()) < count && draws < kPlaceDraws) {
        ++draws;
        const int x = rnd.range(0, ControllerCam::kColumns);
        const int z = rnd.range(0, CubeZ);
        // The upper bound of range() is exclusive: 0 to 2 yields index 0 or 1, which fits the two
        // looks.
        const char* look = enemy ? enemyLooks[rnd.range(0, 2)] : ownLooks[rnd.range(0, 2)];
        eng::Object* t = tile(x, z);
        if (!t || t->childCount() > 0 || t->tag() == "redCastle") continue;
        const bool undeadEnemy = enemy && race_ == CastleRace::Undead;
        // Undead enemies need distinct names, En0, En1 and so on, because the bolt finds an actor
        // by name. The list grows by one per placed unit, so its size serves as the next number.
        const std::string name = undeadEnemy ? "En" + std::to_string(list.size()) : (enemy ? "Enemy" : "Own");
        eng::Object& a =
            addActor(world(), object(), {name, look, x, z, enemy ? -1 : 1, kUnitLives, kUnitDamage});
        a.setTag(enemy ? "blueTile" : "redTile");
        a.setParent(t, false);
        a.transform().localPosition = {0, 0.003f, 0};
        ToyCam* cam = a.getComponent<ToyCam>();
        // Splits the unit in two: the actor goes under attackPot while its move object stands in
        // for it on the tile. The shared name leads back from one to the other, and the blueTile
        // tag lets the tile still read as enemy-held.
        if (undeadEnemy && cam && cam->move.get()) {
            cam->move->setName(name);
            cam->move->setTag("blueTile");
            a.setParent(attackPot.get(), true);
        }
        list.emplace_back(&a);
        a.setActive(true);
        stage().record(std::string(enemy ? "place enemy " : "place own ") + std::to_string(x) + " " +
                       std::to_string(z));
    }
    if (int(list.size()) < count) stage().record("board full");
}

void CastleCam::OpenEnemy() {
    place(true, kEnemies);
    callLater(ui::opName<&CastleCam::OpenMine>(), 0.5f);
}

// Runs after OpenEnemy because targetLine() reads the enemies off their tiles. The Elf and Undead
// do not draw from targetLinePot, so they skip it.
void CastleCam::OpenMine() {
    if (race_ == CastleRace::Human || race_ == CastleRace::Gobline) targetLine();
    place(false, race_ == CastleRace::Human || race_ == CastleRace::Gobline ? 5 : 12);
    callLater(ui::opName<&CastleCam::CastleAttack>(), 1);
}

// Builds the pot that update() draws from; a tile listed several times is drawn that much more
// often. For the Human, a lone enemy at column 4, row 3 gives its own tile 3 + 1 entries and its
// eight neighbours one each, so 4 of 12 draws hit the enemy itself.
void CastleCam::targetLine() {
    targetLinePot.clear();
    auto enemyOn = [&](eng::Object* t) {
        eng::Object* c = firstChild(t);
        return c && c->tag() == "blueTile";
    };
    if (race_ == CastleRace::Human) {
        for (int x = 0; x < ControllerCam::kColumns; ++x)
            for (int z = 0; z < CubeZ; ++z) {
                eng::Object* t = tile(x, z);
                if (!enemyOn(t)) continue;
                // An enemy's own tile weighs most in the draw, the tiles around it once each.
                for (int k = 0; k < 3; ++k)
                    targetLinePot.emplace_back(t);
                for (int bx = x - 1; bx <= x + 1; ++bx)
                    for (int bz = z - 1; bz <= z + 1; ++bz) {
                        if (bx < 0 || bx > 8 || bz < 0 || bz > CubeZ) continue;
                        eng::Object* n = tile(bx, bz);
                        // The contains() check keeps a tile between two enemies from being added
                        // by both. It also skips the enemy's own tile, which is already in the
                        // pot.
                        if (n && !contains(targetLinePot, n)) targetLinePot.emplace_back(n);
                    }
                targetLinePot.emplace_back(t);
            }
    } else {
        // Columns 1 to 7 and rows 3 to 6 keep the ball's 3 x 3 within columns 0 to 8 and rows 2 to
        // 7. With no enemy in that area the pot stays empty and nothing is aimed at.
        for (int x = 1; x <= 7; ++x)
            for (int z = 3; z < CubeZ; ++z)
                if (eng::Object* t = tile(x, z); enemyOn(t)) targetLinePot.emplace_back(t);
    }
}

// Aims only while clicked is set, from CastleAttack() until ShootArrow(). Human and Gobline take
// one spot from the pot each time the timer passes waitingTime.
void CastleCam::update() {
    if (!clicked) return;
    ArrowReady = true;
    arrowTimer += world().deltaTime();
    eng::Random& rnd = world().random();
    switch (race_) {
    case CastleRace::Human:
    case CastleRace::Gobline:
        if (arrowTimer > waitingTime && !targetLinePot.empty()) {
            eng::Object* t = rnd.pick(targetLinePot).get();
            if (t) aimAt(t->transform().tileX(), t->transform().tileZ());
            arrowTimer = 0;
        }
        break;
    case CastleRace::Undead:
        // Works the other way round from the Human: a random tile is aimed at on each frame until
        // the timer runs out, and that one frame only resets it. The spots therefore keep
        // changing, and the latest ones are struck.
        if (arrowTimer > waitingTime)
            arrowTimer = 0;
        else {
            const int x = rnd.range(0, ControllerCam::kColumns);
            aimAt(x, rnd.range(0, CubeZ));
        }
        break;
    case CastleRace::Elf:
        if (arrowTimer > waitingTime) {
            arrowTimer = 0;
            stage().record("glow");
        }
        break;
    }
}

// Queues a tile as a target and lays a sign on it. A tile already queued is refused, and so is a
// castle tile with something on it; tiles holding units are allowed.
void CastleCam::aimAt(int x, int z) {
    eng::Object* t = tile(x, z);
    const bool ok = t && !contains(arrowSpot, t) && (t->childCount() == 0 || t->tag() != "redCastle");
    auto add = [&] {
        arrowSpot.emplace_back(t);
        const char* path = race_ == CastleRace::Gobline ? "Load/targetSignBig" : "Load/targetSign";
        if (world().templates().has(path))
            if (eng::Object* m =
                    world().instantiate(path, t->transform().position(), eng::Quat{}, &object())) {
                m->setActive(true);
                footSign.emplace_back(m);
            }
    };
    // At the limit a new spot pushes out the oldest. For the Gobline, with a limit of 1, a second
    // tile makes two entries for a moment, then the first is erased and its sign destroyed. Signs
    // are added in the same order as spots, so the front of both lists belongs together.
    if (int(arrowSpot.size()) >= aimLimit()) {
        if (ok) add();
        if (!arrowSpot.empty()) arrowSpot.erase(arrowSpot.begin());
        if (!footSign.empty()) {
            if (eng::Object* m = footSign.front().get()) world().destroy(*m);
            footSign.erase(footSign.begin());
        }
    } else if (ok) {
        add();
    }
}

void CastleCam::CastleAttack() {
    clicked = true;
    stage().record("aim");
    callLater(ui::opName<&CastleCam::ShootArrow>(), race_ == CastleRace::Elf ? 0.8f : 1.f);
}

// Clearing clicked first freezes the spots, since update() stops aiming. Human and Gobline fire at
// once, while the Undead and Elf replay their weapon and wait 1 s or 1.5 s before the shot.
void CastleCam::ShootArrow() {
    clicked = ArrowReady = false;
    switch (race_) {
    case CastleRace::Human:
    case CastleRace::Gobline:
        if (auto* a = shooter.get() ? shooter->getComponent<eng::Animator>() : nullptr)
            a->setBool("shoted", true);
        shoot();
        break;
    case CastleRace::Undead:
        restart(shooter.get());
        callLater(ui::opName<&CastleCam::shoot>(), 1);
        break;
    case CastleRace::Elf:
        looks::play(object(), ShootSound);
        stage().record("glow off");
        restart(shooter.get());
        callLater(ui::opName<&CastleCam::shoot>(), 1.5f);
        break;
    }
}

// Fires what ShootArrow() has prepared. The Elf's effect is replayed in place instead of being
// copied, and the heal is done in one pass without a volley.
void CastleCam::shoot() {
    if (race_ == CastleRace::Elf) {
        looks::play(object(), BulletSound);
        restart(bullet.get());
        int healed = 0;
        // Rows 0 to 6 are the ones place() fills. The redTile tag limits the heal to own units.
        for (int x = 0; x < ControllerCam::kColumns; ++x)
            for (int z = 0; z <= 6; ++z) {
                eng::Object* c = firstChild(tile(x, z));
                if (!c || c->tag() != "redTile") continue;
                if (auto* cam = c->getComponent<ToyCam>()) cam->ElfHeal();
                if (eng::Object* ball = effectCopy(world(), healBallS.get(), c->transform().position(), c)) {
                    // Set after the copy is parented to the unit, so the ball hangs 1.5 above it
                    // whatever position it was created at.
                    ball->transform().localPosition = {0, 1.5f, 0};
                    ball->transform().localScale = {1.6f, 1.6f, 1.6f};
                }
                ++healed;
            }
        stage().record("heal " + std::to_string(healed));
        callLater(ui::opName<&CastleCam::ReTurn>(), kRestartWait);
        return;
    }
    // The repeat is set up before the direct call, so that Shooted() can cancel it when there are
    // no spots. In the other order the volley would end once, then end again on the next tick.
    callRepeating(ui::opName<&CastleCam::Shooted>(), kVolleyStep, kVolleyStep);
    Shooted();
}

// One tick of the volley, firing at the oldest spot. Five spots fire at 0, 0.12, 0.24, 0.36 and
// 0.48 s; the tick at 0.6 s finds the list empty, removes the signs, stops the repeat and
// schedules ReTurn().
void CastleCam::Shooted() {
    if (arrowSpot.empty()) {
        for (auto& m : footSign)
            if (eng::Object* o = m.get()) world().destroy(*o);
        footSign.clear();
        ArrowReady = false;
        cancelCalls(ui::opName<&CastleCam::Shooted>());
        if (auto* a = shooter.get() ? shooter->getComponent<eng::Animator>() : nullptr)
            a->setBool("shoted", false);
        stage().record("volley end");
        callLater(ui::opName<&CastleCam::ReTurn>(), kRestartWait);
        return;
    }
    eng::Object* spot = arrowSpot.front().get();
    // Taken off before the checks below, so a tile or template that is gone costs one tick and the
    // list still runs down to its end.
    arrowSpot.erase(arrowSpot.begin());
    eng::Object* tpl = bullet.get();
    if (!spot || !tpl) return;
    const int x = spot->transform().tileX(), z = spot->transform().tileZ();
    looks::play(object(), ShootSound);
    if (race_ == CastleRace::Undead) {
        // Under the stage (not loose in the scene), so a bolt still waiting goes when the popup closes.
        eng::Object* bolt =
            world().instantiate(*tpl, spot->transform().position(), tpl->transform().rotation(), &object());
        if (!bolt) return;
        // The fields are filled while the bolt is still inactive. The whole attackPot is handed
        // over because the chain may reach enemies on other tiles.
        if (auto* l = bolt->getComponent<UndeadLightningCam>()) {
            l->targetEn = spot;
            l->ControllerCam = &stage();
            l->damage = kBoltDamage;
            l->attackPot = attackPot;
        }
        bolt->setActive(true);
        stage().record("bolt " + std::to_string(x) + " " + std::to_string(z));
        return;
    }
    if (eng::Object* s = shooter.get()) faceFlat(*s, spot->transform().position());
    eng::Object* shot =
        world().instantiate(*tpl, tpl->transform().position(), tpl->transform().rotation(), &object());
    if (!shot) return;
    // target must be set before setActive(true): the shot's enabled() reads it to lay out the arc
    // and destroys the shot when it is null. Only the Gobline ball gets the board, which it needs
    // to reach the neighbouring tiles.
    if (auto* b = shot->getComponent<CastleBulletCam>()) {
        b->target = spot;
        if (race_ == CastleRace::Gobline) b->ControllerCam = &stage();
    }
    shot->setActive(true);
    looks::play(*shot, BulletSound);
    stage().record("shot " + std::to_string(x) + " " + std::to_string(z));
}

// Plays the death and moves the unit's move object under the actor, so a tile that held it no
// longer has it as occupant.
void CastleCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    if (!a) return;
    if (auto* an = a->getComponent<eng::Animator>()) an->setBool("Death", true);
    if (auto* cam = a->getComponent<ToyCam>(); cam && cam->move.get()) cam->move->setParent(a, true);
}

// Leaves the board ready for place(). It cancels only the volley; other pending calls survive, so
// ReTurn() can go on with the loop and disabled() has to cancel everything itself.
void CastleCam::clearBoard() {
    for (auto* list : {&minePot, &enemyPot}) {
        for (auto& r : *list)
            if (eng::Object* a = r.get()) {
                // Destroyed separately because an Undead enemy's move object hangs on the tile,
                // not under the actor, and would otherwise keep the tile occupied in the next
                // loop.
                if (auto* cam = a->getComponent<ToyCam>(); cam && cam->move.get())
                    world().destroy(*cam->move);
                world().destroy(*a);
            }
        list->clear();
    }
    for (auto& m : footSign)
        if (eng::Object* o = m.get()) world().destroy(*o);
    footSign.clear();
    arrowSpot.clear();
    targetLinePot.clear();
    cancelCalls(ui::opName<&CastleCam::Shooted>());
}

// Closes the loop by scheduling the same first step, with the same delay, as enabled().
void CastleCam::ReTurn() {
    clicked = ArrowReady = false;
    clearBoard();
    stage().record("reset");
    callLater(ui::opName<&CastleCam::OpenEnemy>(), 0.5f);
}

// ---- CastleBulletCam ----

void CastleBulletCam::enabled() {
    eng::Object* t = target.get();
    if (!t) {
        world().destroy(object());
        return;
    }
    // Without a StartPos the shot leaves from where it was created, which is the template's place
    // at the weapon.
    start_pos = StartPos.get() ? StartPos->transform().position() : transform().position();
    // The battle's arc, whose apex is raised when it would lie below either end.
    arc_ = aimArc(start_pos, t->transform().position(), max_height, g);
    elapsed_time = 0;
    flying_ = true;
}

void CastleBulletCam::update() {
    if (!flying_) return;
    // Speed scales the arc's time, not its shape: at speed 2, half a second on screen covers one
    // second of the arc.
    elapsed_time += world().deltaTime() * float(speed);
    eng::Vec3 p = arc_.at(elapsed_time);
    // Turns towards the next point before moving there, so the shot points along its path. The
    // distance check skips a frame without movement, which would give no direction to look in.
    if (eng::distance(p, transform().position()) > 1e-6f) transform().lookAt(p);
    transform().setPosition(p);
    if (p.y < BallisticArc::kLandingHeight) land();
}

// Hits whichever unit stands on the tile, with no check of its side. An empty or absent tile is
// passed over.
void CastleBulletCam::strike(eng::Object* tile) {
    eng::Object* c = firstChild(tile);
    if (!c) return;
    if (auto* cam = c->getComponent<ToyCam>()) cam->attacked(damage, {});
}

void CastleBulletCam::land() {
    // Cleared first so that update() cannot land the same shot twice.
    flying_ = false;
    eng::Object* t = target.get();
    if (t) {
        eng::Vec3 tp = t->transform().position();
        // The puff hangs on the stage, not on the shot, so it outlives the destroy at the end. The
        // Human shot has no board and uses its parent, which is the same stage object.
        eng::Object* stageRoot = ControllerCam.get() ? &ControllerCam->object() : object().parent();
        effectCopy(world(), effect.get(), {tp.x, 0.2f, tp.z}, stageRoot);
        strike(t);
        if (Gobline && ControllerCam.get()) {
            const int x = eng::truncToInt(tp.x), z = eng::truncToInt(tp.z);
            // The centre is part of the loop, so a unit there takes 60 + 60 of its 100 lives and
            // falls, while a neighbour takes 60 and keeps 40.
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b)
                    strike(ControllerCam->tileAt(x + a, z + b));
        }
    }
    world().destroy(object());
}

// ---- UndeadLightningCam ----

void UndeadLightningCam::enabled() {
    // The wait gives Shooted() time to send the other bolts before the first one strikes.
    callLater(ui::opName<&UndeadLightningCam::Lightning>(), 1);
}

// Damages an enemy unit or house and tells whether the occupant was one. For a unit the occupant
// is only the move object, so the actor is looked up in attackPot by the shared name. The result
// is true even when no actor is found, so the chain still spreads from that tile.
bool UndeadLightningCam::strikeOccupant(eng::Object* occupant) {
    if (occupant->tag() == enemyTag) {
        eng::Object* pot = attackPot.get();
        eng::Object* actor = pot ? pot->findChild(occupant->name()) : nullptr;
        if (auto* cam = actor ? actor->getComponent<ToyCam>() : nullptr) cam->attacked(damage, {});
        ++struck_;
        return true;
    }
    if (occupant->tag() == enHouseTag) {
        if (auto* h = occupant->getComponent<HouseHub>()) h->attacked(damage);
        ++struck_;
        return true;
    }
    return false;
}

// Strikes the aimed tile, then spreads outwards, with elected serving both as the queue and as the
// record of what has been struck. With enemies at (2,2), (3,3) and (4,4), a bolt on the first
// reaches the second, and from there the third: three struck. On an empty tile nothing spreads.
void UndeadLightningCam::Lightning() {
    tt::ControllerCam* board = ControllerCam.get();
    eng::Object* aimed = targetEn.get();
    eng::Object* stageRoot = board ? &board->object() : object().parent();
    if (aimed && board) {
        eng::Object* first = firstChild(aimed);
        const bool hit = first && strikeOccupant(first);
        elected.emplace_back(hit ? first : aimed);
        if (hit) {
            targetEn = first;
            // Goes by index because the loop body appends to elected; growth may move the storage
            // and would invalidate an iterator.
            for (size_t i = 0; i < elected.size(); ++i) {
                eng::Object* from = elected[i].get();
                if (!from) continue;
                const int ex = from->transform().tileX(), ez = from->transform().tileZ();
                for (int a = -1; a <= 1; ++a)
                    for (int b = -1; b <= 1; ++b) {
                        const int x = ex + a, z = ez + b;
                        if (x < 0 || x > 8 || z < 0 || z > board->CubeZ) continue;
                        eng::Object* c = firstChild(board->tileAt(x, z));
                        // Being in elected rules an occupant out, so each is struck at most once
                        // by this bolt and the loop ends. Other bolts keep their own lists and may
                        // strike it again.
                        if (!c || contains(elected, c) || (c->tag() != enemyTag && c->tag() != enHouseTag))
                            continue;
                        targetEn = c;
                        elected.emplace_back(c);
                        const eng::Vec3 at{float(x), 0.05f, float(z)};
                        if (eng::Object* arc = effectCopy(world(), lightningSideOther.get(), at, stageRoot))
                            faceFlat(*arc, from->transform().position());
                        effectCopy(world(), lightningSide.get(), at, stageRoot);
                        strikeOccupant(c);
                    }
            }
        }
        board->record("chain struck " + std::to_string(struck_));
    }
    // Reached with or without a hit, so a bolt that struck nothing goes as well.
    world().destroy(object(), kBoltLinger);
}

// ---- templates ----

namespace {

// Made inactive under the preview's root, so the template itself stays unseen. Copies carry
// RealTimeDestroy and clear themselves away, which is why no caller keeps track of them.
eng::Object& effectTemplate(eng::World& w, eng::Object& root, const std::string& name, eng::Color c,
                            float size) {
    eng::Object& fx = w.createObject(name, &root, false);
    fx.addComponent<eng::ParticleSystem>();
    fx.addComponent<eng::Shape>(eng::ShapeKind::Sphere, c).size = {size, size, size};
    fx.addComponent<RealTimeDestroy>().time = kEffectSeconds;
    return fx;
}

void buildCastlePreview(eng::World& w, eng::Object& root, CastleRace race) {
    // Inactive while it is being put together, so that CastleCam::enabled() does not start the
    // loop before the race, weapon and bullet are set.
    root.setActive(false);
    ControllerCam& stage = buildStage(w, root);
    auto script = [&]() -> CastleCam& {
        switch (race) {
        case CastleRace::Human:
            return root.addComponent<HumanCam>();
        case CastleRace::Elf:
            return root.addComponent<ElfCam>();
        case CastleRace::Gobline:
            return root.addComponent<GoblineCam>();
        case CastleRace::Undead:
            break;
        }
        return root.addComponent<UndeadCam>();
    };
    CastleCam& s = script();
    // The subclasses set nothing themselves, so without this call each would run as Human.
    s.setRace(race);
    s.tileMap = stage.tilePot;
    eng::Object& weapon = w.createObject("Weapon", &root);
    weapon.transform().localPosition = kWeaponAt;
    std::string castle = raceName(race);
    std::transform(castle.begin(), castle.end(), castle.begin(), ::toupper);
    weapon.addComponent<eng::Renderer>().mesh = "Castle/" + castle;
    auto c = std::make_shared<eng::AnimatorController>("Weapon");
    c->addState("Idle", 1, true);
    c->addState("Shoot", 0.4f, true);
    c->onBool("shoted", true, "Shoot", "Idle");
    c->onBool("shoted", false, "Idle", "Shoot");
    weapon.addComponent<eng::Animator>(c);
    s.shooter = weapon;
    s.attackPot = w.createObject("attackPot", &root);
    s.ShootSound = "Sound/Castle/" + raceName(race) + "Shoot";
    s.BulletSound =
        race == CastleRace::Elf ? "Sound/Castle/ElfHeal" : "Sound/Castle/" + raceName(race) + "Bullet";
    switch (race) {
    case CastleRace::Human:
    case CastleRace::Gobline: {
        eng::Object& shot = w.createObject("Shot", &root, false);
        // Shooted() copies the shot at the template's own position, so this is the point where
        // shots leave the weapon.
        shot.transform().localPosition = kWeaponAt + eng::Vec3{0, 1.5f, 0};
        shot.addComponent<eng::Renderer>().mesh = "Board/Shot";
        CastleBulletCam& b = shot.addComponent<CastleBulletCam>();
        b.damage = kShotDamage;
        b.Gobline = race == CastleRace::Gobline;
        b.max_height = race == CastleRace::Gobline ? 5.f : 3.f;
        b.effect = effectTemplate(w, root, "Landing", eng::Color::rgb8(230, 200, 120, 200), 0.5f);
        s.bullet = shot;
        break;
    }
    case CastleRace::Undead: {
        eng::Object& bolt = w.createObject("Bolt", &root, false);
        bolt.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(170, 90, 255, 200)).size = {
            0.4f, 0.4f, 0.4f};
        UndeadLightningCam& l = bolt.addComponent<UndeadLightningCam>();
        l.lightningSide =
            effectTemplate(w, root, "LightningSide", eng::Color::rgb8(200, 150, 255, 220), 0.5f);
        l.lightningSideOther =
            effectTemplate(w, root, "LightningArc", eng::Color::rgb8(150, 110, 255, 200), 0.3f);
        s.bullet = bolt;
        break;
    }
    case CastleRace::Elf:
        s.bullet = effectTemplate(w, root, "HealWave", eng::Color::rgb8(120, 230, 140, 160), 1.f);
        s.healBallS = effectTemplate(w, root, "HealBall", eng::Color::rgb8(120, 255, 150, 200), 0.4f);
        break;
    }
}

} // namespace

// A repeated call does nothing: the Human template is the first castle template added and marks
// the set as registered. The signs are checked one by one, since either may already be there.
void registerCastlePreviews(eng::World& w) {
    if (w.templates().has("Load/CastleCam/Human")) return;
    registerStageTemplates(w);
    for (const char* path : {"Load/targetSign", "Load/targetSignBig"})
        if (!w.templates().has(path))
            w.templates().add(path, [](eng::World&, eng::Object& root) {
                root.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(255, 60, 40, 180));
            });
    for (CastleRace r : {CastleRace::Human, CastleRace::Elf, CastleRace::Gobline, CastleRace::Undead})
        w.templates().add("Load/CastleCam/" + raceName(r),
                          [r](eng::World& world, eng::Object& root) { buildCastlePreview(world, root, r); });
}

} // namespace tt
