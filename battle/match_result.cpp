#include "battle/match_result.h"

#include <algorithm>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/toy_magazine.h"
#include "engine/object.h"

namespace tt {

int sideIndex(Side s) {
    return s == Side::Blue ? 1 : 0;
}

SideTally tallyOf(const BattleHub& hub, const ToyMagazine& record, Side s) {
    SideTally t;
    int left = 0;
    for (const auto& p : record.deck(s))
        left += std::max(0, p.sumCount);
    int onBoard = 0;
    if (auto* team = hub.team(s))
        for (int i = 0; i < team->childCount(); ++i)
            onBoard += !team->child(i)->destroyed();
    // Every unit placed was one of the deck's: what the deck held at the start is what is left in it
    // plus what was placed.
    const int placed = hub.state().spawned[s == Side::Red ? 0 : 1];
    t.initialUnits = left + placed;
    t.endUnits = left + onBoard;
    if (auto* c = hub.castle(s)) {
        t.castleFirstLives = c->firstLives;
        t.castleLives = std::max(0, c->lives);
    }
    return t;
}

namespace {

// A share of a whole; nothing to divide by gives 0, so a gauge with no measure never moves.
float share(int part, int whole) {
    return whole > 0 ? static_cast<float>(part) / static_cast<float>(whole) : 0.f;
}

void decide(MatchResult& r, int oldRating) {
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k)
            r.points[s] += r.point[k][s];
    const int red = r.points[0], blue = r.points[1];
    for (int s = 0; s < 2; ++s) {
        const int mine = s == 0 ? red : blue, theirs = s == 0 ? blue : red;
        r.outcome[s] = mine > theirs ? Outcome::Win : mine < theirs ? Outcome::Lose : Outcome::Draw;
        r.thumbs[s] = mine > theirs ? kWinThumbs : mine < theirs ? kLoseThumbs : 0;
    }
    r.own = rateMatch(oldRating, r.thumbs[sideIndex(r.ownSide)]);
}

} // namespace

MatchResult judgeMatch(const SideTally& red, const SideTally& blue, Side own, int oldRating) {
    MatchResult r;
    r.ownSide = own == Side::Blue ? Side::Blue : Side::Red;
    const SideTally* sides[2] = {&red, &blue};
    for (int s = 0; s < 2; ++s) {
        const SideTally& me = *sides[s];
        const SideTally& them = *sides[1 - s];
        const float bronze = share(them.castleFirstLives - them.castleLives, them.castleFirstLives);
        const float silver = share(me.endUnits, me.initialUnits);
        const float gold = share(them.initialUnits - them.endUnits, them.initialUnits);
        r.ratio[0][s] = bronze;
        r.ratio[1][s] = silver;
        r.ratio[2][s] = gold;
        r.point[0][s] = bronze > 0.5f;
        r.point[1][s] = silver > 0.5f && me.castleLives != 0;
        r.point[2][s] = gold > 0.5f;
    }
    const int o = sideIndex(r.ownSide);
    const SideTally& enemy = *sides[1 - o];
    r.earned[0] = enemy.castleFirstLives > 0 && enemy.castleLives == 0; // the ratio is exactly 1
    r.earned[1] = r.point[1][o];
    r.earned[2] = r.point[2][o];
    decide(r, oldRating);
    return r;
}

MatchResult claimedWin(Side own, int oldRating) {
    MatchResult r;
    r.ownSide = own == Side::Blue ? Side::Blue : Side::Red;
    const int o = sideIndex(r.ownSide);
    r.point[0][o] = r.point[1][o] = true;
    r.ratio[0][o] = r.ratio[1][o] = 1.f;
    r.earned[0] = r.earned[1] = true;
    decide(r, oldRating);
    return r;
}

SettleRequest settleRequest(const MatchResult& r, const ResultRows& rows) {
    SettleRequest q;
    const Outcome own = r.outcome[sideIndex(r.ownSide)];
    q.outcome = own == Outcome::Win ? "win" : own == Outcome::Lose ? "lose" : "draw";
    for (int k = 0; k < 3; ++k)
        q.earned[static_cast<std::size_t>(k)] = r.earned[k];
    q.race = rows.race;
    for (std::size_t i = 0; i < rows.slotNames.size(); ++i) {
        if (rows.slotNames[i].empty()) break; // slots are filled in order
        backend::Json slot = {{"name", rows.slotNames[i]}};
        if (!rows.slotTags[i].empty()) slot["tag"] = rows.slotTags[i];
        q.deck.push_back(std::move(slot));
    }
    return q;
}

void applySettled(MatchResult& r, const backend::Json& settled) {
    if (!settled.is_object()) return;
    r.own.rating = settled.value("rating", r.own.rating);
    r.own.tier = settled.value("tier", r.own.tier);
    r.own.timeChips = settled.value("timeChips", r.own.timeChips);
    // A server that judged the match says who won and which tickets came: those replace the board's.
    const int o = sideIndex(r.ownSide);
    const std::string outcome = settled.value("outcome", std::string());
    if (outcome == "win" || outcome == "left" || outcome == "lose" || outcome == "draw") {
        const Outcome own = outcome == "lose"   ? Outcome::Lose
                            : outcome == "draw" ? Outcome::Draw
                                                : Outcome::Win;
        r.outcome[o] = own;
        r.outcome[1 - o] = own == Outcome::Win    ? Outcome::Lose
                           : own == Outcome::Lose ? Outcome::Win
                                                  : Outcome::Draw;
    }
    const auto earned = settled.find("earned");
    if (earned != settled.end() && earned->is_array() && earned->size() == 3)
        for (std::size_t k = 0; k < 3; ++k)
            if ((*earned)[k].is_boolean()) r.earned[k] = (*earned)[k].get<bool>();
}

} // namespace tt
