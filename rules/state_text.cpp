/*
 * Builds a battle state by carrying out clauses from left to right on a default one. stateFromText
 * splits the text at ';', breaks each clause into words and picks a branch by the first word and
 * the word count; the helpers turn words into sides, cells and numbers, and throw through bad()
 * with the whole clause when one doesn't fit. Units and turns go through the state's own methods,
 * while castles, houses, obstacles and slots are written straight into its data. Order matters: a
 * turn clause depends on the phase that earlier clauses left.
 */
#include "rules/state_text.h"

#include "rules/ability.h"
#include "rules/toy_table.h"

#include <charconv>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tt {

std::string cellText(Cell c) {
    return std::string(1, static_cast<char>('a' + c.x)) + std::to_string(c.z);
}

// Only the form is checked here: "c-1" gives row -1, and cellOf does the board check. The row must
// fill the rest of the text, so "c3x" gives nothing.
std::optional<Cell> cellFromText(std::string_view s) {
    if (s.size() < 2 || s[0] < 'a' || s[0] > 'z') return std::nullopt;
    int z = 0;
    auto [p, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), z);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return Cell{s[0] - 'a', z};
}

namespace {

std::vector<std::string> words(std::string_view clause) {
    std::istringstream in{std::string(clause)};
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// Being noreturn, it lets callers use a parsed value straight after their check.
[[noreturn]] void bad(std::string_view clause) {
    throw std::invalid_argument("cannot read \"" + std::string(clause) + "\"");
}

Side side(const std::string& w, std::string_view clause) {
    const Side s = sideFromWord(w);
    if (s == Side::None) bad(clause);
    return s;
}

Cell cellOf(const BattleState& st, const std::string& w, std::string_view clause) {
    auto c = cellFromText(w);
    if (!c || !st.onBoard(*c)) bad(clause);
    return *c;
}

// The whole word must be an int, so "12x", "+5" and the empty value in "lives=" are refused.
int number(const std::string& w, std::string_view clause) {
    int n = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
    if (ec != std::errc{} || p != w.data() + w.size()) bad(clause);
    return n;
}

struct UnitOptions {
    UnitStats stats{100, 20, 1, 1, 1, 0};
    int level = 1;
    bool shield = false, lockMove = false, lockAttack = false;
};

// `from` is the index of the first word after the clause's fixed ones. A word with '=' is split at
// the first one and needs a number after it; a word without must be one of the three flags.
UnitOptions options(const std::vector<std::string>& w, std::size_t from, std::string_view clause) {
    UnitOptions o;
    for (std::size_t i = from; i < w.size(); ++i) {
        const std::string& t = w[i];
        const auto eq = t.find('=');
        if (eq == std::string::npos) {
            if (t == "shield")
                o.shield = true;
            else if (t == "lockMove")
                o.lockMove = true;
            else if (t == "lockAttack")
                o.lockAttack = true;
            else
                bad(clause);
            continue;
        }
        const std::string key = t.substr(0, eq);
        const int v = number(t.substr(eq + 1), clause);
        if (key == "lives")
            o.stats.lives = v;
        else if (key == "dmg")
            o.stats.damage = v;
        else if (key == "mve")
            o.stats.moveEnergy = v;
        else if (key == "mvd")
            o.stats.moveDistance = v;
        else if (key == "attd")
            o.stats.attackDistance = v;
        else if (key == "lv")
            o.level = v;
        else if (key == "tl")
            o.stats.typel = v;
        else
            bad(clause);
    }
    return o;
}

} // namespace

BattleState stateFromText(std::string_view text) {
    BattleSetup setup;
    BattleState s(setup);
    Events ignored;
    Step step{s, ignored};
    std::size_t start = 0;
    // The last clause moves `start` past the size, which ends the loop. Empty text or a trailing
    // ';' still gets one pass with a blank clause, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view clause = text.substr(start, end - start);
        start = end + 1;
        const auto w = words(clause);
        if (w.empty()) continue;
        const std::string& head = w[0];
        if ((head == "red" || head == "blue") && w.size() >= 3) {
            if (!findToy(w[1])) bad(clause);
            const Side sd = side(head, clause);
            const UnitOptions o = options(w, 3, clause);
            const int id = s.placeUnit(step, sd, w[1], o.level, o.stats, cellOf(s, w[2], clause), -1);
            // Looked up only after placeUnit, whose result is the unit's index in this list.
            Unit& u = s.units[static_cast<std::size_t>(id)];
            // What the text asks for comes on top of what the unit's ability set when it was placed.
            u.shield = u.shield || o.shield;
            u.lockMove = u.lockMove || o.lockMove;
            u.lockAttack = u.lockAttack || o.lockAttack;
        } else if (head == "slot" && w.size() >= 4) {
            if (!findToy(w[2])) bad(clause);
            const UnitOptions o = options(w, 4, clause);
            s.slotsOf(side(w[1], clause)).push_back(Slot{w[2], o.level, number(w[3], clause), o.stats});
        } else if (head == "castle" && w.size() >= 3) {
            CastleState& c = s.castle(side(w[1], clause));
            // Both get the same number, so the castle starts with its full lives.
            c.firstLives = c.lives = number(w[2], clause);
            for (std::size_t i = 3; i < w.size(); ++i) {
                if (w[i].rfind("dmg=", 0) == 0)
                    c.damage = number(w[i].substr(4), clause);
                else if (w[i].rfind("cost=", 0) == 0)
                    c.arrowEnergy = number(w[i].substr(5), clause);
                else if (isRaceWord(w[i]))
                    c.race = w[i];
                else
                    bad(clause);
            }
        } else if (head == "house" && w.size() == 4) {
            const int lives = number(w[3], clause);
            s.cell(cellOf(s, w[2], clause)).house = House{side(w[1], clause), lives, lives};
        } else if (head == "obstacle" && w.size() == 2) {
            s.cell(cellOf(s, w[1], clause)).obstacle = true;
        } else if (head == "placement" && w.size() == 1) {
            s.cycle.start();
            s.timerEnds = s.tick + s.placementTicks;
        } else if ((head == "turn" || head == "attacks") && w.size() == 2) {
            const Side sd = side(w[1], clause);
            // Walks the cycle to the phase asked for. On a fresh state "turn blue" starts the
            // placement, opens and closes red's moves, then begins blue's turn; "attacks red"
            // after "turn red" only closes the moves already open.
            if (s.cycle.phase() == Phase::Waiting) s.cycle.start();
            if (sd == Side::Blue && s.cycle.phase() == Phase::Placement) {
                s.beginTurn(Side::Red, step);
                s.closeMoves(false, step);
            }
            if (s.cycle.phase() == Phase::Placement || s.cycle.phase() == Phase::Attacks)
                s.beginTurn(sd, step);
            // Refuses what the steps above couldn't reach: in "turn red; turn blue" the second
            // clause throws, since red's moves are still open.
            if (s.cycle.phase() != Phase::Moves || s.cycle.inTurn() != sd) bad(clause);
            if (head == "attacks") s.closeMoves(false, step);
        } else if (head == "energy" && w.size() == 2) {
            s.energy = number(w[1], clause);
        } else if (head == "maxTurn" && w.size() == 2) {
            s.maxTurn = number(w[1], clause);
        } else if (head == "seed" && w.size() == 2) {
            // Draws made by earlier clauses stand; later ones come from the new generator. The
            // seed must fit an int.
            s.random = BattleRandom(static_cast<std::uint64_t>(number(w[1], clause)));
        } else {
            bad(clause);
        }
    }
    return s;
}

} // namespace tt
