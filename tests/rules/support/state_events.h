#pragma once
// Reading a battle state's events in tests.
#include "rules/battle_state.h"

#include <algorithm>
#include <string>

namespace tt::testing {

inline const Event* findEvent(const Events& ev, EventKind k) {
    auto it = std::find_if(ev.begin(), ev.end(), [&](const Event& e) { return e.kind == k; });
    return it == ev.end() ? nullptr : &*it;
}

// Why a step was refused, or "" when it was not.
inline std::string refusal(const Events& ev) {
    const Event* e = findEvent(ev, EventKind::Refused);
    return e ? e->text : "";
}

// Runs the clock one tick at a time until an event of kind `k`: its tick, or -1 within `limit` ticks.
inline long tickOf(BattleState& s, EventKind k, long limit = 2000) {
    for (long i = 0; i < limit; ++i) {
        const Events ev = s.advance(1);
        if (const Event* e = findEvent(ev, k)) return e->tick;
    }
    return -1;
}

} // namespace tt::testing
