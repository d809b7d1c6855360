#include "rules/replay_state.h"

#include "rules/battle_calls.h"
#include "rules/computer/computer_player.h"
#include "rules/computer/computer_seat.h"
#include "rules/ticks.h"

#include <algorithm>

#include <cstdio>
#include <string>
#include <type_traits>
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

bool battlesOwnCall(std::string_view name) {
    return name == "allPlace" || retiredCall(name);
}

rooms::Args argsOf(const BattleCall& call) {
    rooms::Args args;
    for (const CallArg& a : call.args)
        if (a.isText)
            args.emplace_back(a.text);
        else
            args.emplace_back(a.number);
    return args;
}

LoggedCall loggedComputerCall(long sentAt, const BattleCall& call) {
    return LoggedCall{sentAt + 1, call.from, true, call.name, argsOf(call), true};
}

namespace {

// In a computer match the computer plays again at each moment it acts (the placement's opening, the
// start of its move phase); its calls must be the log's computer calls, one for one.
struct ComputerCheck {
    bool on = false;
    std::vector<LoggedCall> expected;
    std::size_t next = 0;
    bool acting = false;
    std::string missing; // a call the computer made by now that the log does not have

    void look(const BattleState& s) {
        const bool now = computerActs(s);
        if (on && acting && !now) lacks(s);
        if (on && now && !acting) {
            expected.clear();
            next = 0;
            for (const TimedCall& t : computerCalls(s))
                expected.push_back(loggedComputerCall(t.tick, t.call));
        }
        acting = now;
    }
    // The computer's moment is over (or the replay is): every call it planned for a tick that has
    // begun was made; the game voids only what its moment left for later.
    void lacks(const BattleState& s) {
        if (missing.empty() && next < expected.size() && expected[next].tick <= s.tick)
            missing = "the log lacks the computer's call " + said(expected[next]);
    }
    static std::string said(const LoggedCall& l) {
        std::string out = "tick " + std::to_string(l.tick) + " " + l.name;
        for (const rooms::Value& v : l.args)
            out += " " + std::visit(
                             [](const auto& x) {
                                 if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                                     return x;
                                 else
                                     return std::to_string(x);
                             },
                             v);
        return out;
    }
    // Why the logged computer call is not the computer's, or "".
    std::string judge(const LoggedCall& c) {
        if (next >= expected.size())
            return "the log has a computer call the computer does not make: " + said(c);
        const LoggedCall& want = expected[next++];
        if (want.tick == c.tick && want.name == c.name && battleCallOf(want).args == battleCallOf(c).args)
            return "";
        return "the log's computer call " + said(c) + " is not the computer's " + said(want);
    }
};

// The units a side's deck brings to the battle: what the card game granted each slot, or its count.
int unitsOfDeck(const CallLog& log, Side side) {
    int n = 0;
    for (const LoggedSlot& slot : log.slots[index(side)])
        n += slot.placeable >= 0 ? slot.placeable : slot.count;
    return n;
}

} // namespace

SideTally tallyOf(const BattleState& s, Side side, int received) {
    SideTally t;
    int unplaced = 0;
    for (const Slot& slot : s.slotsOf(side))
        unplaced += slot.left;
    int placed = 0, standing = 0;
    for (const Unit& u : s.units)
        if (u.side == side) {
            ++placed;
            if (u.alive()) ++standing;
        }
    t.initialUnits = received >= 0 ? received : unplaced + placed;
    t.endUnits = unplaced + standing;
    t.castleFirstLives = s.castle(side).firstLives;
    t.castleLives = std::max(0, s.castle(side).lives);
    return t;
}

StateReplay replayState(const CallLog& log, const StatBook& book, bool tickHashes, long lastTick,
                        const std::function<void(const BattleState&, const Events&)>& onTick) {
    StateReplay r;
    BattleSetup setup = setupOf(log, book);
    setup.layObstacles = true;
    BattleState s(setup);
    ComputerCheck computer;
    computer.on = log.computer;
    auto runTo = [&](long tick) {
        if (lastTick >= 0) tick = std::min(tick, lastTick);
        while (s.tick < tick) {
            const Events ev = s.advance(1);
            if (tickHashes) r.tickHashes.push_back(s.hash());
            if (onTick) onTick(s, ev);
            computer.look(s);
        }
    };
    long last = 0;
    for (const LoggedCall& c : log.calls) {
        if (!findCall(c.name)) {
            ++r.skipped;
            continue;
        }
        if (lastTick >= 0 && c.tick > lastTick) break; // past what the clients ran
        // A call takes effect at the start of its tick: after the tick before it has run.
        runTo(c.tick - 1);
        if (!computer.missing.empty()) break;
        last = c.tick;
        if (computer.on && c.computer && c.side == Side::Blue && !battlesOwnCall(c.name)) {
            r.computerMismatch = computer.judge(c);
            if (!r.computerMismatch.empty()) break;
        }
        const Events ev = s.apply(battleCallOf(c));
        computer.look(s);
        if (!computer.missing.empty()) break;
        if (!ev.empty() && ev.front().kind == EventKind::Refused)
            r.refusals.push_back("tick " + std::to_string(c.tick) + " " + ev.front().text);
        else
            ++r.applied;
    }
    // The log stops where the clients stopped; the state's own clock plays out what the last calls
    // started and whatever follows with no call (a blow, a drain, idle turns running out to the turn
    // limit), as the scene's replay does.
    const long until = lastTick >= 0 ? lastTick : last + ticks::kRunOnAfterLog;
    while (r.computerMismatch.empty() && computer.missing.empty() && !s.outcome.over && s.tick < until) {
        const Events ev = s.advance(1);
        if (tickHashes) r.tickHashes.push_back(s.hash());
        if (onTick) onTick(s, ev);
        computer.look(s);
    }
    if (computer.acting) computer.lacks(s);
    if (r.computerMismatch.empty()) r.computerMismatch = computer.missing;
    r.outcome = s.outcome;
    r.digest = s.hash();
    for (Side side : {Side::Red, Side::Blue})
        r.tally[index(side)] = tallyOf(s, side, unitsOfDeck(log, side));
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
