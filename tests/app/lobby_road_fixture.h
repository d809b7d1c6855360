// The lobby as the game builds it (app::startGame, then the lobby's boot) for the lobby's road tests:
// a new account to its first lobby, seeded on the test back end through the operator, and started again
// into the plain lobby, in English or Korean.
#pragma once

#include "road_fixture.h"

#include "cards/toy_panel.h"
#include "economy/shop_panel.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "lobby/lobby_sv.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/world_client.h"

#include <functional>
#include <string>

namespace roadtest {

constexpr const char* kMain = "LobbyCanvas/Scaler/Main";
constexpr const char* kDesk = "LobbyCanvas/Scaler/Main/Sub4/Scaler/Scroll View/Viewport/Content/SaleDesk";
constexpr const char* kDeckCells = "LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyBox/Slot";
const std::string kRoster = std::string("LobbyCanvas/Scaler/Main/Sub1/Scaler/") + tt::kToyContentPath;

class LobbyPanels : public Road {
  protected:
    // A new account to its first lobby; `seed` then changes its record and its server rows, and the
    // game starts again into the plain lobby, as the player coming back would.
    void toTheLobby(const std::function<void(Vaultmere::GameSd&)>& seed = {}, std::int64_t money = 0) {
        start();
        ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
        ASSERT_EQ(runToNextScene(), 100.f);
        ASSERT_TRUE(until([&] { return world->find("TutorialBox(Clone)") != nullptr; }, 2)) << "no tutorial";
        auto& saver = Vaultmere::Saver::of(*world);
        Vaultmere::GameSd g = saver.Load<Vaultmere::GameSd>("gameData");
        if (money > 0) {
            g.userPig = g.userT = static_cast<int>(money);
            // What the game's own operations would have granted, set by the operator.
            ASSERT_TRUE(
                store
                    ->operatorWrite(backend::transactionArgs({backend::update("userInfo", g.userInfoIndate)
                                                                  .set("money", money)
                                                                  .set("timeChip", money)}))
                    .ok());
        }
        if (seed) seed(g);
        ASSERT_TRUE(saver.Save(g, "gameData"));
        restart();
        ASSERT_EQ(runToNextScene(), 100.f);
        ASSERT_EQ(world->activeScene(), "Lobby");
        world->step(dt);
        ASSERT_EQ(world->find("TutorialBox(Clone)"), nullptr);
    }
    eng::Object* at(const std::string& path) { return eng::testkit::objectAt(*world, path); }
    tt::LobbySv& lobby() { return *world->find(tt::kLobbySvObject)->getComponent<tt::LobbySv>(); }
    tt::upperShop& shop() { return *world->find(kMain)->getComponent<tt::upperShop>(); }
    std::string lang() const { return language == "Korean" ? "-ko" : ""; }
    // A screen check in each language the test runs in, with its screenshot.
    void checkShot(const std::string& what, const std::string& file) { check(what, file + lang() + ".png"); }
    // Fails on any error the game logged.
    void noErrors() {
        for (auto kind : {eng::LogKind::Error, eng::LogKind::Exception})
            for (const std::string& m : eng::testkit::logMessages(*world, kind))
                ADD_FAILURE() << "log: " << m;
    }
    std::string language = "English";
};

// The last object under "LobbyCanvas" named `name` (a popup opened over another of the same name).
inline eng::Object* lastPopup(eng::World& w, const std::string& name) {
    eng::Object* canvas = w.find("LobbyCanvas");
    for (int i = canvas->childCount() - 1; i >= 0; --i)
        if (canvas->child(i)->name() == name && canvas->child(i)->activeSelf()) return canvas->child(i);
    return nullptr;
}

class LobbyPanelsInBothLanguages : public LobbyPanels, public ::testing::WithParamInterface<const char*> {
  protected:
    // The plain lobby in the test's language, on the shop page.
    void toTheShop() {
        language = GetParam();
        ASSERT_NO_FATAL_FAILURE(toTheLobby([&](Vaultmere::GameSd& g) { g.language = language; }));
        tap("LobbyCanvas/Scaler/NavBar/ShopBtn");
        world->step(dt);
    }
};

} // namespace roadtest
