#pragma once
// For the relayed ability matches: the two Worlds of the two-client fixture on one wall clock, each at
// its own frame time with its own jitter (red about 60 fps, blue about 45 fps, each frame ±30 %), and
// a tally, on each client, of the abilities that fired there.
#include "tests/battle/support/hub_match.h"

#include "abilities/baba_toy.h"
#include "abilities/edgar_toy.h"
#include "abilities/mattew_toy.h"
#include "abilities/nero_toy.h"
#include "abilities/rudy_toy.h"
#include "abilities/vincent_toy.h"
#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "services/rooms/local_hub.h"

#include <functional>
#include <map>
#include <random>
#include <string>

namespace tt::testing {

// What fired on one client, counted as it happened (each rising edge once).
struct AbilityTally {
    int boars = 0;       // Vincent's boar released
    int conversions = 0; // a unit that changed sides (Waldo)
    int cages = 0;       // Baba closed a cage
    int dashes = 0;      // Rudy dashed on to a next link
    int chains = 0;      // Nero stayed on his victim's tile for a chain leap
    int disguises = 0;   // Edgar took an attacker's look
    int afterimages = 0; // Matthew left an afterimage
    int tombs = 0;       // a tomb rose (Gili, Jerome, Rudolph)

    bool operator==(const AbilityTally& o) const {
        return boars == o.boars && conversions == o.conversions && cages == o.cages && dashes == o.dashes &&
               chains == o.chains && disguises == o.disguises && afterimages == o.afterimages &&
               tombs == o.tombs;
    }
    std::string text() const {
        return "boars " + std::to_string(boars) + ", conversions " + std::to_string(conversions) +
               ", cages " + std::to_string(cages) + ", dashes " + std::to_string(dashes) + ", chains " +
               std::to_string(chains) + ", disguises " + std::to_string(disguises) + ", afterimages " +
               std::to_string(afterimages) + ", tombs " + std::to_string(tombs);
    }

    // Looks at the World after one of its frames.
    void look(eng::World& w) {
        auto rising = [this](const void* who, int kind, bool now, int& count) {
            bool& was = seen_[{who, kind}];
            if (now && !was) ++count;
            was = now;
        };
        for (auto* v : w.findComponents<VincentToy>(true))
            rising(v, 0, v->released(), boars);
        for (auto* b : w.findComponents<BabaToy>(true))
            rising(b, 1, static_cast<bool>(b->cageTarget), cages);
        for (auto* r : w.findComponents<RudyToy>(true))
            rising(r, 2, r->dashing(), dashes);
        for (auto* n : w.findComponents<NeroToy>(true))
            rising(n, 3, n->nextAttack, chains);
        for (auto* e : w.findComponents<EdgarToy>(true))
            rising(e, 4, e->disguised(), disguises);
        for (auto* m : w.findComponents<MatthewToy>(true))
            rising(m, 5, m->Alter, afterimages);
        for (auto* u : w.findComponents<tt::toy>(true)) {
            rising(u, 6, u->tomb, tombs);
            auto [it, fresh] = sides_.try_emplace(u, u->TeamDir);
            if (!fresh && it->second != u->TeamDir && u->TeamDir != 0) ++conversions;
            it->second = u->TeamDir;
        }
    }

  private:
    std::map<std::pair<const void*, int>, bool> seen_;
    std::map<const void*, int> sides_;
};

struct UnevenClocks {
    TwoClientMatch& m;
    float redFrame = 1.f / 60, blueFrame = 1.f / 45, jitter = 0.3f;
    AbilityTally red, blue;

    explicit UnevenClocks(TwoClientMatch& match, int hubDelayFrames = 3, unsigned seed = 17)
        : m(match), rng_(seed) {
        m.roomHub().setLatencyFrames(hubDelayFrames);
        redDt_ = draw(redFrame);
        blueDt_ = draw(blueFrame);
        redAt_ = redDt_;
        blueAt_ = blueDt_;
    }
    AbilityTally& tally(Side s) { return s == Side::Red ? red : blue; }

    // One frame of whichever World is due first on the wall clock, through the game's own loop: whole
    // ticks as the frame's time allows and the battle's tick gate lets them, so both clients stay in
    // lockstep however their frames fall.
    void step() {
        if (redAt_ <= blueAt_) {
            now_ = redAt_;
            m.red().world().advance(redDt_);
            red.look(m.red().world());
            redDt_ = draw(redFrame);
            redAt_ += redDt_;
        } else {
            now_ = blueAt_;
            m.blue().world().advance(blueDt_);
            blue.look(m.blue().world());
            blueDt_ = draw(blueFrame);
            blueAt_ += blueDt_;
        }
    }
    bool until(const std::function<bool()>& cond, double maxSeconds) {
        const double end = now_ + maxSeconds;
        while (!cond()) {
            if (now_ > end) return false;
            step();
        }
        return true;
    }
    void seconds(double s) {
        until([] { return false; }, s);
    }
    // Side s ends its move phase with the end-turn button a moment in; true once both clients have
    // started the other side's turn, false if that did not come (or the match ended on both first).
    bool endTurn(Side s) {
        auto& c = m.client(s);
        until([&] { return c.hub().countTerm->endTurnOpen(); }, 5);
        c.hub().countTerm->CloseTurn();
        const std::string next(sideWord(otherSide(s)));
        auto started = [&] { return m.bothIn(next); };
        until(
            [&] {
                return started() ||
                       (m.red().hub().state().cycle.ended() && m.blue().hub().state().cycle.ended());
            },
            60);
        return started();
    }

  private:
    float draw(float base) {
        return base * std::uniform_real_distribution<float>(1 - jitter, 1 + jitter)(rng_);
    }
    std::mt19937 rng_;
    double now_ = 0, redAt_ = 0, blueAt_ = 0;
    float redDt_ = 0, blueDt_ = 0;
};

} // namespace tt::testing
