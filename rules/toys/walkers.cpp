// Walker toys of the second set: Walter, Eve, Davod, Gili, Umberto, Waldo, and Vudoz (the template).
//
// Walkers walk their path tile by tile at 2.5 units a second: 24 ticks a straight step, 34 a diagonal
// one. The move order puts the unit on its new tile at once; the body's walk is drawing only.
// Vudoz is the template walker: melee hit frame at 27 ticks; targets all score 0; destination score
// his damage less 10 per enemy around.
//
// Walter. Up to three strikes in one attack phase: after a strike that leaves him alive and unlocked,
//   with fewer than two follow-ups made, he searches again and strikes the next target the attack
//   order gives him (the first at its hit frame, 27 ticks after its order; each follow-up once the
//   swing before has played out, a clip and a tick after that strike); the third strike, or a
//   search that finds nothing, ends his attack once. The turn-change hook resets the count.
//   Destination score: adds to the scan's value his damage for each hit the block around is worth,
//   at most three, and -20 for each further enemy once three are booked.
//
// Eve. Her hit on an enemy unit first nerfs its walk ("wnf", +6 move energy, stacking, also on a
//   killing blow), then deals her damage. Target score: the castle 1, a house 0, a unit its move
//   energy.
//
// Davod. Ranged (shot at 33 ticks, landing a shot's flight later): the landing strikes what the attack named
//   when it started, the castle once. Destination score: his damage less 30 per enemy within his
//   attack distance.
//
// Gili. Tomb and revival, as Jerome's: the first lethal hit leaves a tomb with int(0.5 x first lives)
//   lives; the third turn change with it standing raises her with int(0.7 x first lives); a lethal
//   hit on the tomb removes her for good, once.
//
// Umberto. His hit frame (39 ticks, heavy) chains: from the target, every enemy unit, house and castle
//   part 8-connected to a link becomes a link, each struck once at his full damage, the castle once
//   when any castle part is a link; a link killed by the chain still passes it on. Target score: a
//   walk from link to link (after a find, the rest of the pass looks around the new link), summing
//   lowest-of values. Destination score: the scan's value less 20 per enemy around.
//
// Waldo. At every turn change that reaches him, every enemy pawn on the eight tiles around him changes
//   sides: it is his side's from then on, at full lives, attacking in his side's attack phases (in
//   the one that follows at once when the turn change opened his side's attacks). At once; a pawn is
//   converted once per turn change. Destination score: his damage + 20 per enemy pawn around, - 30
//   per other enemy unit.

#include "rules/ability.h"
#include "rules/castle_skill.h"
#include "rules/toys/tomb.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toy_ticks.h"
#include "rules/toys/toys.h"

#include <algorithm>

namespace tt::toys {

namespace {

// --- Walter ---

class WalterAbility : public WalkerAbility {
  public:
    static constexpr int kFollowUps = 2;   // two more after the first strike
    static constexpr int kBookedHits = 3;  // hits a destination can be worth
    static constexpr int kCrowdCost = -20; // each further enemy beside it
    // kSwinging is set only while a hit frame orders the next strike: that strike is a follow-up.
    enum Mark { kFollowed, kSwinging };

    void enabled(Step& step, int self) const override { unit(step, self).termAct = true; }
    void turnChange(Step& step, int self) const override { unit(step, self).marks[kFollowed] = 0; }

    void hitFrame(Step& step, int self, const Effect& strike) const override {
        if (unit(step, self).attackFinish) return;
        step.strike(strike.target, unit(step, self).damage, self);
        unit(step, self).marks[kSwinging] = 1;
        followUpOrFinish(step, self, kFollowed, kFollowUps);
        unit(step, self).marks[kSwinging] = 0;
    }

    // A follow-up is ordered while the swing before still plays out: its blow falls after that clip.
    void attack(Step& step, int self, const Target& target) const override {
        const Unit& w = unit(step, self);
        if (!w.marks[kSwinging] || target.kind == Target::Kind::None) {
            WalkerAbility::attack(step, self, target);
            return;
        }
        step.schedule(unitEffect(step.state, self, EffectKind::Strike, {}, target, target.cell),
                      ticks::followUpStrike(w.toy));
    }

    // Adds to the score what the block around is worth in blows: one for a target one blow kills,
    // else lives / damage, at most three.
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        const Unit& w = unit(s, self);
        const int d = w.damage;
        int booked = 0, score = scan;
        auto book = [&](int lives) {
            if (booked > kBookedHits - 1 || d <= 0) return false;
            booked += lives < d ? 1 : lives / d;
            return true;
        };
        for (Cell c : blockCells(s, goal)) {
            const Target t = enemyAt(s, w.side, c);
            switch (t.kind) {
            case Target::Kind::Unit:
                if (!book(unit(s, t.unit).lives) && booked >= kBookedHits) score += kCrowdCost;
                break;
            case Target::Kind::Castle:
                book(s.castle(otherSide(w.side)).lives);
                break;
            case Target::Kind::House:
                book(s.cell(c).house->lives);
                break;
            case Target::Kind::None:
                break;
            }
        }
        return score + d * std::min(booked, kBookedHits);
    }
};

// --- Eve ---

class EveAbility : public WalkerAbility {
  public:
    static constexpr int kWalkNerf = 6;

    // The nerf comes before the blow, so it also lands on a unit the blow kills.
    void hitFrame(Step& step, int self, const Effect& strike) const override {
        if (unit(step, self).attackFinish) return;
        if (strike.target.kind == Target::Kind::Unit && unit(step, strike.target.unit).alive()) {
            Unit& v = unit(step, strike.target.unit);
            v.status.affected("wnf", kWalkNerf, v.damage, v.moveEnergy);
            Event& e = step.emit(EventKind::StatusChanged);
            e.unit = v.id;
            e.other = self;
            e.amount = v.moveEnergy;
            e.text = "wnf";
        }
        step.strike(strike.target, unit(step, self).damage, self);
        step.finishAttack(self);
    }

    // She goes for the unit that walks most freely.
    int targetScore(const BattleState& s, int, const Target& t) const override {
        switch (t.kind) {
        case Target::Kind::Castle:
            return 1;
        case Target::Kind::Unit:
            return unit(s, t.unit).moveEnergy;
        default:
            return 0;
        }
    }
};

// --- Davod ---

class DavodAbility : public WalkerAbility {
  public:
    static constexpr int kPerEnemyInReach = -30;
    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        const Unit& d = unit(s, self);
        return d.damage + kPerEnemyInReach * enemiesAround(s, d.side, goal, d.attackDistance);
    }
};

// --- Gili ---

class GiliAbility : public WalkerAbility {
  public:
    void enabled(Step& step, int self) const override { tomb::enabled(step, self); }
    void death(Step& step, int self) const override { tomb::death(step, self); }
    void turnChange(Step& step, int self) const override { tomb::turnChange(step, self); }
};

// --- Umberto ---

class UmbertoAbility : public WalkerAbility {
  public:
    static constexpr int kCrowdCost = -20;

    // The chain: from the target, every enemy thing 8-connected to a link becomes a link and takes
    // the full blow; links found during a pass are scanned in that pass. The castle is hit once.
    void hitFrame(Step& step, int self, const Effect& strike) const override {
        if (unit(step, self).attackFinish) return;
        const Side side = unit(step, self).side;
        const int d = unit(step, self).damage;
        const Target first = step.state.targetAt(strike.target.cell);
        if (first.kind == Target::Kind::None || first != strike.target) {
            step.finishAttack(self);
            return;
        }
        // The links are found on the board as the blow found it: one struck down still passes it on.
        const auto links = lightningChain(first.cell, [&](Cell c) {
            return c == first.cell || enemyAt(step.state, side, c).kind != Target::Kind::None;
        });
        bool castle = false;
        for (const ChainLink& l : links) {
            if (l.from != l.at) {
                Event& e = used(step, self, "chain");
                e.from = l.from;
                e.to = l.at;
            }
            strikeCell(step, self, l.at, d, castle);
        }
        if (castle) step.hitCastle(otherSide(side), d);
        step.finishAttack(self);
    }

    // The estimate walks from link to link: after a find the rest of the pass looks around the new
    // link, so a branching group can score less than the chain deals.
    int targetScore(const BattleState& s, int self, const Target& t) const override {
        const Unit& u = unit(s, self);
        int sum = std::max(0, Ability::lowestOf(s, self, t));
        std::vector<Cell> links{t.cell};
        Cell cur = t.cell;
        for (bool found = true; found;) {
            found = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dz = -1; dz <= 1; ++dz) {
                    const Cell c{cur.x + dx, cur.z + dz};
                    if (std::find(links.begin(), links.end(), c) != links.end()) continue;
                    const Target o = enemyAt(s, u.side, c);
                    if (o.kind == Target::Kind::None) continue;
                    cur = c;
                    links.push_back(c);
                    sum += std::max(0, toys::lowestOf(s, u.side, o, u.damage));
                    found = true;
                }
        }
        return sum;
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan + kCrowdCost * enemiesAround(s, unit(s, self).side, goal);
    }
};

// --- Waldo ---

class WaldoAbility : public WalkerAbility {
  public:
    void enabled(Step& step, int self) const override { unit(step, self).termAct = true; }

    // Every enemy pawn beside him changes sides, at full lives; it attacks with its new side (the
    // turn change's own step decides which units attack next, after this hook).
    void turnChange(Step& step, int self) const override {
        const Unit& w = unit(step, self);
        const Side side = w.side;
        for (Cell c : blockCells(step.state, w.at)) {
            const Target t = enemyAt(step.state, side, c);
            if (t.kind != Target::Kind::Unit || unit(step, t.unit).kind != CHESS_TYPE::PAWN) continue;
            Unit& p = unit(step, t.unit);
            p.side = side;
            p.lives = p.firstLives;
            Event& e = used(step, self, "convert");
            e.other = p.id;
            e.side = side;
            e.to = c;
            abilityOf(p.toy).enabled(step, p.id);
        }
    }

    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        const Unit& w = unit(s, self);
        int score = w.damage;
        for (Cell c : blockCells(s, goal)) {
            const Target t = enemyAt(s, w.side, c);
            if (t.kind == Target::Kind::Unit) score += unit(s, t.unit).kind == CHESS_TYPE::PAWN ? 20 : -30;
        }
        return score;
    }
};

} // namespace

TT_RULES_ABILITY(Walter, WalterAbility)
TT_RULES_ABILITY(Eve, EveAbility)
TT_RULES_ABILITY(Davod, DavodAbility)
TT_RULES_ABILITY(Gili, GiliAbility)
TT_RULES_ABILITY(Umberto, UmbertoAbility)
TT_RULES_ABILITY(Waldo, WaldoAbility)

void linkWalkers() {}

} // namespace tt::toys
