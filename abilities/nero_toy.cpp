/*
 * Settles each landing of a leap and decides whether another follows. landed strikes the target;
 * if it fell and another enemy is a knight's move away, Nero takes over the tile and searches for
 * the next target, otherwise returning true sends him home. nextAttack marks a chain that is due
 * and is cleared whenever a move or an attack starts.
 */
#include "abilities/nero_toy.h"

#include "abilities/ability_kit.h"
#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "rules/chess_rules.h"

namespace tt {

void NeroToy::move(eng::Object* tile) {
    nextAttack = false;
    Leaper::move(tile);
}

void NeroToy::attack() {
    nextAttack = false; // consumed by this attack (also when a chain's search found nothing before)
    Leaper::attack();
}

bool NeroToy::enemyInReach(int x, int z) const {
    ChessPiece* chess = chessTile.get();
    if (!chess) return false;
    for (int i = 0; i < 8; ++i)
        if (eng::Object* first =
                board::occupant(board::tileAt(world(), x + kKnightDx[i], z + kKnightDz[i]))) {
            const std::string& t = first->tag();
            if (t == chess->enemyTag || t == chess->enCastleTag || t == chess->enHouseTag) return true;
        }
    return false;
}

// Asked after the blow, with the victim's earlier tag and name. Any child of the tile not tagged
// "death" means no; an enemy unit's record, if still found, must also be dying and not a tomb.
bool NeroToy::fell(eng::Object& tile, const std::string& tag, const std::string& name) const {
    ChessPiece* chess = chessTile.get();
    tt::toy* info = myInfo.get();
    if (!chess || !info) return false;
    if (tag == chess->enCastleTag) return false; // a castle never leaves its tiles
    // Nero never lands on a tile that still holds something alive (a shield that took the blow, a
    // tomb that rose, a house still standing).
    for (int i = 0; i < tile.childCount(); ++i) {
        eng::Object* c = tile.child(i);
        if (!c || c->destroyed()) continue;
        if (c->tag() != "death") return false;
    }
    if (tag == chess->enemyTag)
        if (tt::toy* e = kit::unitNamed(info->attackPot.get(), name); e && (e->tomb || !e->dying()))
            return false;
    return true;
}

bool NeroToy::landed(eng::ObjectRef target) {
    eng::Object* body = toy.get();
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!body || !info || !chess) return true;
    eng::Object* victim = target.get();
    eng::Object* tile = victim && !victim->destroyed() ? victim->parent() : nullptr;
    if (victim && tile) {
        // Copied before the blow, because the victim may be retagged by it while the checks below
        // still need the old values.
        const std::string tag = victim->tag(), name = victim->name();
        // Stays -1 when nothing was struck, which rules out a chain; otherwise it holds the lives
        // from before the blow.
        int lives = -1;
        if (tag == chess->enCastleTag && CastleHub) {
            lives = CastleHub->lives;
            CastleHub->attacked(info->damage);
        } else if (tag == chess->enemyTag) {
            if (tt::toy* e = kit::unitNamed(info->attackPot.get(), name)) {
                enemyInfo = e;
                lives = e->lives;
                e->attacked(info->damage, body);
            }
        } else if (tag == chess->enHouseTag) {
            if (auto* h = victim->getComponent<tt::HouseHub>()) {
                lives = h->lives;
                h->attacked(info->damage);
            }
        }
        const int tx = tile->transform().tileX(), tz = tile->transform().tileZ();
        // With 30 damage, a victim that had 30 lives can start a chain and one that had 31 cannot.
        // Nero's own lives and lock are read after the blow, so its consequences for him count
        // too.
        nextAttack = lives >= 0 && info->damage >= lives && enemyInReach(tx, tz) && fell(*tile, tag, name) &&
                     info->lives > 0 && !info->lockAttack;
        if (nextAttack) {
            // He takes the tile before rest is called, since rest lands the body wherever the move
            // object stands.
            standOn(*tile);
            board::setLastOccupant(*tile, object());
            rest();
            info->LookTarget.reset();
            targetEn.reset();
            // The chain's search draws and relays only on the client that chooses this side's attacks;
            // finding nothing, it ends the attack itself.
            attackOpen_ = false;
            followUpSearch();
            if (info->attackFinish) nextAttack = false;
            return false;
        }
    }
    nextAttack = false;
    looks::play(object(), JumpSound);
    return true;
}

void NeroToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    int lives = kit::lowestOf(*this, *en, 1 << 30); // the candidate's lives
    if (lives < 0) return;
    // With damage 50, a candidate with 80 lives scores 50 and one with 30 scores 80, so a kill
    // weighs more; exactly 50 lives still scores 50.
    info->weight = lives >= info->damage ? info->damage : info->damage + lives;
}

void NeroToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    // Two enemies counted around the goal take 80 off, and nothing here stops the weight from
    // going below zero.
    info->weight -= 40 * kit::enemiesAround(*this, *goal);
}

} // namespace tt
