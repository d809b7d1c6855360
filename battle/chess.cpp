/*
 * Connects a unit on the board with the chess rules. Enabling a piece finds its toy and sets the
 * enemy tags, which the target searches depend on. A move search passes the unit's stats, the
 * energy left and the board's occupancy to the rules and offers the resulting tiles. An attack
 * search scores each candidate by a message to the move object, reads the score back from the toy
 * and either matches one target or reports the unit finished. Without a toy most of these steps
 * quietly do nothing.
 */
#include "battle/chess.h"

#include "battle/battle_hub.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {

// Side colours of the health bar and the level badge.
constexpr eng::Color kBlueFill = eng::Color::rgb8(0, 182, 238);
constexpr eng::Color kRedFill = eng::Color::rgb8(214, 23, 1);
constexpr eng::Color kBarBack = eng::Color::rgb8(0, 0, 0, 202);

constexpr float kRangeDelay = 1.f;

} // namespace

ChessPiece& addChessPiece(eng::Object& move, CHESS_TYPE kind) {
    switch (kind) {
    case CHESS_TYPE::PAWN:
        return move.addComponent<pawnTile>();
    case CHESS_TYPE::BISHOP:
        return move.addComponent<bishopTile>();
    case CHESS_TYPE::ROOK:
        return move.addComponent<rookTile>();
    case CHESS_TYPE::KNIGHT:
        return move.addComponent<knightTile>();
    case CHESS_TYPE::QUEEN:
        return move.addComponent<queenTile>();
    case CHESS_TYPE::KING:
        return move.addComponent<kingTile>();
    }
    // Reached only by a value outside the six kinds, such as a cast integer; the unit then gets
    // the pawn component.
    return move.addComponent<pawnTile>();
}

// The toy and its TeamDir must be set before this runs. A TeamDir other than 1 or -1 still records
// the kind, but leaves the tags and the health bar as they were. Enabling again after a change of
// side derives both anew.
void ChessPiece::enabled() {
    BattleHub = board::hub(world());
    myInfo = toy ? toy->getComponent<tt::toy>() : nullptr;
    tt::toy* info = myInfo.get();
    if (!info) return;
    info->c_type = kind();
    eng::Color side, fill;
    if (info->TeamDir == 1) {
        enemyTag = "redTile";
        enCastleTag = "redCastle";
        enHouseTag = "redHouse";
        side = looks::kBlueSideColour;
        fill = kBlueFill;
    } else if (info->TeamDir == -1) {
        enemyTag = "blueTile";
        enCastleTag = "blueCastle";
        enHouseTag = "blueHouse";
        side = looks::kRedSideColour;
        fill = kRedFill;
    } else {
        return;
    }
    paintHealthBar(side, fill);
}

// Uses myInfo unchecked, so it may be called only after enabled() has found the toy.
void ChessPiece::paintHealthBar(eng::Color side, eng::Color fill) {
    eng::Object* bar = object().findChild("Healthbar");
    if (!bar) return;
    eng::Object* health = bar->findChild("Health");
    looks::setColor(health, side);
    looks::setColor(bar->findChild("Background"), side);
    if (!health) return;
    eng::Object* guage = health->findChild("guage");
    myInfo->healthColor = guage;
    looks::setColor(guage, fill);
    looks::setColor(health->findChild("guageBack"), kBarBack);
    // A re-enabled unit (taken over by the other side) carries a second badge on top of the first.
    if (world().templates().has("Load/Level")) {
        if (eng::Object* badge = world().instantiate("Load/Level", health)) {
            looks::setColor(badge, side);
            badge->transform().localPosition = {0, -9, 0};
            badge->setAsLastSibling();
            looks::setText(badge->findChild("Level"), std::to_string(myInfo->level));
            badge->setActive(true);
        }
    }
}

Cell ChessPiece::ownCell() const {
    return {transform().tileX(), transform().tileZ()};
}

BoardShape ChessPiece::boardShape() const {
    eng::World& w = world();
    return {board::cubeX(w), board::cubeZ(w), [&w](int x, int z) {
                eng::Object* t = board::tileAt(w, x, z);
                // A missing tile reads as occupied, so the move rules see a gap in the board as
                // blocked.
                return !t || t->childCount() > 0;
            }};
}

// Offers depend on the energy left and the board at the moment of the call. noOffer() runs only
// when the rules return no tile at all.
void ChessPiece::searchTile() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    MoverStats stats{kind(), info->TeamDir, info->moveEnergy, info->moveDistance};
    std::vector<TileOffer> offers =
        reachableTiles(stats, ownCell(), board::energyLeft(world()), boardShape());
    const std::string unitName = toy ? toy->name() : object().name();
    for (const TileOffer& o : offers) {
        eng::Object* t = board::tileAt(world(), o.cell.x, o.cell.z);
        if (!t) continue;
        tile = t;
        board::offerTile(*t, unitName, o.price, object());
    }
    if (offers.empty()) noOffer();
}

// Nothing could be offered: the notice, and the end of the move phase when no own unit could pay a
// step with the energy left (a unit whose step costs exactly the energy left does not count).
void ChessPiece::noOffer() {
    tt::BattleHub* hub = BattleHub.get();
    if (!hub) return;
    hub->showNotice("sortageEnergy");
    eng::Object* own = hub->team(hub->localSide());
    if (!own) return;
    for (int i = 0; i < own->childCount(); ++i) {
        eng::Object* body = own->child(i);
        tt::toy* t = body ? body->getComponent<tt::toy>() : nullptr;
        // With 3 energy left, one unit whose step costs 2 is enough to keep the move phase open.
        if (t && t->moveEnergy < hub->state().energy) return;
    }
    // A team with no units also gets here, since the loop then finds nobody able to pay.
    hub->ChangeTurn();
}

// The order of the result matters: searchTarget() offers candidates in this order and then picks
// among equals by number, so both clients must build the same list.
std::vector<eng::Object*> ChessPiece::candidatesAround(Cell at) const {
    std::vector<eng::Object*> found;
    tt::toy* info = myInfo.get();
    if (!info) return found;
    eng::World& w = world();
    for (Cell c : attackArea(kind(), at, info->attackDistance, board::cubeX(w), board::cubeZ(w))) {
        eng::Object* first = board::occupant(board::tileAt(w, c.x, c.z));
        if (!first) continue;
        const std::string& tag = first->tag();
        if (tag == enemyTag || tag == enCastleTag || tag == enHouseTag) found.push_back(first);
    }
    return found;
}

// Ends in one of two ways: a target is matched, or EndSearch() reports the unit finished so that
// the attack phase is not left waiting for it.
void ChessPiece::searchTarget() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    BestTargets<eng::ObjectRef> best;
    for (eng::Object* candidate : candidatesAround(ownCell())) {
        tile = candidate->parent();
        // The handler of checkWeight must have written info->weight by the time send() returns,
        // because the next line reads it as this candidate's score.
        object().send("checkWeight", candidate->ref());
        best.offer(candidate->ref(), info->weight);
    }
    targetPot = best.kept();
    weight = best.bestScore();
    if (best.empty()) {
        EndSearch();
    } else {
        const eng::ObjectRef& chosen = best.pick([this](int n) {
            return battleRandomOf(world()).range(0, n); // both clients choose alike among equals
        });
        // The chosen reference may no longer lead to an object; the search then ends as if nothing
        // had been found.
        if (eng::Object* target = chosen.get())
            board::matchingTarget(world(), object(), *target);
        else
            EndSearch();
    }
    weight = 0;
    targetPot.clear();
}

void ChessPiece::EndSearch() {
    if (tt::toy* info = myInfo.get()) info->attackFinish = true;
    board::attackTime(world());
}

// Scans from the Goal tile instead of the unit's own cell, so a destination can be scored before
// the unit moves there. Nothing is matched: LookTarget ends on the last candidate in area order
// and keeps its old value when there is none.
void ChessPiece::searchTargetAi(eng::Object* Goal) {
    tt::toy* info = myInfo.get();
    if (!info || !Goal) return;
    for (eng::Object* candidate : candidatesAround({Goal->transform().tileX(), Goal->transform().tileZ()})) {
        tile = candidate->parent();
        object().send("checkWeight", candidate->ref());
        info->LookTarget = candidate;
    }
    weight = 0;
}

// Marks each tile of the area that exists, whether or not anything stands on it.
void ChessPiece::searchTargetMark() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    eng::World& w = world();
    for (Cell c : attackArea(kind(), ownCell(), info->attackDistance, board::cubeX(w), board::cubeZ(w))) {
        if (eng::Object* t = board::tileAt(w, c.x, c.z)) {
            tile = t;
            board::markTarget(*t);
        }
    }
}

// While one display is pending, further requests are dropped, so repeated calls within the delay
// lead to a single SAR().
void ChessPiece::showAttackRange() {
    if (sarange) return;
    sarange = true;
    callLater("SAR", kRangeDelay);
}

void ChessPiece::SAR() {
    // Cleared before the checks, so a display that is skipped below does not block the next
    // request.
    sarange = false;
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    eng::Vec3 at = transform().position();
    // The limit is a squared distance: 1e-10 means 0.00001 units. The range is shown only when the
    // body stands on its move object, not while the two are apart.
    if (eng::sqrDistance(body->transform().position(), at) >= 1e-10f) return;
    // An instance already in the scene is found by its clone name, which keeps a second range from
    // being laid over the first.
    if (world().find("targetShowing(Clone)") || !world().templates().has("Load/targetShowing")) return;
    if (eng::Object* range =
            world().instantiate("Load/targetShowing", {at.x, 0, at.z}, eng::Quat::euler(90, 0, 0))) {
        range->setActive(true);
        looks::setInteger(range, "size", rangeDisplaySize(kind(), info->attackDistance));
    }
}

} // namespace tt
