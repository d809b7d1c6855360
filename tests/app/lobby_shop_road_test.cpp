// The shop's packages as the game builds them and a player meets them: a coupon's starter pack opens
// its reveal step by step and, once tapped away, flies its money in icon by icon with the "+N" alert
// after the last one; the two package banners take turns; the ticket shop draws the tickets the battle
// rewards draw; Zeki's detail popup shows his figures.
#include "lobby_road_fixture.h"

#include "cards/toy_popups.h"
#include "economy/coupon_window.h"
#include "economy/fly_in.h"
#include "economy/shop_currency.h"
#include "engine/audio.h"
#include "lobby/user_bar.h"
#include "records/captions.h"
#include "rules/toy_table.h"
#include "services/test_coupons.h"

#include <cmath>
#include <set>

using namespace roadtest;

namespace {

constexpr const char* kContent = "LobbyCanvas/Scaler/Main/Sub4/Scaler/Scroll View/Viewport/Content";

class LobbyShopRoad : public LobbyPanelsInBothLanguages {
  protected:
    eng::Image* image(const std::string& path) {
        eng::Object* o = at(path);
        return o ? o->getComponent<eng::Image>() : nullptr;
    }
    std::string sprite(const std::string& path) {
        eng::Image* i = image(path);
        return i ? i->sprite : "?nothing at " + path;
    }
    float scaleOf(const std::string& path) { return at(path)->transform().localScale.x; }
    int plays(const char* clip) { return world->audio().plays(clip); }
    void wait(float seconds) {
        until([] { return false; }, seconds);
    }
};

TEST_P(LobbyShopRoad, ACouponsStarterPackOpensStepByStepThenItsMoneyFliesInIconByIcon) {
    ASSERT_NO_FATAL_FAILURE(toTheShop());
    tap("LobbyCanvas/Scaler/Main/Sub4/Scaler/Coupon");
    world->step(dt);
    const auto coupons = world->findComponents<tt::CouponChecker>();
    ASSERT_EQ(coupons.size(), 1u) << "no coupon window";
    const std::string win = "LobbyCanvas/" + coupons[0]->object().name() + "/Box/";
    typeInto(win + "CouponNum", testcoupons::kStarter);
    tap(win + "Confirm");
    const std::string reveal = std::string("LobbyCanvas/") + tt::kPackageRevealObject;
    ASSERT_TRUE(shown(reveal)) << "no reveal";
    // The box pops open with its sound; the ribbon is still on, the pack's book not in yet.
    world->step(dt);
    EXPECT_EQ(plays(tt::kPopOpenClip), 1);
    EXPECT_EQ(plays(tt::kRibbonOpenClip), 0);
    EXPECT_LT(scaleOf(reveal + "/Box"), 0.5f) << "no pop: the box stands at full size at once";
    EXPECT_TRUE(shown(reveal + "/Box/Ribbon"));
    EXPECT_FALSE(shown(reveal + "/Box/Book"));
    // The ribbon comes off, then the book drops in, then the congratulation: each with its sound.
    wait(tt::kRevealRibbonAt);
    EXPECT_EQ(plays(tt::kRibbonOpenClip), 1);
    EXPECT_EQ(plays(tt::kDropBookClip), 0);
    wait(tt::kRevealBookAt - tt::kRevealRibbonAt);
    EXPECT_EQ(plays(tt::kDropBookClip), 1);
    EXPECT_TRUE(shown(reveal + "/Box/Book"));
    EXPECT_FALSE(shown(reveal + "/Box/Congrats"));
    wait(tt::kRevealOpenSeconds - tt::kRevealBookAt);
    EXPECT_EQ(plays(tt::kConglatulaClip), 1);
    EXPECT_TRUE(shown(reveal + "/Box/Congrats"));
    EXPECT_FALSE(shown(reveal + "/Box/Ribbon"));
    EXPECT_FLOAT_EQ(scaleOf(reveal + "/Box"), 1.f);
    // Each sound once: the timeline does not start again while the reveal idles.
    wait(1);
    for (const char* clip : {tt::kPopOpenClip, tt::kRibbonOpenClip, tt::kDropBookClip, tt::kConglatulaClip})
        EXPECT_EQ(plays(clip), 1) << clip;
    EXPECT_EQ(text(reveal + "/Box/Book/Waldo/Count"), "x10");
    checkShot("starter pack reveal", "lobby-package-reveal");

    // A tap closes it; once it has closed, the pack's money flies in.
    const std::string figure = "LobbyCanvas/Scaler/HeaderMain/moneyBar/Value";
    const long long balance = lobby().record().userPig;
    tap(reveal + "/Box");
    world->step(dt);
    EXPECT_TRUE(shown(reveal)) << "closed without its closing";
    ASSERT_TRUE(until([&] { return at(reveal) == nullptr; }, 1)) << "the reveal never closed";
    auto* fx = at("LobbyCanvas/money")->getComponent<tt::CollectingEffectController>();
    ASSERT_NE(fx, nullptr);
    EXPECT_LT(std::stoll(text(figure)), balance) << "the counter did not step back for the icons to bring";
    // The icons burst upward out of the pop position and drift sideways before they fly to the counter.
    bool rose = false, drifted = false;
    const std::string alert = "LobbyCanvas/money/alertCount";
    const int icons = 100;
    const float lastIcon = tt::kEmissionRate * static_cast<float>(icons);
    for (float t = 0; t < lastIcon - 0.3f; t += dt) {
        world->step(dt);
        for (const eng::ObjectRef& r : fx->_itemList)
            if (const eng::Object* o = r.get(); o && o->activeSelf()) {
                const eng::Vec2 p = o->getComponent<eng::RectTransform>()->anchoredPosition;
                rose = rose || p.y > 20;
                drifted = drifted || std::abs(p.x) > 3;
            }
        ASSERT_FALSE(shown(alert)) << "the alert showed before the last icon, at " << t << " s";
    }
    EXPECT_TRUE(rose);
    EXPECT_TRUE(drifted);
    checkShot("money flying in", "lobby-fly-in");
    // After the last icon, the alert; the counter ends on the balance once all have landed.
    ASSERT_TRUE(until([&] { return shown(alert); }, 0.6f)) << "no alert after the last icon";
    EXPECT_EQ(text(alert + "/Text"), Vaultmere::formatCaptionFor(*world, "reward.alert.money",
                                                                 {std::to_string(tt::shop::kPackageMoney)}));
    ASSERT_TRUE(until([&] { return fx->flying() == 0; }, 2));
    EXPECT_EQ(std::stoll(text(figure)), balance);
    EXPECT_EQ(fx->_itemList.size(), static_cast<std::size_t>(icons));
    EXPECT_GE(plays(tt::kFlyInClip), icons);
    wait(tt::kAlertSeconds);
    EXPECT_FALSE(shown(alert)) << "the alert stayed";
    noErrors();
}

TEST_P(LobbyShopRoad, TheTwoPackageBannersTakeTurnsEveryTenSeconds) {
    ASSERT_NO_FATAL_FAILURE(toTheShop());
    const std::string band = std::string(kContent) + "/" + tt::kPackBandPath;
    auto on = [&](const char* part) { return at(band + "/" + part)->activeSelf(); };
    auto showing = [&](bool starter) {
        EXPECT_EQ(on("PackShop/HumanPack"), starter);
        EXPECT_EQ(on("PackShopPrice/HumanPackPrice"), starter);
        EXPECT_EQ(on("PackShop/ElfPuzzlePack"), !starter);
        EXPECT_EQ(on("PackShopPrice/ElfPackPrice"), !starter);
    };
    showing(true);
    // The banners stand below the desk: a drag brings them into the view.
    eng::Object* view = at("LobbyCanvas/Scaler/Main/Sub4/Scaler/Scroll View");
    const eng::Rect r = eng::screenRectOf(*view);
    const eng::Vec2 mid{r.x + r.w / 2, r.y + r.h / 2};
    screen->press(mid);
    screen->moveTo({mid.x, mid.y + 600});
    screen->release();
    world->step(dt);
    ASSERT_TRUE(shown(band + "/PackShop/HumanPack")) << "the banner is not in the view";
    wait(tt::kPackBannerSeconds - 0.5f);
    showing(true);
    wait(1);
    showing(false);
    EXPECT_EQ(text(band + "/PackShopPrice/ElfPackPrice/Text"),
              Vaultmere::formatCaptionFor(
                  *world, "shop.pack.holds",
                  {std::to_string(tt::shop::kPackageMoney), std::to_string(tt::shop::kPackageTimeChips)}));
    checkShot("elf pack banner", "lobby-shop-banner");
    wait(tt::kPackBannerSeconds);
    showing(true);
    noErrors();
}

TEST_P(LobbyShopRoad, TheTicketShopDrawsTheTicketsOfTheBattleRewards) {
    ASSERT_NO_FATAL_FAILURE(toTheShop());
    tap("LobbyCanvas/Scaler/ShopFloat/toTime");
    world->step(dt);
    const std::string shopRoot = std::string(kContent) + "/" + tt::kCurrencyShopPath + "/";
    const std::pair<const char*, const char*> tickets[] = {{"GoldenTicket", "Reward/GoldTicket"},
                                                           {"SilverTicket", "Reward/SilverTicket"},
                                                           {"BronzeTicket", "Reward/BronzTicket"}};
    std::set<std::string> arts;
    for (const auto& [product, art] : tickets) {
        EXPECT_EQ(sprite(shopRoot + product + "/Picture"), art) << product;
        arts.insert(sprite(shopRoot + product + "/Picture"));
    }
    EXPECT_EQ(arts.size(), 3u) << "two ticket kinds look alike";
    checkShot("ticket shop", "lobby-ticket-shop");
    tap(shopRoot + "SilverTicket/Open");
    EXPECT_EQ(sprite(std::string("LobbyCanvas/") + tt::kShopInfoObject + "/Box/Picture"),
              "Reward/SilverTicket");
    checkShot("ticket window", "lobby-ticket-window");
    noErrors();
}

TEST_P(LobbyShopRoad, ZekisDetailPopupShowsHisFigures) {
    language = GetParam();
    ASSERT_NO_FATAL_FAILURE(toTheLobby([&](Vaultmere::GameSd& g) { g.language = language; }));
    tap("LobbyCanvas/Scaler/NavBar/ToyBtn");
    world->step(dt);
    // Zeki stands last in the roster: the wheel scrolls down to him.
    eng::Object* zeki = at(kRoster + "/Zeki");
    ASSERT_NE(zeki, nullptr);
    eng::Object* list = at("LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyScroll/All/Scroll View");
    ASSERT_NE(list, nullptr);
    const eng::Rect r = eng::screenRectOf(*list);
    for (int i = 0; i < 40; ++i)
        screen->wheel({r.x + r.w / 2, r.y + r.h / 2}, -3);
    tap(kRoster + "/Zeki");
    world->step(dt);
    eng::Object* detail = lastPopup(*world, "Zeki");
    ASSERT_NE(detail, nullptr) << "no detail popup";
    const auto* n = detail->getComponent<tt::notiCharacter>();
    auto shownText = [](const eng::ObjectRef& ref) {
        const eng::Object* o = ref.get();
        const auto* t = o ? o->getComponent<eng::Text>() : nullptr;
        return t ? t->text : std::string("?");
    };
    EXPECT_EQ(shownText(n->live), std::to_string(tt::kZekiLives));
    EXPECT_EQ(shownText(n->damage), "0");
    EXPECT_NE(shownText(n->moveEnergy).find(std::to_string(tt::kZekiMoveEnergy)), std::string::npos)
        << shownText(n->moveEnergy);
    EXPECT_EQ(n->moveDistance, tt::kZekiMoveDistance);
    checkShot("Zeki's detail popup", "lobby-zeki-detail");
    noErrors();
}

// The counters' fly-ins beyond what the shop uses: a burst from any point of the screen, the alert
// switched off, icons reused once landed, an effect without icons, and a counter of experience.
TEST_F(LobbyPanels, ACountersFlyInBurstsWhereItIsToldReusesItsIconsAndCanCountExperience) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    auto* fx = at("LobbyCanvas/money")->getComponent<tt::CollectingEffectController>();
    ASSERT_NE(fx, nullptr);
    const std::string figure = "LobbyCanvas/Scaler/HeaderMain/moneyBar/Value",
                      alert = "LobbyCanvas/money/alertCount";
    const long long held = std::stoll(text(figure));
    const eng::Rect button = eng::screenRectOf(*at("LobbyCanvas/Scaler/NavBar/ShopBtn"));
    const eng::Vec2 from{button.x + button.w / 2, button.y + button.h / 2};
    auto centre = [](const eng::Object& o) {
        const eng::Rect r = eng::screenRectOf(o);
        return eng::Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    // With the alert off: the icons leave from the given point, bring the amount and say nothing.
    fx->alerting = true;
    fx->setUpperNum(50);
    fx->CollectItemAtPosition(5, from);
    ASSERT_EQ(fx->_itemList.size(), 1u) << "the first icon leaves during the call";
    EXPECT_NEAR(centre(*fx->_itemList[0].get()).x, from.x, 1);
    EXPECT_NEAR(centre(*fx->_itemList[0].get()).y, from.y, 1);
    EXPECT_EQ(std::stoll(text(figure)), held - 50);
    bool alerted = false;
    ASSERT_TRUE(until(
        [&] {
            alerted = alerted || shown(alert);
            return fx->_itemList.size() == 5u && fx->flying() == 0;
        },
        5 * tt::kEmissionRate + 2));
    EXPECT_FALSE(alerted) << "an alert with the alert switched off";
    EXPECT_EQ(std::stoll(text(figure)), held);
    // Again with the alert on: the landed icons fly again, no new one is made.
    fx->alerting = false;
    fx->setUpperNum(30);
    fx->CollectMoney(5);
    ASSERT_TRUE(until([&] { return shown(alert); }, 5 * tt::kEmissionRate + 0.1f));
    EXPECT_EQ(text(alert + "/Text"), Vaultmere::formatCaptionFor(*world, "reward.alert.money", {"30"}));
    ASSERT_TRUE(until([&] { return fx->flying() == 0; }, 2));
    EXPECT_EQ(fx->_itemList.size(), 5u) << "landed icons were not reused";
    EXPECT_EQ(std::stoll(text(figure)), held);
    // No icons: only the alert, at once.
    until([&] { return !shown(alert); }, tt::kAlertSeconds + 0.1f);
    fx->setUpperNum(7);
    fx->CollectTime(0);
    EXPECT_TRUE(shown(alert));
    EXPECT_EQ(text(alert + "/Text"), Vaultmere::formatCaptionFor(*world, "reward.alert.time", {"7"}));

    // A counter of experience: it starts from the bar's experience and reads "level's / counted".
    auto* bar = at(kMain)->getComponent<tt::user>();
    bar->userExp = 40.7f;
    bar->LevelExp = 120.f;
    eng::Object& gauge = world->createObject("ExpGauge", at("LobbyCanvas"));
    gauge.addComponent<eng::RectTransform>();
    gauge.addComponent<eng::Text>("");
    gauge.addComponent<eng::AudioSource>(tt::kFlyInClip, false);
    auto& exp = gauge.addComponent<tt::ItemDisplayer>();
    exp._itemDisplay = eng::Ref<eng::Text>(gauge.getComponent<eng::Text>());
    exp.exp = true;
    exp.user = eng::Ref<tt::user>(bar);
    world->step(dt);
    EXPECT_EQ(exp.countExp, 40);
    const eng::ObjectRef counter = fx->_itemDisplayer;
    fx->_itemDisplayer = gauge.ref();
    fx->setUpperNum(5);
    fx->CollectItemExp(99); // five icons of one
    ASSERT_TRUE(until([&] { return fx->flying() == 0 && exp.countExp == 45; }, 3));
    EXPECT_EQ(gauge.getComponent<eng::Text>()->text, "120/45");
    // Frozen, it only plays its sound.
    exp.stopExp = true;
    const int sounds = world->audio().plays(tt::kFlyInClip);
    fx->setUpperNum(3);
    fx->CollectItemExp(99);
    ASSERT_TRUE(until([&] { return world->audio().plays(tt::kFlyInClip) == sounds + 3; }, 3));
    EXPECT_EQ(exp.countExp, 45);
    EXPECT_EQ(gauge.getComponent<eng::Text>()->text, "120/45");
    fx->_itemDisplayer = counter;
    noErrors();
}

INSTANTIATE_TEST_SUITE_P(Languages, LobbyShopRoad, ::testing::Values("English", "Korean"));

} // namespace
