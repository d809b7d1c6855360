// The account screen's ID/password road, driven with taps: a sign-up through the nickname and e-mail
// pages to the lobby, a login with that account on an empty device, and the warnings a player meets.
#include "road_fixture.h"

#include "lobby/settings_popup.h"
#include "records/captions.h"
#include "records/toys.h"
#include "services/backend/mail.h"
#include "services/backend/tables.h"
#include "services/backend/world_client.h"
#include "startup/account_ops.h"
#include "tests/services/throwaway_smtp.h"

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
    check("account screen");
    tap("Canvas/blackOut/LogIn/customSignUp");
    ASSERT_TRUE(waitFor(std::string(kPage) + "idInput"));
    check("ID sign-up page");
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

    stop();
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

// Enter (the keyboard's Done) in a page's last field submits the page as its OK button does: a whole
// sign-up with no button tapped.
TEST_F(Road, EnterInEachAccountPagesLastFieldSubmitsIt) {
    start();
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/customSignUp"));
    tap("Canvas/blackOut/LogIn/customSignUp");
    ASSERT_TRUE(waitFor(std::string(kPage) + "idInput"));
    typeInto(std::string(kPage) + "idInput", "mina02");
    typeInto(std::string(kPage) + "passwordInput", "correct-horse", true);
    ASSERT_TRUE(waitFor("Canvas/blackOut/SignIn/nickName/NicknameInput")) << "warning: " << warningShown();
    typeInto("Canvas/blackOut/SignIn/nickName/NicknameInput", "Mina", true);
    ASSERT_TRUE(waitFor("Canvas/blackOut/SignIn/DtSignEmail/input_email")) << "warning: " << warningShown();
    typeInto("Canvas/blackOut/SignIn/DtSignEmail/input_email", "mina@example.com", true);
    EXPECT_EQ(runToNextScene(), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").userName, "Mina");
}

// Each refusal shows its warning and leaves the player on the account screen, free to try again.
TEST_F(Road, IdPageRefusalsShowTheirWarnings) {
    {
        backend::Client c(*store);
        ASSERT_TRUE(c.initialize().ok());
        ASSERT_TRUE(c.customSignUp("taken01", "taken-password").ok());
        ASSERT_TRUE(c.customSignUp("blocked01", "blocked-password").ok());
        ASSERT_TRUE(c.createNickname("Blocky").ok());
        store->setPlayerBlocked("Blocky", true);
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
            check((std::string("warning: ") + c.what).c_str());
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

// Logs out from the lobby as the settings' button does, and waits for the account screen.
void logOutToTheAccountScreen(Road& t) {
    ASSERT_EQ(t.world->activeScene(), "Lobby");
    std::string answer;
    startup::logOut(*t.world, [&](const backend::Reply& r) { answer = r.status; });
    ASSERT_TRUE(t.waitFor("Canvas/blackOut/LogIn/customLogIn", 5)) << "scene " << t.world->activeScene();
    EXPECT_EQ(answer, "200");
}

} // namespace

// A log-out from the lobby ends the session and forgets the device's token: "Loading" opens on the
// account screen (not the lobby again), shows no "another device" warning, and neither it nor the next
// start of the game signs in by itself. Logging in again keeps the player's record.
TEST_F(Road, ALogOutLandsOnTheAccountScreenAndNothingSignsInByItself) {
    start();
    ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
    ASSERT_EQ(runToNextScene(), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");
    const auto before = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    const int exits = startup::lastLoadingExit(*world).count;

    ASSERT_NO_FATAL_FAILURE(logOutToTheAccountScreen(*this));
    world->runFor(3, dt);
    EXPECT_EQ(world->activeScene(), "Loading");
    EXPECT_EQ(startup::lastLoadingExit(*world).count, exits) << "the bar ran on to the next scene";
    EXPECT_TRUE(shown("Canvas/blackOut/LogIn"));
    EXPECT_EQ(warningShown(), "");
    EXPECT_FALSE(backend::client(*world).signedIn());
    check("account screen after a log-out");

    // The next start of the game, with the phone still signed in to its game services.
    restart();
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/servicesLogIn", 5));
    world->runFor(2, dt);
    EXPECT_EQ(world->activeScene(), "Loading");
    EXPECT_EQ(warningShown(), "");

    // The same player logs in again: the record kept on the device is still theirs.
    tap("Canvas/blackOut/LogIn/servicesLogIn");
    EXPECT_EQ(runToNextScene(), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");
    const auto after = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(after.gamerIndate, before.gamerIndate);
    EXPECT_EQ(after.toyIndate, before.toyIndate);
}

// A log-out the back end does not answer leaves the player in the lobby, signed in, and says so to the
// caller.
TEST_F(Road, AFailedLogOutStaysInTheLobby) {
    start();
    ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
    ASSERT_EQ(runToNextScene(), 100.f);
    faults->fail(backend::op::kLogout, "503", "ServiceUnavailableException", "", 1);
    std::string answer;
    startup::logOut(*world, [&](const backend::Reply& r) { answer = r.status; });
    world->runFor(2, dt);
    EXPECT_EQ(answer, "503");
    EXPECT_EQ(world->activeScene(), "Lobby");
    EXPECT_TRUE(backend::client(*world).signedIn());
}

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
    check("e-mail page after a failed row");
    tap("Canvas/blackOut/SignIn/DtSignEmail/EmailButton");
    EXPECT_EQ(runToNextScene(), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");

    const auto game = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    stop();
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

// After a log-out, another account signed in on the device starts from a fresh record; the first
// account, signed in again, finds its own rows.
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

    // Logged out from the lobby: the record stays on the device.
    ASSERT_NO_FATAL_FAILURE(logOutToTheAccountScreen(*this));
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
    ASSERT_NO_FATAL_FAILURE(logOutToTheAccountScreen(*this));
    ASSERT_NO_FATAL_FAILURE(submitCustom(*this, false, "mina01", "battery-staple"));
    EXPECT_EQ(runToNextScene(), 100.f);
    auto again = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(again.userName, "Mina");
    EXPECT_EQ(again.toyIndate, mina.toyIndate);
    EXPECT_EQ(again.gamerIndate, mina.gamerIndate);
}

// The lobby's settings popup, driven with taps: the password changed there is the one the account screen
// takes afterwards, and a log-out leads to the account screen, at once and at the next start.
TEST_F(Road, ThePasswordChangedInTheLobbyIsTheOneTheNextLoginTakes) {
    start();
    ASSERT_NO_FATAL_FAILURE(customSignUpToTheLobby(*this, "mina01", "Mina"));
    ASSERT_NO_FATAL_FAILURE(comeBackToTheLobby());
    // What the lobby's settings button does.
    tt::openSettingsPopup(*world, *world->find("LobbyCanvas"));
    const std::string page = "LobbyCanvas/Setting/Board/SettingWindow/";
    const std::string pw = "LobbyCanvas/Setting/Board/ChangingPwWindow/";
    ASSERT_TRUE(waitFor(page + "ChangePwButton"));
    check("settings popup");
    tap(page + "ChangePwButton");
    ASSERT_TRUE(waitFor(pw + "OldPassword"));
    typeInto(pw + "OldPassword", "correct-horse");
    typeInto(pw + "NewPassword", "battery-staple");
    tap(pw + "ChangeButton");
    ASSERT_TRUE(until(
        [&] {
            return !world->find("LobbyCanvas/Setting")->getComponent<tt::Setting>()->passwordChangeUnderWay();
        },
        5));
    EXPECT_EQ(eng::testkit::textAt(*world, pw + "PwStatus"),
              Vaultmere::captionFor(*world, "settings.password.changed"));
    tap(pw + "BackButton");
    tap(page + "LogOutButton");
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/customLogIn"))
        << "the log-out did not reach the account screen";
    EXPECT_EQ(world->activeScene(), "Loading");
    EXPECT_EQ(warningShown(), "") << "a log-out is not a login on another device";

    // The old password no longer opens the account; the new one does.
    ASSERT_NO_FATAL_FAILURE(submitCustom(*this, false, "mina01", "correct-horse"));
    EXPECT_EQ(warningShown(), "invalidIdOrPassward(Clone)");
    if (auto* io = world->findComponent<ui::InfoOuter>()) io->Out();
    world->runFor(1, dt);
    ASSERT_NO_FATAL_FAILURE(submitCustom(*this, false, "mina01", "battery-staple"));
    EXPECT_EQ(runToNextScene(), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");

    // Logged out again, the game started anew opens on the account screen.
    tt::openSettingsPopup(*world, *world->find("LobbyCanvas"));
    ASSERT_TRUE(waitFor(page + "LogOutButton"));
    tap(page + "LogOutButton");
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/customLogIn"));
    restart();
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/customLogIn")) << "the next start signed in again";
    EXPECT_EQ(warningShown(), "");
}

namespace {

constexpr const char* kFindId = "Canvas/blackOut/SignIn/findId/";
constexpr const char* kFindPassword = "Canvas/blackOut/SignIn/findPassword/";
constexpr const char* kCode = "Canvas/blackOut/SignIn/resetCode/";

std::string at(const char* page, const char* name) {
    return std::string(page) + name;
}

// The mails the store has sent to an address, oldest first.
std::vector<std::string> mailsTo(backend::SqliteService& store, const std::string& address) {
    std::vector<std::string> out;
    for (const auto& m : store.outbox())
        if (m["to"] == address) out.push_back(m["body"]);
    return out;
}

// The one-time code of a reset mail (its last word).
std::string codeIn(const std::string& mail) {
    return mail.substr(mail.find_last_of(' ') + 1);
}

// A device that has forgotten everything: no record, no token.
void freshDevice(Road& t) {
    t.stop();
    for (const char* f : {"gameData.json", "ChartData.json", "settings.json"})
        fs::remove(t.data / f);
    t.restart();
}

// From the first page: the password reset asked for `id` and `address`; on the code page after it.
void requestResetCode(Road& t, const std::string& id, const std::string& address) {
    ASSERT_TRUE(t.waitFor("Canvas/blackOut/LogIn/findPassword")) << "no account screen";
    t.tap("Canvas/blackOut/LogIn/findPassword");
    ASSERT_TRUE(t.waitFor(at(kFindPassword, "input_idFindPassword")));
    t.typeInto(at(kFindPassword, "input_idFindPassword"), id);
    t.typeInto(at(kFindPassword, "input_emailFindPassword"), address);
    t.tap(at(kFindPassword, "FindPasswordButton"));
    ASSERT_TRUE(t.waitFor(at(kCode, "input_resetCode"), 5)) << "warning: " << t.warningShown();
}

void enterCode(Road& t, const std::string& code, const std::string& password) {
    t.typeInto(at(kCode, "input_resetCode"), code);
    t.typeInto(at(kCode, "input_newPassword"), password);
    t.tap(at(kCode, "ResetButton"));
    t.world->step(t.dt);
}

} // namespace

// A player who forgot the password asks for a code by ID and e-mail, reads it in the mail, sets a new
// password with it on the code page and logs in with that: the old password no longer works, the code
// works once, and the account's rows are those it had.
TEST_F(Road, APasswordResetRoundTripThroughTheScreensAndTheMail) {
    start();
    ASSERT_NO_FATAL_FAILURE(customSignUpToTheLobby(*this, "mina01", "Mina"));
    const auto before = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    freshDevice(*this);

    ASSERT_NO_FATAL_FAILURE(requestResetCode(*this, "mina01", "Mina@example.com"));
    check("code page");
    EXPECT_TRUE(shown(at(kCode, "placeHolderPassword")));
    // The game's own store has no mail server: the page says so rather than that a code is coming.
    EXPECT_EQ(text(at(kCode, "placeHolderPassword")),
              Vaultmere::captionFor(*world, "account.resetCode.noMail"));
    const auto mails = mailsTo(*store, "Mina@example.com");
    ASSERT_EQ(mails.size(), 1u);
    const std::string code = codeIn(mails.back());

    // A wrong code and a short password are each refused on the page; the password field is emptied.
    struct Refusal {
        const char* what;
        std::string code, password;
        const char* line;
    } refusals[] = {
        {"a wrong code", "not-the-code", "lighthouse-22", "account.resetCode.wrong"},
        {"a short password", code, "short7", "account.password.short"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        enterCode(*this, r.code, r.password);
        EXPECT_TRUE(shown(at(kCode, "ResetInfo")));
        EXPECT_EQ(text(at(kCode, "ResetInfo")), Vaultmere::captionFor(*world, r.line));
        EXPECT_EQ(text(at(kCode, "input_newPassword")), "");
        EXPECT_EQ(warningShown(), "");
    }
    enterCode(*this, code, "lighthouse-22");
    ASSERT_TRUE(waitFor(std::string(kPage) + "idInput", 2)) << "warning: " << warningShown();
    EXPECT_EQ(text(std::string(kPage) + "idInput"), "mina01");
    EXPECT_EQ(text(std::string(kPage) + "CustomInfo"),
              Vaultmere::captionFor(*world, "account.passwordChanged"));
    EXPECT_EQ(text(at(kCode, "input_newPassword")), "");
    check("ID login after a reset");

    typeInto(std::string(kPage) + "passwordInput", "lighthouse-22");
    tap(std::string(kPage) + "customOk");
    EXPECT_EQ(runToNextScene(), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");
    const auto after = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(after.toyIndate, before.toyIndate);
    EXPECT_EQ(after.gamerIndate, before.gamerIndate);

    backend::Client c(*store);
    ASSERT_TRUE(c.initialize().ok());
    EXPECT_EQ(c.customLogin("mina01", "correct-horse").status, "401") << "the old password still works";
    EXPECT_EQ(c.confirmPasswordReset("mina01", code, "another-one-33").status, "400")
        << "the code works twice";
    for (const std::string& m : eng::testkit::logMessages(*world, eng::LogKind::Log))
        EXPECT_EQ(m.find("lighthouse-22"), std::string::npos) << m;
}

// On a store whose mail goes out, the code travels by real mail: the page says a code is coming, the
// mail reaches the SMTP server, and its code typed on the code page resets the password.
TEST_F(Road, AResetCodeSentByMailResetsThePasswordThroughThePages) {
    TT_NEED_SMTP();
    servertest::ThrowawaySmtp smtp(dir / "mail");
    ASSERT_TRUE(smtp.start());
    openStore(true);
    start();
    ASSERT_NO_FATAL_FAILURE(customSignUpToTheLobby(*this, "mina01", "Mina"));
    freshDevice(*this);
    ASSERT_NO_FATAL_FAILURE(requestResetCode(*this, "mina01", "Mina@example.com"));
    EXPECT_EQ(text(at(kCode, "placeHolderPassword")),
              Vaultmere::captionFor(*world, "account.resetCode.sent"));
    backend::SmtpSettings settings;
    settings.url = smtp.url();
    settings.from = "noreply@toytactics.test";
    ASSERT_EQ(store->deliverMail([&](const backend::OutgoingMail& m, std::string& error) {
        return backend::sendSmtp(settings, m.to, m.subject, m.body, error);
    }),
              1);
    const auto mails = smtp.delivered();
    ASSERT_EQ(mails.size(), 1u);
    const std::string code = servertest::resetCodeIn(mails[0]);
    ASSERT_FALSE(code.empty()) << mails[0];
    enterCode(*this, code, "lighthouse-22");
    ASSERT_TRUE(waitFor(std::string(kPage) + "idInput", 2)) << "warning: " << warningShown();
    typeInto(std::string(kPage) + "passwordInput", "lighthouse-22");
    tap(std::string(kPage) + "customOk");
    EXPECT_EQ(runToNextScene(), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
}

// What the recovery pages show does not depend on whether an account matched: a known and an unknown
// address (or ID) get the same line and the same next page, and only the known one gets a mail. The
// "mail sent" line goes after a while; too many tries get the rate-limit warning.
TEST_F(Road, RecoveryRepliesAreTheSameForKnownAndUnknownAccounts) {
    start();
    ASSERT_NO_FATAL_FAILURE(customSignUpToTheLobby(*this, "mina01", "Mina"));
    freshDevice(*this);
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/findId"));
    tap("Canvas/blackOut/LogIn/findId");
    ASSERT_TRUE(waitFor(at(kFindId, "input_emailFindId")));
    check("find-ID page");

    std::string seen[2];
    const char* addresses[] = {"Mina@example.com", "nobody@example.com"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(addresses[i]);
        typeInto(at(kFindId, "input_emailFindId"), addresses[i]);
        tap(at(kFindId, "FindIdButton"));
        ASSERT_TRUE(waitFor(at(kFindId, "placeHolderId"), 2));
        EXPECT_EQ(warningShown(), "");
        seen[i] = text(at(kFindId, "placeHolderId"));
        if (i == 0) check("find-ID page, mail sent");
        world->runFor(startup::BlackOut::kSentLineSeconds + 0.5f, dt);
        EXPECT_FALSE(shown(at(kFindId, "placeHolderId"))) << "the line stays";
    }
    EXPECT_EQ(seen[0], seen[1]);
    ASSERT_EQ(mailsTo(*store, "Mina@example.com").size(), 1u);
    EXPECT_NE(mailsTo(*store, "Mina@example.com")[0].find("mina01"), std::string::npos);
    EXPECT_TRUE(mailsTo(*store, "nobody@example.com").empty());

    // The reset: a known pair, an unknown ID, a known ID with another address.
    tap(at(kFindId, "Back"));
    const std::pair<const char*, const char*> resets[] = {
        {"mina01", "Mina@example.com"}, {"nobody01", "Mina@example.com"}, {"mina01", "other@example.com"}};
    std::vector<std::string> lines;
    for (const auto& [id, address] : resets) {
        SCOPED_TRACE(std::string(id) + " " + address);
        ASSERT_NO_FATAL_FAILURE(requestResetCode(*this, id, address));
        EXPECT_EQ(warningShown(), "");
        lines.push_back(text(at(kCode, "placeHolderPassword")));
        tap(at(kCode, "Back"));
    }
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_EQ(mailsTo(*store, "Mina@example.com").size(), 2u) << "one ID mail and one code";
    EXPECT_TRUE(mailsTo(*store, "other@example.com").empty());

    // The same address asked for again and again: the service's limit shows its warning.
    tap("Canvas/blackOut/LogIn/findId");
    ASSERT_TRUE(waitFor(at(kFindId, "input_emailFindId")));
    for (int i = 0; i < 5 && warningShown().empty(); ++i) {
        typeInto(at(kFindId, "input_emailFindId"), "nobody@example.com");
        tap(at(kFindId, "FindIdButton"));
        world->runFor(0.2f, dt);
    }
    EXPECT_EQ(warningShown(), "Limited5Times(Clone)");
    // An address the page cannot take is refused before anything is sent.
    tap("Canvas/warning(Clone)/panel/Limited5Times(Clone)/Close");
    const int asked = faults->calls(backend::op::kFindCustomId);
    typeInto(at(kFindId, "input_emailFindId"), "mina-at-example");
    tap(at(kFindId, "FindIdButton"));
    world->step(dt);
    EXPECT_EQ(warningShown(), "InvalidEmail(Clone)");
    EXPECT_EQ(faults->calls(backend::op::kFindCustomId), asked);
}

// A nickname another player has: the nickname page warns, its button works again, and nothing of the
// account is made; another nickname then goes on to the e-mail page.
TEST_F(Road, ADuplicateNicknameIsRefusedAndNothingIsCreated) {
    {
        backend::Client c(*store);
        ASSERT_TRUE(c.initialize().ok());
        ASSERT_TRUE(c.customSignUp("first01", "first-password").ok());
        ASSERT_TRUE(c.createNickname("Mina").ok());
    }
    start();
    ASSERT_NO_FATAL_FAILURE(submitCustom(*this, true, "mina02", "correct-horse"));
    const std::string nickPage = "Canvas/blackOut/SignIn/nickName/";
    ASSERT_TRUE(waitFor(nickPage + "NicknameInput"));
    typeInto(nickPage + "NicknameInput", "Mina");
    tap(nickPage + "NickNameButton");
    EXPECT_TRUE(until([&] { return warningShown() == "alreadyExists(Clone)"; }, 5)) << warningShown();
    check("duplicate nickname");
    tap("Canvas/warning(Clone)/panel/alreadyExists(Clone)/Close");
    EXPECT_TRUE(shown(nickPage + "NicknameInput"));
    EXPECT_FALSE(shown(nickPage + "NickNameInfo"));
    EXPECT_TRUE(eng::testkit::objectAt(*world, nickPage + "NickNameButton")
                    ->getComponent<eng::Button>()
                    ->interactable);

    // Nothing was asked for beyond the test: no nickname made, no row inserted.
    EXPECT_EQ(faults->calls(backend::op::kCreateNickname), 0);
    EXPECT_EQ(faults->calls(backend::op::kInsertRow), 0);

    typeInto(nickPage + "NicknameInput", "Mina2");
    tap(nickPage + "NickNameButton");
    EXPECT_TRUE(waitFor("Canvas/blackOut/SignIn/DtSignEmail/input_email", 5)) << warningShown();
    stop();
    // The account has the second nickname and, with no e-mail given yet, no rows; the first player keeps
    // "Mina".
    backend::Client c(*store);
    ASSERT_TRUE(c.initialize().ok());
    ASSERT_TRUE(c.customLogin("mina02", "correct-horse").ok());
    EXPECT_EQ(backend::columnText(c.userInfo().json["row"], "nickname"), "Mina2");
    for (std::string_view table :
         {backend::kUserInfo, backend::kUserTicket, backend::kToy, backend::kToyCastle})
        EXPECT_TRUE(backend::replyRows(c.readOwnRows(std::string(table))).empty()) << table;
    auto owner = backend::replyRows(c.gamerIdByNickname("Mina"));
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_NE(backend::columnText(owner[0], "inDate"),
              backend::columnText(c.userInfo().json["row"], "inDate"));
}

// A new account's deck carries the grade words the toy chart gives its toys, in the local record and on
// the public profile row alike.
TEST_F(Road, TheStarterDeckTagsComeFromTheToyChartInBothStores) {
    start();
    ASSERT_NO_FATAL_FAILURE(customSignUpToTheLobby(*this, "mina01", "Mina"));
    const auto game = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    const backend::Json chart = chartRows("toy-static-v1");
    backend::Client c(*store);
    ASSERT_TRUE(c.initialize().ok());
    ASSERT_TRUE(c.customLogin("mina01", "correct-horse").ok());
    auto window = backend::replyRows(c.readPublicRows(std::string(backend::kUserWindow), game.gamerIndate));
    ASSERT_EQ(window.size(), 1u);
    for (const char* slot : {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"}) {
        SCOPED_TRACE(slot);
        const std::string toy = Vaultmere::getText(game, std::string(slot) + "Slot").valueOr("");
        const auto* info = Vaultmere::findToy(toy);
        ASSERT_TRUE(info && info->statIndex >= 0) << toy;
        const std::string grade =
            backend::columnText(chart[static_cast<std::size_t>(info->statIndex)], "grade");
        EXPECT_EQ(Vaultmere::getText(game, std::string(slot) + "Tag").valueOr(""), grade);
        EXPECT_EQ(backend::columnText(window[0], std::string(slot) + "Tag"), grade);
    }
}
