// The shops, the store and coupons against the embedded back end: balances are tested by the server,
// a purchase buys exactly what the window showed, a store receipt grants exactly once (a lost reply, a
// stop between payment and grant, a replayed receipt), and a coupon grants once.
#include <gtest/gtest.h>

#include <algorithm>

#include "economy/coupon_redeem.h"
#include "economy/shop_purchase.h"
#include "economy/store_layer.h"
#include "services/backend/fault_service.h"
#include "services/backend_fixture.h"
#include "services/test_coupons.h"

namespace tt {
namespace {

using backend::Reply;
using betest::Store;
using betest::storeName;

// Passes every call through, but fails the next calls of `op`: `lose` after the call reached the back
// end (a reply lost on the way back), `drop` before it (a call that never arrived).
class LostReplies : public backend::Service {
  public:
    explicit LostReplies(backend::Service& inner) : inner_(inner) {}
    Reply call(const backend::Request& q) override {
        if (drop > 0 && q.op == op) {
            --drop;
            return Reply::fail("503", "connection lost");
        }
        Reply r = inner_.call(q);
        if (lose > 0 && q.op == op) {
            --lose;
            return Reply::fail("503", "connection lost");
        }
        return r;
    }
    std::string op = backend::op::kGrantStorePurchase;
    int lose = 0; // done, reply lost
    int drop = 0; // not done

  private:
    backend::Service& inner_;
};

class ShopBackendTest : public betest::StoreTest {
  protected:
    void SetUp() override {
        storeKeys = backend::newStoreKeys();
        storePublicKey = storeKeys.publicHex;
        StoreTest::SetUp();
        if (IsSkipped()) return;
        lossy = std::make_unique<LostReplies>(*service);
        player = makePlayer("mina", lossy.get());
    }
    backend::Client& be() { return *player.client; }
    std::int64_t held(const std::string& table, const std::string& column) {
        return num(be().readOwnRows(table), column);
    }
    void give(const std::string& column, int amount) {
        ASSERT_TRUE(operatorWrite({backend::update("userInfo", player.userInfo).add(column, amount)}).ok());
    }
    store::ScriptedStore phoneStore(std::vector<std::string> products) {
        return {std::move(products), storeKeys};
    }
    store::Purchase buy(store::ScriptedStore& s, const std::string& product) {
        store::Purchase bought;
        s.buy(product, player.gamerId, [&](store::Outcome o, const store::Purchase& p) {
            EXPECT_EQ(o, store::Outcome::Completed);
            bought = p;
        });
        return bought;
    }

    backend::StoreKeys storeKeys;
    std::unique_ptr<LostReplies> lossy;
    betest::Player player;
    const eng::DateTime now = *eng::parseDateTime("2026-06-01 12:00:00");
};

TEST_P(ShopBackendTest, OfferPurchaseIsCheckedByTheServer) {
    give("money", 3000);
    const shop::Offer grace{"Grace", "money", 3000, 1};
    // Equal balance buys; the rental grows 3 hours from the server's now.
    shop::Outcome o = shop::buyOffer(be(), 3, grace, grace);
    ASSERT_TRUE(o.ok()) << o.reply.status << " " << o.reply.message;
    EXPECT_EQ(o.newRentalEnd, "2026-06-01 15:00:00");
    EXPECT_EQ(held("userInfo", "money"), 0);
    EXPECT_EQ(held("toy", "GraceCo"), 1);
    EXPECT_EQ(backend::columnText(backend::replyRows(be().readOwnRows("toy")).at(0), "sendGraceTime"),
              "2026-06-01 15:00:00");

    // The device may think it has money; the server has none, so nothing changes.
    shop::Outcome again = shop::buyOffer(be(), 3, grace, grace);
    EXPECT_EQ(again.reply.status, "400");
    EXPECT_TRUE(again.newRentalEnd.empty());
    EXPECT_EQ(held("toy", "GraceCo"), 1);
    EXPECT_EQ(held("userInfo", "money"), 0);
}

TEST_P(ShopBackendTest, AnOfferChangedAfterTheWindowOpenedIsRefused) {
    give("timeChip", 500);
    const shop::Offer shown{"ecastle3", "timeChip", 300, 2};
    const shop::Offer redrawn{"ecastle3", "timeChip", 400, 2};
    EXPECT_EQ(shop::buyOffer(be(), 5, shown, redrawn).reply.status, "409") << "changed in the shop";
    EXPECT_EQ(shop::buyOffer(be(), 5, redrawn, redrawn).reply.status, "409")
        << "a price the server never set";
    EXPECT_EQ(shop::buyOffer(be(), 4, shown, shown).reply.status, "409") << "not in that slot's table";
    EXPECT_EQ(held("userInfo", "timeChip"), 500);
    ASSERT_TRUE(shop::buyOffer(be(), 5, shown, shown).ok());
    EXPECT_EQ(held("toyCastle", "ecastle3"), 2);
    EXPECT_EQ(held("userInfo", "timeChip"), 200);
}

TEST_P(ShopBackendTest, BundlesAndTicketsArePricedByTheServersChart) {
    give("money", 1400);
    shop::Outcome bag = shop::buyProduct(be(), "TimeBag", 1);
    ASSERT_TRUE(bag.ok()) << bag.reply.status;
    EXPECT_EQ(bag.reply.json.value("price", 0), 1100);
    EXPECT_EQ(held("userInfo", "timeChip"), 1300);
    EXPECT_EQ(held("userInfo", "money"), 300);
    ASSERT_TRUE(shop::buyProduct(be(), "BronzeTicket", 3).ok());
    EXPECT_EQ(held("userTicket", "bronz"), 3);
    EXPECT_EQ(held("userInfo", "money"), 0);
    EXPECT_EQ(shop::buyProduct(be(), "GoldenTicket", 1).reply.status, "400");
    EXPECT_EQ(shop::buyProduct(be(), "money", 1).reply.status, "404"); // not a product
    EXPECT_EQ(held("userTicket", "gold"), 0);
}

TEST_P(ShopBackendTest, StorePurchaseGrantsOnceAndConfirmsAfterTheGrant) {
    store::ScriptedStore s = phoneStore({"moneystuff", "starterpack", "elfpuzzlepack"});
    store::StoreGrants g(be(), s);
    std::vector<store::ProductGrant> applied;
    g.onApplied([&](const store::Purchase&, const store::ProductGrant& pg) { applied.push_back(pg); });
    const store::Purchase bought = buy(s, "moneystuff");
    EXPECT_TRUE(s.confirmed().empty()); // paid, not yet granted
    EXPECT_EQ(g.grant(bought), store::GrantResult::Granted);
    EXPECT_EQ(held("userInfo", "money"), 2500);
    EXPECT_EQ(s.confirmed(), std::vector<std::string>{bought.transactionId});
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].grants, (std::vector<shop::Grant>{{"userInfo", "money", 2500}}));
    // The store replays the same receipt: nothing more.
    EXPECT_EQ(g.grant(bought), store::GrantResult::AlreadyGranted);
    EXPECT_EQ(held("userInfo", "money"), 2500);
    EXPECT_EQ(applied.size(), 1u);
    // A receipt passed off as another product, or written by the player, grants nothing.
    store::Purchase forged = bought;
    forged.productId = "starterpack";
    forged.receipt.clear();
    EXPECT_EQ(g.grant(forged), store::GrantResult::Refused);
    store::ScriptedStore own({"starterpack"}, backend::newStoreKeys());
    EXPECT_EQ(g.grant(buy(own, "starterpack")), store::GrantResult::Refused);
    EXPECT_TRUE(own.confirmed().empty());
    EXPECT_EQ(held("userInfo", "money"), 2500);
    EXPECT_EQ(held("toy", "DavodCo"), 1);
}

TEST_P(ShopBackendTest, LostReplyIsGrantedOnceAtTheNextStart) {
    store::ScriptedStore s = phoneStore({"starterpack"});
    const store::Purchase bought = buy(s, "starterpack");
    {
        store::StoreGrants g(be(), s);
        lossy->lose = 1; // the grant is written, its reply never arrives
        EXPECT_EQ(g.grant(bought), store::GrantResult::Failed);
        EXPECT_TRUE(s.confirmed().empty()); // not confirmed: the store keeps it
    }
    EXPECT_EQ(held("userInfo", "money"), 1000);
    store::StoreGrants next(be(), s);
    int applied = 0;
    next.onApplied([&](const store::Purchase&, const store::ProductGrant&) { ++applied; });
    EXPECT_EQ(next.resume(), 0);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(held("userInfo", "money"), 1000);
    EXPECT_EQ(held("toy", "DavodCo"), 21);
    EXPECT_EQ(s.confirmed().size(), 1u);
    EXPECT_TRUE(s.unconfirmed().empty());
}

TEST_P(ShopBackendTest, PurchaseStoppedBeforeTheGrantIsGrantedOnceAtTheNextStart) {
    store::ScriptedStore s = phoneStore({"elfpuzzlepack"});
    const store::Purchase bought = buy(s, "elfpuzzlepack");
    {
        store::StoreGrants g(be(), s);
        lossy->drop = 1; // the grant never reaches the back end; the game stops here
        EXPECT_EQ(g.grant(bought), store::GrantResult::Failed);
    }
    EXPECT_EQ(held("toyCastle", "ecastle1"), 0);
    int granted = 0;
    for (int start = 0; start < 2; ++start) {
        store::StoreGrants g(be(), s);
        granted += g.resume();
    }
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(held("toyCastle", "ecastle1"), 2);
    EXPECT_EQ(held("toyCastle", "ecastle9"), 2);
    EXPECT_EQ(held("userInfo", "timeChip"), 10000);
    EXPECT_TRUE(s.unconfirmed().empty());
}

TEST_P(ShopBackendTest, FailedStorePurchasesAndTheDesktopStoreGrantNothing) {
    store::ScriptedStore s = phoneStore({"handmoney"});
    s.script(store::Outcome::Failed);
    s.script(store::Outcome::Abandoned);
    std::vector<store::Outcome> seen;
    for (int i = 0; i < 2; ++i)
        s.buy("handmoney", player.gamerId,
              [&](store::Outcome o, const store::Purchase&) { seen.push_back(o); });
    s.buy("premiumzeki", player.gamerId,
          [&](store::Outcome o, const store::Purchase&) { seen.push_back(o); });
    EXPECT_EQ(seen, (std::vector<store::Outcome>{store::Outcome::Failed, store::Outcome::Abandoned,
                                                 store::Outcome::Unavailable}));
    EXPECT_TRUE(s.unconfirmed().empty());
    store::DesktopStore desk;
    EXPECT_FALSE(desk.offers("handmoney"));
    // "premiumzeki" has no content, so it is not for sale.
    const auto ids = store::sellableProducts();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "premiumzeki"), 0);
    EXPECT_EQ(ids.size(), 8u);
    EXPECT_EQ(store::productGrant("premiumzeki", {{"premiumzeki", 5000}}), std::nullopt);
    EXPECT_EQ(held("userInfo", "money"), 0);
}

TEST_P(ShopBackendTest, CouponRedeemsOnceAndItsPackComesFromTheFixedTable) {
    auto redeem = [&](const std::string& code) { return shop::redeemCoupon(be(), code); };
    shop::CouponResult r = redeem(testcoupons::kStarter);
    ASSERT_TRUE(r.granted) << (r.caption ? r.caption : "");
    EXPECT_EQ(r.package, shop::Package::Starter);
    EXPECT_EQ(r.money, 1000);
    EXPECT_EQ(r.timeChip, 10000);
    EXPECT_EQ(held("userInfo", "money"), 1000);
    EXPECT_EQ(held("toy", "JustinCo"), 21);
    EXPECT_STREQ(redeem(testcoupons::kStarter).caption, "coupon.used");
    EXPECT_EQ(held("userInfo", "money"), 1000);
    EXPECT_STREQ(redeem("").caption, "coupon.empty");
    EXPECT_STREQ(redeem("SHORT").caption, "coupon.invalid");
    EXPECT_STREQ(redeem(testcoupons::kExpired).caption, "coupon.expired");
    r = redeem(testcoupons::kMoney);
    EXPECT_TRUE(r.granted);
    EXPECT_EQ(r.money, 1000);
    EXPECT_EQ(held("userInfo", "money"), 2000);
}

TT_ON_BOTH_STORES(ShopBackendTest);

} // namespace
} // namespace tt
