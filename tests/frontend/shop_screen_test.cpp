// The shop page's sale desk as the player sees it, drawn off screen and driven by taps: the six drawn
// offers, a purchase that the server takes (a second tap buys nothing more), a balance the server
// refuses (nothing changes on the device, a warning shows), and an offer redrawn while its window was
// open. In English and Korean; with TT_SCREENSHOT_DIR set the screens are written there.
#include "frontend/screen_check.h"

#include "economy/coupon_window.h"
#include "economy/shop_panel.h"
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

#include <gtest/gtest.h>

namespace {

class ShopScreen : public betest::BackendTest, public ::testing::WithParamInterface<Vaultmere::Language> {
  protected:
    void start(int serverMoney, int deviceMoney, bool toShop = true) {
        world = std::make_unique<eng::World>();
        eng::World& w = *world;
        backend::Client& c = backend::attach(w, *service);
        ASSERT_TRUE(c.initialize().ok());
        backend::Reply up = c.customSignUp("id_shop", "pw_shop_secret");
        ASSERT_TRUE(up.ok()) << up.status;
        ASSERT_TRUE(c.storeTokens(up).ok());
        Vaultmere::GameSd g;
        g.userName = "Mina";
        g.userLv = 7;
        g.userPig = deviceMoney;
        g.userT = deviceMoney;
        g.Tutorial = true;
        g.userInfoIndate = c.insertRow("userInfo", {{"money", std::int64_t{serverMoney}},
                                                    {"timeChip", std::int64_t{serverMoney}}})
                               .json.value("inDate", "");
        g.userTicketIndate = c.insertRow("userTicket", {}).json.value("inDate", "");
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
        Vaultmere::setLanguage(w, GetParam());
        tt::registerLobby(w);
        tt::registerShop(w);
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
    const int deviceMoney = lobby().senduserPig, deviceChips = lobby().senduserT;
    screen->click(tile("FirstToy_Product/Open"));
    ASSERT_NE(window(), nullptr);
    screen->click(*window()->findChild("Box/Buy"));
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->findChild("Box/Message")->activeSelf());
    EXPECT_EQ(lobby().senduserPig, deviceMoney);
    EXPECT_EQ(lobby().senduserT, deviceChips);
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
    type(first, "TOYMONEYGIFT000001");
    EXPECT_EQ(money(), 1000);
    EXPECT_EQ(lobby().senduserPig, 1000);
    EXPECT_EQ(firstRef.get(), nullptr); // granted: the window closed

    // The same code again: refused, nothing more on either side.
    eng::Object& second = open();
    type(second, "TOYMONEYGIFT000001");
    EXPECT_TRUE(second.findChild("Box/Message")->activeSelf());
    EXPECT_EQ(money(), 1000);
    EXPECT_EQ(lobby().senduserPig, 1000);
    EXPECT_EQ(front::describe(screen->check({}, shot("shop-coupon-used"))), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShopScreen,
                         ::testing::Values(Vaultmere::Language::English, Vaultmere::Language::Korean));

} // namespace
