/*
 * Turns a toy's stat record, level and copies into what its card displays, orders captured cards,
 * and prices a level-up. Per-level fields are read through statAt, so a level out of range or a
 * missing field becomes 0 in the figures and lists. The lists levelLists builds have the shape
 * quoteLevelUp needs, and checkLevelUp holds the resulting quote against the player's balances.
 * The functions keep no state between calls.
 */
#include "cards/roster_rules.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "records/field.h"

namespace tt {

int gradeIndex(std::string_view word) {
    for (std::size_t i = 0; i < kGradeWords.size(); ++i)
        if (kGradeWords[i] == word) return static_cast<int>(i);
    return 0;
}

bool isGradeWord(std::string_view word) {
    return std::find(kGradeWords.begin(), kGradeWords.end(), word) != kGradeWords.end();
}

bool ownsToy(int level, int copies) {
    // A toy at level 3 with 0 copies is still owned, since rising spends copies.
    return level > 1 || copies != 0;
}

CardLook cardLook(int level, int copies) {
    if (!ownsToy(level, copies)) return CardLook::NotOwned;
    return level >= kTopToyLevel ? CardLook::Maxed : CardLook::Owned;
}

bool showsLevelUpMarker(int level, int copies, int needCopies) {
    return copies >= needCopies && level <= kTopToyLevel;
}

int statAt(const Vaultmere::ToyStatSd& s, std::string_view prefix, int level) {
    // Level 13 is let through because cardFigures asks for level + 1 on a card at 12.
    if (level < 1 || level > 13) return 0;
    return Vaultmere::getInt(s, Vaultmere::levelField(prefix, level)).valueOr(0);
}

CardFigures cardFigures(const Vaultmere::ToyStatSd& s, int level, int copies, int timeChips) {
    CardFigures f;
    f.level = level;
    f.qt = s.qt;
    f.count = std::to_string(s.qt);
    f.Gcount = copies;
    f.attackDistance = s.attd;
    f.moveDistance = s.mvd;
    f.moveEnergy = std::to_string(s.mve);
    f.live = std::to_string(statAt(s, "liv", level));
    f.damage = std::to_string(statAt(s, "dam", level));
    f.needCard = statAt(s, "count", level);
    f.NneedTime = std::to_string(statAt(s, "needTime", level));
    // On a card at level 5 these read the fields of level 6, while needCard and NneedTime above
    // are the price of the step from 5 to 6.
    f.Nlive = std::to_string(statAt(s, "liv", level + 1));
    f.Ndamage = std::to_string(statAt(s, "dam", level + 1));
    f.nextCard = statAt(s, "count", level + 1);
    f.timechip = timeChips;
    f.grade = s.vs;
    return f;
}

LevelLists levelLists(const Vaultmere::ToyStatSd& s) {
    LevelLists l;
    for (int k = 1; k <= kTopToyLevel; ++k) {
        l.live.push_back(statAt(s, "liv", k));
        l.damage.push_back(statAt(s, "dam", k));
        l.count.push_back(statAt(s, "count", k));
        l.needTime.push_back(statAt(s, "needTime", k));
    }
    return l;
}

int figureOf(std::string_view text) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be the number: "12" gives 12, while "12a", "+5" and a value too large
    // for an int give 0.
    return ec == std::errc() && p == text.data() + text.size() ? v : 0;
}

std::vector<int> rosterOrder(const std::vector<RosterRow>& rows, RosterSort sort) {
    // Each key as a value where larger sorts first.
    auto keys = [sort](const RosterRow& r) -> std::array<int, 5> {
        switch (sort) {
        case RosterSort::Count:
            return {r.count, r.grade, r.level, r.live, r.damage};
        case RosterSort::Level:
            return {r.level, r.grade, r.live, r.damage, 0};
        case RosterSort::Damage:
            return {r.damage, r.grade, r.level, r.live, 0};
        case RosterSort::Live:
            return {r.live, r.grade, r.level, r.damage, 0};
        case RosterSort::MoveEnergy:
            // Negated because the comparison below puts the larger key first: a cost of 2 becomes
            // -2 and comes before -3, so cheap movers lead.
            return {-r.moveEnergy, r.grade, r.level, r.damage, r.live};
        case RosterSort::GradeUp:
            return {r.grade, r.level, r.damage, r.live, 0};
        case RosterSort::GradeDown:
            return {-r.grade, r.level, r.damage, r.live, 0};
        }
        return {};
    };
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const RosterRow &x = rows[a], &y = rows[b];
        if (x.owned != y.owned) return x.owned;
        const auto kx = keys(x), ky = keys(y);
        if (kx != ky) return kx > ky;
        // std::sort may swap rows that compare equal, so the fixed order has to decide between
        // identical keys.
        return x.toyOrder < y.toyOrder;
    });
    return order;
}

std::optional<LevelUpQuote> quoteLevelUp(const LevelLists& lists, int from, int to) {
    if (from < 1 || to <= from || to > kTopToyLevel) return std::nullopt;
    for (const auto* l : {&lists.live, &lists.damage, &lists.count, &lists.needTime})
        if (static_cast<int>(l->size()) < kTopToyLevel) return std::nullopt;
    LevelUpQuote q;
    q.from = from;
    q.to = to;
    // count<n> and needTime<n> take the toy from n to n + 1: the steps from..to-1.
    for (int n = from; n < to; ++n) {
        // From 3 to 6 this adds entries 2, 3 and 4, the prices at levels 3, 4 and 5; the gains
        // below are entry 5 minus entry 2.
        q.needCard += lists.count[n - 1];
        q.needTime += lists.needTime[n - 1];
    }
    q.gainLive = lists.live[to - 1] - lists.live[from - 1];
    q.gainDamage = lists.damage[to - 1] - lists.damage[from - 1];
    return q;
}

LevelUpRefusal checkLevelUp(int copiesHeld, int timeChipsHeld, const LevelUpQuote& q) {
    if (timeChipsHeld < q.needTime) return LevelUpRefusal::LackOfTimeChip;
    if (copiesHeld < q.needCard) return LevelUpRefusal::LackOfToy;
    return LevelUpRefusal::None;
}

std::optional<int> stepTarget(int from, int target, int step) {
    // With from 3 and target 4, a step of -1 gives 3 and is refused, because a target has to stay
    // above from.
    const int next = target + step;
    if (next <= from || next > kTopToyLevel) return std::nullopt;
    return next;
}

} // namespace tt
