#include "economy/store_layer.h"

#include <algorithm>

#include "services/backend/client.h"
#include "services/backend/tables.h"

namespace tt::store {

bool ScriptedStore::offers(const std::string& productId) const {
    return std::find(products_.begin(), products_.end(), productId) != products_.end();
}

void ScriptedStore::buy(const std::string& productId, std::function<void(Outcome, const Purchase&)> done) {
    if (!offers(productId)) return done(Outcome::Unavailable, {});
    Outcome o = Outcome::Completed;
    if (!script_.empty()) {
        o = script_.front();
        script_.pop_front();
    }
    if (o != Outcome::Completed) return done(o, {});
    Purchase p{productId, "tx-" + std::to_string(next_++)};
    open_.push_back(p); // paid: the store holds it until the game confirms
    done(o, p);
}

void ScriptedStore::confirm(const std::string& transactionId) {
    auto it = std::find_if(open_.begin(), open_.end(),
                           [&](const Purchase& p) { return p.transactionId == transactionId; });
    if (it == open_.end()) return;
    open_.erase(it);
    confirmed_.push_back(transactionId);
}

std::optional<ProductGrant> productGrant(const std::string& productId,
                                         const std::map<std::string, int>& moneyPacks) {
    if (productId == "starterpack")
        return ProductGrant{shop::packageGrants(shop::Package::Starter), shop::Package::Starter};
    if (productId == "elfpuzzlepack")
        return ProductGrant{shop::packageGrants(shop::Package::ElfPuzzle), shop::Package::ElfPuzzle};
    // "premiumzeki" has no content yet, so it is not sold at all rather than taken for nothing.
    if (auto it = moneyPacks.find(productId); it != moneyPacks.end() && it->second > 0)
        return ProductGrant{{{"userInfo", "money", it->second}}, std::nullopt};
    return std::nullopt;
}

std::vector<std::string> sellableProducts(const std::map<std::string, int>& moneyPacks) {
    std::vector<std::string> out;
    for (const auto& [id, v] : moneyPacks)
        if (productGrant(id, moneyPacks)) out.push_back(id);
    out.push_back("starterpack");
    out.push_back("elfpuzzlepack");
    return out;
}

std::optional<StoreGrants::ReceiptRow> StoreGrants::findReceipt(const std::string& transactionId,
                                                                bool& readFailed) {
    readFailed = false;
    backend::Reply r = client_.readOwnRows(std::string(backend::kStoreReceipt));
    if (!r.ok()) {
        readFailed = true;
        return std::nullopt;
    }
    for (const auto& row : r.json.value("rows", backend::Json::array())) {
        if (backend::cellText(row.value("receipt", backend::Json())) != transactionId) continue;
        ReceiptRow out;
        out.rowId = backend::cellText(row.value("inDate", backend::Json()));
        out.product = backend::cellText(row.value("product", backend::Json()));
        out.amount = std::stoll("0" + backend::cellText(row.value("amount", backend::Json())));
        out.granted = std::stoll("0" + backend::cellText(row.value("granted", backend::Json())));
        return out;
    }
    return std::nullopt;
}

GrantResult StoreGrants::write(const ReceiptRow& row, const Purchase& p, const ProductGrant& g) {
    std::vector<backend::RowUpdate> ups;
    ups.push_back(backend::update(std::string(backend::kStoreReceipt), row.rowId)
                      .set("granted", 1)
                      .onlyIf("granted", backend::Value{std::int64_t{0}}));
    auto rowOf = [&](const std::string& table) -> backend::RowUpdate& {
        const std::string& id = table == "toy"         ? rows_.toy
                                : table == "toyCastle" ? rows_.toyCastle
                                                       : rows_.userInfo;
        for (auto& u : ups)
            if (u.table == table) return u;
        ups.push_back(backend::update(table, id));
        return ups.back();
    };
    for (const shop::Grant& gr : g.grants)
        rowOf(gr.table).add(gr.column, gr.amount);
    backend::Reply r = client_.transactionWrite(ups);
    if (r.ok()) {
        store_.confirm(p.transactionId);
        if (applied_) applied_(p, g);
        return GrantResult::Granted;
    }
    if (r.status == "409") { // granted before (a lost reply or a replay): only the store is still owed
        store_.confirm(p.transactionId);
        return GrantResult::AlreadyGranted;
    }
    return GrantResult::Failed; // kept unconfirmed and ungranted: the next start tries again
}

GrantResult StoreGrants::grant(const Purchase& p) {
    if (p.transactionId.empty()) return GrantResult::Refused;
    auto g = productGrant(p.productId, moneyPacks_);
    if (!g) {
        store_.confirm(p.transactionId); // nothing the game sells: nothing to grant, ever
        return GrantResult::Refused;
    }
    bool readFailed = false;
    std::optional<ReceiptRow> row = findReceipt(p.transactionId, readFailed);
    if (readFailed) return GrantResult::Failed;
    if (!row) {
        const std::int64_t amount = g->grants.size() == 1 ? g->grants[0].amount : 0;
        backend::Reply ins =
            client_.insertRow(std::string(backend::kStoreReceipt),
                              {{"receipt", p.transactionId}, {"product", p.productId}, {"amount", amount}});
        if (!ins.ok()) return GrantResult::Failed;
        row = ReceiptRow{ins.json.value("inDate", ""), p.productId, amount, 0};
    }
    if (row->product != p.productId) return GrantResult::Refused; // a receipt reused for another product
    if (row->granted != 0) {
        store_.confirm(p.transactionId);
        return GrantResult::AlreadyGranted;
    }
    // A money pack grants what was recorded with the receipt, not today's catalogue value.
    if (!g->package && row->amount > 0) g->grants[0].amount = static_cast<int>(row->amount);
    return write(*row, p, *g);
}

int StoreGrants::resume() {
    int granted = 0;
    backend::Reply r = client_.readOwnRows(std::string(backend::kStoreReceipt));
    std::vector<Purchase> todo = store_.unconfirmed();
    if (r.ok())
        for (const auto& row : r.json.value("rows", backend::Json::array())) {
            if (backend::cellText(row.value("granted", backend::Json())) != "0") continue;
            Purchase p{backend::cellText(row.value("product", backend::Json())),
                       backend::cellText(row.value("receipt", backend::Json()))};
            if (std::none_of(todo.begin(), todo.end(),
                             [&](const Purchase& q) { return q.transactionId == p.transactionId; }))
                todo.push_back(p);
        }
    for (const Purchase& p : todo)
        if (grant(p) == GrantResult::Granted) ++granted;
    return granted;
}

} // namespace tt::store
