// The account screen's ID/password road, driven with taps: a sign-up through the nickname and e-mail
// pages to the lobby, a login with that account on an empty device, and the warnings a player meets.
#include "road_fixture.h"

#include "services/backend/tables.h"
#include "startup/account_ops.h"

using namespace roadtest;

namespace {

constexpr const char* kPage = "Canvas/blackOut/SignIn/firstButton/";

// Opens the ID/password page from the first page and submits `id` and `password`.
void submitCustom(Road& t, bool signUp, const std::string& id, const std::string& password) {
    const std::string button =
        signUp ? "Canvas/blackOut/LogIn/customSignUp" : "Canvas/blackOut/LogIn/customLogIn";
    if (!t.shown(std::string(kPage) + "idInput")) {
        ASSERT_TRUE(t.waitFor(button)) << "no account screen";
        t.tap(button);
    }
    ASSERT_TRUE(t.waitFor(std::string(kPage) + "idInput")) << "no ID page";
    t.typeInto(std::string(kPage) + "idInput", id);
    t.typeInto(std::string(kPage) + "passwordInput", password);
    t.tap(std::string(kPage) + "customOk");
    t.world->runUntil([&] { return !t.warningShown().empty() || !t.shown(std::string(kPage) + "idInput"); },
                      5, t.dt);
}

void customSignUpToTheLobby(Road& t, const std::string& id, const std::string& nick) {
    ASSERT_NO_FATAL_FAILURE(submitCustom(t, true, id, "correct-horse"));
    ASSERT_TRUE(t.waitFor("Canvas/blackOut/SignIn/nickName/NicknameInput"))
        << "warning: " << t.warningShown();
    t.typeInto("Canvas/blackOut/SignIn/nickName/NicknameInput", nick);
    t.tap("Canvas/blackOut/SignIn/nickName/NickNameButton");
    ASSERT_TRUE(t.waitFor("Canvas/blackOut/SignIn/DtSignEmail/input_email"))
        << "warning: " << t.warningShown();
    t.typeInto("Canvas/blackOut/SignIn/DtSignEmail/input_email", nick + "@example.com");
    t.tap("Canvas/blackOut/SignIn/DtSignEmail/EmailButton");
    EXPECT_EQ(t.runToNextScene(), 100.f);
    ASSERT_EQ(t.world->activeScene(), "Lobby");
}

} // namespace

TEST_F(Road, AnIdSignUpReachesTheLobbyAndTheSameIdLogsInOnAnEmptyDevice) {
    start();
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/customSignUp"));
    sutest::screenCheck(*world, "account screen");
    tap("Canvas/blackOut/LogIn/customSignUp");
    ASSERT_TRUE(waitFor(std::string(kPage) + "idInput"));
    sutest::screenCheck(*world, "ID sign-up page");
    ASSERT_NO_FATAL_FAILURE(customSignUpToTheLobby(*this, "mina01", "Mina"));
    auto game = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(game.userName, "Mina");
    EXPECT_FALSE(game.toyIndate.empty());
    const std::string rows = game.toyIndate;
    // The password was never written to the game's log nor left in its field.
    for (auto kind : {eng::LogKind::Log, eng::LogKind::Error, eng::LogKind::Exception})
        for (const std::string& m : eng::testkit::logMessages(*world, kind))
            EXPECT_EQ(m.find("correct-horse"), std::string::npos) << m;
    for (const std::string& m : storeLog)
        EXPECT_EQ(m.find("correct-horse"), std::string::npos) << m;

    world.reset();
    for (const char* f : {"gameData.json", "ChartData.json", "settings.json"})
        fs::remove(data / f);
    restart();
    ASSERT_NO_FATAL_FAILURE(submitCustom(*this, false, "mina01", "correct-horse"));
    EXPECT_EQ(runToNextScene(), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
    game = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(game.userName, "Mina");
    EXPECT_EQ(game.toyIndate, rows);
}

// Each refusal shows its warning and leaves the player on the account screen, free to try again.
TEST_F(Road, IdPageRefusalsShowTheirWarnings) {
    {
        backend::Client c(*store);
        ASSERT_TRUE(c.initialize().ok());
        ASSERT_TRUE(c.customSignUp("taken01", "taken-password").ok());
        ASSERT_TRUE(c.customSignUp("locked01", "locked-password").ok());
        ASSERT_TRUE(c.customSignUp("blocked01", "blocked-password").ok());
        ASSERT_TRUE(c.createNickname("Blocky").ok());
        store->setPlayerBlocked("Blocky", true);
        // Enough wrong passwords to lock the account.
        for (int i = 0; i < 5; ++i)
            c.customLogin("locked01", "wrong-password");
        ASSERT_EQ(c.customLogin("locked01", "locked-password").status, "401") << "not locked";
    }
    struct Case {
        const char* what;
        bool signUp;
        const char* id;
        const char* password;
        const char* warning; // empty: the page's own line instead
    };
    const Case cases[] = {
        {"an ID already taken", true, "taken01", "another-password", "alreadyExists"},
        {"a wrong password", false, "taken01", "wrong-password", "invalidIdOrPassward"},
        {"an unknown ID", false, "nobody01", "wrong-password", "invalidIdOrPassward"},
        {"a locked account with its right password", false, "locked01", "locked-password",
         "invalidIdOrPassward"},
        {"a blocked player", false, "blocked01", "blocked-password", "blockedUser"},
        {"a short password", true, "short01", "seven77", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        ASSERT_NO_FATAL_FAILURE(submitCustom(*this, c.signUp, c.id, c.password));
        if (*c.warning) {
            const std::string board = std::string(c.warning) + "(Clone)";
            EXPECT_TRUE(until([&] { return warningShown() == board; }, 5)) << warningShown();
            sutest::screenCheck(*world, (std::string("warning: ") + c.what).c_str());
            tap("Canvas/warning(Clone)/panel/" + board + "/Close");
            world->step(dt);
        } else {
            EXPECT_TRUE(shown(std::string(kPage) + "CustomInfo"));
            EXPECT_EQ(warningShown(), "");
        }
        EXPECT_EQ(eng::testkit::objectAt(*world, std::string(kPage) + "passwordInput")
                      ->getComponent<eng::InputField>()
                      ->text(),
                  "")
            << "the password stays in its field";
        EXPECT_TRUE(shown(std::string(kPage) + "customOk"));
    }
    EXPECT_FALSE(backend::Client(*store).customLogin("short01", "seven77").ok());
}

namespace {

// Fails the `n`th row insert of the run with a "503", once.
class InsertFails : public SpoilingService {
  public:
    InsertFails(backend::Service& inner, int n) : SpoilingService(inner), n_(n) {}
    backend::Reply call(const backend::Request& r) override {
        if (r.op == backend::op::kInsertRow && ++seen_ == n_)
            return backend::Reply::fail("503", "the store is busy");
        return SpoilingService::call(r);
    }

  private:
    int n_, seen_ = 0;
};

} // namespace

// A new account's third row fails: the e-mail page says so and keeps its button; a second tap completes
// the set with the rows already made, so the account has one row per table and one rank entry.
TEST_F(Road, AFailedRowInsertIsRetriedWithoutDuplicateRows) {
    spoiler = std::make_unique<InsertFails>(*faults, 3);
    start();
    ASSERT_NO_FATAL_FAILURE(submitCustom(*this, true, "mina01", "correct-horse"));
    ASSERT_TRUE(waitFor("Canvas/blackOut/SignIn/nickName/NicknameInput"));
    typeInto("Canvas/blackOut/SignIn/nickName/NicknameInput", "Mina");
    tap("Canvas/blackOut/SignIn/nickName/NickNameButton");
    ASSERT_TRUE(waitFor("Canvas/blackOut/SignIn/DtSignEmail/input_email"));
    typeInto("Canvas/blackOut/SignIn/DtSignEmail/input_email", "mina@example.com");
    tap("Canvas/blackOut/SignIn/DtSignEmail/EmailButton");
    world->runUntil([] { return false; }, 1, dt);
    ASSERT_EQ(world->activeScene(), "Loading");
    ASSERT_TRUE(shown("Canvas/blackOut/SignIn/DtSignEmail/EmailInfo"));
    sutest::screenCheck(*world, "e-mail page after a failed row");
    tap("Canvas/blackOut/SignIn/DtSignEmail/EmailButton");
    EXPECT_EQ(runToNextScene(), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");

    const auto game = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    world.reset();
    backend::Client c(*store);
    ASSERT_TRUE(c.initialize().ok());
    ASSERT_TRUE(c.customLogin("mina01", "correct-horse").ok());
    const std::pair<const char*, std::string> tables[] = {
        {backend::kUserInfo.data(), game.userInfoIndate},
        {backend::kUserTicket.data(), game.userTicketIndate},
        {backend::kToy.data(), game.toyIndate},
        {backend::kToyCastle.data(), game.toyCastleIndate},
        {backend::kUserWindow.data(), game.userWindowIndate}};
    for (const auto& [table, id] : tables) {
        SCOPED_TRACE(table);
        auto rows = backend::replyRows(c.readOwnRows(table));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(backend::columnText(rows[0], "inDate"), id);
    }
    backend::Reply ranks = c.rankTables();
    ASSERT_TRUE(ranks.ok());
    const std::string uuid = backend::columnText(backend::replyRows(ranks).at(0), "uuid");
    auto top = backend::replyRows(c.rankTop(uuid));
    EXPECT_EQ(top.size(), 1u);
}

// Once the device has forgotten a session, another account signed in on it starts from a fresh record;
// the first account, signed in again, finds its own rows.
TEST_F(Road, AnotherAccountOnTheSameDeviceInheritsNothing) {
    start();
    ASSERT_NO_FATAL_FAILURE(customSignUpToTheLobby(*this, "mina01", "Mina"));
    auto& saver = Vaultmere::Saver::of(*world);
    auto mina = saver.Load<Vaultmere::GameSd>("gameData");
    mina.firstTimeGift = true;
    mina.shopChangedDate = "2026-12-01";
    Vaultmere::setInt(mina, "userNewTimeChip", 7);
    mina.firstSlot = "Zeki";
    ASSERT_TRUE(saver.Save(mina, "gameData"));
    mina = saver.Load<Vaultmere::GameSd>("gameData");

    // A password change on the way: a short one is refused, a long one works.
    std::string shortAnswer, longAnswer;
    startup::changePassword(*world, "correct-horse", "short",
                            [&](const backend::Reply& r) { shortAnswer = r.status; });
    startup::changePassword(*world, "correct-horse", "battery-staple",
                            [&](const backend::Reply& r) { longAnswer = r.status; });
    until([&] { return !longAnswer.empty(); }, 5);
    EXPECT_EQ(shortAnswer, "400");
    EXPECT_EQ(longAnswer, "200");

    // The device forgets the session (as a log-out does) and keeps the record.
    world.reset();
    fs::remove(data / "settings.json");
    restart();
    ASSERT_NO_FATAL_FAILURE(customSignUpToTheLobby(*this, "noah01", "Noah"));
    auto noah = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(noah.userName, "Noah");
    EXPECT_NE(noah.gamerIndate, mina.gamerIndate);
    for (auto [mine, theirs] : {std::pair{&noah.toyIndate, &mina.toyIndate},
                                {&noah.userInfoIndate, &mina.userInfoIndate},
                                {&noah.userWindowIndate, &mina.userWindowIndate}})
        EXPECT_NE(*mine, *theirs);
    EXPECT_FALSE(noah.firstTimeGift);
    // The shop draws Noah's own offers at his first lobby: a date of his, never Mina's.
    EXPECT_NE(noah.shopChangedDate, mina.shopChangedDate);
    EXPECT_EQ(Vaultmere::getInt(noah, "userNewTimeChip").valueOr(-1), 0);
    EXPECT_EQ(noah.firstSlot, "Adam");
    EXPECT_EQ(noah.language, mina.language);

    // Mina again, with the new password: her own rows come back.
    world.reset();
    fs::remove(data / "settings.json");
    restart();
    ASSERT_NO_FATAL_FAILURE(submitCustom(*this, false, "mina01", "battery-staple"));
    EXPECT_EQ(runToNextScene(), 100.f);
    auto again = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(again.userName, "Mina");
    EXPECT_EQ(again.toyIndate, mina.toyIndate);
    EXPECT_EQ(again.gamerIndate, mina.gamerIndate);
}
