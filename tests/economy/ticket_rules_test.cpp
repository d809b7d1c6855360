// The ticket cores without a World: kinds and names, slot states, lock countdown and its price, draw
// rows checked and merged.
#include "economy/ticket_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tt::TicketKind;

// Only for literals known to parse, since the result is dereferenced unchecked. The unreadable
// texts below go straight to the function under test instead.
eng::DateTime at(const char* text) {
    return *eng::parseDateTime(text);
}

// Names are matched whole against the accepted spellings, which are not regular: "BronzTicket" and
// "BronzeSlot" are known but "BronzeTicket" is not. Tidying the spelling or matching by prefix
// would break these rows; an unknown or empty name gives nullopt.
TEST(TicketRules, EveryNameOfAKindLeadsBackToIt) {
    struct Case {
        const char* name;
        std::optional<TicketKind> kind;
    } cases[] = {{"goldenTicket", TicketKind::Gold},
                 {"GoldenTicket", TicketKind::Gold},
                 {"GoldenSlot", TicketKind::Gold},
                 {"gold", TicketKind::Gold},
                 {"silverTicket", TicketKind::Silver},
                 {"SilverSlot", TicketKind::Silver},
                 {"bronzTicket", TicketKind::Bronze},
                 {"BronzTicket", TicketKind::Bronze},
                 {"BronzeSlot", TicketKind::Bronze},
                 {"bronz", TicketKind::Bronze},
                 {"BronzeTicket", std::nullopt},
                 {"golden", std::nullopt},
                 {"", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(tt::ticketKindNamed(c.name), c.kind) << c.name;
    EXPECT_EQ(tt::ticketKind(TicketKind::Gold).lockHours, 5);
    EXPECT_EQ(tt::ticketKind(TicketKind::Silver).lockHours, 3);
    EXPECT_EQ(tt::ticketKind(TicketKind::Bronze).lockHours, 1);
}

// The lock is looked at before the count, so a locked slot stays Locked with three tickets or with
// none. Once unlocked, a count of zero or below reads as Empty.
TEST(TicketRules, SlotStateFollowsLockFirstThenTickets) {
    struct Case {
        bool locked;
        int held;
        tt::SlotState state;
    } cases[] = {{true, 3, tt::SlotState::Locked},
                 {true, 0, tt::SlotState::Locked},
                 {false, 1, tt::SlotState::Ready},
                 {false, 0, tt::SlotState::Empty},
                 {false, -2, tt::SlotState::Empty}};
    for (const Case& c : cases)
        EXPECT_EQ(tt::slotState(c.locked, c.held), c.state) << c.locked << " " << c.held;
}

// The end is the given opening time plus the kind's lock hours, so 10:00 gives 15:00 for gold,
// 13:00 for silver and 11:00 for bronze.
TEST(TicketRules, LockEndsFromTheOpeningsServerTime) {
    const eng::DateTime ten = at("2026-06-01 10:00:00");
    EXPECT_EQ(tt::lockEndAfterOpening(TicketKind::Gold, ten), "2026-06-01 15:00:00");
    EXPECT_EQ(tt::lockEndAfterOpening(TicketKind::Silver, ten), "2026-06-01 13:00:00");
    EXPECT_EQ(tt::lockEndAfterOpening(TicketKind::Bronze, ten), "2026-06-01 11:00:00");
    // The time left stops at zero once the end is reached. An end that cannot be read also counts
    // as zero, so a bad or blank date does not hold a slot locked.
    struct Case {
        const char* end;
        long long left;
    } cases[] = {{"2026-06-01 11:00:00", 3600}, {"2026-06-01 10:00:00", 0},
                 {"2026-06-01 09:00:00", 0},    {"", 0},
                 {"0000-00-00 00:00:00", 0},    {"soon", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(tt::lockSecondsLeft(c.end, ten), c.left) << c.end;
}

// The hour form needs more than 3600 seconds, so exactly one hour reads 60m while 3601.5 reads 01h
// 00m. Minutes are cut, not rounded: 59 minutes 59.9 seconds stays 59m. Negative and NaN input
// both read 00m.
TEST(TicketRules, CountdownTextShowsHoursOnlyAboveAnHour) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{5 * 3600.0, "05h 00m"}, {3601.5, "01h 00m"}, {3600, "60m"},
                 {59 * 60 + 59.9, "59m"}, {30, "00m"},         {-4, "00m"},
                 {std::nan(""), "00m"}};
    for (const Case& c : cases)
        EXPECT_EQ(tt::lockText(c.seconds), c.text) << c.seconds;
}

// The price is the full price times the share of the lock left, cut to a whole number: 9000 /
// 18000 * 500 = 250, and 35 / 18000 * 500 = 0.97 becomes 0. The result is held between 0 and the
// full price, which is also the answer for an infinite time left.
TEST(TicketRules, SkipPriceFallsWithTheLockAndStaysWithinTheFullPrice) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double left, gain;
        int full, price;
    } cases[] = {
        {18000, 18000, 500, 500},                       // the whole lock left: the full price
        {9000, 18000, 500, 250},  {35, 18000, 500, 0},  // under one money's worth: free
        {0, 18000, 500, 0},       {-60, 18000, 500, 0}, // ended: never pays the player
        {40000, 18000, 500, 500},                       // clock gone back: never above the full price
        {600, 0, 500, 500},       {600, -5, 500, 500},  // no lock length: nothing divides by it
        {inf, 18000, 500, 500},   {600, 18000, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tt::skipPrice(c.left, c.gain, c.full), c.price) << c.left << " / " << c.gain;
}

// Builds a number cell, whose value is carried as text under "N", so the reader has to parse it
// back.
backend::Json cell(int n) {
    return {{"N", std::to_string(n)}};
}
// The text counterpart under "S"; the argument's type picks the overload.
backend::Json cell(const char* s) {
    return {{"S", s}};
}
// One draw row with all five cells present. A row that lacks some of them has to be written out by
// hand, as the last one in the next test is.
backend::Json element(const char* name, int count, int chips, int hours, const char* grade) {
    return {{"name", cell(name)},
            {"count", cell(count)},
            {"timeChip", cell(chips)},
            {"time", cell(hours)},
            {"grade", cell(grade)}};
}

// Eleven rows go in and five stay. Skipped are the unknown name, the castle piece numbered 0, the
// counts of 0 and -3, the negative chips and the row with no count. Bad hours alone do not cost a
// row: they are dropped or capped and the rest is kept.
TEST(TicketRules, DrawRowsAreCheckedBeforeAnythingUsesThem) {
    backend::Json body = {{"elements",
                           {element("Adam", 8, 40, 0, "pawn"),
                            element("Rex", 2, 0, 24, "queen"),
                            element("Adam", 3, 5, 12, "pawn"), // hours on a toy that is not rented
                            element("ucastle7", 1, 10, 0, "castle"),
                            element("Nobody", 1, 0, 0, "pawn"),
                            element("hcastle0", 1, 0, 0, "castle"),
                            element("Eve", 0, 0, 0, "pawn"),
                            element("Eve", -3, 0, 0, "pawn"),
                            element("Eve", 1, -7, 0, "pawn"),
                            element("Murphy", 1, 0, 99999, "king"), // hours capped
                            {{"name", cell("Eve")}, {"grade", cell("pawn")}}}}};
    tt::DrawRead d = tt::readDraw(body);
    // ASSERT, not EXPECT, because the checks below index up to rows[4] and must not run on a
    // shorter list.
    ASSERT_EQ(d.rows.size(), 5u);
    EXPECT_EQ(d.skipped.size(), 6u);
    EXPECT_EQ(d.rows[0].name, "Adam");
    EXPECT_EQ(d.rows[1].time, 24);
    EXPECT_EQ(d.rows[2].time, 0) << "hours on a toy that is not rented are dropped";
    EXPECT_EQ(d.rows[2].count, 3) << "its copies still count";
    EXPECT_EQ(d.rows[3].grade, "castle");
    EXPECT_EQ(d.rows[4].time, tt::kMaxRentalHours);

    // A body with no list to read gives no rows instead of failing: an empty object, a key spelled
    // "element", and text where the array should be.
    EXPECT_TRUE(tt::readDraw(backend::Json::object()).rows.empty());
    EXPECT_TRUE(tt::readDraw({{"element", element("Adam", 1, 0, 0, "pawn")}}).rows.empty());
    EXPECT_TRUE(tt::readDraw({{"elements", "none"}}).rows.empty());
}

// Both Rex rows fold into the first one's place: count 2 + 1 = 3, time 3 + 5 = 8, chips 0 + 4 = 4.
// The grade is not merged; the first row's "queen" stands over the later "other".
TEST(TicketRules, MergeSumsByNameInOrderOfFirstAppearance) {
    std::vector<Vaultmere::RandomList> rows(4);
    rows[0].name = "Rex", rows[0].count = 2, rows[0].time = 3, rows[0].grade = "queen";
    rows[1].name = "hcastle3", rows[1].count = 1, rows[1].timeChip = 10, rows[1].grade = "castle";
    rows[2].name = "Rex", rows[2].count = 1, rows[2].time = 5, rows[2].timeChip = 4, rows[2].grade = "other";
    rows[3].name = "Adam", rows[3].count = 8, rows[3].grade = "pawn";
    auto m = tt::mergeRows(rows);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].name, "Rex");
    EXPECT_EQ(m[0].count, 3);
    EXPECT_EQ(m[0].time, 8);
    EXPECT_EQ(m[0].timeChip, 4);
    EXPECT_EQ(m[0].grade, "queen");
    EXPECT_EQ(m[1].name, "hcastle3");
    EXPECT_EQ(m[2].name, "Adam");
}

} // namespace
