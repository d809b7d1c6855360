#include "battle/match_result.h"

#include <algorithm>

namespace tt {

const RatingTier& tierOfRating(long long rating) {
    const RatingTier* t = &kRatingTiers.front();
    for (const RatingTier& k : kRatingTiers)
        if (rating >= k.from) t = &k;
    return *t;
}

RatingChange rateMatch(int oldRating, int change) {
    long long r = static_cast<long long>(oldRating) + change;
    // Above a tier's start, a loss stops at that start.
    for (auto it = kRatingTiers.rbegin(); it != kRatingTiers.rend(); ++it)
        if (it->from > 0 && oldRating > it->from) {
            r = std::max<long long>(r, it->from);
            break;
        }
    r = std::clamp<long long>(r, 0, 2'000'000'000);
    const RatingTier& t = tierOfRating(r);
    RatingChange c;
    c.rating = static_cast<int>(r);
    c.tier = t.tier;
    c.timeChips = t.chipBase + 2 * static_cast<int>((r - t.from) / t.chipStep);
    return c;
}

int sideIndex(Side s) {
    return s == Side::Blue ? 1 : 0;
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

std::vector<backend::RowUpdate> resultWrite(const MatchResult& r, const ResultRows& rows) {
    static constexpr const char* kCheck[3] = {"checkBronz", "checkSilver", "checkGold"};
    static constexpr const char* kTotal[3] = {"bronz", "silver", "gold"};
    std::vector<backend::RowUpdate> out;
    backend::RowUpdate tickets = backend::update("userTicket", rows.userTicket);
    for (int k = 0; k < 3; ++k)
        if (r.earned[k]) tickets.add(kCheck[k], r.tickets()).add(kTotal[k], r.tickets());
    if (!tickets.ops.empty()) out.push_back(std::move(tickets));

    out.push_back(backend::update("userInfo", rows.userInfo)
                      .set("thumbUp", r.own.rating)
                      .add("timeChip", r.own.timeChips));

    const int o = sideIndex(r.ownSide);
    auto window = backend::update("userWindow", rows.userWindow);
    long long level = 1;
    try {
        level = std::max(1LL, std::stoll(rows.level));
    } catch (...) {
        // a level text that is not a number keeps the profile's lowest level
    }
    window.set("level", level).set("thumbUp", r.own.rating);
    if (r.own.rating > rows.bestRating) window.set("MaxThumbUp", r.own.rating);
    window.add(r.outcome[o] == Outcome::Win ? "win" : r.outcome[o] == Outcome::Lose ? "loose" : "draw", 1);
    window.set("castle", rows.race).set("castleLV", rows.castleLevel);
    for (int k = 0; k < 3; ++k)
        if (r.earned[k]) window.add(kTotal[k], 1);
    static constexpr const char* kSlot[8] = {"first", "second", "third",   "fourth",
                                             "fifth", "sixth",  "seventh", "eighth"};
    for (int i = 0; i < 8; ++i)
        if (!rows.slotNames[i].empty()) window.set(std::string(kSlot[i]) + "Slot", rows.slotNames[i]);
    for (int i = 0; i < 8; ++i)
        if (!rows.slotNames[i].empty()) window.set(std::string(kSlot[i]) + "Lv", rows.slotLevels[i]);
    for (int i = 0; i < 8; ++i)
        if (!rows.slotTags[i].empty()) window.set(std::string(kSlot[i]) + "Tag", rows.slotTags[i]);
    out.push_back(std::move(window));
    return out;
}

} // namespace tt
