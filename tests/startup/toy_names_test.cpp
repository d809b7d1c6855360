// One toy, one id: the records' toy table, the chart toy order and the server's column spellings name
// the same toys in the same order, Matthew spelled as each place spells him.
#include "records/toys.h"
#include "services/backend/tables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ToyNames, EveryListAgreesWithTheRecordsTable) {
    auto all = Vaultmere::toys();
    ASSERT_EQ(all.size(), backend::kToyColumnsOrder.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].name, backend::kToyColumnsOrder[i]) << i;
        EXPECT_EQ(Vaultmere::findToy(backend::kToyColumnsOrder[i]), &all[i]);
    }
    for (int k = 0; k < static_cast<int>(backend::kChartToys.size()); ++k) {
        const Vaultmere::ToyInfo* t = Vaultmere::toyByStatIndex(k);
        ASSERT_TRUE(t) << k;
        EXPECT_EQ(t->statName, backend::kChartToys[static_cast<std::size_t>(k)]);
        EXPECT_EQ(Vaultmere::findToy(backend::kChartToys[static_cast<std::size_t>(k)]), t);
    }
    EXPECT_EQ(Vaultmere::findToy("Mattew"), Vaultmere::findToy("Matthew"));
    // The server's timed toys are the record's, Zeki aside (his rental is kept on the device only).
    for (std::string_view t : backend::kTimedToys)
        EXPECT_NE(std::find(Vaultmere::kTimedToys.begin(), Vaultmere::kTimedToys.end(), t),
                  Vaultmere::kTimedToys.end())
            << t;
}

} // namespace
