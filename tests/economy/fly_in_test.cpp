// How a fly-in splits its amount among its icons: whatever the count, the icons bring exactly the
// amount, so the counter ends on the balance.
#include <gtest/gtest.h>

#include <numeric>

#include "economy/fly_in.h"

namespace tt {
namespace {

TEST(FlyInShares, EveryIconCarriesItsShareAndTogetherTheAmount) {
    struct Case {
        FlyInSplit split;
        int amount, icons;
        std::vector<int> shares;
    } cases[] = {
        // Eleven icons by tenths: ten tenths, then the rest.
        {FlyInSplit::Tenths, 123, 11, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 3}},
        // Any other count by tenths would miss the amount: an even split instead.
        {FlyInSplit::Tenths, 123, 5, {24, 24, 24, 24, 27}},
        {FlyInSplit::Even, 105, 10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 15}},
        {FlyInSplit::Even, 3, 3, {1, 1, 1}},
        {FlyInSplit::Even, 2, 4, {0, 0, 0, 2}},
        // No icons, or fewer than none: only the alert.
        {FlyInSplit::Even, 50, 0, {}},
        {FlyInSplit::Even, 50, -2, {}},
        {FlyInSplit::Tenths, 50, 0, {}},
        // Small experience amounts go one by one; a loss flies nothing.
        {FlyInSplit::Ones, 5, 99, {1, 1, 1, 1, 1}},
        {FlyInSplit::Ones, -3, 99, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.amount << " over " << c.icons);
        const std::vector<int> s = flyInShares(c.split, c.amount, c.icons);
        EXPECT_EQ(s, c.shares);
        if (!s.empty() && c.split != FlyInSplit::Ones) {
            EXPECT_EQ(std::accumulate(s.begin(), s.end(), 0), c.amount);
        }
    }
}

} // namespace
} // namespace tt
