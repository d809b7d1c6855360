// The ticket slots, the opening window and the claw machine as the player drives them: real taps on
// what is drawn, in English and Korean, with the screen check on each and screenshots (docs/screenshots/).
// After an opening the server and the record hold the same counts; a failed opening changes nothing and a
// second press goes through; a locked slot opens for money.
#include "frontend/lobby_account.h"
#include "frontend/screen_check.h"

#include "cards/toy_panel.h"
#include "economy/reward_screens.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "lobby/user_bar.h"
#include "records/captions.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "services/losing_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TicketScreens : public betest::BackendTest {
  protected:
    // `wonGold`, `wonSilver`: tickets won since the last visit, held on the server and waiting there to
    // be announced.
    void start(Vaultmere::Language language, int wonGold = 0, int wonSilver = 0) {
        session = std::make_unique<lobbytest::LobbySession>();
        world = &session->world;
        eng::World& w = *world;
        losing = std::make_unique<betest::LosingService>(*service, backend::op::kOpenTickets);
        session->faults = std::make_unique<backend::FaultService>(*losing);
        faults = session->faults.get();
        backend::Client& c = backend::attach(w, *faults);
        lobbytest::Rows rows;
        rows.userInfo = {{"money", std::int64_t{1000}}, {"timeChip", std::int64_t{340}}};
        rows.userTicket = {{"gold", std::int64_t{3}},
                           {"bronz", std::int64_t{1}},
                           {"checkGold", std::int64_t{wonGold}},
                           {"silver", std::int64_t{wonSilver}},
                           {"checkSilver", std::int64_t{wonSilver}}};
        Vaultmere::GameSd g =
            lobbytest::signUp(*service, c, "id_tickets_" + std::to_string(++players),
                              language == Vaultmere::Language::Korean ? "미나" : "Mina", std::move(rows));
        g.userLv = 7;
        g.userPig = 1000;
        g.userT = 340;
        g.GTN = 3;
        g.BTN = 1;
        // A new account's copies, as the server's new toy row holds them.
        g.AdamCo = g.BabaCo = g.EstebanCo = g.EveCo = g.FarrellCo = g.DavodCo = g.VudozCo = g.JustinCo = 1;
        // The bronze slot rests for another half hour of the server's clock.
        g.BronzOpenDate = "2026-06-01 12:30:00";
        Vaultmere::ChartSd charts;
        charts.GoldTicket = "draw-gold-v1";
        charts.SilverTicket = "draw-silver-v1";
        charts.BronzTicket = "draw-bronz-v1";
        ASSERT_TRUE(Vaultmere::Saver::of(w).Save(charts, "ChartData"));
        Vaultmere::setLanguage(w, language);
        tt::addRosterToLobby(w);
        tt::registerRewards(w);
        session->screen = lobbytest::openLobby(w, g, 20);
        screen = session->screen.get();
    }
    // The lobby, its World and the fault layer go before the losing layer they call through.
    void stop() {
        if (session) session->close();
        session.reset();
        losing.reset();
    }
    void TearDown() override {
        stop();
        BackendTest::TearDown();
    }
    eng::Object& at(const std::string& path) {
        eng::Object* o = eng::testkit::objectAt(*world, path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string slot(const char* name) { return std::string("LobbyCanvas/Scaler/Main/Sub3/Scaler/") + name; }
    tt::LobbySv& lobby() { return *tt::findLobbySv(*world); }
    backend::Json serverRow(const char* table, const std::string& id) {
        backend::Reply r = backend::client(*world).transactionRead({{table, id, ""}});
        EXPECT_TRUE(r.ok());
        return r.json["Responses"][0];
    }
    // The texts a player reads on a slot: every text drawn with its centre inside the slot's rectangle.
    std::vector<std::string> textsOn(const std::string& slotPath) {
        const eng::Rect area = eng::screenRectOf(at(slotPath));
        std::vector<std::string> shown;
        std::vector<eng::Object*> pending = {world->find("LobbyCanvas")};
        while (!pending.empty()) {
            eng::Object* o = pending.back();
            pending.pop_back();
            if (!o || !o->activeInHierarchy()) continue;
            for (int i = 0; i < o->childCount(); ++i)
                pending.push_back(o->child(i));
            const auto* t = o->getComponent<eng::Text>();
            if (!t || !t->isEnabled() || t->plainText().empty()) continue;
            const eng::Vec2 c = eng::screenRectOf(*o).center();
            if (c.x >= area.x && c.x <= area.x + area.w && c.y >= area.y && c.y <= area.y + area.h)
                shown.push_back(t->plainText());
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    tt::RewardMachine& machine() {
        return *at("BackGroundCanvas/other/RewardMachine").getComponent<tt::RewardMachine>();
    }

    // Each screen test runs in both languages, its screenshots named with the suffix.
    struct Language {
        Vaultmere::Language language;
        const char* suffix;
    };
    static constexpr Language kLanguages[] = {{Vaultmere::Language::English, ""},
                                              {Vaultmere::Language::Korean, "-ko"}};

    int players = 0;
    std::unique_ptr<betest::LosingService> losing;
    std::unique_ptr<lobbytest::LobbySession> session; // one a start: each language on a fresh account
    eng::World* world = nullptr;
    backend::FaultService* faults = nullptr;
    front::ScreenSession* screen = nullptr;
};

TEST_F(TicketScreens, AnOpeningIsTappedThroughTheClawMachineInBothLanguages) {
    for (const Language& k : kLanguages) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(k.language)));
        start(k.language);
        auto shot = [&](const std::string& name) { return name + k.suffix + ".png"; };
        // Gold ready, silver empty, bronze resting with its countdown and price.
        EXPECT_TRUE(eng::testkit::activeAt(*world, slot("goldenInfo/Header")));
        EXPECT_FALSE(eng::testkit::activeAt(*world, slot("silverInfo/Header")));
        EXPECT_TRUE(eng::testkit::activeAt(*world, slot("bronzInfo/Close")));
        EXPECT_EQ(eng::testkit::textAt(*world, slot("bronzInfo/Close/pTime")), "29m");
        EXPECT_EQ(front::describe(screen->check({}, shot("ticket-slots"))), "");

        // A tap on the empty slot says so.
        screen->click(at(slot("silverInfo")));
        ASSERT_TRUE(eng::testkit::activeAt(*world, "LobbyCanvas/noTicket"));
        EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/noTicket/Box/Text"),
                  Vaultmere::caption("ticket.none", k.language));
        screen->click(at("LobbyCanvas/noTicket/Box/Close"));
        screen->frames(2);
        EXPECT_EQ(eng::testkit::objectAt(*world, "LobbyCanvas/noTicket"), nullptr);

        // The gold window: three held, so "+" stops at three with the shortage line.
        screen->click(at(slot("goldenInfo")));
        const std::string win = "LobbyCanvas/GoldenTicket/Box/";
        ASSERT_NE(eng::testkit::objectAt(*world, "LobbyCanvas/GoldenTicket"), nullptr);
        screen->click(at(win + "More"));
        screen->click(at(win + "More"));
        screen->click(at(win + "More"));
        EXPECT_EQ(eng::testkit::textAt(*world, win + "ticketNum"), "3");
        EXPECT_EQ(eng::testkit::textAt(*world, win + "endSide/Text"),
                  Vaultmere::caption("ticket.open.short", k.language));
        EXPECT_EQ(front::describe(screen->check({}, shot("ticket-opening"))), "");
        screen->click(at(win + "Less"));
        EXPECT_EQ(eng::testkit::textAt(*world, win + "ticketNum"), "2");

        // A refused opening: nothing changes, the window stays, and the next press goes through.
        faults->fail(backend::op::kOpenTickets, "412", "", "table deactivated");
        const Vaultmere::GameSd before = lobby().record();
        screen->click(at(win + "Open"));
        EXPECT_EQ(lobby().record().GTN, 3);
        EXPECT_EQ(lobby().record().AdamCo, before.AdamCo);
        EXPECT_EQ(lobby().record().userNewTimeChip, before.userNewTimeChip);
        EXPECT_EQ(lobby().record().GoldenOpenDate, "");
        EXPECT_EQ(backend::columnInt(serverRow("userTicket", lobby().record().userTicketIndate), "gold"), 3);
        screen->frames(40);
        // An opening the server grants but whose answers (and the retry's) are lost: still nothing
        // here, the count is held, and the next press asks for the same opening and gets it once.
        losing->lose = 2;
        screen->click(at(win + "Open"));
        EXPECT_EQ(lobby().record().GTN, 3);
        EXPECT_EQ(lobby().record().AdamCo, before.AdamCo);
        EXPECT_EQ(backend::columnInt(serverRow("userTicket", lobby().record().userTicketIndate), "gold"), 1);
        EXPECT_EQ(eng::testkit::textAt(*world, win + "endSide/Text"),
                  Vaultmere::caption("ticket.open.failed", k.language));
        screen->click(at(win + "More"));
        EXPECT_EQ(eng::testkit::textAt(*world, win + "ticketNum"), "2")
            << "the unsettled opening keeps its count";
        screen->frames(40);
        screen->click(at(win + "Open"));
        EXPECT_EQ(eng::testkit::objectAt(*world, "LobbyCanvas/GoldenTicket"), nullptr);
        EXPECT_EQ(lobby().record().GTN, 1);
        EXPECT_EQ(backend::columnInt(serverRow("userTicket", lobby().record().userTicketIndate), "gold"), 1);

        // The front background covers the lobby and opens the machine; each grab ends in an item.
        ASSERT_TRUE(world->runUntil([&] { return machine().EnableReact; }, 5.f));
        tt::RewardMachine& m = machine();
        ASSERT_EQ(m.rewardList.size(), 2u);
        EXPECT_FALSE(eng::testkit::activeAt(*world, "LobbyCanvas"));
        screen->frames(30);
        EXPECT_EQ(front::describe(screen->check({}, shot("claw-machine"))), "");
        // Its sounds: the start, the grab, the broken egg and the fanfare after it.
        for (const char* clip :
             {tt::kClawStartClip, tt::kClawMovingClip, tt::kClawGrabClip, tt::kClawBrokenEggClip})
            EXPECT_GT(eng::testkit::audioPlays(*world, clip), 0) << clip;
        const std::vector<Vaultmere::RandomList> rows = m.rewardList;
        screen->click(at("BackGroundCanvas/other/RewardMachine/TapArea"));
        EXPECT_FALSE(m.EnableReact) << "the next grab runs";
        screen->click(at("BackGroundCanvas/other/RewardMachine/TapArea"));
        EXPECT_FALSE(m.EnableReact) << "a tap during a grab does nothing";
        ASSERT_TRUE(world->runUntil([&] { return m.EnableReact; }, 5.f));
        EXPECT_GT(eng::testkit::audioPlays(*world, tt::kClawTadaClip), 0) << "the fanfare after the egg";
        // A piece shows its race's panel of nine counters; a toy shows none.
        static const std::pair<char, const char*> panels[] = {
            {'h', "HumanPieces"}, {'e', "ElfPieces"}, {'u', "UndeadPieces"}, {'g', "GoblinPieces"}};
        for (const auto& [letter, name] : panels)
            EXPECT_EQ(eng::testkit::activeAt(
                          *world, std::string("BackGroundCanvas/other/RewardMachine/Item/") + name),
                      rows[1].grade == "castle" && rows[1].name[0] == letter)
                << name;
        screen->click(at("BackGroundCanvas/other/RewardMachine/TapArea"));
        ASSERT_TRUE(world->runUntil([&] { return eng::testkit::activeAt(*world, "LobbyCanvas"); }, 5.f));
        // The won chips fly into the counter, which already shows the balance they make.
        // The counter steps back by what was won and counts it in icon by icon, under a "+N" alert; it
        // ends on the balance.
        auto* fx = at("LobbyCanvas/time").getComponent<tt::CollectingEffectController>();
        ASSERT_NE(fx, nullptr);
        EXPECT_GT(fx->flying(), 0);
        int won = 0;
        for (const auto& r : rows)
            won += r.timeChip;
        const std::string counter = "LobbyCanvas/Scaler/HeaderMain/TimeChip/Value";
        if (won > 0) {
            EXPECT_LT(std::stoi(eng::testkit::textAt(*world, counter)), lobby().record().userT);
            // The alert after the last of the eleven icons.
            EXPECT_FALSE(eng::testkit::activeAt(*world, "LobbyCanvas/time/alertCount"));
            ASSERT_TRUE(
                world->runUntil([&] { return eng::testkit::activeAt(*world, "LobbyCanvas/time/alertCount"); },
                                11 * tt::kEmissionRate + 0.1f));
            EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/time/alertCount/Text"),
                      Vaultmere::formatCaption(Vaultmere::caption("reward.alert.time", k.language),
                                               {std::to_string(won)}));
        }
        ASSERT_TRUE(world->runUntil([&] { return fx->flying() == 0; }, 3.f));
        world->runUntil([&] { return !eng::testkit::activeAt(*world, "LobbyCanvas/BackChange"); }, 3.f);
        if (won > 0 && eng::testkit::activeAt(*world, "LobbyCanvas/time/alertCount")) {
            // This lobby is built without its shop, so the resync's call to the shop finds no one.
            front::ScreenCheckOptions noShop;
            noShop.loggedErrorsFail = false;
            EXPECT_EQ(front::describe(screen->check(noShop, shot("ticket-chips-alert"))), "");
        }
        EXPECT_EQ(eng::testkit::textAt(*world, counter), std::to_string(lobby().record().userT));
        EXPECT_GT(eng::testkit::audioPlays(*world, tt::kFlyInClip), 0);
        screen->frames(30);

        // Server and record agree on every granted column; the gold slot now rests for 5 hours.
        const backend::Json toy = serverRow("toy", lobby().record().toyIndate);
        const backend::Json castle = serverRow("toyCastle", lobby().record().toyCastleIndate);
        for (const auto& r : rows) {
            const bool piece = r.grade == "castle";
            const std::string col = piece ? r.name : r.name + "Co";
            const std::string field =
                piece ? std::string(1, r.name[0]) + "Castle" + r.name.substr(7) : r.name + "Co";
            EXPECT_EQ(backend::columnInt(piece ? castle : toy, col).value_or(-1),
                      Vaultmere::getInt(lobby().record(), field).value)
                << r.name;
        }
        const backend::Json info = serverRow("userInfo", lobby().record().userInfoIndate);
        EXPECT_EQ(backend::columnInt(info, "timeChip").value_or(-1), lobby().record().userT)
            << "the front check credited the pending chips";
        EXPECT_EQ(lobby().record().userNewTimeChip, 0);
        EXPECT_EQ(lobby().record().GoldenOpenDate, "2026-06-01 17:00:00");
        EXPECT_TRUE(eng::testkit::activeAt(*world, slot("goldenInfo/Close")));

        // The resting bronze slot opens for the price of the moment of the tap.
        screen->click(at(slot("bronzInfo")));
        const std::string pay = "LobbyCanvas/bronzTicket/Box/";
        ASSERT_NE(eng::testkit::objectAt(*world, "LobbyCanvas/bronzTicket"), nullptr);
        const int price = std::stoi(eng::testkit::textAt(*world, pay + "moneyText"));
        EXPECT_GT(price, 0);
        EXPECT_LE(price, tt::kSlotFirstMoney[2]);
        EXPECT_EQ(front::describe(screen->check({}, shot("ticket-slot-unlock"))), "");
        screen->click(at(pay + "Open"));
        EXPECT_EQ(eng::testkit::objectAt(*world, "LobbyCanvas/bronzTicket"), nullptr);
        EXPECT_FALSE(eng::testkit::activeAt(*world, slot("bronzInfo/Close")));
        EXPECT_EQ(lobby().record().userPig, 1000 - price);
        EXPECT_EQ(backend::columnInt(serverRow("userInfo", lobby().record().userInfoIndate), "money"),
                  1000 - price);
        EXPECT_EQ(lobby().record().BronzOpenDate, "");
        EXPECT_TRUE(eng::testkit::activeAt(*world, slot("bronzInfo/Header")));

        // The toys revealed wait in the user bar's list until the roster is shown, which refreshes
        // their cards and sorts the list again by count.
        tt::user& bar = *at("LobbyCanvas/Scaler/Main").getComponent<tt::user>();
        bool toys = false;
        for (const auto& r : rows)
            toys = toys || r.grade != "castle";
        EXPECT_EQ(bar.toyBox.empty(), !toys);
        screen->click(at("LobbyCanvas/Scaler/NavBar/ToyBtn"));
        screen->frames(30);
        EXPECT_TRUE(bar.toyBox.empty());
        stop();
    }
}

// A slot tells what a tap on it does, nothing more: the counts held are on the header bar, so a slot
// never shows a count of its own that could disagree with it (a silver just won read "x0" there), nor
// one under the cover of a resting slot.
TEST_F(TicketScreens, EachSlotShowsWhatATapDoesAndNoCount) {
    for (const Language& k : kLanguages) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(k.language)));
        start(k.language, 0, 1);
        auto say = [&](const char* key) { return std::string(Vaultmere::caption(key, k.language)); };
        const std::string bronzePrice = eng::testkit::textAt(*world, slot("bronzInfo/Close/moneyText"));
        const struct {
            const char* slot;
            std::vector<std::string> texts;
        } cases[] = {
            {"goldenInfo", {say("ticket.gold"), say("ticket.slot.ready")}},
            // The silver won in the last battle: held, so the slot opens it.
            {"silverInfo", {say("ticket.silver"), say("ticket.slot.ready")}},
            {"bronzInfo", {say("ticket.bronze"), say("ticket.slot.locked"), "29m", bronzePrice}},
        };
        world->runFor(tt::kEnvelopeSeconds);
        EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/Scaler/HeaderMain/SilverTickets/Value"), "1");
        for (const auto& c : cases) {
            std::vector<std::string> expected = c.texts;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(textsOn(slot(c.slot)), expected) << c.slot;
        }
        EXPECT_EQ(front::describe(screen->check({}, std::string("ticket-slots-won") + k.suffix + ".png")),
                  "");
        // The tap on the silver slot opens its window with the one ticket.
        screen->click(at(slot("silverInfo")));
        ASSERT_NE(eng::testkit::objectAt(*world, "LobbyCanvas/SilverTicket"), nullptr);
        EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/SilverTicket/Box/ticketNum"), "1");
        stop();
    }
}

TEST_F(TicketScreens, WonTicketsAreCountedInByTheirEnvelope) {
    for (const Language& k : kLanguages) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(k.language)));
        start(k.language, 2);
        // Three held, two of them just won: the header steps back to one while the envelope opens.
        const std::string envelope = "LobbyCanvas/Scaler/Main/Sub3/goldEn";
        const std::string count = "LobbyCanvas/Scaler/HeaderMain/GoldTickets/Value";
        ASSERT_TRUE(eng::testkit::activeAt(*world, envelope));
        EXPECT_EQ(eng::testkit::textAt(*world, envelope + "/Count"), "+2");
        EXPECT_EQ(eng::testkit::textAt(*world, count), "1");
        EXPECT_GT(eng::testkit::audioPlays(*world, tt::kEnvelopeOpenClip), 0);
        EXPECT_EQ(front::describe(screen->check({}, std::string("ticket-envelope") + k.suffix + ".png")), "");
        // Wings, the tickets in, then the count climbs one by one to what is held, under the glow.
        ASSERT_TRUE(world->runUntil([&] { return eng::testkit::textAt(*world, count) == "2"; }, 2.f));
        EXPECT_TRUE(eng::testkit::activeAt(*world, envelope + "/light"));
        for (const char* clip :
             {tt::kEnvelopeRightWingClip, tt::kEnvelopeLeftWingClip, tt::kEnvelopeInsideClip})
            EXPECT_GT(eng::testkit::audioPlays(*world, clip), 0) << clip;
        ASSERT_TRUE(world->runUntil([&] { return eng::testkit::textAt(*world, count) == "3"; }, 2.f));
        world->runFor(tt::kEnvelopeSeconds);
        EXPECT_FALSE(eng::testkit::activeAt(*world, envelope));
        EXPECT_EQ(eng::testkit::textAt(*world, count), "3") << "never past the count held";
        EXPECT_EQ(lobby().record().GTN, 3);
        stop();
    }
}

} // namespace
