#include "rules/replay_state.h"

#include "rules/battle_calls.h"
#include "rules/ticks.h"

#include <algorithm>

#include <cstdio>
#include <variant>

namespace tt {

namespace {
int index(Side s) {
    return s == Side::Blue ? 1 : 0;
}
} // namespace

BattleCall battleCallOf(const LoggedCall& c) {
    BattleCall b;
    b.name = c.name;
    b.from = c.side;
    for (const rooms::Value& v : c.args) {
        if (auto* i = std::get_if<int>(&v))
            b.args.push_back(CallArg::of(*i));
        else if (auto* f = std::get_if<float>(&v))
            b.args.push_back(CallArg::of(static_cast<int>(*f)));
        else if (auto* t = std::get_if<bool>(&v))
            b.args.push_back(CallArg::of(*t ? 1 : 0));
        else
            b.args.push_back(CallArg::of(std::get<std::string>(v)));
    }
    return b;
}

SideTally tallyOf(const BattleState& s, Side side) {
    SideTally t;
    int received = 0;
    for (const Slot& slot : s.slotsOf(side))
        received += slot.left;
    int placed = 0, standing = 0;
    for (const Unit& u : s.units)
        if (u.side == side) {
            ++placed;
            if (u.alive()) ++standing;
        }
    t.initialUnits = received + placed;
    t.endUnits = received + standing;
    t.castleFirstLives = s.castle(side).firstLives;
    t.castleLives = std::max(0, s.castle(side).lives);
    return t;
}

StateReplay replayState(const CallLog& log, const StatBook& book) {
    StateReplay r;
    BattleState s(setupOf(log, book));
    auto runTo = [&](long tick) {
        while (s.tick < tick) {
            s.advance(1);
            r.tickHashes.push_back(s.hash());
        }
    };
    long last = 0;
    for (const LoggedCall& c : log.calls) {
        if (!findCall(c.name)) {
            ++r.skipped;
            continue;
        }
        // A call takes effect at the start of its tick: after the tick before it has run.
        runTo(c.tick - 1);
        last = c.tick;
        const Events ev = s.apply(battleCallOf(c));
        if (!ev.empty() && ev.front().kind == EventKind::Refused)
            r.refusals.push_back("tick " + std::to_string(c.tick) + " " + ev.front().text);
        else
            ++r.applied;
    }
    // The log stops where the clients stopped; the state's own clock may still have to play out what
    // the last calls started (a blow, a drain, a turn running out). A turn's length after the last call
    // is enough for any of it.
    const long until = last + s.turnTicks + ticks::kAttackDelay + ticks::kNextTurnDelay;
    while (!s.outcome.over && s.tick < until) {
        s.advance(1);
        r.tickHashes.push_back(s.hash());
    }
    r.outcome = s.outcome;
    r.digest = s.hash();
    for (Side side : {Side::Red, Side::Blue})
        r.tally[index(side)] = tallyOf(s, side);
    r.final = std::move(s);
    return r;
}

std::string describe(const StateReplay& r) {
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(r.digest));
    std::string out = "digest " + std::string(digest) + " ticks " + std::to_string(r.final.tick);
    if (r.outcome.over)
        out +=
            " end " + r.outcome.cause + " winner " +
            (r.outcome.winner == Side::None ? std::string("none") : std::string(sideWord(r.outcome.winner)));
    else
        out += " end none";
    out +=
        " castles " + std::to_string(r.tally[0].castleLives) + " " + std::to_string(r.tally[1].castleLives);
    return out;
}

} // namespace tt
