// Knight toys: Matthew's afterimages and dash, Justin's corner sweep, Hunter's pack.
//
// Matthew. 30 ticks (0.5 s) after each move order, an afterimage of him stands on the tile he left
//   (as it was when the order came): a unit of his side with his stats but 50 lives, move-locked,
//   named after him and a count, that attacks in the attack phases that follow. At every turn start
//   his list of afterimages empties; at the enemy side's turn start the ones made since his side's
//   last turn start vanish (no death, no death clip). A move order within the 30 ticks still leaves
//   the first afterimage, on the tile read when its order came. His attack: the body dashes onto
//   the target and stays there 60 ticks (1 s); the blow is the template's hit frame (27 ticks).
//   Destination score: the scan's value less 10 per enemy around.
//
// Justin. His hit frame (27 ticks) sweeps three tiles toward the target's corner: the direction is
//   the sign of the tile difference on each axis, the three tiles those of the corner pattern; each
//   enemy thing on them is hit, the castle once. Target score: the candidate plus the three tiles.
//   Destination score: the scan's value less 20 per enemy around.
//
// Hunter. He enters with a pack of dogs and a shield: every hit on him, even a lethal one, leaves him
//   at full lives and shielded again while the pack lasts. A hit by an enemy unit sends every dog of
//   the pack at the attacker, each to bite for int(0.4 x his damage), and costs the first dog, which
//   leaves the pack at once and dies back at home. Any other hit (a castle shot, a fire, poison) only
//   starts the first dog's death (36 ticks, its death clip), and a second such hit meanwhile finds
//   the same dog. The hit that finds the pack empty is the last one absorbed; later hits deal their
//   damage. Ranged: shot at 33 ticks, landing a shot's flight later ends his attack.
//   A dog's leap is an effect under way: out (29 ticks from the hit that sends it: an apex 1.2 above
//   the board on a clock twice the scene's), the bite at that landing on the body it was sent at, if
//   it still stands, then home (38 ticks on a 1.6 x clock, from the tick after the bite). Each leap
//   bites once. A hit while the dogs fly does not re-send a dog that is in the air: its leap and its
//   bite stand, and the new order is its next leap, taken once it is home. The scene once restarted
//   the leap in the air, and the first bite was lost. The inbox did not count the flying
//   dogs as unsettled; in the state they are records with their due ticks, part of the hashed value.
//   Target score: the truncated distance to the candidate (2 for every knight's jump). Destination
//   score: his damage less 30 per enemy around.

#include "rules/ability.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toy_ticks.h"
#include "rules/toys/toys.h"

#include <cmath>

namespace tt::toys {

namespace {

// --- Matthew ---

class MatthewAbility : public SliderAbility {
  public:
    static constexpr int kAfterimageLives = 50;
    // Matthew's own marks, and his afterimages'.
    enum Mark { kMaker /* afterimage: its maker's id + 1; Matthew: 0 */, kMade, kListed };

    void enabled(Step& step, int self) const override { unit(step, self).endTermAct = true; }

    void move(Step& step, int self, Cell from, Cell to) const override {
        SliderAbility::move(step, self, from, to);
        if (unit(step, self).marks[kMaker] != 0) return;
        // The afterimage takes the tile as it was left at this order, even if another order follows.
        step.schedule(unitEffect(step.state, self, EffectKind::Ability, "afterimage", {}, from),
                      ticks::kAfterimageDelay);
    }

    void effectDue(Step& step, int self, const Effect& e) const override {
        if (e.step != "afterimage") return;
        BattleState& s = step.state;
        // A tile taken meanwhile keeps what stands there: two things never share a cell.
        if (!unit(s, self).onBoard() || !s.free(e.cell)) return;
        Unit image = unit(s, self);
        image.id = static_cast<int>(s.units.size());
        image.name = "alterMattew" + image.name + "_" + std::to_string(++unit(step, self).marks[kMade]);
        image.at = e.cell;
        image.doing = Doing::Idle;
        image.firstLives = image.lives = kAfterimageLives;
        image.lockMove = true;
        image.marks = {self + 1, 0, 1, 0};
        image.status = StatusStack{};
        image.status.damage = image.damage;
        image.status.moveEnergy = image.moveEnergy;
        s.units.push_back(image);
        Event& ev = step.emit(EventKind::UnitSpawned);
        ev.unit = image.id;
        ev.side = image.side;
        ev.to = image.at;
        ev.text = "afterimage";
    }

    // Every turn start empties his list; the enemy's turn start takes the listed afterimages away
    // (they vanish: no death, no clip).
    void turnStart(Step& step, int self) const override {
        if (unit(step, self).marks[kMaker] != 0) return;
        const bool enemyTurn = step.state.cycle.inTurn() != unit(step, self).side;
        for (Unit& u : step.state.units) {
            if (u.marks[kMaker] != self + 1 || u.marks[kListed] == 0) continue;
            u.marks[kListed] = 0;
            if (!enemyTurn || !u.alive()) continue;
            u.doing = Doing::Gone;
            step.cancel(u.id, EffectKind::Strike);
            Event& e = step.emit(EventKind::UnitRemoved);
            e.unit = u.id;
            e.to = u.at;
            e.text = "vanished";
        }
    }

    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return neighbourhood(s, self, goal, scan, -10);
    }
};

// --- Justin ---

class JustinAbility : public AreaSliderAbility {
  public:
    // The target itself counts on top of the sweep.
    int targetScore(const BattleState& s, int self, const Target& t) const override {
        return std::max(0, Ability::lowestOf(s, self, t)) + AreaSliderAbility::targetScore(s, self, t);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 20 * enemiesAround(s, unit(s, self).side, goal);
    }

  protected:
    // The three tiles toward the target's corner: the signs of the difference pick the corner, the
    // pattern the knight's two jumps and the diagonal between them.
    std::vector<Cell> area(const BattleState& s, Cell from, Cell target) const override {
        static constexpr int kx[3] = {1, 1, 2};
        static constexpr int kz[3] = {2, 1, 1};
        const int tx = (target.x > from.x) - (target.x < from.x);
        const int tz = (target.z > from.z) - (target.z < from.z);
        std::vector<Cell> out;
        for (int i = 0; i < 3; ++i) {
            const Cell c{from.x + tx * kx[i], from.z + tz * kz[i]};
            if (s.onBoard(c)) out.push_back(c);
        }
        return out;
    }
};

// --- Hunter ---

class HunterAbility : public SliderAbility {
  public:
    static constexpr int kDogs = 3;
    static constexpr float kBiteShare = 0.4f;
    // The pack is the dogs first .. kDogs-1; a dog's flags: bit i "dies once home", bit 8+i "dying".
    enum Mark { kFirstLives, kFirstDog, kPackSize, kDogFlags };

    void enabled(Step& step, int self) const override {
        Unit& h = unit(step, self);
        h.react = true;
        h.shield = true;
        h.marks[kFirstLives] = h.firstLives;
        h.marks[kPackSize] = kDogs;
    }

    void react(Step& step, int self, int attacker) const override {
        Unit& h = unit(step, self);
        h.lives = h.marks[kFirstLives];
        h.shield = true;
        const int first = h.marks[kFirstDog];
        if (first >= h.marks[kPackSize]) {
            // The last hit the pack takes for him.
            h.shield = false;
            h.react = false;
            used(step, self, "packGone");
            return;
        }
        if (attacker >= 0 && attacker != self && unit(step, attacker).onBoard() &&
            unit(step, attacker).side != h.side) {
            const int bite = share(h.damage, kBiteShare);
            h.marks[kDogFlags] |= 1 << first;
            h.marks[kFirstDog] = first + 1; // the first dog leaves the pack now; it dies once home
            for (int dog = first; dog < h.marks[kPackSize]; ++dog)
                send(step, self, dog, attacker, bite);
            return;
        }
        // No enemy unit behind the hit: the first dog dies where it stands, and stays first in the
        // pack until its death has played.
        if ((h.marks[kDogFlags] & dying(first)) == 0) startDying(step, self, first);
    }

    void effectDue(Step& step, int self, const Effect& e) const override {
        if (e.kind != EffectKind::DogFlight) return;
        const int dog = e.count;
        if (e.step == "out") {
            if (unit(step, e.target.unit).alive()) {
                Event& ev = used(step, self, "bite");
                ev.other = e.target.unit;
                ev.amount = dog;
                // The bitten unit stands in the attacker's place: nobody is there to strike back at.
                step.hitUnit(e.target.unit, e.amount, e.target.unit);
            }
            Effect home = e;
            home.step = "home";
            step.schedule(home, ticks::kDogHome);
        } else if (e.step == "home") {
            if ((unit(step, self).marks[kDogFlags] & (1 << dog)) != 0 &&
                !flight(step.state, self, dog, "next"))
                startDying(step, self, dog);
        } else if (e.step == "next") {
            // Home at this tick: the order that came while it flew is its next leap.
            dropFlight(step, self, dog, "home");
            leap(step, self, dog, e.target.unit, e.amount);
        } else if (e.step == "dying") {
            for (std::string_view f : {"out", "home", "next"})
                dropFlight(step, self, dog, f);
            Unit& h = unit(step, self);
            if (h.marks[kFirstDog] == dog) h.marks[kFirstDog] = dog + 1;
            Event& ev = used(step, self, "dogDied");
            ev.amount = dog;
        }
    }

    int targetScore(const BattleState& s, int self, const Target& t) const override {
        const Cell at = unit(s, self).at;
        const double dx = t.cell.x - at.x, dz = t.cell.z - at.z;
        return static_cast<int>(std::sqrt(dx * dx + dz * dz));
    }
    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        return neighbourhood(s, self, goal, unit(s, self).damage, -30);
    }

    // The dogs still in the pack.
    static int packLeft(const Unit& h) { return h.marks[kPackSize] - h.marks[kFirstDog]; }

  private:
    static int dying(int dog) { return 1 << (8 + dog); }

    static const Effect* flight(const BattleState& s, int self, int dog, std::string_view step) {
        for (const Effect& e : s.effects)
            if (e.unit == self && e.kind == EffectKind::DogFlight && e.count == dog && e.step == step)
                return &e;
        return nullptr;
    }
    static void dropFlight(Step& step, int self, int dog, std::string_view name) {
        std::erase_if(step.state.effects, [&](const Effect& e) {
            return e.unit == self && e.kind == EffectKind::DogFlight && e.count == dog && e.step == name;
        });
    }

    // A dog in the air keeps its leap and its bite; the new order waits for it to be home. The
    // scene restarted the leap in the air instead, and one client had bitten already.
    static void send(Step& step, int self, int dog, int target, int bite) {
        if ((unit(step, self).marks[kDogFlags] & dying(dog)) != 0) return;
        const Effect* out = flight(step.state, self, dog, "out");
        const Effect* home = flight(step.state, self, dog, "home");
        if (!out && !home) {
            leap(step, self, dog, target, bite);
            return;
        }
        const long homeAt = home ? home->due : out->due + ticks::kDogHome;
        dropFlight(step, self, dog, "next");
        step.schedule(dogOrder(step, self, dog, target, bite, "next"), homeAt - step.state.tick);
    }

    // One dog's flight (or order) at `target`, to bite for `bite`.
    static Effect dogOrder(Step& step, int self, int dog, int target, int bite, std::string_view name) {
        Effect e = unitEffect(step.state, self, EffectKind::DogFlight, name, unitTarget(step.state, target),
                              {}, bite);
        e.count = dog;
        return e;
    }

    static void leap(Step& step, int self, int dog, int target, int bite) {
        if ((unit(step, self).marks[kDogFlags] & dying(dog)) != 0) return;
        step.schedule(dogOrder(step, self, dog, target, bite, "out"), ticks::kDogOut);
        Event& e = used(step, self, "dogLeap");
        e.other = target;
        e.amount = dog;
    }

    static void startDying(Step& step, int self, int dog) {
        unit(step, self).marks[kDogFlags] |= dying(dog);
        Effect d = unitEffect(step.state, self, EffectKind::DogFlight, "dying");
        d.count = dog;
        step.schedule(d, ticks::kDogDeath);
    }
};

} // namespace

TT_RULES_ABILITY(Mattew, MatthewAbility)
TT_RULES_ABILITY(Justin, JustinAbility)
TT_RULES_ABILITY(Hunter, HunterAbility)

void linkKnights() {}

} // namespace tt::toys
