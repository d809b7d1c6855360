#pragma once
// The phone store, as the game sees it, and the grant of what it sold.
//
// A `StoreProvider` sells products and hands back a purchase with its transaction id; the game
// answers `confirm` once the purchase is granted, and the store hands unconfirmed purchases back at the
// next start (`unconfirmed`). Two providers live here: `ScriptedStore`, which completes, fails or
// abandons purchases on command (tests and the desktop demo), and `DesktopStore`, which offers nothing.
//
// `StoreGrants` does the granting. The receipt is first written to the player's "storeReceipt" rows on
// the back end with what it grants; the grant and the receipt's "granted" mark are then one
// transaction, conditional on the mark still being 0. So a receipt grants exactly once, whether the
// reply was lost, the game stopped between payment and grant, or the store replays it; and the store
// is confirmed only after the grant is on the back end.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "economy/shop_rules.h"

namespace backend {
class Client;
}

namespace tt::store {

struct Purchase {
    std::string productId;
    std::string transactionId;
};
enum class Outcome { Completed, Failed, Abandoned, Unavailable };

class StoreProvider {
  public:
    virtual ~StoreProvider() = default;
    virtual bool offers(const std::string& productId) const = 0;
    // `done` runs once, later or at once, with the outcome; the purchase is set when completed.
    virtual void buy(const std::string& productId, std::function<void(Outcome, const Purchase&)> done) = 0;
    virtual void confirm(const std::string& transactionId) = 0;
    virtual std::vector<Purchase> unconfirmed() const = 0;
};

class ScriptedStore : public StoreProvider {
  public:
    explicit ScriptedStore(std::vector<std::string> products) : products_(std::move(products)) {}
    void script(Outcome next) { script_.push_back(next); } // default when empty: Completed
    bool offers(const std::string& productId) const override;
    void buy(const std::string& productId, std::function<void(Outcome, const Purchase&)> done) override;
    void confirm(const std::string& transactionId) override;
    std::vector<Purchase> unconfirmed() const override { return open_; }
    const std::vector<std::string>& confirmed() const { return confirmed_; }

  private:
    std::vector<std::string> products_;
    std::deque<Outcome> script_;
    std::vector<Purchase> open_;
    std::vector<std::string> confirmed_;
    int next_ = 1;
};

class DesktopStore : public StoreProvider {
  public:
    bool offers(const std::string&) const override { return false; }
    void buy(const std::string&, std::function<void(Outcome, const Purchase&)> done) override {
        done(Outcome::Unavailable, {});
    }
    void confirm(const std::string&) override {}
    std::vector<Purchase> unconfirmed() const override { return {}; }
};

// What a store product grants; none for a product the game does not sell (a pack with no content).
struct ProductGrant {
    std::vector<shop::Grant> grants;
    std::optional<shop::Package> package;
};
// `moneyPacks`: the catalogue's money value of each money pack by product id.
std::optional<ProductGrant> productGrant(const std::string& productId,
                                         const std::map<std::string, int>& moneyPacks);
// The store ids the game sells.
std::vector<std::string> sellableProducts(const std::map<std::string, int>& moneyPacks);

// The player's rows the grants go to.
struct Rows {
    std::string userInfo, toy, toyCastle;
};

enum class GrantResult { Granted, AlreadyGranted, Refused, Failed };

class StoreGrants {
  public:
    using Applied = std::function<void(const Purchase&, const ProductGrant&)>;
    StoreGrants(backend::Client& client, StoreProvider& store, Rows rows,
                std::map<std::string, int> moneyPacks)
        : client_(client), store_(store), rows_(std::move(rows)), moneyPacks_(std::move(moneyPacks)) {}

    // Called with each completed purchase; `applied` (set below) runs only for a fresh grant.
    GrantResult grant(const Purchase& p);
    // At start: grants every receipt the back end holds ungranted, and what the store still holds
    // unconfirmed, each exactly once.
    int resume();
    void onApplied(Applied a) { applied_ = std::move(a); }

  private:
    struct ReceiptRow {
        std::string rowId, product;
        std::int64_t amount = 0, granted = 0;
    };
    std::optional<ReceiptRow> findReceipt(const std::string& transactionId, bool& readFailed);
    GrantResult write(const ReceiptRow& row, const Purchase& p, const ProductGrant& g);

    backend::Client& client_;
    StoreProvider& store_;
    Rows rows_;
    std::map<std::string, int> moneyPacks_;
    Applied applied_;
};

} // namespace tt::store
