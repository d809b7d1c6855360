// Leaper toys: Nero and Rudolph.
//
// Both move and attack in ballistic arcs (apex 2.5 above the board, gravity 9.8: 1.43 s of arc time
// between two tiles at rest height). The arc's clock runs 1.5 x the scene's for a move leap, 2 x on
// the way out of an attack and 1.6 x on the way home, which starts the tick after the landing out;
// the toys' timing table counts the three in the scene's own steps. The move leap puts the unit on
// its new tile at once; the body arrives at the landing.
//
// Nero. His blow comes at the landing out, by what stands there: castle, enemy unit, house. When
//   the blow took all the target's lives, an enemy stands a knight's jump from the target's tile, the
//   tile holds nothing alive any more, and the target was no castle, no tomb-raiser and no house still
//   standing, he stays on the target's tile and the next link is the next target the attack order
//   gives him (a chain): no leap home, his attack stays open. Otherwise he leaps home and the landing
//   home ends his attack. A move order while a leap is in the air waits for nothing: the leap is a
//   record with its landing tick, the move is another; the first leap's blow is never dropped.
//   Target score: his damage when the candidate's lives reach it, else damage + lives. Destination
//   score: the scan's value less 40 per enemy around.
//
// Rudolph. His stomp comes at the landing out: every enemy unit and house on the 3 x 3 block around
//   the target's tile (if the target is still there), the castle once; then the leap home, whose
//   landing ends his attack. His first lethal hit raises a tomb (as Jerome's: half lives, locked out,
//   rises with 0.7 at the third turn change, removed for good when the tomb falls). A lethal hit on
//   him during his own attack (a dog's bite while he flies home, a counter) raises the tomb in the
//   middle of the attack: the scene stopped his leap there and left the attack open, so the inbox
//   held every relayed call for its full wait. Here the tomb closes the attack record at once: the
//   attack ends exactly once, the leap home is dropped, and nothing is left under way for him.
//   Target score: lowest-of value of the candidate plus that of every enemy thing on its 3 x 3
//   block. Destination score: the scan's value less 40 per enemy around.
//

#include "rules/ability.h"
#include "rules/chess_rules.h"
#include "rules/toys/tomb.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toy_ticks.h"
#include "rules/toys/toys.h"

namespace tt::toys {

namespace {

// What both leapers share: the move leap (the unit is on its new cell at once, the body lands
// kLeapMove later), the attack leap out onto the target and, unless the toy stays, the leap home whose
// landing ends the attack.
class LeaperAbility : public SliderAbility {
  public:
    void move(Step& step, int self, Cell, Cell to) const override {
        // A leap still in the air lands where the new order now says: one landing, never two.
        dropLeap(step, self, "move");
        unit(step, self).doing = Doing::Walking;
        step.schedule(leapOf(step, self, "move", {}, to), ticks::kLeapMove);
    }

    void attack(Step& step, int self, const Target& target) const override {
        if (target.kind == Target::Kind::None) {
            step.finishAttack(self);
            return;
        }
        // The leap is the scene's routine, first stepped in the frame of the order: after a landing,
        // the frame the state counts a tick sooner (Step::clipTicks).
        step.schedule(leapOf(step, self, "out", target, target.cell), step.clipTicks(ticks::kLeapOut));
        Event& e = used(step, self, "leap");
        e.from = unit(step, self).at;
        e.to = target.cell;
    }

    // The blow comes at the landing, not at a hit frame.
    void hitFrame(Step&, int, const Effect&) const override {}

    void effectDue(Step& step, int self, const Effect& e) const override {
        if (e.kind != EffectKind::Leap) return;
        Unit& u = unit(step, self);
        if (e.step == "move") {
            if (u.doing != Doing::Walking) return;
            u.doing = Doing::Idle;
            Event& ev = step.emit(EventKind::WalkEnded);
            ev.unit = self;
            ev.to = e.cell;
        } else if (e.step == "out") {
            if (u.attackFinish || !u.alive()) return;
            if (landedOut(step, self, e.target))
                step.schedule(leapOf(step, self, "home", {}, u.at), ticks::kLeapHome);
        } else if (e.step == "home") {
            step.finishAttack(self); // once: a death during the leap has ended it already
        }
    }

  protected:
    // The blow where the leap out came down. True: fly home and end the attack there; false: the toy
    // has taken over from here.
    virtual bool landedOut(Step& step, int self, const Target& target) const = 0;

    static Effect leapOf(Step& step, int self, std::string_view name, const Target& target, Cell to) {
        return unitEffect(step.state, self, EffectKind::Leap, name, target, to);
    }
    static void dropLeap(Step& step, int self, std::string_view name) {
        std::erase_if(step.state.effects, [&](const Effect& e) {
            return e.unit == self && e.kind == EffectKind::Leap && e.step == name;
        });
    }
};

// --- Nero ---

class NeroAbility : public LeaperAbility {
  public:
    int targetScore(const BattleState& s, int self, const Target& t) const override {
        const int d = unit(s, self).damage;
        const int lives = livesOf(s, self, t);
        if (lives < 0) return 0;
        return lives >= d ? d : d + lives;
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 40 * enemiesAround(s, unit(s, self).side, goal);
    }

  protected:
    bool landedOut(Step& step, int self, const Target& target) const override {
        BattleState& s = step.state;
        const Unit& n = unit(s, self);
        // What stands there now is what the blow finds: the target may have gone since.
        const Target now = s.targetAt(target.cell);
        if (now.kind == Target::Kind::None || now != target || !s.isEnemy(n.side, now)) return true;
        const int lives = livesOf(s, self, now);
        step.strike(now, n.damage, self);
        const Unit& after = unit(s, self);
        const bool chain = lives >= 0 && after.damage >= lives && now.kind != Target::Kind::Castle &&
                           cleared(s, target.cell) && enemyInReach(s, after.side, target.cell) &&
                           after.alive() && !after.lockAttack && !after.attackFinish;
        if (!chain) return true;
        // He stays where the target fell, and the next link is his next target from there.
        unit(step, self).at = target.cell;
        Event& e = used(step, self, "chain");
        e.to = target.cell;
        followUp(step, self);
        return false;
    }

  private:
    static int livesOf(const BattleState& s, int self, const Target& t) {
        switch (t.kind) {
        case Target::Kind::Unit:
            return unit(s, t.unit).lives;
        case Target::Kind::House:
            return s.cell(t.cell).house ? s.cell(t.cell).house->lives : -1;
        case Target::Kind::Castle:
            return s.castle(otherSide(unit(s, self).side)).lives;
        case Target::Kind::None:
            break;
        }
        return -1;
    }
    // Nothing alive is left on the cell: no house still standing, no unit that stood up again as a
    // tomb or took the blow on a shield.
    static bool cleared(const BattleState& s, Cell c) {
        if (s.cell(c).house) return false;
        const Unit* u = s.unitAt(c);
        return !u || !u->alive();
    }
    static bool enemyInReach(const BattleState& s, Side mine, Cell from) {
        for (int i = 0; i < 8; ++i)
            if (enemyAt(s, mine, {from.x + kKnightDx[i], from.z + kKnightDz[i]}).kind != Target::Kind::None)
                return true;
        return false;
    }
};

// --- Rudolph ---

class RudolphAbility : public LeaperAbility {
  public:
    void enabled(Step& step, int self) const override { tomb::enabled(step, self); }
    void death(Step& step, int self) const override { tomb::death(step, self); }
    void turnChange(Step& step, int self) const override { tomb::turnChange(step, self); }

    int targetScore(const BattleState& s, int self, const Target& t) const override {
        const Unit& r = unit(s, self);
        return std::max(0, Ability::lowestOf(s, self, t)) +
               lowestOfCells(s, r.side, blockCells(s, t.cell), r.damage);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 40 * enemiesAround(s, unit(s, self).side, goal);
    }

  protected:
    // The stomp: the 3 x 3 block around the target's cell, if the target is still there.
    bool landedOut(Step& step, int self, const Target& target) const override {
        const Target now = step.state.targetAt(target.cell);
        if (now == target)
            strikeCells(step, self, blockCells(step.state, target.cell), unit(step, self).damage);
        return true;
    }
};

} // namespace

TT_RULES_ABILITY(Nero, NeroAbility)
TT_RULES_ABILITY(Rudolph, RudolphAbility)

void linkLeapers() {}

} // namespace tt::toys
