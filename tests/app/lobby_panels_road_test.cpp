// The lobby's panels as the game builds them (app::startGame, then the lobby's boot) and as a player
// meets them: every hook the toy panel offers is the lobby's own, a toy bought in the shop is playable
// on the toy panel at once, the shop's offers come back after its window closes, and a rental that
// runs out while the lobby is open leaves the deck on screen with its warning. The account is seeded on
// the test back end (money, a rental about to end) between its first start and the one the road plays.
#include "lobby_road_fixture.h"

#include "cards/deck_editor.h"
#include "cards/roster_card.h"
#include "cards/roster_hooks.h"
#include "cards/toy_panel.h"
#include "cards/toy_popups.h"
#include "economy/castle_hooks.h"
#include "economy/coupon_window.h"
#include "economy/shop_currency.h"
#include "economy/shop_panel.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "lobby/lobby_sv.h"
#include "lobby/lobby_time.h"
#include "lobby/user_bar.h"
#include "records/captions.h"
#include "records/field.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/world_client.h"

#include <chrono>
#include <map>

using namespace roadtest;

namespace {

TEST_F(LobbyPanels, TheGameFillsEveryHookThePanelsOffer) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    const tt::RosterHooks& r = tt::rosterHooks(*world);
    EXPECT_TRUE(r.now) << "the lobby clock";
    EXPECT_TRUE(r.openPreview) << "the preview slot";
    EXPECT_TRUE(r.requestToyUp) << "the celebration request";
    EXPECT_TRUE(r.toyChanged) << "the changed-toy notice";
    EXPECT_TRUE(r.rentalExpired) << "the rental expiry";
    EXPECT_TRUE(tt::castleHooks(*world).openPreview) << "the castle preview slot";
    // The roster's clock is the lobby's, which started from the server's time.
    const auto* bar = world->find(kMain)->getComponent<tt::user>();
    ASSERT_TRUE(bar->timeStart);
    ASSERT_TRUE(r.now());
    EXPECT_EQ(eng::formatDateTime(*r.now()), bar->nowTime);
    noErrors();
}

// Buys the first toy offer on the shop page with taps; returns the toy and the copies bought.
std::pair<std::string, int> buyFirstToy(LobbyPanels& t, const std::function<void()>& beforeBuy) {
    t.tap("LobbyCanvas/Scaler/NavBar/ShopBtn");
    t.world->step(t.dt);
    const tt::shop::Offer offer = t.world->find(kMain)->getComponent<tt::upperShop>()->shopList.at(0);
    t.tap(std::string(kDesk) + "/FirstToy_Product/Open");
    EXPECT_NE(t.world->find(std::string("LobbyCanvas/") + tt::kShopBuyObject), nullptr) << "no window";
    if (beforeBuy) beforeBuy();
    t.tap(std::string("LobbyCanvas/") + tt::kShopBuyObject + "/Box/Buy");
    t.world->step(t.dt);
    EXPECT_EQ(t.world->find(std::string("LobbyCanvas/") + tt::kShopBuyObject), nullptr) << "window left open";
    return {offer.Stuff, offer.Co};
}

TEST_P(LobbyPanelsInBothLanguages, AToyBoughtInTheShopIsPlayableAtOnce) {
    language = GetParam();
    ASSERT_NO_FATAL_FAILURE(toTheLobby(
        [&](Vaultmere::GameSd& g) {
            g.language = language;
            // No toy owned but the starter deck, so the one bought is new to the player.
        },
        900000));
    const tt::shop::Offer offer = shop().shopList.at(0);
    const auto* card = at(kRoster + "/" + offer.Stuff)->getComponent<tt::CharacterStatus>();
    const int before = card->Gcount;
    auto [toy, copies] = buyFirstToy(*this, [&] {
        // The window shows the copies owned against those the next level needs, in the grade colour.
        const std::string win = std::string("LobbyCanvas/") + tt::kShopBuyObject + "/Box/";
        EXPECT_EQ(text(win + "Counter"), std::to_string(card->Gcount) + "/" + std::to_string(card->needCard));
        checkShot("shop window", "lobby-shop-window");
    });
    // The offers are back on the desk, the bought one under its cover.
    ASSERT_TRUE(shown(kDesk)) << "the offers vanished";
    EXPECT_TRUE(shown(std::string(kDesk) + "/FirstToy_Product/FirstToy_SoldOut"));
    EXPECT_TRUE(shown(std::string(kDesk) + "/SecondToy_Product/GuageBack"));
    checkShot("shop after a purchase", "lobby-shop-bought");

    tap("LobbyCanvas/Scaler/NavBar/ToyBtn");
    world->step(dt);
    eng::Object* bought = at(kRoster + "/" + toy);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->getComponent<tt::CharacterStatus>()->Gcount, before + copies);
    EXPECT_TRUE(bought->findChild("countsize")->activeSelf()) << toy << " not shown as owned";
    // Sorted among the owned cards, which come first.
    int owned = 0;
    eng::Object* content = at(kRoster);
    for (int i = 0; i < content->childCount(); ++i)
        if (eng::Object* c = content->child(i)->findChild("countsize"); c && c->activeSelf()) ++owned;
    EXPECT_LT(bought->siblingIndex(), owned) << toy << " sorted among the toys not owned";
    checkShot("roster after a purchase", "lobby-roster-bought");
    noErrors();
}

TEST_F(LobbyPanels, ClosingTheShopWindowBringsTheOffersBack) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    tap("LobbyCanvas/Scaler/NavBar/ShopBtn");
    world->step(dt);
    tap(std::string(kDesk) + "/SecondToy_Product/Open");
    ASSERT_NE(world->find(std::string("LobbyCanvas/") + tt::kShopBuyObject), nullptr);
    tap(std::string("LobbyCanvas/") + tt::kShopBuyObject + "/Box/Close");
    world->step(dt);
    EXPECT_TRUE(shown(kDesk));
    // And again after leaving the panel and coming back.
    tap("LobbyCanvas/Scaler/NavBar/ToyBtn");
    world->step(dt);
    tap("LobbyCanvas/Scaler/NavBar/ShopBtn");
    world->step(dt);
    EXPECT_TRUE(shown(kDesk));
    noErrors();
}

TEST_F(LobbyPanels, TheShopScrollsByDragAndWheelAndItsOffersCanBeReachedAgain) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    tap("LobbyCanvas/Scaler/NavBar/ShopBtn");
    world->step(dt);
    eng::Object* view = at("LobbyCanvas/Scaler/Main/Sub4/Scaler/Scroll View");
    ASSERT_NE(view, nullptr);
    auto* sv = view->getComponent<eng::ScrollView>();
    const float top = sv->contentPosition().y;
    const eng::Rect r = eng::screenRectOf(*view);
    const eng::Vec2 mid{r.x + r.w / 2, r.y + r.h / 2};
    // A drag up over the offers shows what lies below them; a drag down goes back.
    screen->press(mid);
    screen->moveTo({mid.x, mid.y + r.h / 3});
    screen->release();
    const float below = sv->contentPosition().y;
    EXPECT_GT(below, top + r.h / 6) << "the drag did not scroll the shop";
    screen->press(mid);
    screen->moveTo({mid.x, mid.y - r.h / 2});
    screen->release();
    EXPECT_FLOAT_EQ(sv->contentPosition().y, top) << "not back at the offers, nor kept inside the content";
    // The wheel turned towards the player scrolls down as well, and away from the player back up.
    screen->wheel(mid, -2);
    EXPECT_GT(sv->contentPosition().y, top + 100) << "the wheel did not scroll the shop";
    screen->wheel(mid, 5);
    EXPECT_FLOAT_EQ(sv->contentPosition().y, top);
    EXPECT_TRUE(shown(std::string(kDesk) + "/FirstToy_Product"));
    noErrors();
}

TEST_F(LobbyPanels, LoggingOutPlaysTheSceneChangeSoundOnce) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    tap("LobbyCanvas/Scaler/HeaderMain/Settings");
    const std::string page = "LobbyCanvas/Setting/Board/SettingWindow/";
    ASSERT_TRUE(waitFor(page + "LogOutButton"));
    const int before = world->audio().plays("Sound/Sfx/SceneChange");
    tap(page + "LogOutButton");
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/customLogIn"))
        << "the log-out did not reach the account screen";
    EXPECT_EQ(world->audio().plays("Sound/Sfx/SceneChange"), before + 1);
}

TEST_P(LobbyPanelsInBothLanguages, ARentalThatRunsOutLeavesTheDeckOnScreenWithItsWarning) {
    language = GetParam();
    // Grace rented until half a minute from now (by the server's clock, which the embedded store shares
    // with the machine), standing in deck slot 5. The lobby's clock starts from the server's when the
    // lobby shows and then runs with the game's frames, so the wall time spent reaching the lobby (long
    // on a loaded machine) comes off the rental, and the frames below run out the rest.
    constexpr int kRentalSeconds = 30;
    const std::string end = eng::formatDateTime(tt::deviceNow() + std::chrono::seconds(kRentalSeconds));
    ASSERT_NO_FATAL_FAILURE(toTheLobby([&](Vaultmere::GameSd& g) {
        g.language = language;
        g.GraceTime = end;
        g.GraceEvl = 0;
        g.GraceCo = 3;
        g.GraceLevel = 1;
        g.fifthSlot = "Grace";
        g.fifth = "queen";
        g.fifthLV = 1;
        g.fifthCO = 1;
        ASSERT_TRUE(
            store
                ->operatorWrite(backend::transactionArgs(
                    {backend::update("toy", g.toyIndate).set("sendGraceTime", end).set("GraceCo", 3)}))
                .ok());
    }));
    tap("LobbyCanvas/Scaler/NavBar/ToyBtn");
    world->step(dt);
    eng::Object* cell = at(std::string(kDeckCells) + "/fifthSlot");
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->child(1)->name(), "Grace");
    ASSERT_TRUE(
        until([&] { return world->find("LobbyCanvas/warning(Clone)") != nullptr; }, kRentalSeconds + 4))
        << "no warning when the rental ran out; cell " << cell->child(1)->name() << " slot "
        << lobby().record().fifthSlot << " end " << lobby().record().GraceTime << " seeded " << end
        << " clock " << world->find(kMain)->getComponent<tt::user>()->nowTime;
    world->step(dt);
    EXPECT_EQ(cell->child(1)->name(), "") << "the deck still draws the toy";
    EXPECT_EQ(lobby().record().fifthSlot, "");
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").fifthSlot, "");
    const std::string board = text("LobbyCanvas/warning(Clone)/panel/timesUpToy(Clone)/Text");
    EXPECT_NE(board.find(Vaultmere::captionFor(*world, "toy.Grace")), std::string::npos) << board;
    checkShot("rental ran out", "lobby-rental-expired");
    noErrors();
}

TEST_P(LobbyPanelsInBothLanguages, ALevelUpCelebratesThroughTheLobbysOverlayAndTheDeckShowsTheNewLevel) {
    language = GetParam();
    std::string toy;
    ASSERT_NO_FATAL_FAILURE(toTheLobby(
        [&](Vaultmere::GameSd& g) {
            g.language = language;
            toy = g.firstSlot;
            ASSERT_FALSE(toy.empty()) << "no starter deck";
            Vaultmere::setInt(g, toy + "Co", 5);
            ASSERT_TRUE(store
                            ->operatorWrite(backend::transactionArgs(
                                {backend::update("toy", g.toyIndate).set(toy + "Co", std::int64_t{5})}))
                            .ok());
        },
        900000));
    tap("LobbyCanvas/Scaler/NavBar/ToyBtn");
    world->step(dt);
    ASSERT_EQ(text(std::string(kDeckCells) + "/firstSlot/Level"), "Lv 1");
    tap(kRoster + "/" + toy);
    world->step(dt);
    eng::Object* detail = lastPopup(*world, toy);
    ASSERT_NE(detail, nullptr) << "no detail popup";
    screen->click(*detail->findChild("Board/NGlevel/LevelUp"));
    world->step(dt);
    eng::Object* levelUp = lastPopup(*world, toy);
    ASSERT_NE(levelUp, detail) << "no level-up popup";
    screen->click(*levelUp->findChild("Board/LevelUp"));
    // The lobby's overlay switcher covers the lobby and opens the celebration in its place.
    ASSERT_TRUE(waitFor("BackGroundCanvas/other/ToyUpBg", 5)) << "the celebration is not the lobby's overlay";
    EXPECT_FALSE(shown("LobbyCanvas"));
    const int lobbyTune = world->audio().plays("Sound/Bgm/Lobby");
    until([] { return false; }, 1.5f);
    checkShot("level-up celebration", "lobby-toy-up");
    // The jingle, then the dance's own tune in place of the lobby's.
    const auto* party = world->find("BackGroundCanvas/other/ToyUpBg")->getComponent<tt::ToyUp>();
    EXPECT_EQ(world->audio().plays(tt::kToyUpJingle), 1);
    EXPECT_EQ(world->audio().plays(tt::kToyUpDanceMusic + std::to_string(party->random)), 1);
    // Taps until it ends (the first ones hurry the counting on).
    ASSERT_TRUE(until(
        [&] {
            if (eng::Object* o = world->find("BackGroundCanvas/other/ToyUpBg")) screen->click(*o);
            return shown("LobbyCanvas") && !shown("BackGroundCanvas/other/ToyUpBg");
        },
        40))
        << "the celebration never gave the lobby back";
    until([] { return false; }, 1);
    EXPECT_EQ(world->audio().plays("Sound/Bgm/Lobby"), lobbyTune + 1)
        << "the lobby's music did not come back";
    EXPECT_EQ(text(std::string(kDeckCells) + "/firstSlot/Level"), "Lv 2") << "the deck kept the old level";
    checkShot("deck after a level-up", "lobby-deck-levelled");
    noErrors();
}

TEST_P(LobbyPanelsInBothLanguages, TheShopOpensTheCouponWindowAndSaysWhyTheStoreSellsNothingHere) {
    ASSERT_NO_FATAL_FAILURE(toTheShop());
    // The desktop has no store: its products' buttons are off, and the line over them says why.
    eng::Object* currency = at("LobbyCanvas/Scaler/Main/Sub4/Scaler/Scroll View/Viewport/Content/" +
                               std::string(tt::kCurrencyShopPath));
    ASSERT_NE(currency, nullptr);
    for (const char* product : {"starterpack", "elfpuzzlepack", "handmoney", "moneysuitcase"}) {
        eng::Object* buy = currency->findChild(std::string(product) + "/Buy");
        ASSERT_NE(buy, nullptr) << product;
        EXPECT_FALSE(buy->getComponent<eng::Button>()->interactable) << product << " looks buyable";
    }
    EXPECT_TRUE(currency->findChild(std::string("StoreNote/") + tt::kStoreNoneObject)->activeSelf());
    tap("LobbyCanvas/Scaler/Main/Sub4/Scaler/Coupon");
    world->step(dt);
    ASSERT_FALSE(world->findComponents<tt::CouponChecker>().empty()) << "no coupon window";
    checkShot("coupon window", "lobby-coupon");
    noErrors();
}

TEST_P(LobbyPanelsInBothLanguages, APieceOfferShowsWhichPieceOfWhichRaceIsForSale) {
    ASSERT_NO_FATAL_FAILURE(toTheShop());
    const tt::shop::Offer offer = shop().shopList.at(3);
    ASSERT_EQ(offer.Stuff.size(), 8u) << offer.Stuff;
    const std::map<char, std::pair<std::string, std::string>> races = {{'h', {"Human", "HUMAN"}},
                                                                       {'e', {"Elf", "ELF"}},
                                                                       {'u', {"Undead", "UNDEAD"}},
                                                                       {'g', {"Goblin", "GOBLINE"}}};
    const auto& [folder, castle] = races.at(offer.Stuff[0]);
    const std::string piece = "Texture/Sub2/puzzle/" + folder + "Piece/" + offer.Stuff.substr(7);
    const std::string tile = std::string(kDesk) + "/FirstPuzzle_Product/";
    EXPECT_EQ(at(tile + "Picture")->getComponent<eng::Image>()->sprite, piece);
    EXPECT_EQ(at(tile + "RaceMark")->getComponent<eng::Image>()->sprite, "Castle/" + castle);
    EXPECT_EQ(text(tile + "PieceNo"), "#" + offer.Stuff.substr(7));
    checkShot("piece offers", "lobby-shop-pieces");
    tap(tile + "Open");
    const std::string win = std::string("LobbyCanvas/") + tt::kShopBuyObject + "/Box/";
    ASSERT_TRUE(shown(win + "Picture"));
    EXPECT_EQ(at(win + "Picture")->getComponent<eng::Image>()->sprite, piece);
    EXPECT_EQ(text(win + "PieceNo"), "#" + offer.Stuff.substr(7));
    checkShot("piece window", "lobby-shop-piece-window");
    noErrors();
}

INSTANTIATE_TEST_SUITE_P(Languages, LobbyPanelsInBothLanguages, ::testing::Values("English", "Korean"));

} // namespace
