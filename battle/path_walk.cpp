/*
 * Walks a unit's body along free tiles to the tile its move object already occupies. moveStart()
 * stops the old walk, checkRoad() fills _path and puts the move object on the target, and the
 * moving() routine then brings the body after it, dropping each tile from the front of _path as it
 * is reached. The caller sets beforeTile first, as the search starts from there.
 */
#include "battle/path_walk.h"

#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "rules/chess_rules.h"

namespace tt {

namespace {
constexpr float kStep = 0.01f;
constexpr float kSnap = 0.06f;
constexpr float kRestHeight = 0.02f;
} // namespace

// Only the settings are copied; the copy starts with no path, no end points and no walk of its
// own.
movingTile::movingTile(const movingTile& o)
    : eng::Component(o), beforeTile(o.beforeTile), mWalkingSpeed(o.mWalkingSpeed), toy(o.toy) {}

void movingTile::moveStart() {
    stopAllRoutines();
    eng::Object* here = object().parent();
    checkRoad(beforeTile.get(), here);
}

void movingTile::checkRoad(eng::Object* startSite, eng::Object* targetSite) {
    _path.clear();
    startPoint = startSite;
    endPoint = targetSite;
    if (!targetSite) return;
    eng::World& w = world();
    Cell target{targetSite->transform().tileX(), targetSite->transform().tileZ()};
    Cell start = startSite ? Cell{startSite->transform().tileX(), startSite->transform().tileZ()} : target;
    // The move object already stands on the target; the search counts the target as free.
    BoardShape shape{board::cubeX(w), board::cubeZ(w), [&w](int x, int z) {
                         eng::Object* t = board::tileAt(w, x, z);
                         return !t || t->childCount() > 0;
                     }};
    for (Cell c : walkPath(start, target, shape)) {
        eng::Object* t = board::tileAt(w, c.x, c.z);
        _path.push_back(t ? eng::ObjectRef(t) : eng::ObjectRef(targetSite));
    }
    transform().setPosition({static_cast<float>(target.x), kRestHeight, static_cast<float>(target.z)});
    if (!moveToy_) moveToy_ = moving();
    startRoutine(moveToy_);
}

eng::Routine movingTile::moving() {
    for (;;) {
        eng::Object* body = toy.get();
        eng::Object* next = _path.empty() ? nullptr : _path.front().get();
        // The positions are compared exactly, which works because a body within kSnap of a tile is
        // set right on it. A body already exactly on the front tile also takes the branch below
        // that ends the walk.
        if (body && next && body->transform().position() != next->transform().position()) {
            eng::Transform& t = body->transform();
            eng::Vec3 goal = next->transform().position();
            looks::setBool(body, "Run", true);
            t.lookAt(goal);
            t.setPosition(eng::moveTowards(t.position(), goal, mWalkingSpeed * world().deltaTime()));
            if (eng::distance(t.position(), goal) < kSnap) {
                t.setPosition(goal);
                _path.erase(_path.begin());
            }
        } else {
            object().send("showAttackRange");
            if (body) {
                looks::setBool(body, "Run", false);
                body->transform().setPosition(transform().position());
            }
            if (eng::Object* here = board::tileUnder(world(), object()))
                board::setLastOccupant(*here, object());
            // The loop has no exit of its own; this ends it.
            stopAllRoutines();
        }
        co_await eng::wait(kStep);
    }
}

} // namespace tt
