/*
 * Keeps one kind of status at a time on a unit and changes the caller's damage and move energy in
 * place. affected() adds a stack and disAffected() takes one off; a new kind first puts back the
 * base value the old one had changed and zeroes its count. Attack buffs and auras count as one
 * kind and share a list. Both methods return what the looks must do.
 */
#include "rules/status_stack.h"

#include <algorithm>

namespace tt {

namespace {
bool isAttackKind(std::string_view s) {
    return s == "atbf" || s == "bianca";
}
} // namespace

// A count of 1 or more only updates the burst; 0 clears the tint and the effects.
StatusLooks StatusStack::endStep(int count) {
    StatusLooks looks;
    if (count == 0) {
        looks.tint = StatusLooks::kCleared;
        looks.clearEffects = true;
    } else if (count >= 1) {
        looks.updateBurst = true;
        looks.burst = count;
    }
    return looks;
}

StatusLooks StatusStack::affected(std::string_view statue, int svalue, int& unitDamage, int& unitMoveEnergy) {
    StatusLooks looks;
    looks.clearEffects = true;
    // myStatue keeps its last kind after the stacks run out, so this capture serves the time
    // before the first status. A later first attack or walk stack renews the base it changes in
    // its own branch.
    if (myStatue.empty()) {
        damage = unitDamage;
        moveEnergy = unitMoveEnergy;
    }
    if (isAttackKind(statue)) {
        myStatue = std::string(statue);
        unitMoveEnergy = moveEnergy;
        walkParts_.clear();
        looks.tint = 0;
        int previous = attackBuff;
        attackBuff = previous + 1;
        walkNuff = 0;
        poisoner = 0;
        if (previous == 0) {
            damage = unitDamage;
            attackParts_.clear();
            looks.showHead = 0;
        } else if (attackBuff >= 2) {
            looks.showHead = 3;
            looks.burst = attackBuff;
        }
        if (statue == "atbf") {
            attackParts_.push_back({false, svalue});
            unitDamage += svalue;
        } else {
            // Recorded before the doubling. From 20, a buff of 12 gives 32 and an aura adds 32 for
            // 64; taking the buff off leaves 52, then the aura 20.
            attackParts_.push_back({true, unitDamage});
            unitDamage *= 2;
        }
    } else if (statue == "wnf") {
        myStatue = "wnf";
        unitDamage = damage;
        attackParts_.clear();
        looks.tint = 1;
        int previous = walkNuff;
        attackBuff = 0;
        walkNuff = previous + 1;
        poisoner = 0;
        if (previous == 0) {
            moveEnergy = unitMoveEnergy;
            walkParts_.clear();
            looks.showHead = 1;
        } else if (walkNuff >= 2) {
            looks.showHead = 4;
            looks.burst = walkNuff;
        }
        walkParts_.push_back(svalue);
        unitMoveEnergy += svalue;
    } else if (statue == "pos") {
        // Poison changes no stats here beyond restoring both bases, so it needs a count but no
        // list.
        myStatue = "pos";
        unitDamage = damage;
        unitMoveEnergy = moveEnergy;
        attackParts_.clear();
        walkParts_.clear();
        looks.tint = 2;
        int previous = poisoner;
        attackBuff = 0;
        walkNuff = 0;
        poisoner = previous + 1;
        if (previous == 0) {
            looks.showHead = 2;
        } else if (poisoner >= 2) {
            looks.showHead = 5;
            looks.burst = poisoner;
        }
    }
    return looks;
}

StatusLooks StatusStack::disAffected(std::string_view statue, int /*svalue*/, int& unitDamage,
                                     int& unitMoveEnergy) {
    if (isAttackKind(statue) && isAttackKind(myStatue)) {
        bool aura = statue == "bianca";
        auto it = std::find_if(attackParts_.rbegin(), attackParts_.rend(),
                               [aura](const Part& p) { return p.aura == aura; });
        if (it == attackParts_.rend()) return {};
        unitDamage -= it->added;
        // erase() takes no reverse iterator: next(it).base() points at the element `it` stands on.
        attackParts_.erase(std::next(it).base());
        attackBuff -= 1;
        return endStep(attackBuff);
    }
    if (statue == "wnf" && myStatue == "wnf") {
        if (walkParts_.empty()) return {};
        unitMoveEnergy -= walkParts_.back();
        walkParts_.pop_back();
        walkNuff -= 1;
        return endStep(walkNuff);
    }
    if (statue == "pos" && myStatue == "pos") {
        if (poisoner <= 0) return {};
        poisoner -= 1;
        return endStep(poisoner);
    }
    return {};
}

} // namespace tt
