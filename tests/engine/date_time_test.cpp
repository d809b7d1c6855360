#include <gtest/gtest.h>

#include <optional>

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

// The island's harvest stamps and the server's clock once had a reader of their own, which took some
// of these wrongly and refused others the records hold; every time text now reads here.
TEST(DateTime, MillisecondsReadFromEveryServerForm) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> ms;
    };
    const Case cases[] = {
        {"2026-06-01T12:00:00.250Z", 1780315200250},    {"2026-06-01T12:05:00Z", 1780315500000},
        {"2026-06-01 12:00:00", 1780315200000},         // the records' own form, UTC
        {"2026-06-01T21:00:00.5+09:00", 1780315200500}, // an offset, and a fraction of one digit
        {"2026-02-30T00:00:00Z", std::nullopt},         // no such day (not 2 March)
        {"2026-06-01T12:00:60Z", std::nullopt},         // no 61st second
        {"2026-6-1T12:00:00Z", std::nullopt},           // two digits each, as written
        {"2026-13-01T00:00:00Z", std::nullopt},         {"yesterday", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseIsoMillis(c.text), c.ms) << c.text;
        // The second-precision reader agrees on what reads at all.
        EXPECT_EQ(parseDateTime(c.text).has_value(), c.ms.has_value()) << c.text;
    }
}
