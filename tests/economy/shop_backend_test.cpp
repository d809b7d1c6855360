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
    // Keeps a reference, so the wrapped service has to outlive this object.
    explicit LostReplies(backend::Service& inner) : inner_(inner) {}
    Reply call(const backend::Request& q) override {
        // Tested before the call is passed on, so a dropped call changes nothing on the server and
        // uses up no lost reply.
        if (drop > 0 && q.op == op) {
            --drop;
            return Reply::fail("503", "connection lost");
        }
        // The call is carried out first and its answer thrown away afterwards, which leaves the
        // server's work in place.
        Reply r = inner_.call(q);
        if (lose > 0 && q.op == op) {
            --lose;
            // The same failure as for a dropped call: the caller cannot tell whether the work was
            // done, and that is the doubt the grant code has to live with.
            return Reply::fail("503", "connection lost");
        }
        return r;
    }
    std::string op = backend::op::kGrantStorePurchase;
    int lose = 0; // done, reply lost
    int drop = 0; // not done

  private:
    // Not owned.
    backend::Service& inner_;
};

// Runs shop, store and coupon calls for one signed-in player whose client goes through LostReplies
// to the embedded server. Tests give money by operator writes, buy, and read the balances back
// from the server. A scripted phone store signs its receipts with the key pair whose public half
// the server is given, so a receipt from another pair can be told apart. The server's clock is set
// by hand to step through the rotations.
class ShopBackendTest : public betest::StoreTest {
  protected:
    void SetUp() override {
        // The keys are made before the base SetUp, so that the public one is in place when the
        // back end is set up.
        storeKeys = backend::newStoreKeys();
        storePublicKey = storeKeys.publicHex;
        StoreTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to leave by
        // itself before it uses a service that may not be there.
        if (IsSkipped()) return;
        lossy = std::make_unique<LostReplies>(*service);
        player = makePlayer("mina", lossy.get());
    }
    backend::Client& be() { return *player.client; }
    // Written with the class name because this fixture has a constant of the same name, which
    // would hide the server's clock.
    void clockAt(eng::DateTime t) { betest::BackendTest::now = t; } // the server's clock
    std::int64_t held(const std::string& table, const std::string& column) {
        return num(be().readOwnRows(table), column);
    }
    // Adds to the balance instead of setting it, and goes round the shop by an operator write.
    void give(const std::string& column, int amount) {
        ASSERT_TRUE(operatorWrite({backend::update("userInfo", player.userInfo).add(column, amount)}).ok());
    }
    store::ScriptedStore phoneStore(std::vector<std::string> products) {
        return {std::move(products), storeKeys};
    }
    // Hands back the purchase as paid, without granting it. The callback has to run inside s.buy,
    // because its result is returned right after the call.
    store::Purchase buy(store::ScriptedStore& s, const std::string& product) {
        store::Purchase bought;
        s.buy(product, player.gamerId, [&](store::Outcome o, const store::Purchase& p) {
            EXPECT_EQ(o, store::Outcome::Completed);
            bought = p;
        });
        return bought;
    }

    backend::StoreKeys storeKeys;
    // Declared before the player, so it is destroyed after the client that calls it.
    std::unique_ptr<LostReplies> lossy;
    betest::Player player;
    // The fixed first noon from which days are counted; clockAt does not move it.
    const eng::DateTime now = *eng::parseDateTime("2026-06-01 12:00:00");
};

// The rotating offers as the server shows them now.
std::vector<shop::Offer> shownOffers(backend::Client& be) {
    const Reply r = be.shopOffers();
    // An EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(r.ok()) << r.status << " " << r.message;
    std::vector<shop::Offer> out;
    // A missing field becomes empty or 0, which the checks on Stuff, Cost and Co then report.
    for (const auto& o : r.json.value("offers", backend::Json::array()))
        out.push_back(
            {o.value("stuff", ""), o.value("currency", ""), o.value("cost", 0), o.value("count", 0)});
    return out;
}

TEST_P(ShopBackendTest, TheOffersAreTheServersAndChangeAtNoonUtc) {
    const std::vector<shop::Offer> first = shownOffers(be());
    // Has to stop the test on a wrong count, as the slots are indexed below.
    ASSERT_EQ(first.size(), static_cast<std::size_t>(shop::kOfferCount)) << "one offer a slot";
    for (int slot = 0; slot < shop::kOfferCount; ++slot) {
        SCOPED_TRACE(slot + 1);
        const shop::Offer& o = first[static_cast<std::size_t>(slot)];
        EXPECT_FALSE(o.Stuff.empty());
        EXPECT_GT(o.Cost, 0);
        EXPECT_GT(o.Co, 0);
        // Each from its own table: a toy in the first three, a castle piece in the last three.
        EXPECT_EQ(slot < 3, o.Stuff.find("castle") == std::string::npos) << o.Stuff;
    }
    // The moments lie on both sides of the two borders that could be mixed up: midnight changes
    // nothing, 11:59:59 still shows the old offers, and 12:00:00 starts the next rotation.
    struct Moment {
        const char* at;
        bool same; // as the offers drawn at 12:00:00 of the first day
        const char *changedAt, *changesAt;
    };
    // The fixture's clock starts at 2026-06-01 12:00:00 UTC.
    for (const Moment& m :
         {Moment{"2026-06-01 18:00:00", true, "2026-06-01T12:00:00.000Z", "2026-06-02T12:00:00.000Z"},
          Moment{"2026-06-01 23:59:59", true, "2026-06-01T12:00:00.000Z", "2026-06-02T12:00:00.000Z"},
          Moment{"2026-06-02 00:00:00", true, "2026-06-01T12:00:00.000Z", "2026-06-02T12:00:00.000Z"},
          Moment{"2026-06-02 11:59:59", true, "2026-06-01T12:00:00.000Z", "2026-06-02T12:00:00.000Z"},
          Moment{"2026-06-02 12:00:00", false, "2026-06-02T12:00:00.000Z", "2026-06-03T12:00:00.000Z"}}) {
        SCOPED_TRACE(m.at);
        clockAt(*eng::parseDateTime(m.at));
        const Reply r = be().shopOffers();
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.json.value("changedAt", ""), m.changedAt);
        EXPECT_EQ(r.json.value("changesAt", ""), m.changesAt);
        // After the change the offers are not compared, since a new draw may turn out the same by
        // chance. The two times prove the rotation instead.
        if (m.same) {
            EXPECT_EQ(shownOffers(be()), first);
        }
    }
    // Another player has offers of its own.
    betest::Player other = makePlayer("jun");
    // Checks the count alone, because two players' draws may happen to agree.
    EXPECT_EQ(shownOffers(*other.client).size(), static_cast<std::size_t>(shop::kOfferCount));
}

// Walks one slot through its life: too little money, forged offers, the purchase, its repeat, sold
// out, and the next rotation. The steps build on each other's balance, so their order matters.
TEST_P(ShopBackendTest, AnOfferIsBoughtAsTheServerShowsItOnce) {
    const std::vector<shop::Offer> offers = shownOffers(be());
    ASSERT_EQ(offers.size(), static_cast<std::size_t>(shop::kOfferCount));
    // Slots count from 1 and the vector from 0. Slot 5 holds a castle piece, so the goods are
    // looked for in toyCastle.
    const int slot = 5;
    const shop::Offer shown = offers[slot - 1];
    // Short of the price: nothing is bought and the offer stays.
    give(shown.Clasify, shown.Cost - 1);
    EXPECT_EQ(shop::buyOffer(be(), slot, shown, shown).reply.status, "400");
    // Now the balance equals the price exactly, so a later refusal cannot be for lack of money,
    // and one purchase leaves 0.
    give(shown.Clasify, 1);
    struct Forged {
        const char* what;
        int slot;
        shop::Offer offer;
    };
    // Each forgery differs from the real offer in one point, so each field is shown to be compared
    // by itself.
    shop::Offer cheaper = shown, more = shown, other = shown, elsewhere = shown;
    cheaper.Cost -= 1;
    more.Co += 1;
    other.Clasify = shown.Clasify == "money" ? "timeChip" : "money";
    // Takes the piece of slot 4, or that of slot 6 if slot 4 happens to offer the same piece as
    // slot 5.
    elsewhere.Stuff = offers[3].Stuff == shown.Stuff ? offers[5].Stuff : offers[3].Stuff;
    for (const Forged& f : {Forged{"cheaper", slot, cheaper}, Forged{"more of it", slot, more},
                            Forged{"in the other currency", slot, other}, Forged{"another slot's", 4, shown},
                            Forged{"a piece not offered", slot, elsewhere}}) {
        SCOPED_TRACE(f.what);
        // The forged offer is passed as both arguments, so the two agree with each other and the
        // refusal has to come from the server's own offer.
        const shop::Outcome o = shop::buyOffer(be(), f.slot, f.offer, f.offer);
        EXPECT_EQ(o.reply.status, "409");
        EXPECT_EQ(o.reply.error, "OfferChanged");
    }
    EXPECT_EQ(shop::buyOffer(be(), slot, shown, other).reply.status, "409")
        << "changed while the window was open";
    // After all the refusals the full price is still there and no piece has arrived.
    EXPECT_EQ(held("userInfo", shown.Clasify), shown.Cost);
    EXPECT_EQ(held("toyCastle", shown.Stuff), 0);

    // The offer as shown buys, once; a lost reply asked again under its key answers the same.
    const std::string key = "offer-" + std::to_string(slot);
    // Calls the client directly, because the test needs to choose the key and use it twice.
    const Reply bought = be().buyOffer(key, slot, shown.Stuff, shown.Clasify, shown.Co, shown.Cost);
    ASSERT_TRUE(bought.ok()) << bought.status << " " << bought.message;
    const Reply again = be().buyOffer(key, slot, shown.Stuff, shown.Clasify, shown.Co, shown.Cost);
    EXPECT_TRUE(again.ok());
    // The second answer is a success marked as a repeat, so a caller who lost the first one learns
    // that the purchase stands.
    EXPECT_TRUE(again.json.value("repeat", false));
    EXPECT_EQ(held("toyCastle", shown.Stuff), shown.Co);
    EXPECT_EQ(held("userInfo", shown.Clasify), 0);
    EXPECT_TRUE(be().shopOffers().json["offers"][slot - 1].value("sold", false));
    // The price is given again, so that the refusal is for the sold slot and not for an empty
    // purse.
    give(shown.Clasify, shown.Cost);
    EXPECT_EQ(shop::buyOffer(be(), slot, shown, shown).reply.error, "SoldOut");

    // The next rotation: yesterday's offer is changed, whatever the window still shows.
    clockAt(*eng::parseDateTime("2026-06-02 12:00:00"));
    const shop::Offer yesterday = offers[0];
    // Plenty of both currencies, so the price cannot be the reason for what follows.
    give("money", 100000);
    give("timeChip", 100000);
    // The new draw may equal the old one, and then the old offer would rightly be accepted.
    if (shownOffers(be())[0] != yesterday) {
        EXPECT_EQ(shop::buyOffer(be(), 1, yesterday, yesterday).reply.error, "OfferChanged");
    }
    const shop::Offer today = shownOffers(be())[0];
    EXPECT_TRUE(shop::buyOffer(be(), 1, today, today).ok());
}

TEST_P(ShopBackendTest, ABoughtRentalRunsThreeHoursFromTheServersNow) {
    // The first rotation that offers a rented toy.
    int slot = 0;
    shop::Offer rented;
    // Starting from noon, each step of 24 hours is one rotation. The search ends at the first find
    // and leaves the clock on that day, where the purchase is made.
    for (int day = 0; day < 120 && slot == 0; ++day) {
        clockAt(now + std::chrono::hours(24 * day));
        const std::vector<shop::Offer> offers = shownOffers(be());
        // Toys are offered in the first three slots, so the castle pieces need no look.
        for (int i = 0; i < 3 && slot == 0; ++i)
            if (shop::isTimedToy(offers[static_cast<std::size_t>(i)].Stuff)) {
                slot = i + 1;
                rented = offers[static_cast<std::size_t>(i)];
            }
    }
    // Without a find there would be no offer to buy, so the test stops here.
    ASSERT_NE(slot, 0) << "no rented toy offered in 120 days";
    give(rented.Clasify, rented.Cost);
    // Cut to whole seconds, because the end of the rental is compared as text.
    const eng::DateTime at = std::chrono::floor<std::chrono::seconds>(betest::BackendTest::now);
    const shop::Outcome o = shop::buyOffer(be(), slot, rented, rented);
    ASSERT_TRUE(o.ok()) << o.reply.status << " " << o.reply.message;
    // A rental bought at 12:00:00 ends at 15:00:00 by the server's clock.
    EXPECT_EQ(o.newRentalEnd, eng::formatDateTime(at + std::chrono::hours(3)));
    EXPECT_EQ(held("toy", rented.Stuff + "Co"), rented.Co);
}

TEST_P(ShopBackendTest, BundlesAndTicketsArePricedByTheServersChart) {
    give("money", 1400);
    shop::Outcome bag = shop::buyProduct(be(), "TimeBag", 1);
    ASSERT_TRUE(bag.ok()) << bag.reply.status;
    EXPECT_EQ(bag.reply.json.value("price", 0), 1100);
    EXPECT_EQ(held("userInfo", "timeChip"), 1300);
    // 1400 - 1100 = 300, which the three bronze tickets then use up.
    EXPECT_EQ(held("userInfo", "money"), 300);
    ASSERT_TRUE(shop::buyProduct(be(), "BronzeTicket", 3).ok());
    EXPECT_EQ(held("userTicket", "bronz"), 3);
    EXPECT_EQ(held("userInfo", "money"), 0);
    // With nothing left the known product fails on the balance (400), unlike the unknown name
    // below (404).
    EXPECT_EQ(shop::buyProduct(be(), "GoldenTicket", 1).reply.status, "400");
    EXPECT_EQ(shop::buyProduct(be(), "money", 1).reply.status, "404"); // not a product
    EXPECT_EQ(held("userTicket", "gold"), 0);
}

TEST_P(ShopBackendTest, StorePurchaseGrantsOnceAndConfirmsAfterTheGrant) {
    store::ScriptedStore s = phoneStore({"moneystuff", "starterpack", "elfpuzzlepack"});
    store::StoreGrants g(be(), s);
    std::vector<store::ProductGrant> applied;
    // Records each grant the game is told to apply, so a replay that applied twice would show as a
    // second entry.
    g.onApplied([&](const store::Purchase&, const store::ProductGrant& pg) { applied.push_back(pg); });
    const store::Purchase bought = buy(s, "moneystuff");
    EXPECT_TRUE(s.confirmed().empty()); // paid, not yet granted
    EXPECT_EQ(g.grant(bought), store::GrantResult::Granted);
    EXPECT_EQ(held("userInfo", "money"), 2500);
    // The store is told to close the purchase after the server has granted it. The other order
    // could lose a paid purchase if the game stopped in between.
    EXPECT_EQ(s.confirmed(), std::vector<std::string>{bought.transactionId});
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].grants, (std::vector<shop::Grant>{{"userInfo", "money", 2500}}));
    // The store replays the same receipt: nothing more.
    EXPECT_EQ(g.grant(bought), store::GrantResult::AlreadyGranted);
    EXPECT_EQ(held("userInfo", "money"), 2500);
    // A replay is answered without calling onApplied again, or the phone would add the money a
    // second time.
    EXPECT_EQ(applied.size(), 1u);
    // A receipt passed off as another product, or written by the player, grants nothing.
    store::Purchase forged = bought;
    // The copy keeps the transaction id of a real purchase, but names another product and has no
    // receipt.
    forged.productId = "starterpack";
    forged.receipt.clear();
    EXPECT_EQ(g.grant(forged), store::GrantResult::Refused);
    // A store with its own keys: its receipt is well formed, but signed by a pair the server does
    // not know.
    store::ScriptedStore own({"starterpack"}, backend::newStoreKeys());
    EXPECT_EQ(g.grant(buy(own, "starterpack")), store::GrantResult::Refused);
    EXPECT_TRUE(own.confirmed().empty());
    EXPECT_EQ(held("userInfo", "money"), 2500);
    // One copy is what the player starts with; a granted starter pack would make it 21.
    EXPECT_EQ(held("toy", "DavodCo"), 1);
}

TEST_P(ShopBackendTest, LostReplyIsGrantedOnceAtTheNextStart) {
    store::ScriptedStore s = phoneStore({"starterpack"});
    const store::Purchase bought = buy(s, "starterpack");
    {
        // Lives for this block alone, as the game would up to its stop. The scripted store
        // outlives it and keeps the unconfirmed purchase.
        store::StoreGrants g(be(), s);
        lossy->lose = 1; // the grant is written, its reply never arrives
        EXPECT_EQ(g.grant(bought), store::GrantResult::Failed);
        EXPECT_TRUE(s.confirmed().empty()); // not confirmed: the store keeps it
    }
    // The server did grant the pack, though the phone was told that the call failed.
    EXPECT_EQ(held("userInfo", "money"), 1000);
    store::StoreGrants next(be(), s);
    int applied = 0;
    next.onApplied([&](const store::Purchase&, const store::ProductGrant&) { ++applied; });
    // resume counts new grants. The server knows this receipt already, so the count is 0, yet the
    // purchase is confirmed and leaves the store's list.
    EXPECT_EQ(next.resume(), 0);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(held("userInfo", "money"), 1000);
    // 1 + 20 = 21; a second grant would make it 41.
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
    // Here the server has seen nothing, unlike after a lost reply, so the next start has to do the
    // real work.
    EXPECT_EQ(held("toyCastle", "ecastle1"), 0);
    int granted = 0;
    // Two starts in a row: the first grants and confirms, the second finds nothing open, so the
    // sum is 1.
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
    // The scripted outcomes are used up in order, one for each of the two purchases in the loop.
    s.script(store::Outcome::Failed);
    s.script(store::Outcome::Abandoned);
    std::vector<store::Outcome> seen;
    for (int i = 0; i < 2; ++i)
        s.buy("handmoney", player.gamerId,
              [&](store::Outcome o, const store::Purchase&) { seen.push_back(o); });
    // This product is not in the phone store's list, so the result is Unavailable without a
    // scripted outcome.
    s.buy("premiumzeki", player.gamerId,
          [&](store::Outcome o, const store::Purchase&) { seen.push_back(o); });
    EXPECT_EQ(seen, (std::vector<store::Outcome>{store::Outcome::Failed, store::Outcome::Abandoned,
                                                 store::Outcome::Unavailable}));
    // A failed or abandoned purchase leaves nothing behind that a later resume could grant.
    EXPECT_TRUE(s.unconfirmed().empty());
    store::DesktopStore desk;
    EXPECT_FALSE(desk.offers("handmoney"));
    // "premiumzeki" has no content, so it is not for sale.
    const auto ids = store::sellableProducts();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "premiumzeki"), 0);
    EXPECT_EQ(ids.size(), 8u);
    // Even with a figure given for it, a product without content yields no grant, so nobody could
    // pay for nothing.
    EXPECT_EQ(store::productGrant("premiumzeki", {{"premiumzeki", 5000}}), std::nullopt);
    EXPECT_EQ(held("userInfo", "money"), 0);
}

TEST_P(ShopBackendTest, CouponRedeemsOnceAndItsPackComesFromTheFixedTable) {
    auto redeem = [&](const std::string& code) { return shop::redeemCoupon(be(), code); };
    shop::CouponResult r = redeem(testcoupons::kStarter);
    // The caption may be null, so it is replaced by empty text before it goes into the message.
    ASSERT_TRUE(r.granted) << (r.caption ? r.caption : "");
    EXPECT_EQ(r.package, shop::Package::Starter);
    EXPECT_EQ(r.money, 1000);
    EXPECT_EQ(r.timeChip, 10000);
    EXPECT_EQ(held("userInfo", "money"), 1000);
    // One copy from the start plus 20 from the pack.
    EXPECT_EQ(held("toy", "JustinCo"), 21);
    // Compares the text and not the pointer.
    EXPECT_STREQ(redeem(testcoupons::kStarter).caption, "coupon.used");
    EXPECT_EQ(held("userInfo", "money"), 1000);
    EXPECT_STREQ(redeem("").caption, "coupon.empty");
    EXPECT_STREQ(redeem("SHORT").caption, "coupon.invalid");
    EXPECT_STREQ(redeem(testcoupons::kExpired).caption, "coupon.expired");
    // The refusals before it do not get in the way of another valid code: 1000 + 1000 = 2000.
    r = redeem(testcoupons::kMoney);
    EXPECT_TRUE(r.granted);
    EXPECT_EQ(r.money, 1000);
    EXPECT_EQ(held("userInfo", "money"), 2000);
}

// Creates the runs of the TEST_P bodies above; without an instantiation they would be compiled but
// not run.
TT_ON_BOTH_STORES(ShopBackendTest);

} // namespace
} // namespace tt
