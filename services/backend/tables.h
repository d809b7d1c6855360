// Names of the back end's player tables and the toy lists their columns are built from.
#pragma once

#include <array>
#include <string_view>

namespace backend {

inline constexpr std::string_view kUserInfo = "userInfo";
inline constexpr std::string_view kUserTicket = "userTicket";
inline constexpr std::string_view kToy = "toy";
inline constexpr std::string_view kToyCastle = "toyCastle";
inline constexpr std::string_view kUserWindow = "userWindow";
inline constexpr std::string_view kChartNum = "chartNum";
inline constexpr std::string_view kCouponNum = "couponNum";
inline constexpr std::string_view kGuildPublic = "guildPublic";

// The 39 toys in the column order of table "toy" (Matthew spelled "Mattew", as the columns are).
inline constexpr std::array<std::string_view, 39> kToyColumnsOrder = {
    "Adam",      "Baba",    "Baxter",  "Bianca", "Charlie", "Dino",    "Edgar",  "Esteban",
    "Eve",       "Farrell", "Davod",   "Gili",   "Vudoz",   "Grace",   "Hunter", "James",
    "Jefferson", "Jerome",  "Justin",  "Mattew", "Murphy",  "Neal",    "Nero",   "Poco",
    "Rania",     "Rex",     "Rudolph", "Rudy",   "Ryan",    "Sabrina", "Tailor", "Umberto",
    "Vincent",   "Waldo",   "Wallace", "Walter", "Yaro",    "Zaza",    "Zeki"};

// The eight rented ("timed") toys, in the order of their "send<Toy>Time" / "send<Toy>Evl" columns.
inline constexpr std::array<std::string_view, 8> kTimedToys = {"Murphy", "Rex",   "Sabrina", "Umberto",
                                                               "Grace",  "Waldo", "Edgar",   "Bianca"};

// Toys that a new account owns (one copy each).
inline constexpr std::array<std::string_view, 8> kStarterToys = {"Adam",    "Baba",  "Esteban", "Eve",
                                                                 "Farrell", "Davod", "Vudoz",   "Justin"};

// The 38 toys of the balance charts, in chart order (row k of the static chart, rows 12k..12k+11 of
// the dynamic chart). Zeki has no chart rows; Matthew keeps its stat-record spelling here.
inline constexpr std::array<std::string_view, 38> kChartToys = {
    "Adam",      "Baba",    "Baxter",  "Bianca",  "Charlie", "Dino",    "Edgar",  "Esteban",
    "Eve",       "Farrell", "Davod",   "Gili",    "Vudoz",   "Grace",   "Hunter", "James",
    "Jefferson", "Jerome",  "Justin",  "Matthew", "Murphy",  "Neal",    "Nero",   "Poco",
    "Rania",     "Rex",     "Rudolph", "Rudy",    "Ryan",    "Sabrina", "Tailor", "Umberto",
    "Vincent",   "Waldo",   "Wallace", "Walter",  "Yaro",    "Zaza"};

} // namespace backend
