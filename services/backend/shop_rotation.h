// The rotating offer shop's rotation as the server keeps it: one set of offers a player for each
// period of the server's clock, a period running from 12:00 UTC to 12:00 UTC the next day, so a
// player's zone or a daylight-saving shift never moves it and no device's clock picks the offers.
#pragma once

#include <array>
#include <cstdint>

namespace backend {

inline constexpr int kShopOfferCount = 6; // three toys, then three castle pieces
// The draw table each slot's offer comes from (chartNum's columns name the table of the day).
inline constexpr std::array<const char*, kShopOfferCount> kShopOfferTables = {
    "characterShopFirst", "characterShopSecond", "characterShopThird",
    "puzzleShopFirst",    "puzzleShopSecond",    "puzzleShopThird"};
inline constexpr int kShopMoneyShareOf100 = 51; // a drawn offer is priced in money 51 times in 100
// A table that keeps answering unusable cards is asked this often before the slot stays empty.
inline constexpr int kShopTriesPerTable = 3;

inline constexpr std::int64_t kShopChangeHourUtc = 12;
inline constexpr std::int64_t kMsPerDay = 24 * 60 * 60 * 1000;

// The rotation period of a moment (ms since 1970 UTC): day numbers, period d starting at 12:00 UTC of
// day d. Floor division, so moments before 1970 fall in earlier periods too.
inline std::int64_t shopPeriodOf(std::int64_t unixMs) {
    const std::int64_t shifted = unixMs - kShopChangeHourUtc * 60 * 60 * 1000;
    return shifted >= 0 ? shifted / kMsPerDay : -((-shifted + kMsPerDay - 1) / kMsPerDay);
}
// When period `period` begins (ms since 1970 UTC); it ends where the next one begins.
inline std::int64_t shopPeriodStart(std::int64_t period) {
    return period * kMsPerDay + kShopChangeHourUtc * 60 * 60 * 1000;
}

} // namespace backend
