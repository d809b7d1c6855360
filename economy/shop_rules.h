#pragma once
// The shops' exact rules, kept apart from the screens so they can be checked case by case: when the
// rotating offers change, how an offer is drawn, what a balance may buy, how long a rental grows, and
// what each package holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date_time.h"
#include "services/backend/purchases.h"

namespace tt::shop {

// One rotating offer: the item, its currency ("money" or "timeChip"), the price and the count.
struct Offer {
    std::string Stuff;
    std::string Clasify;
    int Cost = 0;
    int Co = 0;
    bool operator==(const Offer&) const = default;
};

inline constexpr int kOfferCount = 6; // three toys, then three castle pieces

// The offers change at 12:00 UTC of the day after the last change (the server draws them, see
// services/backend/shop_rotation.h; the shop counts down to it). The rule is one function of the UTC
// time, so a player's zone or a daylight-saving shift never moves it.
eng::DateTime nextChangeAfter(eng::DateTime changedAt);
// "HH:MM:SS" of the seconds left (hours may run past 24; negative reads 00:00:00).
std::string countdownText(double secondsLeft);

// One rule for every shop: a balance buys a price it reaches (equal buys), never a negative price.
bool affords(std::int64_t balance, std::int64_t price);

// A timed toy's new rental end after a purchase: 3 hours more, counted from the running end, or from
// now when there is no running rental (never rented, ended, or a damaged text).
eng::DateTime extendedRental(std::string_view currentEnd, eng::DateTime now);
bool isTimedToy(std::string_view toy);

// The grade colour of a grade word (black for an unknown word).
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
Rgb gradeColour(std::string_view grade);

// The time-chip bundles sold for money and the number of chips that fly to the counter.
int bundleFlyIn(std::string_view product); // 0 for anything but "TimeAtm", "TimeBag", "TimeChip"
// Money packs fly one sprite per 10 money.
int moneyFlyIn(std::int64_t amount);

// What a package grants: the back end's fixed table, the one it writes from. No grant is ever chosen
// by a name read from a server row.
enum class Package { Starter, ElfPuzzle };
using Grant = backend::Grant;
const std::vector<Grant>& packageGrants(Package p);
std::string_view packageName(Package p); // the back end's name of the pack
std::optional<Package> packageNamed(std::string_view name);
inline constexpr int kPackageMoney = backend::kPackMoney;
inline constexpr int kPackageTimeChips = backend::kPackTimeChips;

// Coupon codes are 18 characters.
inline constexpr std::size_t kCouponLength = 18;
enum class CouponCheck { Ok, Empty, WrongLength };
CouponCheck checkCouponCode(std::string_view code);
// The caption key of a failed redemption by its status code.
const char* couponFailureCaption(std::string_view status);
// A coupon row's pack name to a package; only the starter pack is known.
std::optional<Package> couponPackage(std::string_view packName);

} // namespace tt::shop
