// Store purchases and coupon grants on the back end: a receipt grants only when the store signed it
// for this account, at most once per transaction id, also with two servers at once; a verified receipt
// whose grant failed stays pending for the next start; a player can't write receipts of his own; a
// coupon is redeemed and granted in one transaction, once per account.
#include <atomic>
#include <thread>

#include "services/backend/purchases.h"
#include "services/backend_fixture.h"
#include "services/test_coupons.h"

using namespace betest;
using backend::Json;
using backend::Request;

namespace {

class PurchaseTest : public StoreTest {
  protected:
    void SetUp() override {
        keys = backend::newStoreKeys();
        storePublicKey = keys.publicHex;
        StoreTest::SetUp();
    }
    std::string receipt(const std::string& product, const std::string& tx, const std::string& account) {
        return backend::signReceipt({product, tx, account}, keys);
    }
    // A second server on the same store, as another process runs it.
    std::unique_ptr<backend::SqliteService> secondServer() {
        backend::SqliteOptions o = options();
        o.serverName = "second";
        return std::make_unique<backend::SqliteService>(o);
    }
    backend::StoreKeys keys;
};

TEST_P(PurchaseTest, ASignedReceiptGrantsOnceByItsTransactionId) {
    Player p = makePlayer("mina");
    Client& c = *p.client;
    const std::string r = receipt("moneystuff", "tx-1", p.gamerId);
    Reply first = c.grantStorePurchase(r);
    ASSERT_TRUE(first.ok()) << first.status << " " << first.message;
    EXPECT_TRUE(first.json.value("granted", false));
    EXPECT_EQ(first.json["grants"], Json::parse(R"([{"table":"userInfo","column":"money","amount":2500}])"));
    EXPECT_EQ(own(c, "userInfo", "money"), 2500); // the shop chart's value of the pack
    // Replayed, by receipt or by id: granted before, nothing more.
    for (Reply again : {c.grantStorePurchase(r), c.grantPendingStorePurchase("tx-1")}) {
        ASSERT_TRUE(again.ok());
        EXPECT_FALSE(again.json.value("granted", true));
    }
    EXPECT_EQ(own(c, "userInfo", "money"), 2500);
    // Packs grant their fixed table.
    ASSERT_TRUE(c.grantStorePurchase(receipt("starterpack", "tx-2", p.gamerId)).ok());
    EXPECT_EQ(own(c, "toy", "DavodCo"), 21);
    EXPECT_EQ(own(c, "toy", "sendWaldoEvl"), 1);
    EXPECT_EQ(own(c, "userInfo", "timeChip"), 10000);
    ASSERT_TRUE(c.grantStorePurchase(receipt("elfpuzzlepack", "tx-3", p.gamerId)).ok());
    EXPECT_EQ(own(c, "toyCastle", "ecastle9"), 2);
    EXPECT_EQ(own(c, "userInfo", "money"), 4500);
    EXPECT_TRUE(replyRows(c.pendingStorePurchases()).empty());
}

TEST_P(PurchaseTest, ReceiptsTheStoreDidNotSignForThisAccountGrantNothing) {
    Player p = makePlayer("mina");
    Player other = makePlayer("joon");
    Client& c = *p.client;
    const backend::StoreKeys forger = backend::newStoreKeys();
    std::string tampered = receipt("handmoney", "tx-9", p.gamerId);
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string receipt;
        const char* status;
    };
    const Case cases[] = {
        {"signed with another key", backend::signReceipt({"handmoney", "tx-1", p.gamerId}, forger), "403"},
        {"changed after signing", tampered, "403"},
        {"not a receipt at all", "granted please", "403"},
        {"paid by another account", receipt("handmoney", "tx-2", other.gamerId), "403"},
        {"a product not sold", receipt("premiumzeki", "tx-3", p.gamerId), "404"},
    };
    for (const Case& k : cases) {
        Reply r = c.grantStorePurchase(k.receipt);
        EXPECT_EQ(r.status, k.status) << k.what;
    }
    // Nor can a player write a receipt row of his own, or claim one by a guessed id.
    EXPECT_EQ(c.insertRow("storeReceipt", {{"receipt", "tx-7"}, {"product", "handmoney"}}).status, "404");
    EXPECT_EQ(c.grantPendingStorePurchase("tx-7").status, "404");
    // Another account's verified receipt is not this player's to grant.
    ASSERT_TRUE(other.client->grantStorePurchase(receipt("handmoney", "tx-8", other.gamerId)).ok());
    EXPECT_EQ(c.grantPendingStorePurchase("tx-8").status, "403");
    EXPECT_EQ(own(c, "userInfo", "money"), 0);
    EXPECT_EQ(own(c, "toy", "DavodCo"), 1);
    // The keys never reach the log.
    for (const auto& line : serverLog)
        EXPECT_EQ(line.find(keys.publicHex), std::string::npos) << line;
}

TEST_P(PurchaseTest, WithoutAConfiguredKeyNoReceiptIsGranted) {
    storePublicKey.clear();
    reopen();
    Player p = makePlayer("mina");
    Reply r = p.client->grantStorePurchase(receipt("handmoney", "tx-1", p.gamerId));
    EXPECT_EQ(r.status, "503");
    EXPECT_EQ(r.error, "StoreNotConfigured");
    EXPECT_EQ(own(*p.client, "userInfo", "money"), 0);
}

TEST_P(PurchaseTest, AVerifiedReceiptWhoseGrantFailedStaysPendingUntilGranted) {
    // A player whose castle row is missing: the pack's grant can't be written.
    RawPlayer p = rawPlayer("mina");
    const std::string r = receipt("elfpuzzlepack", "tx-1", p.gamerId);
    Reply failed = raw(backend::op::kGrantStorePurchase, p.session, {{"receipt", r}});
    EXPECT_EQ(failed.status, "404");
    EXPECT_EQ(ownRow(p.session, "userInfo")["money"], backend::cellN(0)); // nothing half-granted
    Reply pending = raw(backend::op::kPendingStorePurchases, p.session, Json::object());
    ASSERT_EQ(replyRows(pending).size(), 1u);
    EXPECT_EQ(replyRows(pending)[0]["transaction"], "tx-1");
    // The next start: the row exists now, and the pending receipt is granted by its id, once.
    reopen();
    ASSERT_TRUE(raw(backend::op::kInsertRow, p.session, {{"table", "toyCastle"}}).ok());
    Reply g = raw(backend::op::kGrantStorePurchase, p.session, {{"transaction", "tx-1"}});
    ASSERT_TRUE(g.ok()) << g.status << " " << g.message;
    EXPECT_TRUE(g.json.value("granted", false));
    EXPECT_FALSE(
        raw(backend::op::kGrantStorePurchase, p.session, {{"receipt", r}}).json.value("granted", true));
    EXPECT_EQ(ownRow(p.session, "toyCastle")["ecastle1"], backend::cellN(2));
    EXPECT_EQ(ownRow(p.session, "userInfo")["money"], backend::cellN(1000));
    EXPECT_TRUE(replyRows(raw(backend::op::kPendingStorePurchases, p.session, Json::object())).empty());
}

// Both servers get the same receipt (the store replayed it to a second device, or the client retried
// on another server) many times at once: it grants once.
TEST_P(PurchaseTest, TwoServersGrantAReceiptOnce) {
    auto second = secondServer();
    RawPlayer p = rawPlayer("mina");
    ASSERT_TRUE(raw(backend::op::kInsertRow, p.session, {{"table", "toy"}}).ok());
    std::atomic<int> granted{0}, failed{0};
    for (int round = 0; round < 4; ++round) {
        const std::string r = receipt("starterpack", "tx-" + std::to_string(round), p.gamerId);
        std::vector<std::thread> threads;
        for (int s = 0; s < 4; ++s)
            threads.emplace_back([&, s] {
                backend::Service& server = s % 2 ? static_cast<backend::Service&>(*second) : *service;
                Reply a = server.call(Request{backend::op::kGrantStorePurchase, p.session, {{"receipt", r}}});
                if (!a.ok())
                    ++failed;
                else if (a.json.value("granted", false))
                    ++granted;
            });
        for (auto& t : threads)
            t.join();
    }
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(granted.load(), 4);
    EXPECT_EQ(ownRow(p.session, "userInfo")["money"], backend::cellN(4000));
    EXPECT_EQ(ownRow(p.session, "toy")["DavodCo"], backend::cellN(81));
}

TEST_P(PurchaseTest, ACouponIsRedeemedAndGrantedInOneStepOncePerAccount) {
    Player p = makePlayer("mina");
    Client& c = *p.client;
    Reply r = c.redeemCouponGrant(testcoupons::kStarter);
    ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
    EXPECT_EQ(r.json.value("packName", ""), "StarterPack");
    EXPECT_EQ(own(c, "userInfo", "money"), 1000);
    EXPECT_EQ(own(c, "toy", "JustinCo"), 21);
    EXPECT_EQ(c.redeemCouponGrant(testcoupons::kStarter).status, "409");
    EXPECT_EQ(c.redeemCoupon(testcoupons::kStarter).status, "409"); // redeemed by the grant itself
    EXPECT_EQ(own(c, "toy", "JustinCo"), 21);
    ASSERT_TRUE(c.redeemCouponGrant(testcoupons::kMoney).ok());
    EXPECT_EQ(own(c, "userInfo", "money"), 2000);
    EXPECT_EQ(c.redeemCouponGrant(testcoupons::kExpired).status, "410");
    EXPECT_EQ(c.redeemCouponGrant("NOSUCHCOUPON000000").status, "404");
    EXPECT_EQ(own(c, "userInfo", "money"), 2000);
}

TEST_P(PurchaseTest, ACouponWhoseGrantFailsStaysUnused) {
    RawPlayer p = rawPlayer("mina"); // no toy row: the starter pack can't be written
    EXPECT_EQ(raw(backend::op::kRedeemCouponGrant, p.session, {{"code", testcoupons::kStarter}}).status,
              "404");
    EXPECT_EQ(ownRow(p.session, "userInfo")["money"], backend::cellN(0));
    ASSERT_TRUE(raw(backend::op::kInsertRow, p.session, {{"table", "toy"}}).ok());
    ASSERT_TRUE(raw(backend::op::kRedeemCouponGrant, p.session, {{"code", testcoupons::kStarter}}).ok());
    EXPECT_EQ(ownRow(p.session, "toy")["VudozCo"], backend::cellN(21));
}

TEST_P(PurchaseTest, TwoServersRedeemACouponOncePerAccount) {
    auto second = secondServer();
    RawPlayer p = rawPlayer("mina");
    RawPlayer q = rawPlayer("joon");
    std::atomic<int> ok{0}, used{0}, other{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < 6; ++s)
        threads.emplace_back([&, s] {
            backend::Service& server = s % 2 ? static_cast<backend::Service&>(*second) : *service;
            const RawPlayer& who = s < 4 ? p : q;
            Reply a = server.call(
                Request{backend::op::kRedeemCouponGrant, who.session, {{"code", testcoupons::kMoney}}});
            ++(a.ok() ? ok : a.status == "409" ? used : other);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ok.load(), 2);
    EXPECT_EQ(used.load(), 4);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(ownRow(p.session, "userInfo")["money"], backend::cellN(1000));
    EXPECT_EQ(ownRow(q.session, "userInfo")["money"], backend::cellN(1000));
}

TT_ON_BOTH_STORES(PurchaseTest);

TEST(StoreReceipts, SignAndOpen) {
    const backend::StoreKeys k = backend::newStoreKeys();
    const backend::Receipt r{"handmoney", "tx-1", "2026-01-01T00:00:00.000Z"};
    EXPECT_EQ(backend::openReceipt(backend::signReceipt(r, k), k.publicHex), r);
    EXPECT_EQ(backend::openReceipt(backend::signReceipt(r, k), backend::newStoreKeys().publicHex),
              std::nullopt);
    EXPECT_EQ(backend::openReceipt(backend::signReceipt(r, k), "not hex"), std::nullopt);
    EXPECT_EQ(backend::openReceipt("", k.publicHex), std::nullopt);
    // A signed message that is not a whole receipt opens to nothing.
    EXPECT_EQ(backend::openReceipt(backend::signReceipt({"handmoney", "", "x"}, k), k.publicHex),
              std::nullopt);
}

} // namespace
