// The back end's store-purchase and coupon grants: each verifies what it is asked to grant and writes
// the grant in the same transaction as the mark that it was granted, so that a grant happens at most
// once whatever the client, the network or a second server does meanwhile.
#include <algorithm>
#include <charconv>

#include "services/backend/purchases.h"
#include "services/backend/sqlite_impl.h"

namespace backend {

namespace {

int positive(const Json& cell) {
    const std::string t = cellText(cell);
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && p == t.data() + t.size() && v > 0 ? v : 0;
}

Json grantsJson(const std::vector<Grant>& grants) {
    Json out = Json::array();
    for (const Grant& g : grants)
        out.push_back({{"table", g.table}, {"column", g.column}, {"amount", g.amount}});
    return out;
}

} // namespace

void SqliteService::Impl::createPurchaseTables() {
    // One row per store transaction, whoever's it is: the primary key keeps a transaction from being
    // recorded twice, and "granted" turns 1 only together with the grant.
    db.exec("CREATE TABLE IF NOT EXISTS store_receipts(tx TEXT PRIMARY KEY, gamer_id TEXT NOT NULL, "
            "product TEXT NOT NULL, amount BIGINT NOT NULL, granted BIGINT NOT NULL DEFAULT 0, at TEXT NOT "
            "NULL)");
}

void SqliteService::Impl::grantTo(const Caller& c, const std::vector<Grant>& grants) {
    std::vector<std::pair<std::string, Json>> byTable;
    for (const Grant& g : grants) {
        auto it =
            std::find_if(byTable.begin(), byTable.end(), [&](const auto& e) { return e.first == g.table; });
        if (it == byTable.end()) it = byTable.insert(byTable.end(), {g.table, Json::array()});
        it->second.push_back({{"column", g.column}, {"op", "add"}, {"value", g.amount}});
    }
    for (const auto& [table, ops] : byTable) {
        const TableDef* t = schema.table(table);
        if (!t) throw std::logic_error("a grant names an unknown table");
        auto st = db.prepare("SELECT inDate FROM " + sql::ident(t->sqlName()) +
                             " WHERE owner=? ORDER BY rid LIMIT 1");
        st.bind(1, c.gamerId);
        if (!st.step()) refuse("404", "row not found: the player has no " + table + " row");
        const std::string rowId = st.text(0);
        st.reset();
        applyUpdate(c, *t, rowId, ops);
    }
}

std::int64_t SqliteService::Impl::moneyPackValue(std::string_view chartRow) {
    std::string chartId;
    {
        auto st = db.prepare("SELECT \"ShopInfo\" FROM " + sql::ident(schema.table(kChartNum)->sqlName()) +
                             " WHERE inDate=?");
        st.bind(1, chartNumRowId);
        if (!st.step()) return 0;
        chartId = st.text(0);
    }
    auto st = db.prepare("SELECT row_json FROM charts WHERE chart_id=? ORDER BY idx");
    st.bind(1, chartId);
    while (st.step()) {
        const Json row = Json::parse(st.text(0), nullptr, false);
        if (!row.is_object() || cellText(row.value("product", Json())) != chartRow) continue;
        return positive(row.value("productValue", Json()));
    }
    return 0;
}

Reply SqliteService::Impl::grantStorePurchase(const Caller& c, const Json& a) {
    std::string tx;
    if (a.contains("receipt")) {
        if (opt.storePublicKey.empty())
            refuse("503", "store purchases are not configured on this server", "StoreNotConfigured");
        const std::optional<Receipt> r = openReceipt(argText(a, "receipt"), opt.storePublicKey);
        if (!r) refuse("403", "forbidden: the receipt is not signed by the store", "BadReceipt");
        if (r->account != c.gamerId)
            refuse("403", "forbidden: the receipt belongs to another account", "BadReceipt");
        const StoreProduct* p = storeProduct(r->product);
        if (!p) refuse("404", "product not sold", "ProductNotSold");
        // A money pack grants the catalogue's value when the purchase first reaches the back end, kept
        // with the receipt so that a later grant of it does not depend on a changed chart.
        const std::int64_t amount = p->pack.empty() ? moneyPackValue(p->chartRow) : 0;
        if (p->pack.empty() && amount <= 0) refuse("404", "product not sold", "ProductNotSold");
        tx = r->transaction;
        sql::Transaction record(db);
        db.prepare("INSERT INTO store_receipts(tx, gamer_id, product, amount, granted, at) VALUES(?, ?, ?, "
                   "?, 0, ?) "
                   "ON CONFLICT(tx) DO NOTHING")
            .bind(1, tx)
            .bind(2, c.gamerId)
            .bind(3, r->product)
            .bind(4, amount)
            .bind(5, iso(nowMs()))
            .run();
        record.commit(); // pending from here on: a grant that fails below is made at the next start
    } else {
        tx = argText(a, "transaction");
    }

    sql::Transaction grant(db);
    auto st = db.prepare("SELECT gamer_id, product, amount, granted FROM store_receipts WHERE tx=?" +
                         db.forUpdate());
    st.bind(1, tx);
    if (!st.step()) refuse("404", "receipt not found");
    if (st.text(0) != c.gamerId)
        refuse("403", "forbidden: the receipt belongs to another account", "BadReceipt");
    const std::string product = st.text(1);
    const std::int64_t amount = st.integer(2);
    const bool before = st.integer(3) != 0;
    st.reset();
    Json reply = {{"transaction", tx}, {"product", product}, {"granted", false}, {"grants", Json::array()}};
    if (before) return Reply::okWith(std::move(reply));
    auto mark = db.prepare("UPDATE store_receipts SET granted=1 WHERE tx=? AND granted=0");
    mark.bind(1, tx).run();
    if (db.changes() != 1) return Reply::okWith(std::move(reply));
    std::vector<Grant> grants;
    const StoreProduct* p = storeProduct(product);
    if (p && !p->pack.empty())
        grants = *packGrants(p->pack);
    else
        grants = {{"userInfo", "money", static_cast<int>(amount)}};
    grantTo(c, grants);
    grant.commit();
    reply["granted"] = true;
    reply["grants"] = grantsJson(grants);
    return Reply::okWith(std::move(reply));
}

Reply SqliteService::Impl::pendingStorePurchases(const Caller& c) {
    auto st =
        db.prepare("SELECT tx, product FROM store_receipts WHERE gamer_id=? AND granted=0 ORDER BY at, tx");
    st.bind(1, c.gamerId);
    Json rows = Json::array();
    while (st.step())
        rows.push_back({{"transaction", st.text(0)}, {"product", st.text(1)}});
    return Reply::okWith(withKey("rows", std::move(rows)));
}

Reply SqliteService::Impl::redeemCouponGrant(const Caller& c, const Json& a) {
    const std::string code = argText(a, "code");
    sql::Transaction tx(db);
    const std::string uuid = redeemCode(c, code);
    // The coupon's grant row: the first one with its id (a duplicated row grants once).
    const TableDef& t = *schema.table(kCouponNum);
    auto st = db.prepare("SELECT \"money\", \"timeChip\", \"packName\" FROM " + sql::ident(t.sqlName()) +
                         " WHERE \"uuid\"=? ORDER BY rid LIMIT 1");
    st.bind(1, uuid);
    if (!st.step()) refuse("404", "coupon grants nothing");
    const int money = st.isNull(0) ? 0 : static_cast<int>(std::max<std::int64_t>(0, st.integer(0)));
    const int chips = st.isNull(1) ? 0 : static_cast<int>(std::max<std::int64_t>(0, st.integer(1)));
    const std::string pack = st.isNull(2) ? std::string("none") : st.text(2);
    st.reset();
    std::vector<Grant> grants;
    if (money > 0) grants.push_back({"userInfo", "money", money});
    if (chips > 0) grants.push_back({"userInfo", "timeChip", chips});
    // Coupons give the starter pack only, and only from the fixed table.
    const std::vector<Grant>* packed = pack == kStarterPack ? packGrants(pack) : nullptr;
    if (packed) grants.insert(grants.end(), packed->begin(), packed->end());
    if (grants.empty()) refuse("404", "coupon grants nothing");
    grantTo(c, grants);
    tx.commit();
    return Reply::okWith({{"uuid", uuid},
                          {"money", money},
                          {"timeChip", chips},
                          {"packName", packed ? pack : std::string("none")},
                          {"grants", grantsJson(grants)}});
}

} // namespace backend
