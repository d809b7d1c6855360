// The "Lobby" scene against the embedded back end: the boot wakes the lobby's parts in their fixed order,
// each showing after an overlay runs exactly one resync, the overlays open and close through the
// switcher, and the user bar shows the server's balances, claims won tickets once, runs the lobby clock
// and takes expired rented toys out of the deck.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/input.h"
#include "engine/testing.h"
#include "engine/world.h"
#include "lobby/event_controller.h"
#include "lobby/hand_offs.h"
#include "lobby/lobby_awake.h"
#include "lobby/lobby_claims.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "lobby/review_prompt.h"
#include "lobby/user_bar.h"
#include "records/dont_destory.h"
#include "records/game_data.h"
#include "records/saver.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"

namespace tt {
namespace {

using Vaultmere::GameSd;

// What the probes saw, in order: "<object>:<operation>" and, after a space, whether LobbySv had read
// the save record (m), the lobby clock ran (c) and the navigation had started (n) at that moment.
struct ProbeLog {
    std::vector<std::string> steps;
    std::vector<std::pair<std::string, int>> locks;
};

// Stands in for the parts other screens put where the boot reaches them.
class Probe : public eng::Component {
  public:
    void note(const char* op) {
        const LobbySv* lobby = findLobbySv(world());
        eng::Object* main = world().find("LobbyCanvas/Scaler/Main");
        const user* bar = main ? main->getComponent<user>() : nullptr;
        eng::Object* canvas = world().find("LobbyCanvas");
        const MMK_Manager* nav = canvas ? canvas->getComponent<MMK_Manager>() : nullptr;
        std::string s = object().name() + ":" + op + " ";
        s += lobby && lobby->record().userName == "Mina" ? "m" : "-";
        s += bar && bar->timeStart ? "c" : "-";
        s += nav && nav->isStarted() ? "n" : "-";
        world().service<ProbeLog>().steps.push_back(s);
    }
    void enabled() override {
        if (object().name() == "GradeBadge") note("shown");
    }
    void wireUpperShop(eng::Object* content) {
        if (content && content->name() == "Content") note("wireUpperShop");
    }
    void checkTicket() { note("checkTicket"); }
    void FirstPanel() { note("FirstPanel"); }
    void CheckStart() { note("CheckStart"); }
    void CheckToy() { note("CheckToy"); }
    void checkShopAwake() { note("checkShopAwake"); }
    void upperShopAwake() { note("upperShopAwake"); }
    void BattleCastleAwake() { note("BattleCastleAwake"); }
    void slotMachineLock(int seconds) {
        world().service<ProbeLog>().locks.push_back({object().name(), seconds});
    }
    TT_OPS(Probe, eng::Component, TT_OP_FOR(handoff::kWireUpperShop, wireUpperShop),
           TT_OP_FOR(handoff::kCheckTicket, checkTicket), TT_OP_FOR(handoff::kFirstPanel, FirstPanel),
           TT_OP_FOR(handoff::kCheckStart, CheckStart), TT_OP_FOR(handoff::kCheckToy, CheckToy),
           TT_OP_FOR(handoff::kCheckShopAwake, checkShopAwake),
           TT_OP_FOR(handoff::kUpperShopAwake, upperShopAwake), TT_OP(BattleCastleAwake),
           TT_OP_FOR(handoff::kSlotMachineLock, slotMachineLock))
};

// An overlay's part: takes the request's data.
class OverlayProbe : public LobbyOverlay {
  public:
    std::vector<std::string> got;
    int requests = 0;
    void takeRequest(EventController&, const std::vector<std::string>& needData) override {
        got = needData;
        ++requests;
    }
};

class LobbyBoot : public betest::BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        faults = std::make_unique<backend::FaultService>(*service);
        backend::Client& c = backend::attach(world, *faults);
        ASSERT_TRUE(c.initialize().ok());
        backend::Reply up = c.customSignUp("id_mina", "pw_mina_secret");
        ASSERT_TRUE(up.ok());
        ASSERT_TRUE(c.storeTokens(up).ok());
        ASSERT_TRUE(c.createNickname("Mina").ok());
        record.userInfoIndate = c.insertRow("userInfo", {}).json.value("inDate", "");
        record.userTicketIndate = c.insertRow("userTicket", {}).json.value("inDate", "");
        record.userName = "Mina";
        record.userLv = 4;
        record.userPig = 1200;
        record.userT = 300;
        record.firstSlot = "Adam";
        record.ground = "HUMAN";
        record.castle = "1";
        record.Tutorial = true;

        registerLobby(world);
        world.scenes().add("Loading", [](eng::World& w) { w.createObject("LoadingStandIn"); });
        // The parts other screens add where the boot reaches them.
        addLobbyContent(world, kToyPanelTemplate, [this](eng::World& w, eng::Object& root) {
            eng::Object* content = root.findChild("ToyScroll/All/Scroll View/Viewport/Content");
            content->addComponent<Probe>();
            for (int i = 0; i < cards; ++i)
                w.createObject(i == 0 ? "Adam" : "Eve", content).addComponent<Probe>();
            root.findChild("ToyBox")->addComponent<Probe>();
        });
        addLobbyContent(world, kShopPanelTemplate, [](eng::World&, eng::Object& root) {
            root.findChild("Scroll View/Viewport/Content")->addComponent<Probe>();
        });
        addLobbyContent(world, kMiddleSideTemplate, [](eng::World&, eng::Object& root) {
            root.findChild("BATTLE")->addComponent<Probe>();
        });
        addLobbyContent(world, kLobbySceneContent, [](eng::World&, eng::Object& canvas) {
            canvas.findChild("Scaler/Main")->addComponent<Probe>();
            // The badge itself, on its spot in the header.
            canvas.findChild("Scaler/HeaderMain/GradeBadge/GradeBadge")->addComponent<Probe>();
            for (const char* slot : {"bronzInfo", "silverInfo", "goldenInfo"})
                canvas.findChild(std::string("Scaler/Main/Sub3/Scaler/") + slot)->addComponent<Probe>();
        });
        world.templates().add(kToyUpTemplate, [](eng::World&, eng::Object& root) {
            root.addComponent<OverlayProbe>();
            root.setActive(false);
        });
        world.templates().add(kRewardMachineTemplate, [](eng::World&, eng::Object& root) {
            root.addComponent<OverlayProbe>();
            root.setActive(false);
        });
        world.templates().add(kTutorialTemplate, [](eng::World&, eng::Object& root) {
            root.addComponent<Vaultmere::DontDestory>();
        });
    }
    void TearDown() override {
        world.loadScene("Loading");
        world.step();
        BackendTest::TearDown();
    }
    void enter() {
        ASSERT_TRUE(Vaultmere::Saver::of(world).Save(record, "gameData"));
        world.service<ProbeLog>() = {};
        world.loadScene(kLobbyScene);
        world.step();
        ASSERT_EQ(world.activeScene(), kLobbyScene);
    }
    std::vector<std::string>& steps() { return world.service<ProbeLog>().steps; }
    int count(const std::string& step) {
        int n = 0;
        for (const std::string& s : steps())
            n += s.rfind(step, 0) == 0;
        return n;
    }
    LobbySv& lobby() { return *findLobbySv(world); }
    user& bar() { return *eng::testkit::objectAt(world, "LobbyCanvas/Scaler/Main")->getComponent<user>(); }
    EventController& switcher() {
        return *world.find(kEventControllerObject)->getComponent<EventController>();
    }
    std::string text(const std::string& path) {
        return eng::testkit::textAt(world, "LobbyCanvas/Scaler/" + path);
    }
    backend::Client& be() { return backend::client(world); }
    backend::RowUpdate ticket() { return backend::update("userTicket", record.userTicketIndate); }
    backend::RowUpdate info() { return backend::update("userInfo", record.userInfoIndate); }
    GameSd file() { return Vaultmere::Saver::of(world).Load<GameSd>("gameData"); }
    // Runs frames until the overlay request has opened (the lobby hidden).
    bool opened() {
        return world.runUntil([&] { return !world.find("LobbyCanvas"); }, 2);
    }

    std::unique_ptr<backend::FaultService> faults;
    eng::World world;
    GameSd record;
    int cards = 2;
};

TEST_F(LobbyBoot, TheBootWakesEachPartInItsOrderAfterWhatItReads) {
    enter();
    const std::vector<std::string> expected = {
        "GradeBadge:shown ---",      // shown with the scene, before the boot
        "Main:wireUpperShop ---",    // the shop panel is wired before anything is read
        "bronzInfo:checkTicket m--", // the ticket slots read the loaded record, bronze first
        "silverInfo:checkTicket m--",
        "goldenInfo:checkTicket m--",
        "ToyBox:FirstPanel mc-", // after the user bar started the clock
        "Adam:CheckStart mc-",   // each roster card in child order
        "Eve:CheckStart mc-",
        "Content:CheckToy mc-", // the sort reads the filled cards
        "Content:checkShopAwake mc-",
        "Main:upperShopAwake mc-",
        "middleSide:BattleCastleAwake mc-" // still on the panels as the scene holds them
    };
    ASSERT_GE(steps().size(), expected.size() + 1) << ::testing::PrintToString(steps());
    std::vector<std::string> boot(steps().begin(), steps().begin() + expected.size());
    // The race picker's object is the middle side's child "BATTLE".
    boot.back().replace(0, boot.back().find(':'), "middleSide");
    EXPECT_EQ(boot, expected);
    EXPECT_EQ(steps()[expected.size()], "GradeBadge:shown mcn") << "the badge recomputes from the record";
    EXPECT_EQ(steps().size(), expected.size() + 1) << "the first showing runs no resync";

    // The navigation then shows the battle panel only; the middle side stands at its place.
    for (const char* sub : {"Sub1", "Sub2", "Sub4", "Sub5"})
        EXPECT_FALSE(eng::testkit::activeAt(world, std::string("LobbyCanvas/Scaler/Main/") + sub)) << sub;
    EXPECT_TRUE(eng::testkit::activeAt(world, "LobbyCanvas/Scaler/Main/Sub3/Scaler/GoFight"));
    eng::Object* middle = world.find("middleSide");
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->transform().position(), (eng::Vec3{-500, 24, 600}));
    EXPECT_EQ(switcher().toyInfoPot.get()->name(), "Content");
}

TEST_F(LobbyBoot, AnEmptyRosterSendsNoCheckStartButStillSorts) {
    cards = 0;
    enter();
    EXPECT_EQ(count("Adam:") + count("Eve:"), 0);
    EXPECT_EQ(count("Content:CheckToy"), 1);
}

TEST_F(LobbyBoot, TheFirstRunTutorialStartsOnceAndOnlyWhenNotSeen) {
    struct Case {
        bool seen;
        bool running;
        int boxes;
    } cases[] = {{true, false, 0}, {false, false, 1}, {false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "seen " << c.seen << " running " << c.running);
        if (eng::Object* old = world.find(kTutorialObject)) world.destroy(*old);
        world.step();
        if (c.running) world.instantiate(kTutorialTemplate);
        record.Tutorial = c.seen;
        enter();
        int boxes = 0;
        for (eng::Object* r : world.roots())
            boxes += r->name() == kTutorialObject && !r->destroyed();
        EXPECT_EQ(boxes, c.boxes);
    }
}

TEST_F(LobbyBoot, EachOverlayOpensThroughTheSwitcherAndItsClosingRunsOneResync) {
    enter();
    ASSERT_EQ(count("Main:upperShopAwake"), 1);
    const std::vector<std::string> data = {"Adam", "3", "120", "15", "40", "5", "pawn"};
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        switcher().request("character", data);
        EXPECT_TRUE(eng::testkit::activeAt(world, "LobbyCanvas/BackChange")) << "covering";
        ASSERT_TRUE(opened());
        eng::Object* other = world.find("BackGroundCanvas/other");
        ASSERT_EQ(other->childCount(), 1) << "a second level-up shows the same overlay";
        auto* overlay = other->child(0)->getComponent<OverlayProbe>();
        EXPECT_EQ(other->child(0)->name(), "ToyUpBg");
        EXPECT_EQ(overlay->got, data);
        EXPECT_EQ(overlay->requests, round);
        EXPECT_FALSE(eng::testkit::activeAt(world, "BackGroundCanvas/MainBackground"));
        EXPECT_EQ(bar().toyBox.size(), static_cast<std::size_t>(round)) << "listed again when already there";

        // What the overlay saves reaches the lobby when it closes.
        Vaultmere::editGameData(world, [](GameSd& g) { g.userPig += 100; });
        switcher().cLevelUpFinish();
        EXPECT_FALSE(other->child(0)->activeSelf());
        EXPECT_EQ(count("Main:upperShopAwake"), 1 + round) << "exactly one resync per closing";
        EXPECT_EQ(text("HeaderMain/moneyBar/Value"), std::to_string(1200 + 100 * round));
        world.runFor(0.6f);
        EXPECT_FALSE(eng::testkit::activeAt(world, "LobbyCanvas/BackChange")) << "uncovered";
        EXPECT_TRUE(
            world.find("LobbyCanvas/Scaler/NavBar/ToyBtn")->getComponent<eng::Animator>()->getBool("Show"));
    }

    // The claw machine is made once; a request with no overlay of its name opens nothing and uncovers.
    switcher().createMachine();
    eng::Object* machine = switcher().grabMachineBackground.get();
    switcher().createMachine();
    EXPECT_EQ(switcher().grabMachineBackground.get(), machine);
    switcher().request("grabberMachine", {"2026-06-01 12:00:00"});
    ASSERT_TRUE(opened());
    EXPECT_EQ(machine->getComponent<OverlayProbe>()->got, (std::vector<std::string>{"2026-06-01 12:00:00"}));
    switcher().gMachineFinish();
    world.runFor(0.6f);
    switcher().request("fireworks", {});
    world.runFor(1.f);
    EXPECT_TRUE(eng::testkit::activeAt(world, "LobbyCanvas/Scaler"));
    EXPECT_FALSE(eng::testkit::activeAt(world, "LobbyCanvas/BackChange"));
    EXPECT_EQ(count("Main:upperShopAwake"), 4) << "no overlay opened, nothing to resync";
}

TEST_F(LobbyBoot, EachMatchingRequestMakesANewScreenAndBackToLobbyRemovesIt) {
    enter();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        switcher().request("mathcing", {});
        ASSERT_TRUE(opened());
        eng::Object* screen = switcher().matchingBackground.get();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->name(), "MatchingLine");
        EXPECT_EQ(screen->parent(), world.find("BackGroundCanvas/other"));
        EXPECT_TRUE(screen->activeInHierarchy());
        // The room search's back button closes the screen through the switcher.
        switcher().backToLobby();
        world.step();
        EXPECT_EQ(world.find("MatchingLine"), nullptr);
        EXPECT_EQ(count("Main:upperShopAwake"), 1 + round);
        EXPECT_TRUE(world.find("LobbyCanvas/Scaler/NavBar/BattleBtn")
                        ->getComponent<eng::Animator>()
                        ->getBool("Show"));
        world.runFor(0.6f);
    }
}

TEST_F(LobbyBoot, TheUserBarShowsTheServersBalancesAndAnnouncesWonTicketsOnce) {
    ASSERT_TRUE(operatorWrite({ticket().add("gold", 5).set("checkGold", std::int64_t{2}).add("bronz", 1),
                               info().add("thumbUp", 150).add("timeChip", 300)})
                    .ok());
    record.GTN = 5; // copied from the server at start-up, the news included
    record.TTAN = 120;
    enter();
    EXPECT_EQ(text("HeaderMain/Nickname"), "Mina");
    EXPECT_EQ(text("HeaderMain/Level"), "4");
    EXPECT_EQ(text("HeaderMain/TimeChip/Value"), "300");
    EXPECT_EQ(text("HeaderMain/GoldTickets/Value"), "5");
    EXPECT_EQ(text("HeaderMain/BronzeTickets/Value"), "1");
    EXPECT_EQ(text("HeaderMain/Thumbs/Value"), "150");
    EXPECT_EQ(file().GTN, 5) << "the news is already in the server's count";
    EXPECT_EQ(file().TTAN, 150);
    EXPECT_EQ(text("Main/Sub3/goldEn/Count"), "+2");
    EXPECT_TRUE(eng::testkit::activeAt(world, "LobbyCanvas/Scaler/Main/Sub3/goldEn"));
    EXPECT_EQ(betest::BackendTest::num(be().readOwnRows("userTicket"), "checkGold"), 0) << "claimed";
    EXPECT_EQ(file().checkComment, 1) << "a lobby start with an envelope counts toward the review prompt";

    // Shown again: nothing new to announce, nothing counted twice, the counter stays.
    auto showAgain = [&] {
        world.find("LobbyCanvas")->setActive(false);
        eng::testkit::objectAt(world, "LobbyCanvas")->setActive(true);
        world.runFor(kEnvelopeSeconds + 0.5f);
    };
    showAgain();
    EXPECT_EQ(file().GTN, 5);
    EXPECT_FALSE(eng::testkit::activeAt(world, "LobbyCanvas/Scaler/Main/Sub3/goldEn"));
    EXPECT_EQ(file().checkComment, 1);

    // Three more won while away; the claim fails: the count is still the server's, and the news waits
    // for the next showing, which announces it once.
    ASSERT_TRUE(operatorWrite({ticket().add("gold", 3).set("checkGold", std::int64_t{3})}).ok());
    faults->fail(backend::op::kClaimColumn, "500", "", "down", 3);
    showAgain();
    EXPECT_EQ(file().GTN, 8);
    EXPECT_EQ(betest::BackendTest::num(be().readOwnRows("userTicket"), "checkGold"), 3);
    world.find("LobbyCanvas")->setActive(false);
    eng::testkit::objectAt(world, "LobbyCanvas")->setActive(true);
    EXPECT_EQ(text("Main/Sub3/goldEn/Count"), "+3");
    EXPECT_EQ(file().GTN, 8);
    EXPECT_EQ(file().checkComment, 2);
}

TEST_F(LobbyBoot, TheClockRunsFromTheServerTimeAndRentedToysLeaveTheDeckWhenTheirTimeIsUp) {
    record.fifthSlot = "Grace";
    record.GraceTime = "2026-06-01 11:00:00"; // over before the lobby opened
    record.sixthSlot = "Waldo";
    record.WaldoEvl = 1; // kept for good
    record.seventhSlot = "Rex";
    record.RexTime = "2026-06-01 12:00:10";
    record.eighthSlot = "Murphy";
    record.MurphyTime = "soon"; // not a date: not rented
    record.BronzOpenDate = "2026-06-01 12:30:00";
    record.SilverOpenDate = "2026-06-01 11:59:00";
    record.GoldenOpenDate = "later";
    enter();
    EXPECT_EQ(bar().nowTime, "2026-06-01 12:00:00");
    EXPECT_EQ(world.service<ProbeLog>().locks,
              (std::vector<std::pair<std::string, int>>{{"bronzInfo", 1800}}));
    world.runFor(1);
    EXPECT_EQ(file().fifthSlot, "");
    EXPECT_EQ(file().sixthSlot, "Waldo");
    EXPECT_EQ(file().seventhSlot, "Rex");
    EXPECT_EQ(file().eighthSlot, "");
    world.runFor(3.5f);
    EXPECT_EQ(bar().nowTime, "2026-06-01 12:00:04") << "whole seconds, the fraction dropped";
    EXPECT_EQ(text("HeaderMain/Clock"), "2026-06-01 12:00:04");
    world.runFor(7);
    EXPECT_EQ(file().seventhSlot, "");
    EXPECT_EQ(file().sixthSlot, "Waldo") << "a toy kept for good never leaves";
    EXPECT_EQ(file().seventhLV, record.seventhLV) << "only the name goes";

    // Shown again, the clock starts over from the server's time, not from the old start plus the wait.
    world.find("LobbyCanvas")->setActive(false);
    eng::testkit::objectAt(world, "LobbyCanvas")->setActive(true);
    EXPECT_EQ(bar().nowTime, "2026-06-01 12:00:00");
}

TEST_F(LobbyBoot, TheBackKeyOpensTheQuitDialogAndStayClosesIt) {
    enter();
    world.input().pressKey(eng::Key::Back);
    world.step();
    world.input().releaseKey(eng::Key::Back);
    world.step();
    ASSERT_TRUE(eng::testkit::activeAt(world, "LobbyCanvas/gameEnd"));
    eng::testkit::tapUi(world, "LobbyCanvas/gameEnd/Box/No");
    EXPECT_FALSE(eng::testkit::activeAt(world, "LobbyCanvas/gameEnd"));
    EXPECT_FALSE(world.device().quitRequested);
}

// The review prompt opens at the lobby start after three starts with tickets; a return to the game while
// it is open pays the review reward once per account, however often the player comes back.
TEST_F(LobbyBoot, TheReviewRewardIsPaidOncePerAccount) {
    record.checkComment = 3;
    record.userPig = 1000;
    ASSERT_TRUE(operatorWrite({info().add("money", 1000)}).ok());
    enter();
    eng::Object* prompt = eng::testkit::objectAt(world, "LobbyCanvas/StarChecker");
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(prompt->activeInHierarchy());
    eng::testkit::tapUi(world, "LobbyCanvas/StarChecker/Board/Stars/Star4");
    EXPECT_EQ(file().checkComment, 4);
    eng::testkit::tapUi(world, "LobbyCanvas/StarChecker/Board/Comment");
    EXPECT_EQ(world.device().openedUrls.size(), 1u);
    // Back from the store page, and once more while the prompt closes.
    for (int i = 0; i < 2; ++i) {
        world.notifyPause(true);
        world.notifyPause(false);
    }
    EXPECT_EQ(betest::BackendTest::num(be().readOwnRows("userInfo"), "money"), 1000 + kReviewReward);
    EXPECT_EQ(file().userPig, 1000 + kReviewReward) << "the balance is the server's";
    EXPECT_EQ(text("HeaderMain/moneyBar/Value"), std::to_string(1000 + kReviewReward));
    EXPECT_EQ(file().checkComment, 12);
    world.runFor(0.5f);
    EXPECT_EQ(eng::testkit::objectAt(world, "LobbyCanvas/StarChecker"), nullptr) << "closed";

    // A reinstall starts the counter over; the prompt opens again, but the reward is not paid twice.
    record.checkComment = 3;
    record.userPig = 0;
    enter();
    ASSERT_NE(eng::testkit::objectAt(world, "LobbyCanvas/StarChecker"), nullptr);
    world.notifyPause(true);
    world.notifyPause(false);
    EXPECT_EQ(betest::BackendTest::num(be().readOwnRows("userInfo"), "money"), 1000 + kReviewReward);
    EXPECT_EQ(file().checkComment, 12);

    // "Not now" starts the count again.
    record.checkComment = 3;
    enter();
    eng::testkit::tapUi(world, "LobbyCanvas/StarChecker/Board/NotNow");
    EXPECT_EQ(file().checkComment, 0);
    world.runFor(0.5f);
    EXPECT_EQ(eng::testkit::objectAt(world, "LobbyCanvas/StarChecker"), nullptr);
}

// A login the back end refuses at lobby start (signed in elsewhere, a blocked player, an account gone)
// leads back to the start-up's sign-in instead of a lobby whose writes all fail.
TEST_F(LobbyBoot, ARefusedLoginAtLobbyStartGoesBackToTheStartUp) {
    struct Case {
        const char* error;
        bool back;
    } cases[] = {{"BadUnauthorizedException", true},
                 {"BadPlayer", true},
                 {"GoneResourceException", true},
                 {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        faults->fail(backend::op::kTokenLogin, c.error[0] ? "401" : "503", c.error, "", 1);
        enter();
        world.step();
        EXPECT_EQ(world.activeScene(), c.back ? "Loading" : kLobbyScene);
    }
}

} // namespace
} // namespace tt
