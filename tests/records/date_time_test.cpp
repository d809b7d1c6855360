/*
 * Turns times into text and back, to the second. The writer has one fixed form; the reader also
 * takes server forms, and returns nothing for text that is no real time. A separate check tells
 * the "no time" texts from real ones.
 */
#include <gtest/gtest.h>

#include "records/date_time.h"

using namespace Vaultmere;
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
    // An offset is taken off: 12:04 at +09:00 is 03:04, and 22:04 at -05:00 is 03:04 the next day.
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
