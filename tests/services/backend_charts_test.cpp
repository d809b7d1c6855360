// Seed data as served: the chart-id row, the four charts, probability draws, coupons, server time.
#include <map>
#include <set>

#include <fstream>

#include "services/backend_fixture.h"
#include "services/test_coupons.h"

using namespace betest;
using backend::columnInt;
using backend::columnText;

namespace {

std::map<std::string, std::string> chartIds(Client& c) {
    Reply r = c.transactionRead({c.chartNumRead()});
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : r.json["Responses"][0].items())
        out[k] = backend::cellText(v);
    return out;
}

std::vector<backend::Json> chartRows(Client& c, const std::string& id) {
    Reply r = c.chartContents(id);
    EXPECT_TRUE(r.ok()) << id;
    return std::vector<backend::Json>(r.json["rows"].begin(), r.json["rows"].end());
}

} // namespace

// StoreTest's cases of this file as a suite of their own: the test program holds other files' too.
class ChartsStoreTest : public StoreTest {};

TEST_P(ChartsStoreTest, ChartsHaveTheirLayoutsAndAreCoherent) {
    Player p = makePlayer("rita");
    Client& c = *p.client;
    auto ids = chartIds(c);
    const auto shop = chartRows(c, ids["ShopInfo"]);
    const auto castle = chartRows(c, ids["ToyCastle"]);
    const auto dyn = chartRows(c, ids["ToyCharacterDynamic"]);
    const auto st = chartRows(c, ids["ToyCharacterStatic"]);
    ASSERT_EQ(shop.size(), 12u);
    ASSERT_EQ(castle.size(), 43u);
    ASSERT_EQ(dyn.size(), 456u);
    ASSERT_EQ(st.size(), 38u);

    for (const auto& row : shop) {
        EXPECT_GT(columnInt(row, "productValue").value_or(0), 0);
        EXPECT_GT(columnInt(row, "productPurchase").value_or(0), 0);
    }
    // Money packs: a bigger pack gives at least as much money per price unit.
    for (int i = 0; i + 1 < 6; ++i)
        EXPECT_GE(double(*columnInt(shop[i], "productValue")) / *columnInt(shop[i], "productPurchase"),
                  double(*columnInt(shop[i + 1], "productValue")) /
                      *columnInt(shop[i + 1], "productPurchase"));

    // Castle blocks: Elf 0-10, Goblin 11-21, Human 22-31 (no level 0), Undead 32-42.
    const std::vector<std::pair<int, int>> blocks = {{1, 10}, {12, 21}, {22, 31}, {33, 42}};
    for (int zero : {0, 11, 32})
        EXPECT_GT(columnInt(castle[zero], "needTime").value_or(0), 0) << zero;
    for (auto [first, last] : blocks)
        for (int r = first; r < last; ++r) {
            EXPECT_GT(*columnInt(castle[r + 1], "Live"), *columnInt(castle[r], "Live")) << r;
            EXPECT_GE(*columnInt(castle[r + 1], "arrowAttack"), *columnInt(castle[r], "arrowAttack")) << r;
        }

    // Toys: stats grow with the level; level-up costs are positive up to level 11 and 0 at the cap.
    const std::set<std::string> grades = {"pawn", "rook", "bishop", "knight", "queen", "king", "joker"};
    for (std::size_t k = 0; k < 38; ++k) {
        SCOPED_TRACE(backend::kChartToys[k]);
        EXPECT_TRUE(grades.count(columnText(st[k], "grade")));
        EXPECT_GT(columnInt(st[k], "qt").value_or(0), 0);
        EXPECT_GT(columnInt(st[k], "moveenergy").value_or(0), 0);
        EXPECT_LE(columnInt(st[k], "moveDistance").value_or(9), 4);
        for (int n = 1; n <= 12; ++n) {
            const auto& row = dyn[12 * k + n - 1];
            EXPECT_EQ(columnText(row, "toy"), backend::kChartToys[k]);
            if (n < 12) {
                const auto& next = dyn[12 * k + n];
                EXPECT_GT(*columnInt(next, "lives"), *columnInt(row, "lives"));
                EXPECT_GT(*columnInt(next, "damage"), *columnInt(row, "damage"));
                EXPECT_GT(*columnInt(row, "count"), 0);
                EXPECT_GT(*columnInt(row, "needTime"), 0);
            } else {
                EXPECT_EQ(*columnInt(row, "count"), 0);
                EXPECT_EQ(*columnInt(row, "needTime"), 0);
            }
        }
    }
    EXPECT_EQ(c.chartContents("no-such-chart").status, "404");
}

TEST_P(ChartsStoreTest, DrawsAreDeterministicUnderASeedAndFollowTheWeights) {
    Player p = makePlayer("sam");
    auto ids = chartIds(*p.client);
    for (const char* col :
         {"BronzTicket", "SilverTicket", "GoldTicket", "characterShopFirst", "characterShopSecond",
          "characterShopThird", "puzzleShopFirst", "puzzleShopSecond", "puzzleShopThird"}) {
        Reply r = p.client->drawProbability(ids[col], 10);
        ASSERT_TRUE(r.ok()) << col;
        ASSERT_EQ(r.json["elements"].size(), 10u) << col;
        for (const auto& e : r.json["elements"]) {
            EXPECT_FALSE(columnText(e, "name").empty());
            EXPECT_GT(columnInt(e, "count").value_or(0), 0);
            EXPECT_FALSE(e.contains("weight"));
        }
    }
    EXPECT_EQ(p.client->drawProbability(ids["GoldTicket"], 0).status, "400");
    EXPECT_EQ(p.client->drawProbability(ids["GoldTicket"], 11).status, "400");
    EXPECT_EQ(p.client->drawProbability("no-such-draw", 1).status, "404");

    // Same seed, same calls: same cards.
    auto sequence = [&](Client& c) {
        std::vector<std::string> names;
        for (int i = 0; i < 5; ++i) {
            const Reply r = c.drawProbability(ids["BronzTicket"], 10);
            for (const auto& e : r.json["elements"])
                names.push_back(columnText(e, "name"));
        }
        return names;
    };
    reopen();
    auto c1 = newClient();
    ASSERT_TRUE(c1->customLogin("id_sam", "pw_sam_secret").ok());
    const auto first = sequence(*c1);
    reopen();
    auto c2 = newClient();
    ASSERT_TRUE(c2->customLogin("id_sam", "pw_sam_secret").ok());
    EXPECT_EQ(sequence(*c2), first);

    // Over many draws each kind of item comes up in proportion to its weight. Bronze: 11 pawns of
    // weight 60, 7 + 7 + 5 mid grades of 12, 9 Human pieces of 40 (total 1248).
    std::map<std::string, int> byGrade;
    const int draws = 6000;
    for (int i = 0; i < draws / 10; ++i) {
        const Reply r = c2->drawProbability(ids["BronzTicket"], 10);
        for (const auto& e : r.json["elements"])
            ++byGrade[columnText(e, "grade")];
    }
    const double total = 11 * 60 + 19 * 12 + 9 * 40;
    const std::map<std::string, double> expected = {{"pawn", 660 / total},
                                                    {"castle", 360 / total},
                                                    {"rook", 84 / total},
                                                    {"bishop", 84 / total},
                                                    {"knight", 60 / total}};
    for (const auto& [grade, share] : expected) {
        const double sd = std::sqrt(share * (1 - share) / draws);
        EXPECT_NEAR(byGrade[grade] / double(draws), share, 4 * sd) << grade;
    }
}

TEST_P(ChartsStoreTest, CouponsRedeemByTheirUseRule) {
    Player a = makePlayer("tess");
    Player b = makePlayer("umar");
    Reply list = a.client->couponList();
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.json["rows"].size(), 4u);
    Reply grants = a.client->readPublicTable("couponNum");
    ASSERT_TRUE(grants.ok());
    ASSERT_EQ(grants.json["rows"].size(), 4u);
    EXPECT_EQ(columnText(grants.json["rows"][0], "packName"), "StarterPack");

    Reply ok = a.client->redeemCoupon(testcoupons::kStarter);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.json["uuid"], "coupon-starter");
    EXPECT_EQ(a.client->redeemCoupon(testcoupons::kStarter).status, "409"); // each player once
    EXPECT_TRUE(b.client->redeemCoupon(testcoupons::kStarter).ok());
    EXPECT_TRUE(a.client->redeemCoupon(testcoupons::kChips).ok()); // first player only
    EXPECT_EQ(b.client->redeemCoupon(testcoupons::kChips).status, "409");
    EXPECT_TRUE(b.client->redeemCoupon(testcoupons::kChipsSecond).ok());
    EXPECT_EQ(a.client->redeemCoupon(testcoupons::kExpired).status, "410");
    EXPECT_EQ(a.client->redeemCoupon("NOSUCHCOUPON000000").status, "404");
}

// The codes are the server's alone: the installed data and the store hold only their hashes, and
// what the player typed is checked against them.
TEST_P(ChartsStoreTest, CouponCodesAreKeptOnlyAsHashes) {
    const std::vector<std::string> codes = {testcoupons::kStarter, testcoupons::kMoney, testcoupons::kChips,
                                            testcoupons::kChipsSecond, testcoupons::kExpired};
    std::ifstream in(fs::path(TT_DATA_DIR) / "backend" / "coupons.json");
    const std::string installed((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(installed.empty());
    Player a = makePlayer("vera");
    ASSERT_TRUE(a.client->redeemCoupon(testcoupons::kStarter).ok());
    ASSERT_TRUE(a.client->redeemCoupon(testcoupons::kChips).ok());
    const std::string stored = storedBytes();
    for (const auto& code : codes) {
        EXPECT_EQ(installed.find(code), std::string::npos) << code;
        EXPECT_EQ(stored.find(code), std::string::npos) << code;
    }
    // A code given in clear in the seed data stops the start instead of being served.
    const fs::path seed = dir / "seed";
    fs::copy(fs::path(TT_DATA_DIR) / "backend", seed, fs::copy_options::recursive);
    std::ofstream(seed / "coupons.json")
        << R"({"coupons": [{"uuid": "c", "codes": ["ABCDEFGHIJKLMNOPQR"], "expires": "2030-01-01T00:00:00Z",
               "uses": "once"}], "couponNum": []})";
    service.reset();
    backend::SqliteOptions o = options();
    o.seedDir = seed;
    EXPECT_THROW(backend::SqliteService{o}, std::runtime_error);
}

// An operator replaces a code (a new one made with the coupon tool, its hash in the data): on a
// database seeded with the old one, the old code stops working and the new one redeems.
TEST_P(ChartsStoreTest, ACodeReplacedInTheDataStopsWorkingOnAnOlderDatabase) {
    {
        Player a = makePlayer("wes");
        ASSERT_TRUE(a.client->redeemCoupon(testcoupons::kStarter).ok()); // seeded with the shipped codes
    }
    const std::string fresh = "9NFN48NJUFV19WBEW8";
    const std::string freshHash = "b151f9b38048ca09a742b95b1602603f4afcf2de7c47e25333cdd3bf9d1745b5";
    const fs::path seed = dir / "seed";
    fs::copy(fs::path(TT_DATA_DIR) / "backend", seed, fs::copy_options::recursive);
    std::ifstream shipped(seed / "coupons.json");
    backend::Json doc = backend::Json::parse(shipped);
    shipped.close();
    for (auto& c : doc["coupons"])
        if (c["uuid"] == "coupon-starter") c["codeHashes"] = {freshHash};
    std::ofstream(seed / "coupons.json") << doc.dump();
    service.reset();
    backend::SqliteOptions o = options();
    o.seedDir = seed;
    service = std::make_unique<backend::SqliteService>(o);
    Player b = makePlayer("xia");
    EXPECT_EQ(b.client->redeemCoupon(testcoupons::kStarter).status, "404");
    EXPECT_TRUE(b.client->redeemCoupon(fresh).ok());
    EXPECT_TRUE(b.client->redeemCoupon(testcoupons::kMoney).ok()); // the codes not replaced still work
}

// Wrong codes cost the account and the address that guess them a growing wait ("429", even for a
// right code meanwhile); other accounts and addresses go on, and the wait ends.
TEST_P(ChartsStoreTest, GuessingCouponCodesWaitsPerAccountAndPerAddress) {
    RawPlayer guesser = rawPlayer("gus");
    auto redeem = [&](const RawPlayer& p, const std::string& code, const std::string& address) {
        return raw(backend::op::kRedeemCoupon, p.session, {{"code", code}}, address);
    };
    auto wrong = [](int i) {
        std::string code = "WRONGCODE" + std::to_string(100000000 + i);
        return code.substr(0, 18);
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(redeem(guesser, wrong(i), "10.0.0.1").status, "404") << i;
    Reply waiting = redeem(guesser, testcoupons::kStarter, "10.0.0.2");
    EXPECT_EQ(waiting.status, "429"); // the account waits, from any address
    EXPECT_EQ(raw(backend::op::kRedeemCouponGrant, guesser.session, {{"code", wrong(7)}}).status, "429");
    RawPlayer neighbour = rawPlayer("nell");
    EXPECT_TRUE(redeem(neighbour, testcoupons::kStarter, "10.0.0.1").ok()); // the address has tries left
    now += std::chrono::seconds(2);
    EXPECT_TRUE(redeem(guesser, testcoupons::kStarter, "10.0.0.1").ok());

    // Many accounts from one address: past the address's free tries, every account there waits.
    std::vector<RawPlayer> crowd;
    for (int k = 0; k < 5; ++k) {
        crowd.push_back(rawPlayer("crowd" + std::to_string(k)));
        for (int i = 0; i < 5 && k * 5 + i < 21; ++i)
            EXPECT_EQ(redeem(crowd.back(), wrong(100 + k * 5 + i), "10.0.0.9").status, "404");
    }
    RawPlayer late = rawPlayer("late");
    EXPECT_EQ(redeem(late, testcoupons::kStarter, "10.0.0.9").status, "429");
    EXPECT_TRUE(redeem(late, testcoupons::kStarter, "10.0.0.10").ok());
}

TEST_P(ChartsStoreTest, ServerTimeFollowsTheServiceClock) {
    Player p = makePlayer("vera");
    EXPECT_EQ(p.client->serverTime().json["utcTime"], "2026-06-01T12:00:00.000Z");
    now += std::chrono::milliseconds(90061001);
    EXPECT_EQ(p.client->serverTime().json["utcTime"], "2026-06-02T13:01:01.001Z");
}

TT_ON_BOTH_STORES(ChartsStoreTest);
