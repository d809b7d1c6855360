// The lobby clock's start, rentals read from their end texts, countdown texts and gauge shares.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lobby/lobby_time.h"

namespace tt {
namespace {

// The check here is EXPECT, not ASSERT, because gtest's ASSERT macros need a function that returns
// void. A text that does not parse marks the test as failed, and the test then goes on with a
// default DateTime.
eng::DateTime at(const char* text) {
    auto t = eng::parseDateTime(text);
    EXPECT_TRUE(t) << text;
    return t.value_or(eng::DateTime{});
}

// Three questions is the limit. A server that would answer on the fourth is never heard, so that
// row ends like the silent one: attempts 3 and the phone's 2030 time.
TEST(LobbyClock, ServerTimeIsAskedAgainThenThePhoneClockStandsIn) {
    struct Case {
        int answersAfter; // the server answers on this question (0: never)
        bool fromServer;
        int attempts;
        const char* start;
    };
    const Case cases[] = {
        {1, true, 1, "2026-06-01 12:00:00"},
        {3, true, 3, "2026-06-01 12:00:00"},
        {0, false, 3, "2030-01-01 00:00:00"},
        {4, false, 3, "2030-01-01 00:00:00"},
    };
    for (const Case& c : cases) {
        int asked = 0;
        ClockStart s = startClock(
            [&]() -> std::optional<eng::DateTime> {
                ++asked;
                if (asked == c.answersAfter) return at("2026-06-01 12:00:00");
                return std::nullopt;
            },
            [] { return at("2030-01-01 00:00:00"); });
        EXPECT_EQ(s.fromServer, c.fromServer) << c.answersAfter;
        EXPECT_EQ(s.attempts, c.attempts) << c.answersAfter;
        // Compares the reported attempts with the calls really made, so startClock can neither
        // miscount nor keep asking after an answer.
        EXPECT_EQ(asked, c.attempts);
        EXPECT_EQ(eng::formatDateTime(s.time), c.start) << c.answersAfter;
    }
}

// Part seconds are dropped, not rounded: 1.99 adds one second and 2.0 adds two, which here also
// carries over midnight into the next day. Negative and NaN elapsed times leave the text at the
// start.
TEST(LobbyClock, TextCountsWholeSecondsFromTheStart) {
    ClockStart s{at("2026-06-01 23:59:58"), true, 1};
    EXPECT_EQ(clockText(s, 0), "2026-06-01 23:59:58");
    EXPECT_EQ(clockText(s, 1.99), "2026-06-01 23:59:59");
    EXPECT_EQ(clockText(s, 2.0), "2026-06-02 00:00:00");
    EXPECT_EQ(clockText(s, -5), "2026-06-01 23:59:58");
    EXPECT_EQ(clockText(s, std::nan("")), "2026-06-01 23:59:58");
}

// An end text that parses makes a rental rented even when it lies in the past; an unreadable or
// all-zero one leaves it not rented with 0 seconds left. Usable means kept, or time still left: an
// end equal to now is already over, while a keep flag of 1 holds with no end or a past one.
TEST(Rental, EndTextsAndKeepFlags) {
    const eng::DateTime now = at("2026-06-01 12:00:00");
    struct Case {
        const char* end;
        int keep;
        bool rented, kept, usable;
        // End minus now, with its sign kept: an end one day ago gives -86400.
        long long left;
    } cases[] = {
        {"2026-06-01 13:00:00", 0, true, false, true, 3600},
        {"2026-06-03 12:00:01", 0, true, false, true, 2 * 86400 + 1},
        {"2026-06-01 12:00:00", 0, true, false, false, 0},
        {"2026-05-31 12:00:00", 0, true, false, false, -86400},
        {"2026-06-01T13:00:00Z", 0, true, false, true, 3600},
        {"0000-00-00 00:00:00", 0, false, false, false, 0},
        {"", 0, false, false, false, 0},
        {"next tuesday", 0, false, false, false, 0},
        {"2026-13-40 99:00:00", 0, false, false, false, 0},
        {"", 1, false, true, true, 0},
        {"2026-05-31 12:00:00", 1, true, true, true, -86400},
    };
    for (const auto& c : cases) {
        Rental r = rentalOf(c.end, c.keep, now);
        EXPECT_EQ(r.rented, c.rented) << c.end;
        EXPECT_EQ(r.kept, c.kept) << c.end;
        // The keep flag is printed too because the empty text and the past date each appear with
        // keep 0 and keep 1.
        EXPECT_EQ(r.usable(), c.usable) << c.end << " keep " << c.keep;
        EXPECT_EQ(r.secondsLeft, c.left) << c.end;
    }
}

// The day part appears from 86400 seconds on, and the hours then start again from 0. Zero,
// negative and NaN inputs all show zeros. Infinity is held at 1e15 seconds: 11574074074 days make
// 999999999993600, and the remaining 6400 seconds are 01 : 46 : 40.
TEST(Countdown, HoursPastADayShowTheDays) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00 : 00 : 00"},
        {-3, "00 : 00 : 00"},
        {std::nan(""), "00 : 00 : 00"},
        {59.9, "00 : 00 : 59"},
        {3661, "01 : 01 : 01"},
        {86399, "23 : 59 : 59"},
        {86400, "1d 00 : 00 : 00"},
        {2 * 86400 + 5 * 3600 + 3 * 60 + 9, "2d 05 : 03 : 09"},
        {std::numeric_limits<double>::infinity(), "11574074074d 01 : 46 : 40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countdownText(c.seconds, "d"), c.text) << c.seconds;
    // The day word comes from the caller and may be multi-byte text; 90000 is one day of 86400
    // plus one hour.
    EXPECT_EQ(countdownText(90000, "일"), "1일 01 : 00 : 00");
}

// A need of zero or less gives an empty gauge, even for 0 of 0. Otherwise the share is held
// between 0 and 1, so 9 of 4 is full and -1 of 4 is empty.
TEST(GaugeFill, ShareWithoutDividingByZero) {
    struct Case {
        int have, need;
        float fill;
    } cases[] = {{0, 0, 0.f}, {5, 0, 0.f}, {5, -2, 0.f}, {1, 4, 0.25f},
                 {4, 4, 1.f}, {9, 4, 1.f}, {-1, 4, 0.f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(gaugeFill(c.have, c.need), c.fill) << c.have << "/" << c.need;
}

} // namespace
} // namespace tt
