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

namespace tt {
namespace {

using backend::Reply;

// Passes every call through, but fails the next transaction writes: `lose` after the write reached the
// back end (a reply lost on the way back), `drop` before it (a write that never arrived).
class LostReplies : public backend::Service {
  public:
    explicit LostReplies(backend::Service& inner) : inner_(inner) {}
    Reply call(const backend::Request& q) override {
        if (drop > 0 && q.op == backend::op::kTransactionWrite) {
            --drop;
            return Reply::fail("503", "connection lost");
        }
        Reply r = inner_.call(q);
        if (lose > 0 && q.op == backend::op::kTransactionWrite) {
            --lose;
            return Reply::fail("503", "connection lost");
        }
        return r;
    }
    int lose = 0; // written, reply lost
    int drop = 0; // not written

  private:
    backend::Service& inner_;
};

class ShopBackendTest : public betest::BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        lossy = std::make_unique<LostReplies>(*service);
        player = makePlayer("mina", lossy.get());
        rows = {player.userInfo, player.userTicket, player.toy, player.toyCastle};
    }
    backend::Client& be() { return *player.client; }
    std::int64_t held(const std::string& table, const std::string& column) {
        return num(be().readOwnRows(table), column);
    }
    void give(const std::string& column, int amount) {
        ASSERT_TRUE(be().updateRow(backend::update("userInfo", player.userInfo).add(column, amount)).ok());
    }
    store::StoreGrants grants(store::StoreProvider& s) {
        return store::StoreGrants(be(), s, {player.userInfo, player.toy, player.toyCastle},
                                  {{"handmoney", 2500}});
    }

    std::unique_ptr<LostReplies> lossy;
    betest::Player player;
    shop::PlayerRows rows;
    const eng::DateTime now = *eng::parseDateTime("2026-06-01 12:00:00");
};

TEST_F(ShopBackendTest, OfferPurchaseIsCheckedByTheServer) {
    give("money", 300);
    const shop::Offer grace{"Grace", "money", 300, 4};
    // Equal balance buys; the rental grows 3 hours from now.
    shop::Outcome o = shop::buyOffer(be(), rows, 1, grace, grace, "0000-00-00 00:00:00", now);
    ASSERT_TRUE(o.ok()) << o.reply.status << " " << o.reply.message;
    EXPECT_EQ(o.newRentalEnd, "2026-06-01 15:00:00");
    EXPECT_EQ(held("userInfo", "money"), 0);
    EXPECT_EQ(held("toy", "GraceCo"), 4);
    EXPECT_EQ(backend::columnText(backend::replyRows(be().readOwnRows("toy")).at(0), "sendGraceTime"),
              "2026-06-01 15:00:00");

    // The device may think it has money; the server has none, so nothing changes.
    shop::Outcome again = shop::buyOffer(be(), rows, 1, grace, grace, "2026-06-01 15:00:00", now);
    EXPECT_EQ(again.reply.status, "400");
    EXPECT_TRUE(again.newRentalEnd.empty());
    EXPECT_EQ(held("toy", "GraceCo"), 4);
    EXPECT_EQ(held("userInfo", "money"), 0);
}

TEST_F(ShopBackendTest, AnOfferChangedAfterTheWindowOpenedIsRefused) {
    give("timeChip", 500);
    const shop::Offer shown{"ecastle3", "timeChip", 40, 2};
    const shop::Offer redrawn{"ecastle3", "timeChip", 400, 2};
    shop::Outcome o = shop::buyOffer(be(), rows, 4, shown, redrawn, "", now);
    EXPECT_EQ(o.reply.status, "409");
    EXPECT_EQ(held("userInfo", "timeChip"), 500);
    ASSERT_TRUE(shop::buyOffer(be(), rows, 4, shown, shown, "", now).ok());
    EXPECT_EQ(held("toyCastle", "ecastle3"), 2);
    EXPECT_EQ(held("userInfo", "timeChip"), 460);
}

TEST_F(ShopBackendTest, BundlesAndTickets) {
    give("money", 1000);
    ASSERT_TRUE(shop::buyBundle(be(), rows, 120, 400).ok());
    EXPECT_EQ(held("userInfo", "timeChip"), 120);
    EXPECT_EQ(held("userInfo", "money"), 600);
    ASSERT_TRUE(shop::buyTickets(be(), rows, "gold", 3, 200).ok());
    EXPECT_EQ(held("userTicket", "gold"), 3);
    EXPECT_EQ(held("userInfo", "money"), 0);
    EXPECT_EQ(shop::buyTickets(be(), rows, "gold", 1, 1).reply.status, "400");
    EXPECT_EQ(shop::buyTickets(be(), rows, "money", 1, 0).reply.status, "400"); // not a ticket column
    EXPECT_EQ(held("userTicket", "gold"), 3);
}

TEST_F(ShopBackendTest, StorePurchaseGrantsOnceAndConfirmsAfterTheGrant) {
    store::ScriptedStore s({"handmoney", "starterpack", "elfpuzzlepack"});
    store::StoreGrants g = grants(s);
    int applied = 0;
    g.onApplied([&](const store::Purchase&, const store::ProductGrant&) { ++applied; });
    store::Purchase bought;
    s.buy("handmoney", [&](store::Outcome o, const store::Purchase& p) {
        ASSERT_EQ(o, store::Outcome::Completed);
        bought = p;
    });
    EXPECT_EQ(g.grant(bought), store::GrantResult::Granted);
    EXPECT_EQ(held("userInfo", "money"), 2500);
    EXPECT_EQ(s.confirmed(), std::vector<std::string>{bought.transactionId});
    // The store replays the same receipt: nothing more.
    EXPECT_EQ(g.grant(bought), store::GrantResult::AlreadyGranted);
    EXPECT_EQ(held("userInfo", "money"), 2500);
    EXPECT_EQ(applied, 1);
    // A receipt passed off as another product grants nothing.
    EXPECT_EQ(g.grant({"starterpack", bought.transactionId}), store::GrantResult::Refused);
    EXPECT_EQ(held("userInfo", "money"), 2500);
}

TEST_F(ShopBackendTest, LostReplyIsGrantedOnceAtTheNextStart) {
    store::ScriptedStore s({"starterpack"});
    store::Purchase bought;
    s.buy("starterpack", [&](store::Outcome, const store::Purchase& p) { bought = p; });
    {
        store::StoreGrants g = grants(s);
        lossy->lose = 1; // the grant is written, its reply never arrives
        EXPECT_EQ(g.grant(bought), store::GrantResult::Failed);
        EXPECT_TRUE(s.confirmed().empty()); // not confirmed: the store keeps it
    }
    EXPECT_EQ(held("userInfo", "money"), 1000);
    store::StoreGrants next = grants(s);
    int applied = 0;
    next.onApplied([&](const store::Purchase&, const store::ProductGrant&) { ++applied; });
    EXPECT_EQ(next.resume(), 0);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(held("userInfo", "money"), 1000);
    EXPECT_EQ(held("toy", "DavodCo"), 21);
    EXPECT_EQ(s.confirmed().size(), 1u);
    EXPECT_TRUE(s.unconfirmed().empty());
}

TEST_F(ShopBackendTest, PurchaseStoppedBeforeTheGrantIsGrantedOnceAtTheNextStart) {
    store::ScriptedStore s({"elfpuzzlepack"});
    store::Purchase bought;
    s.buy("elfpuzzlepack", [&](store::Outcome, const store::Purchase& p) { bought = p; });
    {
        store::StoreGrants g = grants(s);
        lossy->drop = 1; // the grant's write never reaches the back end; the game stops here
        EXPECT_EQ(g.grant(bought), store::GrantResult::Failed);
    }
    EXPECT_EQ(held("toyCastle", "ecastle1"), 0);
    for (int start = 0; start < 2; ++start) {
        store::StoreGrants g = grants(s);
        g.resume();
    }
    EXPECT_EQ(held("toyCastle", "ecastle1"), 2);
    EXPECT_EQ(held("toyCastle", "ecastle9"), 2);
    EXPECT_EQ(held("userInfo", "timeChip"), 10000);
    EXPECT_TRUE(s.unconfirmed().empty());
}

TEST_F(ShopBackendTest, FailedStorePurchasesAndTheDesktopStoreGrantNothing) {
    store::ScriptedStore s({"handmoney"});
    s.script(store::Outcome::Failed);
    s.script(store::Outcome::Abandoned);
    std::vector<store::Outcome> seen;
    for (int i = 0; i < 2; ++i)
        s.buy("handmoney", [&](store::Outcome o, const store::Purchase&) { seen.push_back(o); });
    s.buy("premiumzeki", [&](store::Outcome o, const store::Purchase&) { seen.push_back(o); });
    EXPECT_EQ(seen, (std::vector<store::Outcome>{store::Outcome::Failed, store::Outcome::Abandoned,
                                                 store::Outcome::Unavailable}));
    EXPECT_TRUE(s.unconfirmed().empty());
    store::DesktopStore desk;
    EXPECT_FALSE(desk.offers("handmoney"));
    // "premiumzeki" has no content, so it is not for sale.
    const auto ids = store::sellableProducts({{"handmoney", 2500}, {"premiumzeki", 0}});
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "premiumzeki"), 0);
    EXPECT_EQ(store::productGrant("premiumzeki", {}), std::nullopt);
    EXPECT_EQ(held("userInfo", "money"), 0);
}

TEST_F(ShopBackendTest, CouponRedeemsOnceAndItsPackComesFromTheFixedTable) {
    std::string failed;
    std::vector<shop::CouponRow> coupons = shop::loadCoupons(be(), &failed);
    ASSERT_TRUE(failed.empty());
    coupons.push_back(coupons.front()); // a duplicated row
    auto redeem = [&](const std::string& code) {
        return shop::redeemCoupon(be(), code, coupons, player.userInfo, player.toy, player.toyCastle);
    };
    shop::CouponResult r = redeem("TOYSTARTERPACK2026");
    ASSERT_TRUE(r.granted) << (r.caption ? r.caption : "");
    EXPECT_EQ(r.package, shop::Package::Starter);
    EXPECT_EQ(held("userInfo", "money"), 1000);
    EXPECT_EQ(held("toy", "JustinCo"), 21);
    EXPECT_STREQ(redeem("TOYSTARTERPACK2026").caption, "coupon.used");
    EXPECT_EQ(held("userInfo", "money"), 1000);
    EXPECT_STREQ(redeem("").caption, "coupon.empty");
    EXPECT_STREQ(redeem("SHORT").caption, "coupon.invalid");
    EXPECT_STREQ(redeem("TOYOLDGIFT00000001").caption, "coupon.expired");
    r = redeem("TOYMONEYGIFT000001");
    EXPECT_TRUE(r.granted);
    EXPECT_EQ(held("userInfo", "money"), 2000);
}

} // namespace
} // namespace tt
