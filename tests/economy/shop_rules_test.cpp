// The shops' rules case by case: the offers' change time, the countdown, the one balance rule,
// rentals, grade colours and the packages' fixed contents.
#include <gtest/gtest.h>

#include "economy/shop_rules.h"

namespace tt::shop {
namespace {

// The parse result is dereferenced without a check, so pass only literals that parse.
eng::DateTime at(const char* text) {
    return *eng::parseDateTime(text);
}

// The change falls at noon of the following calendar day, not at the next noon to come. At 00:30
// on the 10th that day's own noon is still ahead, yet the answer is noon on the 11th. The last
// rows cross one second past noon, a year's end and a leap day.
TEST(ShopRotation, NextChangeIsNoonUtcOfTheNextDay) {
    struct Case {
        const char* changed;
        const char* next;
    } cases[] = {
        {"2026-03-10 15:30:00", "2026-03-11 12:00:00"}, {"2026-03-10 13:00:00", "2026-03-11 12:00:00"},
        {"2026-03-10 00:30:00", "2026-03-11 12:00:00"}, // 35.5 hours later
        {"2026-03-10 23:59:00", "2026-03-11 12:00:00"}, // 12 hours and 1 minute later
        {"2026-03-11 12:00:01", "2026-03-12 12:00:00"}, {"2026-12-31 18:00:00", "2027-01-01 12:00:00"},
        {"2028-02-28 09:00:00", "2028-02-29 12:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::formatDateTime(nextChangeAfter(at(c.changed))), c.next) << c.changed;
}

// Hours are a running total and do not wrap into days, so 35.5 hours reads 35:30:00. A part of a
// second shows as zero, and a negative remainder is held at zero instead of printing a minus sign.
TEST(ShopRotation, CountdownText) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{20.5 * 3600, "20:30:00"}, {3600, "01:00:00"}, {9 * 3600 + 5 * 60 + 3, "09:05:03"},
                 {35.5 * 3600, "35:30:00"}, {0.4, "00:00:00"},  {-5, "00:00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(countdownText(c.seconds), c.text) << c.seconds;
}

// A balance equal to the price is enough, and a price of zero passes with nothing held. A negative
// price is refused even though 10 >= -1, so a bare comparison of the two numbers would fail the
// last row.
TEST(ShopPrices, OneBalanceRule) {
    struct Case {
        std::int64_t balance, price;
        bool buys;
    } cases[] = {{301, 300, true}, {300, 300, true}, {299, 300, false}, {0, 0, true}, {10, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(affords(c.balance, c.price), c.buys) << c.balance << " " << c.price;
}

// The three hours are added to whichever is later, the current end or now. An end of 08:00
// tomorrow becomes 11:00 tomorrow, while an end that is past, empty or unreadable counts from now,
// 10:00, and gives 13:00.
TEST(ShopPrices, RentalGrowsThreeHours) {
    const eng::DateTime now = at("2026-05-01 10:00:00");
    struct Case {
        const char* end;
        const char* want;
    } cases[] = {
        {"0000-00-00 00:00:00", "2026-05-01 13:00:00"}, {"", "2026-05-01 13:00:00"},
        {"not a date", "2026-05-01 13:00:00"},          {"2026-04-30 09:00:00", "2026-05-01 13:00:00"},
        {"2026-05-01 10:00:00", "2026-05-01 13:00:00"}, {"2026-05-02 08:00:00", "2026-05-02 11:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::formatDateTime(extendedRental(c.end, now)), c.want) << c.end;
    EXPECT_TRUE(isTimedToy("Grace"));
    EXPECT_FALSE(isTimedToy("Adam"));
}

// Grade names match by exact case, so "Pawn" falls through to a default Rgb. The money figure is a
// tenth in whole numbers: 2500 gives 250 and 9 gives 0.
TEST(ShopPrices, GradeColoursAndFlyIns) {
    EXPECT_EQ(gradeColour("pawn"), (Rgb{89, 178, 68}));
    EXPECT_EQ(gradeColour("joker"), (Rgb{228, 195, 2}));
    EXPECT_EQ(gradeColour("Pawn"), (Rgb{}));
    EXPECT_EQ(bundleFlyIn("TimeAtm"), 50);
    EXPECT_EQ(bundleFlyIn("TimeBag"), 20);
    EXPECT_EQ(bundleFlyIn("TimeChip"), 10);
    EXPECT_EQ(bundleFlyIn("MoneySafe"), 0);
    EXPECT_EQ(moneyFlyIn(2500), 250);
    EXPECT_EQ(moneyFlyIn(9), 0);
}

TEST(ShopPackages, FixedContents) {
    // Adds up every grant for one column, so a package that listed a column twice by mistake would
    // show here as a wrong total.
    auto total = [](Package p, const std::string& column) {
        int sum = 0;
        for (const Grant& g : packageGrants(p))
            if (g.column == column) sum += g.amount;
        return sum;
    };
    EXPECT_EQ(total(Package::Starter, "DavodCo"), 20);
    EXPECT_EQ(total(Package::Starter, "WaldoCo"), 10);
    EXPECT_EQ(total(Package::Starter, "sendWaldoEvl"), 1);
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(total(Package::ElfPuzzle, "ecastle" + std::to_string(i)), 2);
    for (Package p : {Package::Starter, Package::ElfPuzzle}) {
        EXPECT_EQ(total(p, "money"), 1000);
        EXPECT_EQ(total(p, "timeChip"), 10000);
    }
    // Of these three names only the starter pack's leads to a package; the others must give
    // nullopt, even the one that resembles the other package's name.
    EXPECT_EQ(couponPackage("StarterPack"), Package::Starter);
    EXPECT_EQ(couponPackage("ElfPuzzlePack"), std::nullopt);
    EXPECT_EQ(couponPackage("Spack_Func"), std::nullopt);
}

// A code must be exactly 18 characters: 17 and 19 both fail, and an empty one has its own result,
// not a wrong length. Statuses 404 and 409 share one caption.
TEST(ShopCoupons, CodeCheckAndMessages) {
    EXPECT_EQ(checkCouponCode(""), CouponCheck::Empty);
    EXPECT_EQ(checkCouponCode("12345678901234567"), CouponCheck::WrongLength);
    EXPECT_EQ(checkCouponCode("123456789012345678"), CouponCheck::Ok);
    EXPECT_EQ(checkCouponCode("1234567890123456789"), CouponCheck::WrongLength);
    EXPECT_STREQ(couponFailureCaption("410"), "coupon.expired");
    EXPECT_STREQ(couponFailureCaption("404"), "coupon.used");
    EXPECT_STREQ(couponFailureCaption("409"), "coupon.used");
    EXPECT_STREQ(couponFailureCaption("500"), "coupon.unstable");
}

} // namespace
} // namespace tt::shop
