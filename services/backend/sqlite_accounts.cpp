// Accounts of the embedded service: sign-up, logins, tokens, recovery, nickname and e-mail.
#include <sodium.h>

#include <algorithm>
#include <optional>

#include "engine/utf8.h"
#include "services/backend/sqlite_impl.h"

namespace backend {

namespace {

bool hasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; });
}

// Every new password (sign-up, change, reset) is 8 to 128 bytes: shorter ones fall to a guess.
constexpr std::size_t kMinPassword = 8, kMaxPassword = 128;
void checkNewPassword(const std::string& pw) {
    if (pw.size() < kMinPassword || pw.size() > kMaxPassword)
        refuse("400", "bad password: 8 to 128 characters");
}

void checkCredentials(const std::string& id, const std::string& pw) {
    if (id.empty() || id.size() > 40 || hasControl(id)) refuse("400", "bad customId");
    checkNewPassword(pw);
}

// Runs `write`; a uniqueness rule it breaks (another server wrote the same value just now) answers
// "409" with `message`, as the check before it would have.
template <class F> auto orRefuse(F&& write, const char* message, const char* error) {
    try {
        return write();
    } catch (const sql::Error& e) {
        if (e.fault == sql::Fault::Constraint) refuse("409", message, error);
        throw;
    }
}

bool plausibleEmail(const std::string& e) {
    const auto at = e.find('@');
    return e.size() >= 3 && e.size() <= 254 && at != std::string::npos && at > 0 && at + 1 < e.size() &&
           e.find('@', at + 1) == std::string::npos && !hasControl(e) && e.find(' ') == std::string::npos;
}

} // namespace

std::string maskedAddress(const std::string& e) {
    const auto at = e.find('@');
    if (at == std::string::npos || at == 0) return "***";
    return e.substr(0, 1) + "***" + e.substr(at);
}

Reply SqliteService::Impl::config() {
    return Reply::okWith(
        {{"chartNum",
          {{"table", std::string(kChartNum)}, {"inDate", chartNumRowId}, {"owner", operatorGamerId}}},
         {"sendsMail", opt.sendsMail}});
}

std::string SqliteService::Impl::createAccount(const std::string& customId, const std::string& pwHash,
                                               const std::string& federation) {
    const std::string gamerId = newId();
    auto st = db.prepare(
        "INSERT INTO accounts(gamer_id, custom_id, pw_hash, federation, created) VALUES(?, ?, ?, ?, ?)");
    st.bind(1, gamerId);
    if (customId.empty())
        st.bindNull(2);
    else
        st.bind(2, customId);
    if (pwHash.empty())
        st.bindNull(3);
    else
        st.bind(3, pwHash);
    if (federation.empty())
        st.bindNull(4);
    else
        st.bind(4, federation);
    st.bind(5, iso(nowMs()));
    st.run();
    return gamerId;
}

// A login hands out a refresh token (kept on the device) and a session token (this run). Only their
// hashes are stored. A login with credentials revokes the account's other refresh tokens, so the
// device signed in before answers "BadUnauthorizedException" at its next call.
Reply SqliteService::Impl::issueTokens(const std::string& gamerId, std::string status, bool revokeOthers) {
    if (revokeOthers)
        db.prepare("UPDATE refresh_tokens SET revoked=1 WHERE gamer_id=?").bind(1, gamerId).run();
    const std::string refresh = randomToken();
    const std::string session = randomToken();
    const std::string rh = hashToken(refresh);
    db.prepare("INSERT INTO refresh_tokens(hash, gamer_id, created) VALUES(?, ?, ?)")
        .bind(1, rh)
        .bind(2, gamerId)
        .bind(3, nowMs())
        .run();
    db.prepare("INSERT INTO sessions(hash, gamer_id, refresh_hash, created) VALUES(?, ?, ?, ?)")
        .bind(1, hashToken(session))
        .bind(2, gamerId)
        .bind(3, rh)
        .bind(4, nowMs())
        .run();
    Reply r = Reply::okWith({{"gamerId", gamerId}}, std::move(status));
    r.tokens.session = Secret(session);
    r.tokens.refresh = Secret(refresh);
    return r;
}

// A game-services identity is its token (the name the provider gives the player) and the provider's
// random secret that proves it. A name alone can be known or guessed by anybody, so over the network
// a sign-in needs the secret too: the first sign-in with one registers it (only its hash is kept) and
// every later one must bring the same. In-process calls (the game and its own embedded store) may
// leave it out while the account has none registered.
namespace {
constexpr std::size_t kFederationSecretHex = 64; // 32 random bytes, as hex
} // namespace

SqliteService::Impl::FederationClaim SqliteService::Impl::federationClaim(const Json& a, bool networked) {
    const std::string token = argText(a, "token");
    if (token.empty()) refuse("400", "bad token");
    const std::string secret = argText(a, "secret", false);
    const bool wellFormed =
        secret.size() == kFederationSecretHex && std::all_of(secret.begin(), secret.end(), [](char ch) {
            return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
        });
    if ((networked || !secret.empty()) && !wellFormed)
        refuse("401", "a game-services sign-in needs the identity's secret",
               "UndefinedUnauthorizedException");
    return {hashToken("federation:" + token),
            secret.empty() ? std::string{} : hashToken("federation-secret:" + secret)};
}

bool SqliteService::Impl::checkFederationSecret(const FederationClaim& claim, const std::string& stored) {
    if (stored.empty()) return false;
    if (claim.secretHash.size() != stored.size() ||
        sodium_memcmp(claim.secretHash.data(), stored.data(), stored.size()) != 0)
        refuse("401", "not this identity's secret", "UndefinedUnauthorizedException");
    return true;
}

Reply SqliteService::Impl::federationMember(const Json& a, bool networked) {
    const FederationClaim claim = federationClaim(a, networked);
    auto st = db.prepare("SELECT federation_secret FROM accounts WHERE federation=?");
    st.bind(1, claim.key);
    if (!st.step()) return Reply::okWith(Json::object(), "204");
    checkFederationSecret(claim, st.isNull(0) ? std::string{} : st.text(0));
    return Reply::okWith(Json::object(), "200");
}

Reply SqliteService::Impl::federationAuthorize(const Json& a, bool networked) {
    const FederationClaim claim = federationClaim(a, networked);
    // A first sign-in of one identity on two servers at once: both find no account and both make one.
    // The unique index lets one through; the other is rolled back and, on its second look, finds the
    // account just made and signs in to it as any later sign-in would (with the secret it registered).
    for (int attempt = 0;; ++attempt) {
        try {
            sql::Transaction tx(db);
            auto st =
                db.prepare("SELECT gamer_id, blocked, federation_secret FROM accounts WHERE federation=?" +
                           db.forUpdate());
            st.bind(1, claim.key);
            std::string gamerId;
            bool registered = false, made = false;
            if (st.step()) {
                gamerId = st.text(0);
                const bool blocked = st.integer(1) != 0;
                const std::string stored = st.isNull(2) ? std::string{} : st.text(2);
                st.reset();
                registered = checkFederationSecret(claim, stored);
                if (blocked) refuse("403", "blocked player", "BadPlayer");
            } else {
                st.reset();
                gamerId = createAccount({}, {}, claim.key);
                made = true;
            }
            if (!registered && !claim.secretHash.empty())
                db.prepare("UPDATE accounts SET federation_secret=? WHERE gamer_id=?")
                    .bind(1, claim.secretHash)
                    .bind(2, gamerId)
                    .run();
            Reply r = issueTokens(gamerId, made ? "201" : "200", true);
            tx.commit();
            return r;
        } catch (const sql::Error& e) {
            if (e.fault != sql::Fault::Constraint || attempt > 0) throw;
        }
    }
}

// A refresh token is good for one use: each token login hands out its successor and retires it, so a
// copy taken from a device stops working once the device has signed in again. One left unused past
// its time is gone too.
Reply SqliteService::Impl::tokenLogin(const Json& a) {
    const std::string token = argText(a, "token", false);
    if (token.empty()) refuse("410", "no stored token", "GoneResourceException");
    const std::int64_t now = nowMs();
    auto st = db.prepare("SELECT r.gamer_id, r.revoked, a.blocked, r.created FROM refresh_tokens r LEFT JOIN "
                         "accounts a ON a.gamer_id=r.gamer_id WHERE r.hash=?");
    st.bind(1, hashToken(token));
    if (!st.step()) refuse("401", "unknown token", "UndefinedUnauthorizedException");
    const std::string gamerId = st.text(0);
    if (st.isNull(2)) refuse("410", "account gone", "GoneResourceException");
    if (st.integer(1) != 0) refuse("401", "signed in on another device", "BadUnauthorizedException");
    if (st.integer(2) != 0) refuse("403", "blocked player", "BadPlayer");
    if (st.integer(3) + kRefreshTokenMs <= now)
        refuse("401", "token expired", "UndefinedUnauthorizedException");
    st.reset();
    sql::Transaction tx(db);
    const std::string old = hashToken(token);
    // Another call may have used the token since the look above: only one of them retires it.
    auto retire = db.prepare("UPDATE refresh_tokens SET revoked=1 WHERE hash=? AND revoked=0");
    retire.bind(1, old);
    retire.run();
    if (db.changes() != 1) refuse("401", "signed in on another device", "BadUnauthorizedException");
    const std::string refresh = randomToken();
    const std::string fresh = hashToken(refresh);
    db.prepare("INSERT INTO refresh_tokens(hash, gamer_id, created) VALUES(?, ?, ?)")
        .bind(1, fresh)
        .bind(2, gamerId)
        .bind(3, now)
        .run();
    // The sessions the device opened on the old token (an earlier run still playing) go on, on the new.
    db.prepare("UPDATE sessions SET refresh_hash=? WHERE refresh_hash=?").bind(1, fresh).bind(2, old).run();
    // Revoked tokens stay until they would have lapsed: the device holding one is told it was signed
    // in elsewhere, not that it never was.
    db.prepare("DELETE FROM refresh_tokens WHERE gamer_id=? AND created<=?")
        .bind(1, gamerId)
        .bind(2, now - kRefreshTokenMs)
        .run();
    const std::string session = randomToken();
    db.prepare("INSERT INTO sessions(hash, gamer_id, refresh_hash, created) VALUES(?, ?, ?, ?)")
        .bind(1, hashToken(session))
        .bind(2, gamerId)
        .bind(3, fresh)
        .bind(4, now)
        .run();
    tx.commit();
    Reply r = Reply::okWith({{"gamerId", gamerId}});
    r.tokens.session = Secret(session);
    r.tokens.refresh = Secret(refresh);
    return r;
}

Reply SqliteService::Impl::customSignUp(const Json& a) {
    const std::string id = argText(a, "id");
    const std::string pw = argText(a, "password");
    checkCredentials(id, pw);
    auto taken = [&] {
        auto st = db.prepare("SELECT 1 FROM accounts WHERE custom_id=?");
        st.bind(1, id);
        return st.step();
    };
    if (taken()) refuse("409", "duplicated customId", "DuplicatedParameterException");
    const std::string hash = hashPassword(pw); // without the lock: the ID may be taken meanwhile
    sql::Transaction tx(db);
    if (taken()) refuse("409", "duplicated customId", "DuplicatedParameterException");
    // Another server may have taken the ID since the check: its unique index says so.
    const std::string gamerId = orRefuse([&] { return createAccount(id, hash, {}); }, "duplicated customId",
                                         "DuplicatedParameterException");
    Reply r = issueTokens(gamerId, "201", true);
    tx.commit();
    return r;
}

// Failed logins slow down the address they come from, for that ID only: after a few free tries each
// next one waits twice as long as the last, and a try inside its wait is refused without a password
// check. The owner signing in from anywhere else is never held up by it, and a flood of guesses
// costs the server nothing once the waits begin. Unknown IDs are counted alike, so the waits tell
// nobody which IDs exist.
std::int64_t SqliteService::Impl::loginWaitUntil(const std::string& address, const std::string& id) {
    auto st = db.prepare("SELECT until_ms FROM login_backoff WHERE address=? AND custom_id=?");
    st.bind(1, address).bind(2, id);
    return st.step() ? st.integer(0) : 0;
}

std::int64_t backoffWaitMs(std::int64_t failures, std::int64_t free) {
    if (failures <= free) return 0;
    const std::int64_t doublings = std::min<std::int64_t>(failures - free - 1, 30);
    return std::min(kLoginFirstWaitMs << doublings, kLoginMaxWaitMs);
}

void SqliteService::Impl::recordLoginFailure(const std::string& address, const std::string& id) {
    const std::int64_t now = nowMs();
    sql::Transaction tx(db);
    db.prepare("DELETE FROM login_backoff WHERE last_ms<=?").bind(1, now - kLoginForgetMs).run();
    std::int64_t failures = 1;
    {
        auto st =
            db.prepare("SELECT failures FROM login_backoff WHERE address=? AND custom_id=?" + db.forUpdate());
        st.bind(1, address).bind(2, id);
        if (st.step()) failures = st.integer(0) + 1;
    }
    const std::int64_t wait = backoffWaitMs(failures, kFreeLoginFailures);
    db.prepare(
          "INSERT INTO login_backoff(address, custom_id, failures, until_ms, last_ms) VALUES(?, ?, ?, ?, ?) "
          "ON CONFLICT(address, custom_id) DO UPDATE SET failures=excluded.failures, "
          "until_ms=excluded.until_ms, last_ms=excluded.last_ms")
        .bind(1, address)
        .bind(2, id)
        .bind(3, failures)
        .bind(4, now + wait)
        .bind(5, now)
        .run();
    tx.commit();
}

Reply SqliteService::Impl::customLogin(const Json& a, const std::string& address) {
    const std::string id = argText(a, "id");
    const std::string pw = argText(a, "password");
    if (loginWaitUntil(address, id) > nowMs())
        refuse("401", "bad customId or password: too many tries from here, wait a little");
    // Unknown IDs and wrong passwords answer alike, and both cost one password verification (an
    // unknown ID's against a dummy hash): neither the answer nor its time tells which IDs exist.
    std::string gamerId, hash;
    bool known = false, blocked = false;
    {
        auto st = db.prepare("SELECT gamer_id, pw_hash, blocked FROM accounts WHERE custom_id=?");
        st.bind(1, id);
        if (st.step()) {
            known = true;
            gamerId = st.text(0);
            hash = st.text(1);
            blocked = st.integer(2) != 0;
        }
    }
    const bool match = verifyPassword(hash, pw);
    if (!known || !match) {
        recordLoginFailure(address, id);
        refuse("401", "bad customId or password");
    }
    if (blocked) refuse("403", "blocked player", "BadPlayer");
    sql::Transaction tx(db);
    db.prepare("DELETE FROM login_backoff WHERE address=? AND custom_id=?")
        .bind(1, address)
        .bind(2, id)
        .run();
    Reply r = issueTokens(gamerId, "200", true);
    tx.commit();
    return r;
}

void SqliteService::Impl::recordRecoveryTry(const std::string& key) {
    const std::int64_t now = nowMs();
    auto n = db.prepare("SELECT COUNT(*) FROM recovery_tries WHERE key=? AND at>?");
    n.bind(1, key).bind(2, now - kRecoveryWindowMs);
    n.step();
    if (n.integer(0) >= kRecoveryLimit) refuse("429", "too many requests: 5 tries in 10 minutes");
    db.prepare("INSERT INTO recovery_tries(key, at) VALUES(?, ?)").bind(1, key).bind(2, now).run();
}

std::int64_t SqliteService::Impl::queueMail(const std::string& to, const std::string& subject,
                                            const std::string& body) {
    auto st =
        db.prepare("INSERT INTO outbox(to_addr, subject, body, created) VALUES(?, ?, ?, ?) RETURNING id");
    st.bind(1, to).bind(2, subject).bind(3, body).bind(4, iso(nowMs()));
    if (!st.step()) throw sql::Error("no mail id from the store");
    const std::int64_t id = st.integer(0);
    st.run();
    log("mail queued in the outbox for " + maskedAddress(to) + ": " + subject);
    return id;
}

// A reset code lives in the store only while it can still be used: an expired one goes, with the mail
// that carries it if that mail is still queued (so no usable or once-usable code lies around in clear).
void SqliteService::Impl::pruneResetCodes() {
    const std::int64_t now = nowMs();
    db.prepare("DELETE FROM outbox WHERE id IN (SELECT mail_id FROM reset_codes WHERE expires<?)")
        .bind(1, now)
        .run();
    db.prepare("DELETE FROM reset_codes WHERE expires<?").bind(1, now).run();
}

// Salted with the account, so one table of code hashes does not serve every account.
std::string SqliteService::Impl::resetCodeHash(const std::string& gamerId, const std::string& code) {
    return hashToken("reset:" + gamerId + ":" + code);
}

Reply SqliteService::Impl::findCustomId(const Json& a) {
    const std::string email = argText(a, "email");
    recordRecoveryTry("find:" + email);
    auto st = db.prepare("SELECT custom_id FROM accounts WHERE email=? AND custom_id IS NOT NULL");
    st.bind(1, email);
    std::vector<std::string> ids;
    while (st.step())
        ids.push_back(st.text(0));
    // An unknown address answers as a known one does: the reply tells nobody whether it has an account.
    if (ids.empty()) return Reply::okWith(Json::object());
    std::string body = "The ID of your account: ";
    for (std::size_t i = 0; i < ids.size(); ++i)
        body += (i ? ", " : "") + ids[i];
    queueMail(email, "Your ID", body);
    return Reply::okWith(Json::object());
}

Reply SqliteService::Impl::resetPassword(const Json& a) {
    const std::string id = argText(a, "id");
    const std::string email = argText(a, "email");
    recordRecoveryTry("reset:" + id);
    auto st = db.prepare("SELECT gamer_id FROM accounts WHERE custom_id=? AND email=?");
    st.bind(1, id).bind(2, email);
    // An unknown ID or address answers as a known one does (no mail goes out).
    if (!st.step()) return Reply::okWith(Json::object());
    const std::string gamerId = st.text(0);
    const std::string code = randomToken().substr(0, 12);
    sql::Transaction tx(db);
    pruneResetCodes();
    // A new code replaces the old one, and the old one's mail if still queued.
    db.prepare("DELETE FROM outbox WHERE id IN (SELECT mail_id FROM reset_codes WHERE gamer_id=?)")
        .bind(1, gamerId)
        .run();
    const std::int64_t mail =
        queueMail(email, "Password reset", "Your one-time password reset code (valid 30 minutes): " + code);
    db.prepare(
          "INSERT INTO reset_codes(gamer_id, code_hash, expires, mail_id) VALUES(?, ?, ?, ?) "
          "ON CONFLICT(gamer_id) DO UPDATE "
          "SET code_hash=excluded.code_hash, expires=excluded.expires, mail_id=excluded.mail_id, tries=0")
        .bind(1, gamerId)
        .bind(2, resetCodeHash(gamerId, code))
        .bind(3, nowMs() + kResetCodeMs)
        .bind(4, mail)
        .run();
    tx.commit();
    return Reply::okWith(Json::object());
}

// Wrong codes count against the code they were tried on, not against the ID: a few and that code is
// spent, and the owner's fresh code starts with all its tries. Nobody but the holder of the mail can
// make the owner's code answer differently.
Reply SqliteService::Impl::confirmPasswordReset(const Json& a) {
    const std::string id = argText(a, "id");
    const std::string code = argText(a, "code");
    const std::string pw = argText(a, "password");
    checkCredentials(id, pw);
    pruneResetCodes();
    // The code is checked before and (it may be used meanwhile) after hashing the new password.
    auto validCode = [&](bool countMiss) -> std::optional<std::string> {
        auto st = db.prepare("SELECT a.gamer_id, r.code_hash, r.tries FROM accounts a JOIN reset_codes r ON "
                             "r.gamer_id=a.gamer_id WHERE a.custom_id=?");
        st.bind(1, id);
        if (!st.step()) return std::nullopt;
        const std::string gamerId = st.text(0);
        const std::string stored = st.text(1);
        const std::int64_t tries = st.integer(2);
        st.reset();
        const std::string given = resetCodeHash(gamerId, code);
        if (given.size() == stored.size() && sodium_memcmp(given.data(), stored.data(), given.size()) == 0)
            return gamerId;
        if (!countMiss) return std::nullopt;
        sql::Transaction tx(db);
        if (tries + 1 >= kResetCodeTries) {
            db.prepare("DELETE FROM outbox WHERE id IN (SELECT mail_id FROM reset_codes WHERE gamer_id=?)")
                .bind(1, gamerId)
                .run();
            db.prepare("DELETE FROM reset_codes WHERE gamer_id=?").bind(1, gamerId).run();
            log("a reset code was spent by wrong tries");
        } else {
            db.prepare("UPDATE reset_codes SET tries=tries+1 WHERE gamer_id=?").bind(1, gamerId).run();
        }
        tx.commit();
        return std::nullopt;
    };
    if (!validCode(true)) refuse("400", "bad or expired code");
    const std::string hash = hashPassword(pw);
    sql::Transaction tx(db);
    const auto gamerId = validCode(false);
    if (!gamerId) refuse("400", "bad or expired code");
    db.prepare("UPDATE accounts SET pw_hash=? WHERE gamer_id=?").bind(1, hash).bind(2, *gamerId).run();
    // The password is the owner's again: the waits of wrong guesses at it go.
    db.prepare("DELETE FROM login_backoff WHERE custom_id=?").bind(1, id).run();
    // Used: the code and its mail go.
    db.prepare("DELETE FROM outbox WHERE id IN (SELECT mail_id FROM reset_codes WHERE gamer_id=?)")
        .bind(1, *gamerId)
        .run();
    db.prepare("DELETE FROM reset_codes WHERE gamer_id=?").bind(1, *gamerId).run();
    endSessions(*gamerId, {}, {});
    tx.commit();
    return Reply::okWith(Json::object());
}

Reply SqliteService::Impl::updateEmail(const Caller& c, const Json& a) {
    const std::string email = argText(a, "email");
    if (!plausibleEmail(email)) refuse("400", "bad email");
    db.prepare("UPDATE accounts SET email=? WHERE gamer_id=?").bind(1, email).bind(2, c.gamerId).run();
    return Reply::okWith(Json::object());
}

Reply SqliteService::Impl::checkNickname(const Caller& c, const Json& a, bool create) {
    const std::string nick = argText(a, "nickname");
    if (nick.empty() || nick.find_first_of(" \t") != std::string::npos) refuse("400", "bad nickname: blank");
    if (!eng::utf8::isValid(nick)) refuse("400", "bad nickname: not UTF-8");
    // The limit counts UTF-16 units, as the game's input field does.
    if (eng::utf8::utf16Units(nick) > 10) refuse("400", "bad nickname: too long");
    // "," separates the device's block list and "info" marks the chat's system lines.
    if (hasControl(nick) || nick.find(',') != std::string::npos || nick == "info")
        refuse("400", "bad nickname: reserved character or name");
    auto st = db.prepare("SELECT gamer_id FROM accounts WHERE nickname=?");
    st.bind(1, nick);
    if (st.step() && st.text(0) != c.gamerId) refuse("409", "duplicated nickname");
    if (create) {
        orRefuse(
            [&] {
                db.prepare("UPDATE accounts SET nickname=? WHERE gamer_id=?")
                    .bind(1, nick)
                    .bind(2, c.gamerId)
                    .run();
                return 0;
            },
            "duplicated nickname", "");
        // A member of a chat channel is found by its nickname there: keep it current, or whispers
        // to the released name would find this player.
        db.prepare("UPDATE chat_members SET nickname=? WHERE gamer_id=?")
            .bind(1, nick)
            .bind(2, c.gamerId)
            .run();
    }
    return Reply::okWith(Json::object(), create ? "204" : "200");
}

Reply SqliteService::Impl::userInfo(const Caller& c) {
    auto st = db.prepare(
        "SELECT nickname, email, custom_id, CASE WHEN federation IS NULL THEN 0 ELSE 1 END FROM accounts "
        "WHERE gamer_id=?");
    st.bind(1, c.gamerId);
    if (!st.step()) refuse("404", "gamer not found");
    Json row = {{"inDate", c.gamerId},
                {"nickname", st.isNull(0) ? Json() : Json(st.text(0))},
                {"emailForFindPassword", st.isNull(1) ? Json() : Json(st.text(1))},
                {"subscriptionType", st.integer(3) != 0 ? "federation" : "customSignUp"}};
    return Reply::okWith({{"row", row}});
}

Reply SqliteService::Impl::changePassword(const Caller& c, const Json& a) {
    const std::string oldPw = argText(a, "oldPassword");
    const std::string newPw = argText(a, "newPassword");
    checkNewPassword(newPw);
    std::string stored;
    {
        auto st = db.prepare("SELECT pw_hash FROM accounts WHERE gamer_id=?");
        st.bind(1, c.gamerId);
        if (!st.step()) refuse("400", "bad password");
        stored = st.text(0);
    }
    if (!verifyPassword(stored, oldPw)) refuse("400", "bad password");
    const std::string hash = hashPassword(newPw);
    sql::Transaction tx(db);
    db.prepare("UPDATE accounts SET pw_hash=? WHERE gamer_id=?").bind(1, hash).bind(2, c.gamerId).run();
    // Whoever knew the old password may be signed in elsewhere, or hold a copy of this device's
    // refresh token: every other session ends and every refresh token goes. This session stays, on a
    // new refresh token that the reply hands to this device alone.
    endSessions(c.gamerId, {}, c.sessionHash);
    const std::string refresh = randomToken();
    const std::string rh = hashToken(refresh);
    db.prepare("INSERT INTO refresh_tokens(hash, gamer_id, created) VALUES(?, ?, ?)")
        .bind(1, rh)
        .bind(2, c.gamerId)
        .bind(3, nowMs())
        .run();
    db.prepare("UPDATE sessions SET refresh_hash=? WHERE hash=?").bind(1, rh).bind(2, c.sessionHash).run();
    tx.commit();
    Reply r = Reply::okWith(Json::object());
    r.tokens.refresh = Secret(refresh);
    return r;
}

// Revokes the account's refresh tokens and ends its sessions, but for `keepRefresh` and `keepSession`
// (empty: none kept).
void SqliteService::Impl::endSessions(const std::string& gamerId, const std::string& keepRefresh,
                                      const std::string& keepSession) {
    db.prepare("UPDATE refresh_tokens SET revoked=1 WHERE gamer_id=? AND hash<>?")
        .bind(1, gamerId)
        .bind(2, keepRefresh)
        .run();
    db.prepare("DELETE FROM sessions WHERE gamer_id=? AND hash<>?")
        .bind(1, gamerId)
        .bind(2, keepSession)
        .run();
}

// Signing out signs the account out everywhere: a player who signs out of a shared or lost phone
// means every device.
Reply SqliteService::Impl::logout(const Caller& c) {
    sql::Transaction tx(db);
    endSessions(c.gamerId, {}, {});
    db.prepare("DELETE FROM chat_members WHERE gamer_id=?").bind(1, c.gamerId).run();
    tx.commit();
    return Reply::okWith(Json::object());
}

Reply SqliteService::Impl::gamerIdByNickname(const Json& a) {
    const std::string nick = argText(a, "nickname");
    auto st = db.prepare("SELECT gamer_id FROM accounts WHERE nickname=?");
    st.bind(1, nick);
    if (!st.step()) refuse("404", "gamer not found");
    return Reply::okWith(
        {{"rows", Json::array({{{"inDate", cellS(st.text(0))}, {"nickname", cellS(nick)}}})}});
}

} // namespace backend
