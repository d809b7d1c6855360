#include <gtest/gtest.h>

#include "engine/date_time.h"

using namespace eng;
using namespace std::chrono;

TEST(DateTime, FixedFormRoundTripsToTheSecond) {
    DateTime t = sys_days{2026y / December / 26} + 7h + 5min + 9s;
    EXPECT_EQ(formatDateTime(t), "2026-12-26 07:05:09");
    EXPECT_EQ(parseDateTime("2026-12-26 07:05:09"), t);
    DateTime epoch{};
    EXPECT_EQ(parseDateTime(formatDateTime(epoch)), epoch);
}

TEST(DateTime, ServerFormsAreAcceptedAndJunkIsNot) {
    DateTime t = sys_days{2026y / January / 2} + 3h + 4min + 5s;
    EXPECT_EQ(parseDateTime("2026-01-02T03:04:05Z"), t);
    EXPECT_EQ(parseDateTime("2026-01-02T03:04:05.123Z"), t);
    EXPECT_EQ(parseDateTime("2026-01-02T12:04:05+09:00"), t);
    EXPECT_EQ(parseDateTime("2026-01-01T22:04:05-05:00"), t);
    for (const char* bad :
         {"", "0000-00-00 00:00:00", "2026-02-30 00:00:00", "2026-13-01 00:00:00", "2026-01-02 24:00:00",
          "2026-01-02", "2026-1-2 3:4:5", "2026-01-02 03:04:05 ", "2026-01-02 03:04:05+9", "yesterday"})
        EXPECT_FALSE(parseDateTime(bad)) << bad;
    EXPECT_TRUE(isNoDateTime(""));
    EXPECT_TRUE(isNoDateTime(kNoDateTime));
    EXPECT_FALSE(isNoDateTime("2026-01-02 03:04:05"));
}

TEST(DateTime, MillisecondFormAndClockStamps) {
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1798761599999, "2026-12-31T23:59:59.999Z"},
        {951782400001, "2000-02-29T00:00:00.001Z"}, // leap day
        {-1, "1969-12-31T23:59:59.999Z"},           // before 1970 rounds down, never a negative fraction
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatIsoMillis(c.ms), c.text);
        // The millisecond form reads back to the same second.
        EXPECT_EQ(parseDateTime(c.text), floor<seconds>(sys_time<milliseconds>{milliseconds{c.ms}}));
    }
    const system_clock::time_point clock = sys_days{2026y / March / 1} + 1h + 2min + 3s + 999ms;
    EXPECT_EQ(formatDateTime(clock), "2026-03-01 01:02:03");
}
