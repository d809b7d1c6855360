/*
 * Carries a purchase from the store to the back end's grant and back to the store's confirmation.
 * ScriptedStore signs a receipt and holds the purchase open; StoreGrants sends that receipt to the
 * back end and turns the reply into a result. The transaction is confirmed when the reply is ok or
 * the product is not sold. Other purchases stay open, and resume takes them up again.
 */
#include "economy/store_layer.h"

#include <algorithm>

#include "services/backend/client.h"

namespace tt::store {

bool ScriptedStore::offers(const std::string& productId) const {
    return std::find(products_.begin(), products_.end(), productId) != products_.end();
}

void ScriptedStore::buy(const std::string& productId, const std::string& account,
                        std::function<void(Outcome, const Purchase&)> done) {
    if (!offers(productId)) return done(Outcome::Unavailable, {});
    Outcome o = Outcome::Completed;
    // Each scripted outcome serves one purchase, in the order given; a product not on offer
    // returns earlier and uses none up.
    if (!script_.empty()) {
        o = script_.front();
        script_.pop_front();
    }
    if (o != Outcome::Completed) return done(o, {});
    Purchase p{productId, "tx-" + std::to_string(next_++), {}};
    p.receipt = backend::signReceipt({productId, p.transactionId, account}, keys_);
    // Must come before done: a callback that confirms at once has to find the purchase in open_.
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
    const backend::StoreProduct* p = backend::storeProduct(productId);
    if (!p) return std::nullopt; // "premiumzeki" has no content, so it is not sold at all
    // The pack is looked up first, so a product that names a known package never takes a money
    // value from the catalogue.
    if (auto pack = shop::packageNamed(p->pack)) return ProductGrant{shop::packageGrants(*pack), pack};
    if (auto it = moneyPacks.find(productId); it != moneyPacks.end() && it->second > 0)
        return ProductGrant{{{"userInfo", "money", it->second}}, std::nullopt};
    return std::nullopt;
}

std::vector<std::string> sellableProducts() {
    std::vector<std::string> out;
    for (const auto& p : backend::storeProducts())
        out.emplace_back(p.id);
    return out;
}

GrantResult StoreGrants::answer(const backend::Reply& r, const Purchase& p) {
    if (r.ok()) {
        // Confirmed for a replay too, since its grant was written by an earlier call; otherwise
        // the store would keep handing the purchase back.
        store_.confirm(p.transactionId);
        if (!r.json.value("granted", false)) return GrantResult::AlreadyGranted; // a lost reply or a replay
        ProductGrant g;
        for (const auto& e : r.json.value("grants", backend::Json::array()))
            g.grants.push_back({e.value("table", ""), e.value("column", ""), e.value("amount", 0)});
        if (const backend::StoreProduct* sp = backend::storeProduct(r.json.value("product", p.productId)))
            g.package = shop::packageNamed(sp->pack);
        Purchase done = p;
        // The reply's product wins over the caller's, which serves only as the fallback.
        done.productId = r.json.value("product", p.productId);
        if (applied_) applied_(done, g);
        return GrantResult::Granted;
    }
    if (r.status == "404" && r.error == "ProductNotSold") {
        store_.confirm(p.transactionId); // nothing the game sells: nothing to grant, ever
        return GrantResult::Refused;
    }
    if (r.status == "403") return GrantResult::Refused; // not the store's receipt, or not this account's
    return GrantResult::Failed; // kept unconfirmed (and pending on the back end): the next start tries again
}

GrantResult StoreGrants::grant(const Purchase& p) {
    if (p.transactionId.empty() || p.receipt.empty()) return GrantResult::Refused;
    return answer(client_.grantStorePurchase(p.receipt), p);
}

int StoreGrants::resume() {
    int granted = 0;
    backend::Reply pending = client_.pendingStorePurchases();
    if (pending.ok())
        for (const auto& row : pending.json.value("rows", backend::Json::array())) {
            Purchase p{row.value("product", ""), row.value("transaction", ""), {}};
            if (answer(client_.grantPendingStorePurchase(p.transactionId), p) == GrantResult::Granted)
                ++granted;
        }
    // Runs even when the pending list could not be read. ScriptedStore has already dropped what
    // the first loop confirmed, and the list is a copy, so confirming inside this loop does not
    // disturb it.
    for (const Purchase& p : store_.unconfirmed())
        if (grant(p) == GrantResult::Granted) ++granted;
    return granted;
}

} // namespace tt::store
