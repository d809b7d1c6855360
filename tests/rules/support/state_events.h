#pragma once
// Reading a battle state's events in tests.
#include "rules/ability.h"
#include "rules/battle_state.h"
#include "rules/toy_table.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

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

// In this test program the named toys fight with the base behaviour of their move style and no
// ability of their own: for tests of the template itself, whatever the toys' own abilities do. The
// switch happens when the tests start, after every toy has registered its own.
inline bool plainBehaviour(std::initializer_list<const char*> toys) {
    class Plain : public ::testing::Environment {
      public:
        explicit Plain(std::vector<std::string> names) : names_(std::move(names)) {}
        void SetUp() override {
            static const WalkerAbility walker;
            static const SliderAbility slider;
            for (const std::string& toy : names_) {
                const ToyEntry* e = findToy(toy);
                registerAbility(toy, e && e->style == MoveStyle::Walker ? static_cast<const Ability&>(walker)
                                                                        : slider);
            }
        }

      private:
        std::vector<std::string> names_;
    };
    ::testing::AddGlobalTestEnvironment(new Plain(std::vector<std::string>(toys.begin(), toys.end())));
    return true;
}

} // namespace tt::testing
