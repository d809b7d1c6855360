#pragma once
// The phone store, as the game sees it, and the grant of what it sold.
//
// A `StoreProvider` sells products and hands back a purchase with its transaction id and the store's
// signed receipt; the game answers `confirm` once the purchase is granted, and the store hands
// unconfirmed purchases back at the next start (`unconfirmed`). Two providers live here:
// `ScriptedStore`, which completes, fails or abandons purchases on command and signs its receipts
// with a key of its own (tests and the desktop demo), and `DesktopStore`, which offers nothing.
//
// `StoreGrants` does the granting, which is the back end's: it verifies the receipt, keeps it
// pending, and writes the grant together with the receipt's "granted" mark, once per transaction id.
// So a receipt grants exactly once, whether the reply was lost, the game stopped between payment and
// grant, or the store replays it; and the store is confirmed only after the grant is on the back end.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "economy/shop_rules.h"
#include "services/backend/purchases.h"
#include "services/backend/reply.h"

namespace backend {
class Client;
}

namespace tt::store {

struct Purchase {
    std::string productId;
    std::string transactionId;
    std::string receipt; // signed by the store
};
enum class Outcome { Completed, Failed, Abandoned, Unavailable };

class StoreProvider {
  public:
    virtual ~StoreProvider() = default;
    virtual bool offers(const std::string& productId) const = 0;
    // `account`: the gamer id paying, which the receipt names. `done` runs once, later or at once,
    // with the outcome; the purchase is set when completed.
    virtual void buy(const std::string& productId, const std::string& account,
                     std::function<void(Outcome, const Purchase&)> done) = 0;
    virtual void confirm(const std::string& transactionId) = 0;
    virtual std::vector<Purchase> unconfirmed() const = 0;
};

class ScriptedStore : public StoreProvider {
  public:
    // `keys`: the store's signing keys (the back end is given their public half).
    ScriptedStore(std::vector<std::string> products, backend::StoreKeys keys)
        : products_(std::move(products)), keys_(std::move(keys)) {}
    void script(Outcome next) { script_.push_back(next); } // default when empty: Completed
    bool offers(const std::string& productId) const override;
    void buy(const std::string& productId, const std::string& account,
             std::function<void(Outcome, const Purchase&)> done) override;
    void confirm(const std::string& transactionId) override;
    std::vector<Purchase> unconfirmed() const override { return open_; }
    const std::vector<std::string>& confirmed() const { return confirmed_; }
    const std::string& publicKey() const { return keys_.publicHex; }

  private:
    std::vector<std::string> products_;
    backend::StoreKeys keys_;
    std::deque<Outcome> script_;
    std::vector<Purchase> open_;
    std::vector<std::string> confirmed_;
    int next_ = 1;
};

class DesktopStore : public StoreProvider {
  public:
    bool offers(const std::string&) const override { return false; }
    void buy(const std::string&, const std::string&,
             std::function<void(Outcome, const Purchase&)> done) override {
        done(Outcome::Unavailable, {});
    }
    void confirm(const std::string&) override {}
    std::vector<Purchase> unconfirmed() const override { return {}; }
};

// What a store product grants, as the shop shows it; none for a product the game does not sell (a
// pack with no content). `moneyPacks`: the catalogue's money value of each money pack by product id.
struct ProductGrant {
    std::vector<shop::Grant> grants;
    std::optional<shop::Package> package;
};
std::optional<ProductGrant> productGrant(const std::string& productId,
                                         const std::map<std::string, int>& moneyPacks);
// The store ids the game sells, in the store's order.
std::vector<std::string> sellableProducts();

enum class GrantResult { Granted, AlreadyGranted, Refused, Failed };

class StoreGrants {
  public:
    // `applied` runs for a fresh grant only, with what the back end wrote.
    using Applied = std::function<void(const Purchase&, const ProductGrant&)>;
    StoreGrants(backend::Client& client, StoreProvider& store) : client_(client), store_(store) {}

    // Called with each completed purchase.
    GrantResult grant(const Purchase& p);
    // At start: grants every receipt the back end keeps pending, then what the store still holds
    // unconfirmed, each exactly once. Returns the fresh grants.
    int resume();
    void onApplied(Applied a) { applied_ = std::move(a); }

  private:
    GrantResult answer(const backend::Reply& r, const Purchase& p);

    backend::Client& client_;
    StoreProvider& store_;
    Applied applied_;
};

} // namespace tt::store
