// The shop page's sale desk as the player sees it, drawn off screen and driven by taps: the six drawn
// offers, a purchase that the server takes (a second tap buys nothing more), a balance the server
// refuses (nothing changes on the device, a warning shows), and an offer redrawn while its window was
// open. In English and Korean; with TT_SCREENSHOT_DIR set the screens are written there.
#include "frontend/screen_check.h"

#include "economy/coupon_window.h"
#include "economy/reward_screens.h"
#include "economy/shop_currency.h"
#include "economy/shop_panel.h"
#include "engine/animator.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "records/captions.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "services/test_coupons.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class ShopScreen : public betest::BackendTest, public ::testing::WithParamInterface<Vaultmere::Language> {
  protected:
    void start(int serverMoney, int deviceMoney, bool toShop = true) {
        world = std::make_unique<eng::World>();
        eng::World& w = *world;
        backend::Client& c = backend::attach(w, via ? *via : *service);
        ASSERT_TRUE(c.initialize().ok());
        const bool fresh = !signedUp; // a later start signs in to the account and rows that stand
        backend::Reply up = signedUp ? c.customLogin("id_shop", "pw_shop_secret")
                                     : c.customSignUp("id_shop", "pw_shop_secret");
        ASSERT_TRUE(up.ok()) << up.status;
        ASSERT_TRUE(c.storeTokens(up).ok());
        signedUp = true;
        if (phone) tt::attachStore(w, *phone);
        Vaultmere::GameSd g;
        g.userName = "Mina";
        g.userLv = 7;
        g.userPig = deviceMoney;
        g.userT = deviceMoney;
        g.Tutorial = true;
        g.userInfoIndate = c.insertRow("userInfo", {}).json.value("inDate", "");
        g.userTicketIndate = c.insertRow("userTicket", {}).json.value("inDate", "");
        if (fresh) {
            ASSERT_TRUE(
                operatorWrite(
                    {backend::update("userInfo", g.userInfoIndate)
                         .set("money", std::int64_t{serverMoney})
                         .set("timeChip", std::int64_t{serverMoney}),
                     backend::update("userTicket", g.userTicketIndate).set("gold", std::int64_t{serverGold})})
                    .ok());
        }
        g.toyIndate = c.insertRow("toy", {}).json.value("inDate", "");
        g.toyCastleIndate = c.insertRow("toyCastle", {}).json.value("inDate", "");
        auto& saver = Vaultmere::Saver::of(w);
        ASSERT_TRUE(saver.Save(g, "gameData"));
        Vaultmere::ChartSd charts;
        charts.characterShopFirst = "draw-toyshop1-v1";
        charts.characterShopSecond = "draw-toyshop2-v1";
        charts.characterShopThird = "draw-toyshop3-v1";
        charts.puzzleShopFirst = "draw-puzzleshop1-v1";
        charts.puzzleShopSecond = "draw-puzzleshop2-v1";
        charts.puzzleShopThird = "draw-puzzleshop3-v1";
        ASSERT_TRUE(saver.Save(charts, "ChartData"));
        // The catalogue as the shop chart fills it at start-up.
        Vaultmere::ShopSd catalogue = saver.Load<Vaultmere::ShopSd>("ShopData");
        catalogue.HandMoneyVa = 1000;
        catalogue.HandMoneyPu = 1000;
        catalogue.MoneyMountineVa = 65000;
        catalogue.TimeBagVa = 1300;
        catalogue.TimeBagPu = 1100;
        catalogue.GoldenTicketVa = 1;
        catalogue.GoldenTicketPu = 800;
        ASSERT_TRUE(saver.Save(catalogue, "ShopData"));
        Vaultmere::setLanguage(w, GetParam());
        tt::registerLobby(w);
        tt::registerShop(w);
        tt::registerRewards(w);
        w.loadScene(tt::kLobbyScene);
        w.step(1.f / 60);
        screen = std::make_unique<front::ScreenSession>(w);
        ASSERT_TRUE(screen->ok()) << screen->error();
        screen->frames(10);
        if (!toShop) return;
        screen->click(ui("Scaler/NavBar/ShopBtn"));
        screen->frames(20);
    }
    void TearDown() override {
        screen.reset();
        world.reset();
        BackendTest::TearDown();
    }
    eng::Object& ui(const std::string& path) {
        eng::Object* o = eng::testkit::objectAt(*world, "LobbyCanvas/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    eng::Object& tile(const char* name) {
        return ui(std::string("Scaler/Main/Sub4/Scaler/Scroll View/Viewport/Content/SaleDesk/") + name);
    }
    tt::upperShop& shop() { return *world->find("LobbyCanvas/Scaler/Main")->getComponent<tt::upperShop>(); }
    tt::LobbySv& lobby() { return *world->find(tt::kLobbySvObject)->getComponent<tt::LobbySv>(); }
    std::int64_t serverMoney() {
        return num(backend::client(*world).readOwnRows("userInfo"),
                   shop().shopList[0].Clasify == "timeChip" ? "timeChip" : "money");
    }
    eng::Object* window() { return world->find(std::string("LobbyCanvas/") + tt::kShopBuyObject); }
    std::string shot(const std::string& name) {
        return name + (GetParam() == Vaultmere::Language::Korean ? "-ko" : "") + ".png";
    }

    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::ScreenSession> screen;
    tt::store::StoreProvider* phone = nullptr; // the World's phone store (none: the desktop's)
    backend::Service* via = nullptr;           // the service the World's client calls (none: the store's)
    bool signedUp = false;                     // a later start logs in to the same account
    std::int64_t serverGold = 0;               // gold tickets the server holds at the start
};

TEST_P(ShopScreen, BuyingAnOfferOnceWithTaps) {
    start(99999, 99999);
    ASSERT_EQ(shop().shopList.size(), 6u);
    for (const auto& o : shop().shopList)
        EXPECT_FALSE(o.Stuff.empty());
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-desk"))), "");

    const tt::shop::Offer first = shop().shopList[0];
    const std::int64_t before = serverMoney();
    screen->click(tile("FirstToy_Product/Open"));
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-buy"))), "");
    eng::Object& buy = *window()->findChild("Box/Buy");
    screen->click(buy);
    screen->frames(2);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(serverMoney(), before - first.Cost);
    EXPECT_TRUE(shop().soldOut(1));
    EXPECT_TRUE(tile("FirstToy_Product/FirstToy_SoldOut").activeSelf());
    // A second tap on the tile lands on its sold-out cover: no window, no second purchase.
    screen->click(tile("FirstToy_Product/Open"));
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(serverMoney(), before - first.Cost);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-sold"))), "");
}

TEST_P(ShopScreen, ServerRefusalChangesNothingOnTheDevice) {
    // The device believes in more money and time chips than the server holds.
    start(0, 99999);
    const int deviceMoney = lobby().record().userPig, deviceChips = lobby().record().userT;
    screen->click(tile("FirstToy_Product/Open"));
    ASSERT_NE(window(), nullptr);
    screen->click(*window()->findChild("Box/Buy"));
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->findChild("Box/Message")->activeSelf());
    EXPECT_EQ(lobby().record().userPig, deviceMoney);
    EXPECT_EQ(lobby().record().userT, deviceChips);
    EXPECT_EQ(serverMoney(), 0);
    EXPECT_FALSE(shop().soldOut(1));
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-refused"))), "");
}

TEST_P(ShopScreen, AnOfferRedrawnWhileItsWindowIsOpenIsRefused) {
    start(99999, 99999);
    const std::int64_t before = serverMoney();
    screen->click(tile("FirstToy_Product/Open"));
    ASSERT_NE(window(), nullptr);
    shop().shopList[0].Cost += 1000; // the shop changed the offer meanwhile
    screen->click(*window()->findChild("Box/Buy"));
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(serverMoney(), before);
    EXPECT_FALSE(shop().soldOut(1));
    screen->click(*window()->findChild("Box/Close"));
    screen->frames(2);
    EXPECT_EQ(window(), nullptr);
}

TEST_P(ShopScreen, CouponTypedAndRedeemedOnce) {
    // The coupon window opens from the settings, over the battle panel.
    start(0, 0, false);
    backend::Client& be = backend::client(*world);
    auto money = [&] { return num(be.readOwnRows("userInfo"), "money"); };
    auto open = [&]() -> eng::Object& {
        eng::Object* w = world->instantiate(tt::kCouponTemplate, world->find("LobbyCanvas"));
        EXPECT_NE(w, nullptr);
        screen->frames(2);
        return *w;
    };
    auto type = [&](eng::Object& w, const std::string& code) {
        screen->click(*w.findChild("Box/CouponNum"));
        screen->typeText(code);
        screen->click(*w.findChild("Box/Confirm"));
        screen->frames(2);
    };
    eng::Object& first = open();
    const eng::ObjectRef firstRef = first.ref();
    type(first, "SHORT");
    EXPECT_TRUE(first.findChild("Box/Message")->activeSelf());
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-coupon-invalid"))), "");
    type(first, testcoupons::kMoney);
    EXPECT_EQ(money(), 1000);
    EXPECT_EQ(lobby().record().userPig, 1000);
    EXPECT_EQ(firstRef.get(), nullptr); // granted: the window closed

    // The same code again: refused, nothing more on either side.
    eng::Object& second = open();
    type(second, testcoupons::kMoney);
    EXPECT_TRUE(second.findChild("Box/Message")->activeSelf());
    EXPECT_EQ(money(), 1000);
    EXPECT_EQ(lobby().record().userPig, 1000);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-coupon-used"))), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShopScreen,
                         ::testing::Values(Vaultmere::Language::English, Vaultmere::Language::Korean));

// Cuts the store grants on their way to the back end while `cut` is set: the game stopped between
// the payment and the grant.
class CutGrants : public backend::Service {
  public:
    explicit CutGrants(backend::Service& inner) : inner_(inner) {}
    backend::Reply call(const backend::Request& q) override {
        if (cut && q.op == backend::op::kGrantStorePurchase)
            return backend::Reply::fail("503", "connection lost");
        return inner_.call(q);
    }
    bool cut = false;

  private:
    backend::Service& inner_;
};

// The currency shop: packages and money packs through the phone store, time-chip bundles and tickets
// for money, the package reveal, and a store purchase granted at the next start.
class CurrencyScreen : public ShopScreen {
  protected:
    void SetUp() override {
        keys = backend::newStoreKeys();
        storePublicKey = keys.publicHex;
        ShopScreen::SetUp();
        store = std::make_unique<tt::store::ScriptedStore>(tt::store::sellableProducts(), keys);
        phone = store.get();
    }
    eng::Object& item(const std::string& path) {
        return ui("Scaler/Main/Sub4/Scaler/Scroll View/Viewport/Content/CurrencyShop/" + path);
    }
    void jump(const char* to) {
        screen->click(ui(std::string("Scaler/ShopFloat/") + to));
        screen->frames(5);
    }
    std::int64_t held(const std::string& table, const std::string& column) {
        return num(backend::client(*world).readOwnRows(table), column);
    }
    eng::Object* named(const char* object) { return world->find(std::string("LobbyCanvas/") + object); }
    bool buyable(const std::string& product) {
        return item(product + "/Buy").getComponent<eng::Button>()->interactable;
    }

    backend::StoreKeys keys;
    std::unique_ptr<tt::store::ScriptedStore> store;
};

TEST_P(CurrencyScreen, PackagesAndMoneyPacksSellThroughTheStore) {
    start(0, 0);
    jump("toMoney");
    EXPECT_FALSE(world->find(std::string(tt::kPackageRevealObject)));
    EXPECT_FALSE(item(std::string("StoreNote/") + tt::kStoreNoneObject).activeSelf()); // the store sells here
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-money"))), "");
    screen->click(item("starterpack/Buy"));
    screen->frames(2);
    // Granted on the back end, then credited, marked and revealed.
    EXPECT_EQ(held("toy", "DavodCo"), 21);
    EXPECT_EQ(held("userInfo", "money"), 1000);
    EXPECT_EQ(lobby().record().userPig, 1000);
    EXPECT_EQ(store->confirmed().size(), 1u);
    ASSERT_NE(named(tt::kPackageRevealObject), nullptr);
    world->runUntil([] { return false; }, tt::kRevealOpenSeconds + 0.2f);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-reveal"))), "");
    screen->click(*named(tt::kPackageRevealObject)->findChild("Box"));
    world->runUntil([&] { return named(tt::kPackageRevealObject) == nullptr; }, 1);
    EXPECT_EQ(named(tt::kPackageRevealObject), nullptr);
    EXPECT_TRUE(item("starterpack/Sold").activeSelf());
    EXPECT_FALSE(buyable("starterpack"));
    EXPECT_TRUE(Vaultmere::Saver::of(*world).Load<Vaultmere::ShopSd>("ShopData").packageFirst);
    // Pressed again: the mark takes the tap, the store sells nothing more.
    screen->click(item("starterpack/Buy"));
    screen->frames(2);
    EXPECT_EQ(store->confirmed().size(), 1u);
    EXPECT_EQ(held("toy", "DavodCo"), 21);
    // A money pack grants the shop chart's value.
    screen->click(item("handmoney/Buy"));
    screen->frames(2);
    EXPECT_EQ(held("userInfo", "money"), 2000);
    EXPECT_EQ(lobby().record().userPig, 2000);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-money-bought"))), "");
}

TEST_P(CurrencyScreen, AStorePurchaseCutBeforeItsGrantIsGrantedOnceAtTheNextStart) {
    CutGrants cutter(*service);
    via = &cutter;
    cutter.cut = true;
    start(0, 0);
    jump("toMoney");
    screen->click(item("elfpuzzlepack/Buy"));
    screen->frames(2);
    EXPECT_EQ(held("toyCastle", "ecastle1"), 0);
    EXPECT_EQ(named(tt::kPackageRevealObject), nullptr);
    EXPECT_EQ(store->unconfirmed().size(), 1u); // paid, not granted: the store keeps it
    // The game stops here and starts again, twice.
    cutter.cut = false;
    for (int run = 0; run < 2; ++run) {
        screen.reset();
        world.reset();
        start(0, 0, false);
        EXPECT_EQ(held("toyCastle", "ecastle1"), 2) << "run " << run;
        EXPECT_EQ(held("userInfo", "timeChip"), 10000) << "run " << run;
        EXPECT_TRUE(store->unconfirmed().empty());
        EXPECT_EQ(named(tt::kPackageRevealObject) != nullptr, run == 0); // revealed once, when granted
        if (run == 0) {
            // The elf pack's nine piece counters stand as the castle's 3 x 3 puzzle and pop in once the
            // reveal idles.
            eng::Object& counters = *named(tt::kPackageRevealObject)->findChild("Box/Book/elfCounter");
            ASSERT_EQ(counters.childCount(), 9);
            auto animated = [&] {
                int n = 0;
                for (int i = 0; i < counters.childCount(); ++i)
                    n += counters.child(i)->getComponent<eng::Animator>()->isEnabled() ? 1 : 0;
                return n;
            };
            EXPECT_EQ(animated(), 0);
            std::set<float> xs, ys;
            for (int i = 0; i < counters.childCount(); ++i) {
                const eng::Vec2 p = counters.child(i)->getComponent<eng::RectTransform>()->anchoredPosition;
                xs.insert(p.x);
                ys.insert(p.y);
            }
            EXPECT_EQ(xs.size(), 3u);
            EXPECT_EQ(ys.size(), 3u);
            world->runUntil([] { return false; }, tt::kRevealOpenSeconds + 0.1f);
            EXPECT_EQ(animated(), 9);
            world->runUntil([] { return false; }, 1);
            EXPECT_EQ(counters.child(8)->findChild("Count")->transform().localScale.x, 1.f);
            EXPECT_EQ(front::describe(screen->check({}, shot("shop-reveal-elf"))), "");
        }
    }
}

TEST_P(CurrencyScreen, BundleAndTicketWindowsBuyOncePerPress) {
    start(5000, 5000);
    jump("toTime");
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-time"))), "");
    screen->click(item("TimeBag/Open"));
    ASSERT_NE(named(tt::kShopInfoObject), nullptr);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-bundle"))), "");
    eng::Object& buy = *named(tt::kShopInfoObject)->findChild("Box/Buy");
    const eng::Vec2 at = eng::screenRectOf(buy).center();
    screen->click(at);
    screen->click(at); // the second press lands on the page after the window closed
    screen->frames(2);
    EXPECT_EQ(held("userInfo", "timeChip"), 6300);
    EXPECT_EQ(held("userInfo", "money"), 3900);
    EXPECT_EQ(lobby().record().userT, 6300);
    EXPECT_EQ(lobby().record().userPig, 3900);
    if (eng::Object* again = named(tt::kShopInfoObject)) screen->click(*again->findChild("Box/Close"));
    screen->frames(2);

    screen->click(item("GoldenTicket/Open"));
    ASSERT_NE(named(tt::kShopInfoObject), nullptr);
    eng::Object& win = *named(tt::kShopInfoObject);
    for (int i = 0; i < 3; ++i)
        screen->click(*win.findChild("Box/Plus"));
    screen->click(*win.findChild("Box/Minus"));
    EXPECT_EQ(win.findChild("Box/Value")->getComponent<eng::Text>()->text, "x3");
    EXPECT_EQ(win.findChild("Box/Price")->getComponent<eng::Text>()->text, "2400");
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-ticket"))), "");
    screen->click(*win.findChild("Box/Plus"));
    EXPECT_FALSE(win.findChild("Box/Message")->activeSelf());
    screen->click(*win.findChild("Box/Plus")); // 5 x 800 is past the 3900 the device holds
    EXPECT_TRUE(win.findChild("Box/Message")->activeSelf());
    EXPECT_EQ(win.findChild("Box/Value")->getComponent<eng::Text>()->text, "x4");
    screen->click(*win.findChild("Box/Buy"));
    screen->frames(2);
    EXPECT_EQ(named(tt::kShopInfoObject), nullptr);
    EXPECT_EQ(held("userTicket", "gold"), 4);
    EXPECT_EQ(held("userInfo", "money"), 700);
    EXPECT_EQ(lobby().record().GTN, 4);
}

// Bought tickets fly into the header's count of their kind: it steps back by the tickets bought, each
// landing ticket adds one, and it ends on what the server holds.
TEST_P(CurrencyScreen, BoughtTicketsFlyIntoTheHeaderCount) {
    serverGold = 2;
    start(5000, 5000);
    jump("toTime");
    const eng::Text& count = *ui("Scaler/HeaderMain/GoldTickets/Value").getComponent<eng::Text>();
    ASSERT_EQ(count.text, "2");
    screen->click(item("GoldenTicket/Open"));
    ASSERT_NE(named(tt::kShopInfoObject), nullptr);
    eng::Object& win = *named(tt::kShopInfoObject);
    screen->click(*win.findChild("Box/Plus"));
    screen->click(*win.findChild("Box/Plus"));
    screen->click(*win.findChild("Box/Buy"));
    screen->frames(2);
    ASSERT_EQ(named(tt::kShopInfoObject), nullptr);
    ASSERT_EQ(held("userTicket", "gold"), 5);
    auto& fx = *ui("goldTicket").getComponent<tt::CollectingEffectController>();
    EXPECT_GT(fx.flying(), 0);
    EXPECT_EQ(count.text, "2"); // the three bought are still on their way
    // The "+3" alert shows after the last of the three icons has left.
    eng::Object& alert = ui("goldTicket/alertCount");
    EXPECT_FALSE(alert.activeInHierarchy());
    screen->frames(12);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-ticket-fly"))), "");
    ASSERT_TRUE(world->runUntil([&] { return alert.activeInHierarchy(); }, 3 * tt::kEmissionRate + 0.1f));
    EXPECT_EQ(alert.findChild("Text")->getComponent<eng::Text>()->text,
              Vaultmere::formatCaptionFor(*world, "reward.alert.ticket", {"3"}));
    ASSERT_TRUE(world->runUntil([&] { return fx.flying() == 0; }, 3));
    screen->frames(2);
    EXPECT_EQ(fx.flying(), 0);
    EXPECT_EQ(count.text, std::to_string(held("userTicket", "gold")));
    EXPECT_EQ(lobby().record().GTN, 5);
    // The other kinds' counts took nothing.
    EXPECT_EQ(ui("silverTicket").getComponent<tt::CollectingEffectController>()->flying(), 0);
}

TEST_P(CurrencyScreen, ThePuzzlePieceWindowSellsItsPieces) {
    start(99999, 99999);
    const tt::shop::Offer piece = shop().shopList[3];
    const std::int64_t before = held("toyCastle", piece.Stuff);
    screen->click(tile("FirstPuzzle_Product/Open"));
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-piece"))), "");
    screen->click(*window()->findChild("Box/Buy"));
    screen->frames(2);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(held("toyCastle", piece.Stuff), before + piece.Co);
}

TEST_P(CurrencyScreen, WithoutAPhoneStoreNothingIsSold) {
    phone = nullptr; // the desktop's store offers nothing
    start(0, 0);
    jump("toMoney");
    for (const char* id : {"starterpack", "handmoney", "moneymountine"})
        EXPECT_FALSE(buyable(id)) << id;
    // A line in the store's band says why.
    eng::Object& why = item(std::string("StoreNote/") + tt::kStoreNoneObject);
    EXPECT_TRUE(why.activeInHierarchy());
    EXPECT_EQ(why.getComponent<eng::Text>()->text, Vaultmere::captionFor(*world, "shop.store.none"));
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-money-desktop"))), "");
    screen->click(item("handmoney/Buy"));
    screen->frames(2);
    EXPECT_EQ(held("userInfo", "money"), 0);
    EXPECT_TRUE(store->unconfirmed().empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, CurrencyScreen,
                         ::testing::Values(Vaultmere::Language::English, Vaultmere::Language::Korean));

} // namespace
