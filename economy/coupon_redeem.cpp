#include "economy/coupon_redeem.h"

#include <charconv>

#include "services/backend/client.h"

namespace tt::shop {

namespace {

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

CouponResult redeemCoupon(backend::Client& client, const std::string& code,
                          const std::vector<CouponRow>& rows, const std::string& userInfoRow,
                          const std::string& toyRow, const std::string& toyCastleRow) {
    CouponResult res;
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
    backend::Reply r = client.redeemCoupon(code);
    if (!r.ok()) {
        res.caption = couponFailureCaption(r.status);
        return res;
    }
    const std::string uuid = r.json.value("uuid", "");
    const CouponRow* row = nullptr;
    for (const CouponRow& c : rows)
        if (c.uuid == uuid) {
            row = &c; // a duplicated row grants once
            break;
        }
    if (!row) return res;
    std::vector<backend::RowUpdate> ups;
    backend::RowUpdate info = backend::update("userInfo", userInfoRow);
    res.money = row->money;
    res.timeChip = row->timeChip;
    res.package = couponPackage(row->packName);
    backend::RowUpdate toy = backend::update("toy", toyRow),
                       castle = backend::update("toyCastle", toyCastleRow);
    if (res.package)
        for (const Grant& g : packageGrants(*res.package)) {
            if (g.table == "userInfo") {
                if (g.column == "money")
                    res.money += g.amount;
                else
                    res.timeChip += g.amount;
            } else {
                (g.table == "toy" ? toy : castle).add(g.column, g.amount);
            }
        }
    if (res.money > 0) info.add("money", res.money);
    if (res.timeChip > 0) info.add("timeChip", res.timeChip);
    if (!toy.ops.empty()) ups.push_back(toy);
    if (!castle.ops.empty()) ups.push_back(castle);
    if (!info.ops.empty()) ups.push_back(info);
    if (ups.empty()) return res;
    backend::Reply w = client.transactionWrite(ups);
    if (!w.ok()) {
        res = {};
        res.caption = "coupon.unstable";
        return res;
    }
    res.granted = true;
    return res;
}

} // namespace tt::shop
