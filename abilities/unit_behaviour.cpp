/*
 * Carries a unit through targeting, attack, movement and scoring, as the common base of the toys'
 * own behaviours. enabled links the move object to its body, stats, castle and enemy team. attack
 * then stores what is aimed at in enemyName, and animAttack or Hitted passes it to strike and
 * closes the attack through finishAttack. For a move, the move object jumps to the new tile at
 * once and the body follows, by path walk or by glide. Scores are left in the weight field of the
 * body's toy component.
 */
#include "abilities/unit_behaviour.h"

#include "abilities/ability_kit.h"

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/path_walk.h"
#include "battle/ranged_shot.h"
#include "battle/toy.h"
#include "battle/toy_sv.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

#include <algorithm>

namespace tt {

namespace {
constexpr float kRestHeight = 0.02f;
constexpr float kStep = 0.01f;

bool isCastleTag(const std::string& t) {
    return t == "redCastle" || t == "blueCastle";
}
bool isHouseTag(const std::string& t) {
    return t == "redHouse" || t == "blueHouse";
}
} // namespace

// The order matters: the stats component comes first, then side, castle and enemy team, and setup
// last, so that an override can already read them. VincentToy::setup copies CastleHub and
// attackPot, for example.
void UnitBehaviour::enabled() {
    eng::World& w = world();
    BattleHub = board::hub(w);
    eng::Object* body = toy.get();
    myInfo = body ? body->getComponent<tt::toy>() : nullptr;
    chessTile = object().getComponent<ChessPiece>();
    tt::toy* info = myInfo.get();
    if (!body || !info) return;

    if (ToySv* sv = findToySv(w)) sv->load(toyName, *body, info->level);

    // Any TeamDir other than 1 or -1 gives no side; tag, CastleHub and attackPot then keep their
    // earlier values.
    Side side = info->TeamDir == 1 ? Side::Blue : info->TeamDir == -1 ? Side::Red : Side::None;
    if (side != Side::None) {
        object().setTag(std::string(unitTag(side)));
        eng::Object* castle = w.find(castleObjectName(otherSide(side)));
        CastleHub = castle ? castle->getComponent<tt::CastleHub>() : nullptr;
        info->attackPot = w.find(teamObjectName(otherSide(side)));
    }
    // The shared name is what lets an attacker go from the move object on a tile to the body under
    // attackPot, through enemyBody.
    object().setName(body->name());
    setup();
}

// Clears the target and the pause between steps, but leaves attackOpen_ alone, so a follow-up
// search can pass through here inside one attack.
void UnitBehaviour::nullTarget() {
    betweenSteps_ = false;
    if (tt::toy* info = myInfo.get()) info->LookTarget.reset();
    targetEn.reset();
}

void UnitBehaviour::saveTarget(eng::Object* en) {
    targetEn = en;
    tt::toy* info = myInfo.get();
    if (!info) return;
    info->LookTarget = en;
    if (en) info->AttackRotation();
}

void UnitBehaviour::attack() {
    tt::toy* info = myInfo.get();
    eng::Object* target = targetEn.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    if (!target) {
        // finishAttack does nothing on a closed attack, so the empty one is opened first;
        // otherwise the hub would wait for an AttackTime that does not come.
        attackOpen_ = true;
        finishAttack();
        return;
    }
    looks::trigger(body, "Attack");
    const std::string& tag = target->tag();
    if (isCastleTag(tag)) {
        body->transform().lookAt(target->transform().position());
        info->enemyName = "Castle";
    } else if (isHouseTag(tag)) {
        body->transform().lookAt(target->transform().position());
        HouseHub = target->getComponent<tt::HouseHub>();
        info->enemyName = "House";
    } else {
        // Faces the enemy's body, which may still be on its way to the tile where its move object
        // already stands.
        if (eng::Object* enemy = enemyBody(target->name()))
            body->transform().lookAt(enemy->transform().position());
        info->enemyName = target->name();
    }
    attackOpen_ = true;
}

void UnitBehaviour::animAttack() {
    if (!attackOpen_) return;
    tt::toy* info = myInfo.get();
    if (!info) return;
    // A launcher that carries no shooter falls through to the direct strike below, so the attack
    // still ends.
    if (eng::Object* l = launcher.get()) {
        if (shooter* s = l->getComponent<shooter>()) {
            // Target and owner are filled in before activation, so the shooter has both once it is
            // active. The owner is the move object, since Hitted is an operation of the behaviour
            // there.
            s->target = targetEn;
            s->owner = object();
            l->setActive(true);
            return; // the landing ("Hitted") ends the attack
        }
    }
    strike(info->damage);
    finishAttack();
}

void UnitBehaviour::Hitted(eng::Object* /*target*/) {
    if (!attackOpen_) return;
    if (tt::toy* info = myInfo.get()) strike(info->damage);
    finishAttack();
}

// A house is reached only after the lookup of a body called "House" has failed, so a unit with
// that name would be hit in its place.
void UnitBehaviour::strike(int dmg) {
    tt::toy* info = myInfo.get();
    if (!info) return;
    if (info->enemyName == "Castle" && CastleHub) {
        CastleHub->attacked(dmg);
    } else if (eng::Object* enemy = enemyBody(info->enemyName)) {
        enemyInfo = enemy->getComponent<tt::toy>();
        if (tt::toy* e = enemyInfo.get()) e->attacked(dmg, toy.get());
    } else if (info->enemyName == "House" && HouseHub) {
        HouseHub->attacked(dmg);
    }
}

void UnitBehaviour::finishAttack() {
    if (!attackOpen_) return;
    // Closed before the hub is told, so a late hit frame or landing, or a call back from the hub,
    // returns at the first test.
    attackOpen_ = false;
    tt::toy* info = myInfo.get();
    if (!info || info->attackFinish) return;
    info->attackFinish = true;
    board::attackTime(world());
}

// An open attack counts only while a step runs: after followUpSearch it gives false until the next
// order, unless the unit is travelling. A unit with no lives left gives false in either case.
bool UnitBehaviour::stepUnderWay() const {
    const tt::toy* info = myInfo.get();
    if (!info || info->lives <= 0) return false;
    return (attackOpen_ && !betweenSteps_) || travelling();
}

void UnitBehaviour::followUpSearch() {
    // Set before the message goes out: if the search answers at once, nullTarget clears the flag,
    // and setting it afterwards would undo that.
    betweenSteps_ = true;
    object().send("searchTarget");
}

void UnitBehaviour::death() {
    looks::setBool(toy.get(), "Death", true);
}

eng::Object* UnitBehaviour::enemyBody(const std::string& name) const {
    tt::toy* info = myInfo.get();
    return info ? kit::bodyNamed(info->attackPot.get(), name) : nullptr;
}

void UnitBehaviour::checkWeight(eng::Object* /*en*/) {
    weightZero();
}

void UnitBehaviour::placeWeight(eng::Object* /*goal*/) {
    if (tt::toy* info = myInfo.get()) info->weight = info->damage;
}

void UnitBehaviour::weightZero() const {
    if (tt::toy* info = myInfo.get()) info->weight = 0;
}

// With 30 lives and damage 50 the weight is 30; with 80 lives it is 50. If the castle, house or
// body cannot be found, the weight keeps its previous value.
void UnitBehaviour::weightLowestOf(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    const std::string& tag = en->tag();
    if (isCastleTag(tag)) {
        if (CastleHub) info->weight = std::min(CastleHub->lives, info->damage);
    } else if (isHouseTag(tag)) {
        if (tt::HouseHub* h = en->getComponent<tt::HouseHub>())
            info->weight = std::min(h->lives, info->damage);
    } else if (eng::Object* enemy = enemyBody(en->name())) {
        enemyInfo = enemy->getComponent<tt::toy>();
        if (tt::toy* e = enemyInfo.get()) info->weight = std::min(e->lives, info->damage);
    }
}

// With base 50, perEnemy -10 and three enemies the weight is 20. There is no floor, so a crowded
// tile can score below zero.
void UnitBehaviour::weightNeighbourhood(eng::Object* goal, int base, int perEnemy) const {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    info->weight = base + perEnemy * kit::enemiesAround(*this, *goal);
}

// Looks the tile up again by its coordinates, so callers work with the board's own tile object and
// not with whatever object the order carried.
eng::Object* UnitBehaviour::destination(eng::Object* tile) const {
    if (!tile) return nullptr;
    eng::Object* dest = board::tileAt(world(), tile->transform().tileX(), tile->transform().tileZ());
    if (!dest)
        world().log().error(object().name() + ": move to " + tile->name() + ", which is no board tile");
    return dest;
}

// Moves only the move object. The body stays where it was, and that gap is what the walk or glide
// then closes.
void UnitBehaviour::standOn(eng::Object& dest) {
    object().setParent(&dest, true);
    transform().setPosition({static_cast<float>(dest.transform().tileX()), kRestHeight,
                             static_cast<float>(dest.transform().tileZ())});
}

void WalkerToy::move(eng::Object* tile) {
    eng::Object* dest = destination(tile);
    eng::Object* body = toy.get();
    movingTile* walk = object().getComponent<movingTile>();
    if (!dest || !body || !walk) return;
    stopAllRoutines();
    // A walk still under way ends where the move object stood; the new one starts from there.
    body->transform().setPosition(transform().position());
    // Must be read before standOn, which replaces the parent with the new tile.
    walk->beforeTile = object().parent();
    standOn(*dest);
    walk->mWalkingSpeed = mWalkingSpeed;
    walk->toy = body;
    walk->moveStart();
}

void WalkerToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (info) weightNeighbourhood(goal, info->damage, -10);
}

void SliderToy::setup() {
    if (!moveToy) moveToy = moving();
}

void SliderToy::move(eng::Object* tile) {
    eng::Object* dest = destination(tile);
    eng::Object* body = toy.get();
    if (!dest || !body) return;
    stopAllRoutines();
    standOn(*dest);
    // Comes after standOn, so transform().position() is already the destination.
    body->transform().lookAt(transform().position());
    if (!moveToy) moveToy = moving();
    startRoutine(moveToy);
}

// One step covers speed times frame time, so 2.5 at 0.016 moves the body 0.04. The loop has no end
// of its own: arrival stops it, and the goal is read anew on each turn, so move can start the same
// routine again.
eng::Routine SliderToy::moving() {
    for (;;) {
        eng::Object* body = toy.get();
        if (body && body->transform().position() != transform().position()) {
            eng::Transform& t = body->transform();
            eng::Vec3 goal = transform().position();
            running(true);
            t.lookAt(goal);
            // Arrival is tested by exact equality, so the last bit is closed by a snap. The step
            // below then goes from the goal to itself and changes nothing, and the next turn takes
            // the arrival branch.
            if (eng::distance(t.position(), goal) < snapDistance) t.setPosition(goal);
            t.setPosition(eng::moveTowards(t.position(), goal, mWalkingSpeed * world().deltaTime()));
        } else {
            if (showRangeOnArrival) object().send("showAttackRange");
            running(false);
            if (eng::Object* here = board::tileUnder(world(), object()))
                board::setLastOccupant(*here, object());
            stopAllRoutines();
        }
        co_await eng::wait(kStep);
    }
}

void SliderToy::running(bool on) {
    looks::setBool(toy.get(), "Run", on);
}

void SliderToy::checkWeight(eng::Object* en) {
    weightLowestOf(en);
}

void SliderToy::placeWeight(eng::Object* /*goal*/) {}

} // namespace tt
