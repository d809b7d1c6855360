// Island storage and production over time, and the back end's time texts.
#include "social/island.h"

#include <gtest/gtest.h>

#include "engine/date_time.h"

namespace {

using social::kResourceTuning;
using social::Resource;

const social::ResourceTuning& tuning(Resource r) {
    // The enum's value is the index, so kResourceTuning has to list its rows in the order of
    // Resource.
    return kResourceTuning[static_cast<int>(r)];
}

TEST(IslandRules, CapacityGrowsWithLevel) {
    struct Case {
        Resource r;
        int level, capacity;
    } cases[] = {{Resource::Mine, 1, 12}, {Resource::Grain, 1, 12}, {Resource::House, 1, 12},
                 {Resource::Gas, 1, 12},  {Resource::Mine, 2, 14},  {Resource::Grain, 3, 21}};
    for (const auto& c : cases)
        EXPECT_EQ(social::resourceCapacity(tuning(c.r), c.level), c.capacity) << c.level;
}

TEST(IslandRules, ProductionCountsWholePeriods) {
    // Part of a period makes nothing, as 4.99 minutes show, and negative time gives 0 instead of a
    // negative count. The result is not held to the capacity: Gas at level 1 makes 42 in 30
    // minutes though its capacity is 12.
    struct Case {
        Resource r;
        int level;
        double minutes;
        int made;
    } cases[] = {{Resource::Mine, 1, 12, 2},   {Resource::Mine, 3, 12, 3},  {Resource::Gas, 1, 30, 42},
                 {Resource::Mine, 1, 4.99, 0}, {Resource::Mine, 1, -60, 0}, {Resource::House, 1, 24, 2},
                 {Resource::Grain, 1, 3, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(social::resourceProduced(tuning(c.r), c.level, c.minutes), c.made) << c.minutes;
}

TEST(IslandRules, TimesReadAsUtcWhateverTheZone) {
    // Seoul is nine hours ahead of UTC, so a parser that used the local zone would be off by
    // 32400000 ms. tzset makes the C library read the new TZ.
    setenv("TZ", "Asia/Seoul", 1);
    tzset();
    const auto t = eng::parseIsoMillis("2026-06-01T12:00:00.250Z");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, 1780315200250);
    EXPECT_EQ(eng::formatIsoMillis(*t), "2026-06-01T12:00:00.250Z");
    // Five minutes are 300000 ms, less the 250 ms that t carries.
    EXPECT_EQ(eng::parseIsoMillis("2026-06-01T12:05:00Z").value() - *t, 299750);
    // A time without a zone is UTC too, never the device's.
    EXPECT_EQ(eng::parseIsoMillis("2026-06-01 12:00:00").value(), 1780315200000);
    for (const char* bad : {"", "yesterday", "2026-13-01T00:00:00Z"})
        EXPECT_FALSE(eng::parseIsoMillis(bad)) << bad;
    unsetenv("TZ");
    tzset();
}

TEST(IslandRules, NamesAndTribes) {
    EXPECT_TRUE(social::validIslandName("Isle"));
    EXPECT_TRUE(social::validIslandName("가나다라마바사아자차")); // ten characters
    // Eleven characters fail, while the ten above pass at 30 bytes of UTF-8, so the limit counts
    // characters and not bytes.
    EXPECT_FALSE(social::validIslandName("가나다라마바사아자차카"));
    EXPECT_FALSE(social::validIslandName(""));
    EXPECT_FALSE(social::validIslandName("a\nb"));
    EXPECT_TRUE(social::validTribe("ELF"));
    EXPECT_FALSE(social::validTribe("elf"));
    EXPECT_FALSE(social::validTribe(""));
}

} // namespace
