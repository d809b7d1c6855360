#pragma once
// Coupon redemption: the code is checked, then redeemed and granted by the back end in one
// transaction, once per account. What a coupon grants is its "couponNum" row as the back end reads
// it; a pack comes from the fixed package table, never from a name read off a row.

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
    int money = 0, timeChip = 0; // all the money and time chips granted, a pack's included
    std::optional<Package> package;
};
CouponResult redeemCoupon(backend::Client& client, const std::string& code);

} // namespace tt::shop
