/*
 * Reads the coupon table and redeems a typed code through the back-end client. Redeeming checks
 * the code locally, sends it, then turns the reply's grants into totals for the caller to credit;
 * nothing is credited to the player's record here.
 */
#include "economy/coupon_redeem.h"

#include <charconv>

#include "services/backend/client.h"

namespace tt::shop {

namespace {

// The whole text must be a positive int: "250" gives 250, while "12a", "-5", an empty text or an
// overflowing number gives 0.
int number(const backend::Json& cell) {
    const std::string t = backend::cellText(cell);
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && p == t.data() + t.size() && v > 0 ? v : 0;
}

} // namespace

std::vector<CouponRow> loadCoupons(backend::Client& client, std::string* failedStatus) {
    std::vector<CouponRow> out;
    backend::Reply r = client.readPublicTable("couponNum");
    if (!r.ok()) {
        // Written only on failure, so the caller must pass a string that starts empty to tell the
        // cases apart.
        if (failedStatus) *failedStatus = r.status;
        return out;
    }
    for (const auto& row : r.json.value("rows", backend::Json::array())) {
        if (!row.contains("uuid")) continue;
        CouponRow c;
        c.uuid = backend::cellText(row["uuid"]);
        c.money = number(row.value("money", backend::Json()));
        c.timeChip = number(row.value("timeChip", backend::Json()));
        if (row.contains("packName")) c.packName = backend::cellText(row["packName"]);
        out.push_back(c);
    }
    return out;
}

CouponResult redeemCoupon(backend::Client& client, const std::string& code) {
    CouponResult res;
    // A malformed code returns here with its caption and makes no request.
    switch (checkCouponCode(code)) {
    case CouponCheck::Empty:
        res.caption = "coupon.empty";
        return res;
    case CouponCheck::WrongLength:
        res.caption = "coupon.invalid";
        return res;
    case CouponCheck::Ok:
        break;
    }
    backend::Reply r = client.redeemCouponGrant(code);
    if (!r.ok()) {
        res.caption = couponFailureCaption(r.status);
        return res;
    }
    // Written on the back end: what it wrote is what the device credits.
    for (const auto& g : r.json.value("grants", backend::Json::array())) {
        if (g.value("table", "") != "userInfo") continue;
        // Amounts add up, so grants of 100 and 50 money give 150; other tables and columns are
        // passed over.
        if (g.value("column", "") == "money") res.money += g.value("amount", 0);
        if (g.value("column", "") == "timeChip") res.timeChip += g.value("amount", 0);
    }
    res.package = couponPackage(r.json.value("packName", "none"));
    res.granted = true;
    return res;
}

} // namespace tt::shop
