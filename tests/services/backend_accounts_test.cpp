// Accounts: sign-up and logins, stored tokens, other devices, lockout, recovery and what is kept secret.
#include <fstream>
#include <iterator>

#include "services/backend/fault_service.h"
#include "services/backend_fixture.h"

using namespace betest;
using backend::FederationKind;

namespace {

// Runs an asynchronous call to its completion and hands back the reply.
template <class F> Reply await(Client& c, F&& start) {
    Reply got;
    bool done = false;
    start([&](const Reply& r) {
        got = r;
        done = true;
    });
    EXPECT_FALSE(done) << "completion ran inside the call";
    c.pump();
    EXPECT_TRUE(done);
    return got;
}

} // namespace

// StoreTest's cases of this file as a suite of their own: the test program holds other files' too.
class AccountsStoreTest : public StoreTest {};

TEST_P(AccountsStoreTest, CallsBeforeSignInAnswerUnauthorized) {
    auto c = newClient();
    EXPECT_TRUE(c->initialize().ok());
    EXPECT_EQ(c->serverStatus().json["serverStatus"], "0");
    EXPECT_EQ(c->latestVersion().json["version"], "0.6");
    for (const Reply& r :
         {c->readOwnRows("userInfo"), c->insertRow("userInfo", {}), c->drawProbability("draw-gold-v1", 1),
          c->transactionWrite({backend::update("userInfo", "x").add("money", 1)}), c->serverTime(),
          c->chat().status()}) {
        EXPECT_EQ(r.status, "401");
        EXPECT_EQ(r.error, "UndefinedUnauthorizedException");
    }
    service->setServerStatus("2");
    EXPECT_EQ(c->serverStatus().json["serverStatus"], "2");
}

TEST_P(AccountsStoreTest, TokenLoginUsesTheStoredTokenAndSeesOtherDevices) {
    auto phone = newClient();
    // Nothing stored yet.
    Reply none = await(*phone, [&](auto cb) { phone->tokenLogin(cb); });
    EXPECT_EQ(none.error, "GoneResourceException");

    Reply up = phone->customSignUp("kim", "correct horse");
    ASSERT_EQ(up.status, "201");
    ASSERT_TRUE(phone->storeTokens(up).ok());
    ASSERT_TRUE(phone->createNickname("kim").ok());

    // Another phone signs in with the ID; a later run of it signs in by its stored token alone.
    backend::MemoryKeyValueStore device;
    backend::ClientOptions o;
    o.settings = &device;
    auto dev = std::make_unique<Client>(*service, o);
    ASSERT_TRUE(dev->storeTokens(dev->customLogin("kim", "correct horse")).ok());
    auto again = std::make_unique<Client>(*service, o);
    Reply tl = again->tokenLogin();
    ASSERT_TRUE(tl.ok()) << tl.status << tl.error;
    EXPECT_TRUE(again->userInfo().ok());
    EXPECT_EQ(again->userInfo().json["row"]["nickname"], "kim");

    // The first phone's login has been superseded by the login of `dev`.
    Reply old = await(*phone, [&](auto cb) { phone->tokenLogin(cb); });
    EXPECT_EQ(old.status, "401");
    EXPECT_EQ(old.error, "BadUnauthorizedException");
    EXPECT_EQ(phone->readOwnRows("userInfo").error, "BadUnauthorizedException");

    // A made-up token is unknown.
    backend::MemoryKeyValueStore forged;
    forged.set("backend.token", std::string(64, 'a'));
    backend::ClientOptions fo;
    fo.settings = &forged;
    Client stranger(*service, fo);
    EXPECT_EQ(stranger.tokenLogin().error, "UndefinedUnauthorizedException");

    // Log-out ends the device's token.
    ASSERT_TRUE(again->logout().ok());
    EXPECT_FALSE(again->signedIn());
    EXPECT_EQ(again->tokenLogin().error, "GoneResourceException");
}

// A refresh token works once, and a password change, a reset or a log-out leaves no earlier session
// or refresh token working, so a copy taken from the device is of no use afterwards.
TEST_P(AccountsStoreTest, SessionsEndWithPasswordChangesAndLogOutsAndRefreshTokensRotate) {
    backend::MemoryKeyValueStore phoneStore;
    backend::ClientOptions o;
    o.settings = &phoneStore;
    auto phone = std::make_unique<Client>(*service, o);
    ASSERT_TRUE(phone->storeTokens(phone->customSignUp("nora", "first-pass")).ok());
    ASSERT_TRUE(phone->updateEmail("nora@example.com").ok());
    auto tokenLogin = [&](const std::string& token) {
        return raw(backend::op::kTokenLogin, "", {{"token", token}});
    };
    auto sessionWorks = [&](const std::string& session) {
        return raw(backend::op::kServerTime, session, backend::Json::object()).ok();
    };

    // Rotation: the device's next run gets a new token and keeps it; the used one is refused.
    const std::string first = *phoneStore.get("backend.token");
    ASSERT_TRUE(phone->tokenLogin().ok());
    const std::string second = *phoneStore.get("backend.token");
    EXPECT_NE(second, first);
    EXPECT_EQ(tokenLogin(first).error, "BadUnauthorizedException");

    // A thief copied the token and signed in with it; the owner changes the password.
    Reply thief = tokenLogin(second);
    ASSERT_TRUE(thief.ok());
    const std::string stolenSession = thief.tokens.session.reveal();
    const std::string stolenToken = thief.tokens.refresh.reveal();
    ASSERT_TRUE(phone->storeTokens(phone->customLogin("nora", "first-pass")).ok());
    Reply changed = await(*phone, [&](auto cb) { phone->changePassword("first-pass", "second-pass", cb); });
    ASSERT_TRUE(changed.ok()) << changed.status << " " << changed.message;
    EXPECT_FALSE(sessionWorks(stolenSession));
    EXPECT_EQ(tokenLogin(stolenToken).status, "401");
    const std::string afterChange = *phoneStore.get("backend.token");
    EXPECT_TRUE(phone->userInfo().ok());  // the device that changed it stays signed in ...
    Reply next = tokenLogin(afterChange); // ... and its next run too, on the token it was handed
    ASSERT_TRUE(next.ok()) << next.status << " " << next.error;

    // A session lasts a week; the refresh token then opens a new one.
    const std::string session = next.tokens.session.reveal();
    EXPECT_TRUE(sessionWorks(session));
    now += std::chrono::hours(24 * 7 + 1);
    EXPECT_FALSE(sessionWorks(session));
    Reply later = tokenLogin(next.tokens.refresh.reveal());
    ASSERT_TRUE(later.ok());
    EXPECT_TRUE(sessionWorks(later.tokens.session.reveal()));
    // Unused for 30 days, a refresh token lapses.
    now += std::chrono::hours(24 * 31);
    EXPECT_EQ(tokenLogin(later.tokens.refresh.reveal()).status, "401");

    // A reset by code ends every session, the one that asked for it included.
    Reply in = raw(backend::op::kCustomLogin, "", {{"id", "nora"}, {"password", "second-pass"}});
    ASSERT_TRUE(in.ok());
    ASSERT_TRUE(raw(backend::op::kResetPassword, "", {{"id", "nora"}, {"email", "nora@example.com"}}).ok());
    const std::string body = service->outbox().back()["body"];
    ASSERT_TRUE(raw(backend::op::kConfirmPasswordReset, "",
                    {{"id", "nora"}, {"code", body.substr(body.rfind(' ') + 1)}, {"password", "third-pass"}})
                    .ok());
    EXPECT_FALSE(sessionWorks(in.tokens.session.reveal()));
    EXPECT_EQ(tokenLogin(in.tokens.refresh.reveal()).status, "401");

    // A log-out ends every session of the account and its token.
    Reply a = raw(backend::op::kCustomLogin, "", {{"id", "nora"}, {"password", "third-pass"}});
    Reply b = tokenLogin(a.tokens.refresh.reveal());
    ASSERT_TRUE(b.ok());
    ASSERT_TRUE(raw(backend::op::kLogout, b.tokens.session.reveal(), backend::Json::object()).ok());
    EXPECT_FALSE(sessionWorks(b.tokens.session.reveal()));
    EXPECT_EQ(tokenLogin(b.tokens.refresh.reveal()).status, "401");
}

TEST_P(AccountsStoreTest, FederationSignInCreatesOnceAndBlockedPlayersAreRefused) {
    auto c = newClient();
    Reply member =
        await(*c, [&](auto cb) { c->checkFederationMember("gs-token-1", FederationKind::GameServices, cb); });
    EXPECT_EQ(member.status, "204");
    Reply first = await(
        *c, [&](auto cb) { c->authorizeFederation("gs-token-1", FederationKind::GameServices, "etc", cb); });
    EXPECT_EQ(first.status, "201");
    EXPECT_TRUE(c->signedIn());
    ASSERT_TRUE(c->createNickname("lee").ok());
    Reply second = await(
        *c, [&](auto cb) { c->authorizeFederation("gs-token-1", FederationKind::GameServices, "etc", cb); });
    EXPECT_EQ(second.status, "200");
    EXPECT_EQ(
        await(*c, [&](auto cb) { c->checkFederationMember("gs-token-1", FederationKind::GameServices, cb); })
            .status,
        "200");
    service->setPlayerBlocked("lee", true);
    Reply blocked = await(
        *c, [&](auto cb) { c->authorizeFederation("gs-token-1", FederationKind::GameServices, "etc", cb); });
    EXPECT_EQ(blocked.status, "403");
    EXPECT_EQ(blocked.error, "BadPlayer");
    EXPECT_EQ(c->readOwnRows("userInfo").error, "BadPlayer");
}

TEST_P(AccountsStoreTest, SignUpAndNicknameRules) {
    auto a = newClient();
    ASSERT_TRUE(a->customSignUp("mia", "pass1234").ok());
    EXPECT_EQ(newClient()->customSignUp("mia", "other123").error, "DuplicatedParameterException");
    struct Case {
        std::string nick;
        const char* status;
        const char* phrase;
    };
    const std::string face = "\xF0\x9F\x98\x80"; // U+1F600, outside the BMP
    const std::string fiveFaces = face + face + face + face + face;
    const std::vector<Case> cases = {
        {"", "400", "blank"},
        {"two words", "400", "blank"},
        {"abcdefghijk", "400", "too long"},
        {"info", "400", "reserved"},
        {"a,b", "400", "reserved"},
        {"abcdefghij", "200", ""},
        {"가나다라마바사아자차", "200", ""},  // ten UTF-16 units
        {fiveFaces, "200", ""},               // five surrogate pairs: ten UTF-16 units
        {fiveFaces + "a", "400", "too long"}, // eleven
        // Malformed text is refused as the game's own nickname check refuses it, never counted short.
        {"ab\xE2\x82", "400", "not UTF-8"},
        {"\xC0\xAF", "400", "not UTF-8"},
        {"a\xED\xA0\x80", "400", "not UTF-8"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.nick);
        Reply r = await(*a, [&](auto cb) { a->checkNickname(k.nick, cb); });
        EXPECT_EQ(r.status, k.status);
        EXPECT_NE(r.message.find(k.phrase), std::string::npos) << r.message;
    }
    ASSERT_TRUE(a->createNickname("mia").ok());
    auto b = newClient();
    ASSERT_TRUE(b->customSignUp("noah", "pass1234").ok());
    EXPECT_EQ(b->createNickname("mia").status, "409");
    EXPECT_EQ(a->updateEmail("not an email").status, "400");
    EXPECT_TRUE(a->updateEmail("mia@example.com").ok());
}

// Wrong passwords slow down the address that sends them, for that ID only, with waits that grow; the
// owner signs in from anywhere else all along, and the waits cost the server no password check.
TEST_P(AccountsStoreTest, OwnerLogsInDuringAnAttackOnTheAccount) {
    ASSERT_TRUE(newClient()->customSignUp("olga", "right-pass").ok());
    std::uint64_t connection = 0; // a connection per try, under the per-connection call limit
    auto login = [&](const std::string& address, const char* id, const char* pw) {
        return raw(backend::op::kCustomLogin, "", {{"id", id}, {"password", pw}}, address, ++connection);
    };
    const std::string attacker = "10.6.6.6", owner = "10.0.0.1";
    auto checked = [&](const char* id, const char* pw) { // the attacker's try; was the password checked?
        const auto before = service->passwordVerifications();
        EXPECT_EQ(login(attacker, id, pw).status, "401");
        return service->passwordVerifications() > before;
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(checked("olga", "wrong")) << i; // 5 free, the 6th starts a wait of 1 s
    EXPECT_FALSE(checked("olga", "wrong"));
    EXPECT_FALSE(checked("olga", "right-pass")); // inside the wait even the right one is not looked at
    // Meanwhile the owner signs in, from another address and in the game's own process.
    EXPECT_TRUE(login(owner, "olga", "right-pass").ok());
    EXPECT_TRUE(raw(backend::op::kCustomLogin, "", {{"id", "olga"}, {"password", "right-pass"}}).ok());
    // An unknown ID waits alike, so the waits tell nothing about which IDs exist.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(checked("nobody", "x")) << i;
    EXPECT_FALSE(checked("nobody", "x"));

    // Each wait is twice the last: 1 s, then 2 s.
    now += std::chrono::seconds(1);
    EXPECT_TRUE(checked("olga", "wrong"));
    now += std::chrono::milliseconds(1500);
    EXPECT_FALSE(checked("olga", "wrong"));
    now += std::chrono::milliseconds(600);
    // After the wait the attacker's address is heard again, and the right password signs in.
    EXPECT_TRUE(login(attacker, "olga", "right-pass").ok());
    EXPECT_TRUE(checked("olga", "wrong")); // a success forgot the waits
}

// Wrong reset codes spend the code they are tried on, never the account: the owner's fresh code works
// whatever was tried before it.
TEST_P(AccountsStoreTest, ResetCodeTriesAreCountedPerIssuedCode) {
    auto c = newClient();
    ASSERT_TRUE(c->customSignUp("ines", "first-pass").ok());
    ASSERT_TRUE(c->updateEmail("ines@example.com").ok());
    auto issue = [&] {
        EXPECT_TRUE(
            raw(backend::op::kResetPassword, "", {{"id", "ines"}, {"email", "ines@example.com"}}).ok());
        const std::string body = service->outbox().back()["body"];
        return body.substr(body.rfind(' ') + 1);
    };
    std::uint64_t connection = 0; // a connection per try, under the per-connection call limit
    auto confirm = [&](const std::string& code, const char* pw) {
        return raw(backend::op::kConfirmPasswordReset, "", {{"id", "ines"}, {"code", code}, {"password", pw}},
                   "10.6.6.6", ++connection)
            .status;
    };
    const std::string spent = issue();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(confirm("wrong-" + std::to_string(i), "other-pass"), "400") << i;
    EXPECT_EQ(confirm(spent, "other-pass"), "400"); // five wrong tries spent it
    const std::string fresh = issue();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(confirm("wrong-" + std::to_string(i), "other-pass"), "400") << i;
    EXPECT_EQ(confirm(fresh, "second-pass"), "200");
    EXPECT_TRUE(raw(backend::op::kCustomLogin, "", {{"id", "ines"}, {"password", "second-pass"}}).ok());
}

TEST_P(AccountsStoreTest, RecoveryMailsGoToTheOutboxAndAreRateLimited) {
    auto c = newClient();
    ASSERT_TRUE(c->customSignUp("pia", "first-pass").ok());
    ASSERT_TRUE(c->updateEmail("pia@example.com").ok());
    auto anon = newClient();
    Reply found = await(*anon, [&](auto cb) { anon->findCustomId("pia@example.com", cb); });
    ASSERT_TRUE(found.ok());
    backend::Json box = service->outbox();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]["to"], "pia@example.com");
    EXPECT_NE(box[0]["body"].get<std::string>().find("pia"), std::string::npos);
    // An unknown address, or an ID with another's address, answers exactly as a known one and mails nothing.
    Reply unknown = await(*anon, [&](auto cb) { anon->findCustomId("nobody@example.com", cb); });
    EXPECT_EQ(unknown.status, found.status);
    EXPECT_EQ(unknown.json, found.json);
    EXPECT_EQ(unknown.message, found.message);
    Reply wrongPair = await(*anon, [&](auto cb) { anon->resetPassword("pia", "nobody@example.com", cb); });
    EXPECT_EQ(wrongPair.status, "200");
    EXPECT_EQ(wrongPair.json, found.json);
    EXPECT_EQ(service->outbox().size(), 1u);

    Reply reset = await(*anon, [&](auto cb) { anon->resetPassword("pia", "pia@example.com", cb); });
    ASSERT_TRUE(reset.ok());
    const std::string body = service->outbox()[1]["body"];
    const std::string code = body.substr(body.rfind(' ') + 1);
    EXPECT_EQ(anon->confirmPasswordReset("pia", "wrong-code", "new-password").status, "400");
    EXPECT_EQ(anon->confirmPasswordReset("pia", code, "short").status, "400");
    ASSERT_TRUE(anon->confirmPasswordReset("pia", code, "new-password").ok());
    EXPECT_EQ(anon->customLogin("pia", "first-pass").status, "401");
    EXPECT_TRUE(anon->customLogin("pia", "new-password").ok());
    // The server log names the mail but never its content.
    for (const auto& line : serverLog)
        EXPECT_EQ(line.find(code), std::string::npos);

    // Past 5 tries in 10 minutes: "429"; the window then passes.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(await(*anon, [&](auto cb) { anon->findCustomId("pia@example.com", cb); }).status, "429");
    EXPECT_EQ(await(*anon, [&](auto cb) { anon->findCustomId("pia@example.com", cb); }).status, "429");
    now += std::chrono::minutes(11);
    EXPECT_TRUE(await(*anon, [&](auto cb) { anon->findCustomId("pia@example.com", cb); }).ok());
}

// A new password of under 8 characters is refused wherever one is set; the old one stays.
TEST_P(AccountsStoreTest, NewPasswordsNeedEightCharacters) {
    auto c = newClient();
    EXPECT_EQ(c->customSignUp("tess", "seven77").status, "400");
    EXPECT_EQ(c->customLogin("tess", "seven77").status, "401");
    ASSERT_TRUE(c->customSignUp("tess", "eight888").ok());
    ASSERT_TRUE(c->updateEmail("tess@example.com").ok());
    for (const char* pw : {"", "seven77"}) {
        SCOPED_TRACE(pw);
        EXPECT_EQ(await(*c, [&](auto cb) { c->changePassword("eight888", pw, cb); }).status, "400");
    }
    auto anon = newClient();
    ASSERT_TRUE(await(*anon, [&](auto cb) { anon->resetPassword("tess", "tess@example.com", cb); }).ok());
    const std::string body = service->outbox().back()["body"];
    const std::string code = body.substr(body.rfind(' ') + 1);
    EXPECT_EQ(anon->confirmPasswordReset("tess", code, "seven77").status, "400");
    EXPECT_TRUE(anon->customLogin("tess", "eight888").ok());
    ASSERT_TRUE(anon->confirmPasswordReset("tess", code, "nine-9999").ok());
    EXPECT_TRUE(anon->customLogin("tess", "nine-9999").ok());
}

TEST_P(AccountsStoreTest, PasswordsAndTokensAreNeverStoredOrShownInTheClear) {
    const std::string password = "Very-Secret-Password-42";
    auto c = newClient();
    Reply up = c->customSignUp("quinn", password);
    ASSERT_TRUE(up.ok());
    ASSERT_TRUE(c->storeTokens(up).ok());
    const std::string refresh = up.tokens.refresh.reveal();
    const std::string session = up.tokens.session.reveal();
    ASSERT_EQ(refresh.size(), 64u);
    EXPECT_NE(refresh, session);
    // The reply's body carries no token.
    const std::string shown = up.json.dump() + up.message;
    EXPECT_EQ(shown.find(refresh), std::string::npos);
    EXPECT_EQ(shown.find(session), std::string::npos);
    Reply changed = await(*c, [&](auto cb) { c->changePassword(password, password + "!", cb); });
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(c->customLogin("quinn", password + "!").ok());
    EXPECT_EQ(c->readOwnRows("nope").status, "404"); // writes a status line to the client log
    const std::string bytes = storedBytes();
    EXPECT_EQ(bytes.find(password), std::string::npos);
    EXPECT_EQ(bytes.find(refresh), std::string::npos);
    EXPECT_EQ(bytes.find(session), std::string::npos);
    EXPECT_NE(bytes.find("$argon2"), std::string::npos); // a memory-hard hash is stored instead
    for (const auto& line : clientLog) {
        EXPECT_EQ(line.find(password), std::string::npos);
        EXPECT_EQ(line.find(refresh), std::string::npos);
    }
}

// A login says nothing about which IDs exist: an unknown ID and a wrong password get one answer and
// cost one password verification each, so they take as long as each other.
TEST_P(AccountsStoreTest, LoginAnswersAlikeForUnknownIdsAndWrongPasswords) {
    ASSERT_TRUE(raw(backend::op::kCustomSignUp, "", {{"id", "rita"}, {"password", "right-pass"}}).ok());
    const struct {
        const char* what;
        const char* id;
        const char* password;
    } cases[] = {{"unknown ID", "nobody", "right-pass"}, {"wrong password", "rita", "wrong"}};
    std::vector<Reply> replies;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto before = service->passwordVerifications();
        replies.push_back(raw(backend::op::kCustomLogin, "", {{"id", k.id}, {"password", k.password}}));
        EXPECT_EQ(service->passwordVerifications() - before, 1u);
        EXPECT_EQ(replies.back().status, "401");
        EXPECT_FALSE(replies.back().ok());
    }
    for (const auto& r : replies) {
        EXPECT_EQ(r.message, replies.front().message);
        EXPECT_EQ(r.error, replies.front().error);
    }
    EXPECT_TRUE(raw(backend::op::kCustomLogin, "", {{"id", "rita"}, {"password", "right-pass"}}).ok());
}

// A reset code lives only while it can be used: the code is kept hashed, and once it is used, replaced
// or expired neither it nor the queued mail that carries it is left in the store.
TEST_P(AccountsStoreTest, ResetCodesLeaveNoTraceOnceUsedReplacedOrExpired) {
    auto c = newClient();
    ASSERT_TRUE(c->customSignUp("tove", "first-pass").ok());
    ASSERT_TRUE(c->updateEmail("tove@example.com").ok());
    auto anon = newClient();
    auto requestCode = [&] {
        Reply r = await(*anon, [&](auto cb) { anon->resetPassword("tove", "tove@example.com", cb); });
        EXPECT_TRUE(r.ok()) << r.status << " " << r.message;
        const std::string body = service->outbox().back()["body"];
        return body.substr(body.rfind(' ') + 1);
    };
    auto dbBytes = [&] { return storedBytes(); };
    const std::string replaced = requestCode();
    const std::string used = requestCode();
    EXPECT_EQ(service->outbox().size(), 1u); // the first code's mail went with it
    EXPECT_EQ(anon->confirmPasswordReset("tove", replaced, "other-pass").status, "400");
    ASSERT_TRUE(anon->confirmPasswordReset("tove", used, "second-pass").ok());
    EXPECT_TRUE(service->outbox().empty());
    {
        const std::string bytes = dbBytes();
        EXPECT_EQ(bytes.find(replaced), std::string::npos);
        EXPECT_EQ(bytes.find(used), std::string::npos);
    }
    anon = newClient();
    const std::string expired = requestCode();
    now += std::chrono::minutes(31);
    reopen();                            // opening the store prunes what has expired ...
    const std::string bytes = dbBytes(); // ... and closing it writes that into the file
    EXPECT_EQ(bytes.find(expired), std::string::npos);
    EXPECT_TRUE(service->outbox().empty());
    anon = newClient();
    EXPECT_EQ(anon->confirmPasswordReset("tove", expired, "third-pass").status, "400");
    EXPECT_TRUE(anon->customLogin("tove", "second-pass").ok());
}

// Sign-ups, logins and recovery from the network are limited per connection and per address, before
// any password is hashed; the window then passes. In-process calls (the game's own store) are not.
TEST_P(AccountsStoreTest, CredentialCallsAreLimitedPerConnectionAndPerAddress) {
    ASSERT_TRUE(raw(backend::op::kCustomSignUp, "", {{"id", "uma"}, {"password", "right-pass"}}).ok());
    auto login = [&](const std::string& address, std::uint64_t connection) {
        return raw(backend::op::kCustomLogin, "", {{"id", "nobody"}, {"password", "x"}}, address, connection);
    };
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(login("10.0.0.1", 1).status, "401") << i;
    const auto before = service->passwordVerifications();
    EXPECT_EQ(login("10.0.0.1", 1).status, "429");
    Reply signUp =
        raw(backend::op::kCustomSignUp, "", {{"id", "victor"}, {"password", "pass-word"}}, "10.0.0.1", 1);
    EXPECT_EQ(signUp.status, "429");
    EXPECT_EQ(service->passwordVerifications(), before); // refused before any hashing
    // Other connections of that address share its allowance of 30.
    for (std::uint64_t conn = 2; conn <= 3; ++conn)
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(login("10.0.0.1", conn).status, "401") << conn << " " << i;
    EXPECT_EQ(login("10.0.0.1", 4).status, "429");
    EXPECT_EQ(raw(backend::op::kResetPassword, "", {{"id", "uma"}, {"email", "u@example.com"}}, "10.0.0.1", 5)
                  .status,
              "429");
    // Another address, the game's own calls and the next window are free.
    EXPECT_EQ(login("10.0.0.2", 6).status, "401");
    EXPECT_EQ(login("", 0).status, "401");
    EXPECT_TRUE(raw(backend::op::kServerTime,
                    raw(backend::op::kCustomLogin, "", {{"id", "uma"}, {"password", "right-pass"}})
                        .tokens.session.reveal(),
                    {}, "10.0.0.1", 1)
                    .ok()); // other calls are not counted
    now += std::chrono::seconds(61);
    EXPECT_EQ(login("10.0.0.1", 1).status, "401");
}

TT_ON_BOTH_STORES(AccountsStoreTest);
