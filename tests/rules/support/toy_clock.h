#pragma once
// Driving a battle state's clock in the toys' tests: run it until something happens, and gather
// what happened on the way.

#include "rules/battle_state.h"
#include "rules/board.h"
#include "rules/chess_rules.h"

#include <algorithm>
#include <string_view>

namespace tt::testing {

// Runs the clock one tick at a time, keeping every event in `seen`, until an event of `kind` (with
// `text`, when given) has come; its tick, or -1 when none came within `limit` ticks.
inline long runUntil(BattleState& s, Events& seen, EventKind kind, std::string_view text = {},
                     long limit = 3000) {
    for (long i = 0; i < limit; ++i) {
        Events now = s.advance(1);
        seen.insert(seen.end(), now.begin(), now.end());
        for (const Event& e : now)
            if (e.kind == kind && (text.empty() || e.text == text)) return e.tick;
    }
    return -1;
}

inline long runUntil(BattleState& s, EventKind kind, std::string_view text = {}, long limit = 3000) {
    Events seen;
    return runUntil(s, seen, kind, text, limit);
}

// Events of `kind` (with `text`, when given) among `events`.
inline int count(const Events& events, EventKind kind, std::string_view text = {}) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
        return e.kind == kind && (text.empty() || e.text == text);
    }));
}

// The relayed move of `unit` to `to` at the price the board asks; the price -1 when the unit cannot
// go there (the call is then refused as it should be).
inline BattleCall moveCall(const BattleState& s, std::string_view unit, Cell to) {
    const Unit* u = s.unitNamed(unit);
    int price = -1;
    if (u) {
        BoardShape shape{s.cubeX, s.cubeZ, [&](int x, int z) { return !s.free(Cell{x, z}); }};
        MoverStats m{u->kind, u->side == Side::Blue ? 1 : -1, u->moveEnergy, u->moveDistance};
        for (const TileOffer& o : reachableTiles(m, u->at, s.energy, shape))
            if (o.cell == to) price = o.price;
    }
    return {"MovingToy",
            u ? u->side : Side::None,
            {CallArg::of(tileName(to)), CallArg::of(std::string(unit)), CallArg::of(price)}};
}

// Whether any effect of the unit is still under way.
inline bool busy(const BattleState& s, int unit) {
    return std::any_of(s.effects.begin(), s.effects.end(), [&](const Effect& e) { return e.unit == unit; });
}

} // namespace tt::testing
