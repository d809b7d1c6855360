/*
 * Turns times, balances, names and status texts into the values the shop shows or acts on. Each
 * function works from its arguments and fixed tables alone, so calls need no order. Unknown words,
 * bad dates and out-of-range numbers end in a fallback such as zero, black or an empty optional
 * rather than an error.
 */
#include "economy/shop_rules.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace tt::shop {

namespace {

std::string twoDigits(long long v) {
    std::string s = std::to_string(v);
    return s.size() == 1 ? "0" + s : s;
}

} // namespace

eng::DateTime nextChangeAfter(eng::DateTime changedAt) {
    using namespace std::chrono;
    // Dropping the time of day first makes the result the same for a whole UTC day: changes at
    // 00:10 and at 23:50 on 5 March both give 12:00 on 6 March.
    const sys_days day = floor<days>(changedAt);
    return eng::DateTime(day + days(1)) + hours(12);
}

std::string countdownText(double secondsLeft) {
    // Written as a negated test so that NaN also ends here, before the cast to an integer.
    if (!(secondsLeft > 0)) return "00:00:00";
    const long long total = static_cast<long long>(std::floor(secondsLeft));
    // 3725.9 seconds floor to 3725 and read 01:02:05; 90000 read 25:00:00, as the hours are not
    // wrapped into days.
    return twoDigits(total / 3600) + ":" + twoDigits(total % 3600 / 60) + ":" + twoDigits(total % 60);
}

bool affords(std::int64_t balance, std::int64_t price) {
    return price >= 0 && balance >= price;
}

eng::DateTime extendedRental(std::string_view currentEnd, eng::DateTime now) {
    using namespace std::chrono;
    std::optional<eng::DateTime> end =
        eng::isNoDateTime(currentEnd) ? std::nullopt : eng::parseDateTime(currentEnd);
    // With now at 10:00, an end of 11:30 becomes 14:30, while an end of 09:00 is ignored and gives
    // 13:00.
    const eng::DateTime from = (end && *end >= now) ? *end : now;
    return from + hours(3);
}

bool isTimedToy(std::string_view toy) {
    static constexpr std::array<std::string_view, 8> kTimed = {"Grace", "Bianca",  "Edgar",   "Waldo",
                                                               "Rex",   "Umberto", "Sabrina", "Murphy"};
    return std::find(kTimed.begin(), kTimed.end(), toy) != kTimed.end();
}

Rgb gradeColour(std::string_view grade) {
    struct Row {
        std::string_view word;
        Rgb c;
    };
    static constexpr std::array<Row, 7> kRows = {{{"pawn", {89, 178, 68}},
                                                  {"rook", {104, 44, 25}},
                                                  {"bishop", {249, 101, 0}},
                                                  {"knight", {71, 108, 176}},
                                                  {"queen", {106, 15, 186}},
                                                  {"king", {221, 221, 34}},
                                                  {"joker", {228, 195, 2}}}};
    for (const Row& r : kRows)
        if (r.word == grade) return r.c;
    return {};
}

int bundleFlyIn(std::string_view product) {
    if (product == "TimeAtm") return 50;
    if (product == "TimeBag") return 20;
    if (product == "TimeChip") return 10;
    return 0;
}

int moneyFlyIn(std::int64_t amount) {
    return amount > 0 ? static_cast<int>(amount / 10) : 0;
}

std::string_view packageName(Package p) {
    return p == Package::Starter ? backend::kStarterPack : backend::kElfPuzzlePack;
}

std::optional<Package> packageNamed(std::string_view name) {
    // Both packages are listed by hand, so a new enum value must be added here before its name can
    // be found.
    for (Package p : {Package::Starter, Package::ElfPuzzle})
        if (packageName(p) == name) return p;
    return std::nullopt;
}

const std::vector<Grant>& packageGrants(Package p) {
    // Relies on the back end's table holding an entry for each name that packageName returns.
    return *backend::packGrants(packageName(p));
}

CouponCheck checkCouponCode(std::string_view code) {
    if (code.empty()) return CouponCheck::Empty;
    return code.size() == kCouponLength ? CouponCheck::Ok : CouponCheck::WrongLength;
}

const char* couponFailureCaption(std::string_view status) {
    if (status == "410") return "coupon.expired";
    if (status == "404" || status == "409") return "coupon.used";
    return "coupon.unstable";
}

std::optional<Package> couponPackage(std::string_view packName) {
    // Coupons give the starter pack only.
    if (packName == backend::kStarterPack) return Package::Starter;
    return std::nullopt;
}

} // namespace tt::shop
