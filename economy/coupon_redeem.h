#pragma once
// Coupon redemption: the code is checked, redeemed with the back end's coupon service, and what its
// row in "couponNum" grants is written in one transaction. Several rows with the same id grant once
// (the first); a pack comes from the game's fixed package table, never from a name read off a row.

#include <optional>
#include <string>
#include <vector>

#include "economy/shop_rules.h"

namespace backend {
class Client;
}

namespace tt::shop {

struct CouponRow {
    std::string uuid;
    int money = 0, timeChip = 0;
    std::string packName = "none";
};
// The rows of "couponNum"; an empty list when the table can't be read (`failedStatus` set).
std::vector<CouponRow> loadCoupons(backend::Client& client, std::string* failedStatus = nullptr);

struct CouponResult {
    const char* caption = nullptr; // the message to show, or null
    bool granted = false;
    int money = 0, timeChip = 0;
    std::optional<Package> package;
};
CouponResult redeemCoupon(backend::Client& client, const std::string& code,
                          const std::vector<CouponRow>& rows, const std::string& userInfoRow,
                          const std::string& toyRow, const std::string& toyCastleRow);

} // namespace tt::shop
