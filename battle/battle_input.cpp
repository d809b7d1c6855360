// The battle hub's per-frame input: castle aim and fire (the player's and the computer's), unit
// selection, move orders, placement, enemy details, the opening zoom and the opponent-left notice.
#include <cmath>

#include "battle/battle_dialogs.h"
#include "battle/battle_fx.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/dash_board_hub.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "services/rooms/room_client.h"

namespace tt {

bool BattleHub::pressing() const {
    return fx::pressing(world());
}

// A running attack or an open chat panel stops aiming and board taps, so a tap meant for the chat
// moves no unit. The zoom and the opponent-left check run on every frame regardless.
void BattleHub::update() {
    const bool press = pressing();
    const bool guard = state_.cycle.attacking() || (ChatBack && ChatBack->activeSelf());
    if (!guard) {
        castleAimFrame(press);
        boardTouchFrame(press);
    }
    zoomFrame();
    opponentLeftFrame();
}

void BattleHub::aimStep() {
    aim.arrowTimer = 0;
    // A player's aim is this client's own and goes out in the call.
    eng::Random& random = world().random();
    // The random tile serves the ElfHeal and UndeadLighting calls; the other two races aim at a
    // live target instead. The max keeps the row span at least one wide: with arrowStartZ and
    // arrowEndZ both 8 the bounds are 8 and 9.
    const int x = random.range(0, CubeX + 1);
    const int z = random.range(aim.arrowStartZ, std::max(aim.arrowStartZ + 1, aim.arrowEndZ));
    const Side s = state_.cycle.inTurn();
    const std::string_view race = ToyMagazine ? ToyMagazine->race(s) : std::string_view();
    // Entries of targetLinePot can refer to objects already gone, so the live ones are gathered
    // first. With none left it returns false and the caller sends nothing.
    auto pickCandidate = [&](int& cx, int& cz) {
        std::vector<eng::Object*> live;
        for (auto& r : aim.targetLinePot)
            if (r) live.push_back(r.get());
        if (live.empty()) return false;
        eng::Object* t = live[static_cast<std::size_t>(random.index(static_cast<int>(live.size())))];
        cx = t->transform().tileX();
        cz = t->transform().tileZ();
        return true;
    };
    int cx = 0, cz = 0;
    if (race == kHuman) {
        if (pickCandidate(cx, cz)) relayCall("HumanArrow", s, cx, cz, bowCount_);
    } else if (race == kElf) {
        // A wait this long keeps castleAimFrame's timer from passing again, so holding on sends no
        // further ElfHeal while the value stands.
        aim.waitingTime = 10000000.f;
        relayCall("ElfHeal", s, x, z);
    } else if (race == kUndead) {
        relayCall("UndeadLighting", s, x, z);
    } else if (race == kGobline) {
        if (pickCandidate(cx, cz)) relayCall("GoblineCannon", s, cx, cz);
    }
}

void BattleHub::fireAim() {
    if (!aim.ArrowReady) return;
    aim.ArrowShot = true;
    const Side s = state_.cycle.inTurn();
    const std::string_view race = ToyMagazine ? ToyMagazine->race(s) : std::string_view();
    // Cleared before the call goes out and tested at the top, so one aim gives one shoot call
    // however many frames reach this method.
    aim.ArrowReady = false;
    if (race == kHuman)
        relayCall("HumanShoot", s);
    else if (race == kElf)
        relayCall("ElfShoot", s);
    else if (race == kUndead)
        relayCall("UndeadShoot", s);
    else if (race == kGobline)
        relayCall("GoblinShoot", s);
}

void BattleHub::castleAimFrame(bool press) {
    const Side local = localSide();
    const Side inTurn = state_.cycle.inTurn();
    const bool myTurn = inTurn != Side::None && inTurn == local;
    if (!myTurn) {
        aim.ArrowReady = false;
        return;
    }
    const float dt = world().deltaTime();
    // With ArrowShot set, a readied aim goes out even while the press lasts. After that fireAim
    // returns at once, so no new aim starts until the flag is cleared.
    if (aim.ArrowShot) {
        fireAim();
        return;
    }
    if (!press) {
        fireAim();
        return;
    }
    eng::Vec3 point;
    eng::Object* hit = fx::rayHit(world(), MainCamera.get(), &point);
    const std::string want(castleTag(local));
    // Sliding off the castle only pauses the aim: ArrowReady and the timer keep their values, and
    // a release still fires.
    if (!hit || hit->tag() != want) return;
    if (aim.targetLinePot.empty()) {
        if (showNotice("notarget"))
            for (int x = 0; x <= CubeX; ++x)
                for (int z = aim.arrowStartZ; z < aim.arrowEndZ; ++z)
                    looks::trigger(tile({x, z}), "green");
        return;
    }
    auto* own = castle(local);
    if (!own || state_.energy < own->arrowEnergy) {
        showNotice("sortageEnergy");
        return;
    }
    aim.ArrowReady = true;
    aim.arrowTimer += dt;
    if (aim.arrowTimer > aim.waitingTime) aimStep();
}

void BattleHub::boardTouchFrame(bool press) {
    if (!press) {
        if (DashBoardHub) DashBoardHub->DeSelect();
        return;
    }
    eng::Vec3 point;
    eng::Object* hit = fx::rayHit(world(), MainCamera.get(), &point);
    if (!hit) return;
    const int row = static_cast<int>(std::trunc(point.z));
    // A held press comes here on every frame, but only its first frame acts, so one tap gives one
    // move, selection or placement.
    if (!fx::pressedThisFrame(world())) return;
    const Side local = localSide();
    const Side inTurn = state_.cycle.inTurn();
    if (hit->tag() == "pointTile") {
        auto* c = hit->getComponent<TileCell>();
        if (c) {
            if (c->useEnergy > state_.energy) {
                c->touched(); // not enough energy: the warning, and the end of the phase when nobody can pay
            } else {
                relayCall("MovingToy", inTurn, hit->name(), c->toy, c->useEnergy);
            }
        }
        // Paid for or not, the offer is over: the tiles lose the pointTile tag, so a later tap
        // cannot be taken for a second move.
        for (int x = 0; x <= CubeX; ++x)
            for (int z = 0; z <= CubeZ; ++z)
                if (auto* t = tile({x, z})) t->setTag("Ground");
        refreshTile();
    } else if (hit->childCount() > 0 || hit->tag() != "Ground") {
        if (inTurn != Side::None && inTurn == local) {
            const std::string want(unitTag(local));
            eng::Object* move = nullptr;
            if (hit->childCount() > 0 && hit->child(0)->tag() == want)
                move = hit->child(0);
            else if (hit->childCount() > 1 && hit->child(1)->tag() == want)
                move = hit->child(1);
            if (move) {
                // The piece under the tile and the unit under the team object are linked by their
                // shared name. A set lockMove or a hidden Hips_jnt rules the unit out; a body
                // without that joint passes.
                auto* body = team(local) ? team(local)->findChild(move->name()) : nullptr;
                auto* u = unitOf(body);
                auto* hips = body ? body->findDescendant("Hips_jnt") : nullptr;
                if (u && !u->lockMove && (!hips || hips->activeSelf())) {
                    refreshTile();
                    looks::play(*body, kToySelect);
                    // A unit on its way off the board has no piece left to search with: nothing to show.
                    move->notify("searchTile");
                }
            }
        }
    } else {
        refreshTile();
        if (local != Side::None && inPlacementHalf(local, row, CubeZ)) {
            PlaceCubeNear(*hit);
        } else {
            showNotice("RestrictArea");
            // The rows that flash are those on the far side of the middle. With a CubeZ of 14,
            // Blue sees rows 8 to 14 and Red rows 0 to 6; row 7 is in neither span.
            const int from = local == Side::Blue ? CubeZ / 2 + 1 : 0;
            const int to = local == Side::Blue ? CubeZ : CubeZ / 2 - 1;
            for (int x = 0; x <= CubeX; ++x)
                for (int z = from; z <= to; ++z)
                    looks::trigger(tile({x, z}), "red");
        }
    }
    // Details of a unit of the side not in turn.
    if (inTurn == Side::None) return;
    // The side not in turn counts as the enemy, whoever is tapping: during the opponent's turn a
    // tap on one's own unit shows its details.
    const Side other = otherSide(inTurn);
    const std::string enemyTag(unitTag(other));
    eng::Object* shown = nullptr;
    if (hit->childCount() >= 2 && hit->child(1)->tag() == enemyTag)
        shown = hit->child(1);
    else if (hit->childCount() >= 1 && hit->child(0)->tag() == enemyTag)
        shown = hit->child(0);
    if (!shown) return;
    eng::Object* nameFrom = hit->childCount() >= 2 ? hit->child(1) : hit->child(0);
    auto* body = team(other) ? team(other)->findChild(nameFrom->name()) : nullptr;
    if (!body) return;
    if (DashBoardHub) DashBoardHub->SelectedToyInfo(1, 0, body);
    if (auto* t = team(other)) looks::play(*t, kToySelect);
}

// Narrows the field of view towards targetFov in steps that grow with the square of the elapsed
// time: at time 0.5 one frame takes off 4.9 * 0.25 = 1.225.
void BattleHub::zoomFrame() {
    if (!zoom_.MainCameraMove || !MainCamera) return;
    const float dt = world().deltaTime();
    float f = fx::fieldOfView(MainCamera.get());
    if (f > zoom_.targetFov && !zoom_.FovBounce) {
        zoom_.time += dt;
        f -= 4.9f * zoom_.time * zoom_.time;
    } else if (f <= zoom_.targetFov) {
        f = zoom_.targetFov;
        zoom_.MainCameraMove = false;
    }
    // Within 8 of the target the time runs backwards, so the steps shrink, and FovBounce keeps the
    // first branch from adding time again. The time stops falling near 0.2, where a step is still
    // about 0.196, so the zoom does not stall short of its end.
    if (f > zoom_.targetFov && f - zoom_.targetFov < 8) {
        if (zoom_.time > 0.2f) zoom_.time -= dt;
        f -= 4.9f * zoom_.time * zoom_.time;
        zoom_.FovBounce = true;
    }
    if (f < zoom_.targetFov) {
        f = zoom_.targetFov;
        zoom_.MainCameraMove = false;
    }
    fx::setFieldOfView(MainCamera.get(), f);
}

void BattleHub::opponentLeftFrame() {
    if (computerMatch() || !ToyMagazine || ToyMagazine->onlyOne) return;
    if (rooms::roomClient(world()).playerCount() != 1) return;
    // Set before the dialog is built, so the notice comes up once and not on each frame that the
    // player count stays at 1.
    ToyMagazine->onlyOne = true;
    if (!Canvas) return;
    auto* d = world().instantiate("Load/userOutBattle", Canvas.get());
    if (!d) return;
    d->transform().localPosition = {0, 0, 0};
    d->transform().localScale = {1, 1, 0};
    if (auto* u = d->getComponent<userOutBattle>()) u->BattleHub = this;
    d->setActive(true);
}

} // namespace tt
