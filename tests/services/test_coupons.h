#pragma once
// The plain codes of the coupons data/backend/coupons.json ships, for the tests that redeem them. The
// installed data holds only their hashes; a live service hands out codes of its own, made with
// services/backend/tools/coupon_codes.py, and ships their hashes instead.

namespace testcoupons {

inline constexpr const char* kStarter = "18ZP9IOPW0MKBTNODR";     // "coupon-starter": each player once
inline constexpr const char* kMoney = "SRRN6JMCGOB3PP9UXL";       // "coupon-money": each player once
inline constexpr const char* kChips = "JBDMEHJKIN25WDPV3U";       // "coupon-chips": the first player only
inline constexpr const char* kChipsSecond = "MYVFDUINTER0SRZ4FY"; // "coupon-chips"' other code
inline constexpr const char* kExpired = "8MV9H0Y4HS0Z59487E";     // "coupon-expired"

} // namespace testcoupons
