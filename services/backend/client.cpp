/*
 * Packs each back-end operation into a JSON argument object and carries it to the service, either
 * at once through send() or with a callback through sendLater(). With an asynchronous service the
 * callback calls wait in inFlight_ and their replies gather in arrivals_; otherwise the call is
 * made on the spot and its reply waits in pending_. pump(), run once per frame, delivers both
 * kinds. Replies that sign in or out first pass through an "after" method that updates session_
 * and the stored token, and sendHeld() keeps later calls back until that has happened.
 */
#include "services/backend/client.h"

#include <algorithm>
#include <random>

namespace backend {

namespace {

// Settings key of the refresh token, which outlives a run when the store does; the session token
// is kept in session_ alone.
constexpr const char* kTokenKey = "backend.token";

// A number stays a JSON number and text stays text, so 5 and "5" reach the service as different
// values.
Json valueJson(const Value& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    return std::get<std::string>(v);
}

// Keeps the order of the operations. Adding 50 to a column gold becomes
// {"column":"gold","op":"add","value":50}.
Json opsJson(const std::vector<ColumnOp>& ops) {
    Json out = Json::array();
    for (const auto& o : ops)
        out.push_back({{"column", o.column},
                       {"op", o.kind == ColumnOp::Kind::Add ? "add" : "set"},
                       {"value", valueJson(o.value)}});
    return out;
}

Json updateJson(const RowUpdate& u) {
    Json j = {{"table", u.table}, {"inDate", u.rowId}, {"ops", opsJson(u.ops)}};
    // "if" is left out when no condition was set, so its presence alone marks a conditional
    // update.
    if (u.condition) j["if"] = {{"column", u.condition->name}, {"value", valueJson(u.condition->value)}};
    return j;
}

Json insertJson(const std::string& table, const std::vector<Column>& columns) {
    Json cols = Json::array();
    for (const auto& c : columns)
        cols.push_back({{"column", c.name}, {"value", valueJson(c.value)}});
    return {{"table", table}, {"columns", cols}};
}

// Built member by member and moved: an initializer list copies every value once more (the start-up
// read of four rows is made often).
Json readsJson(const std::vector<RowRead>& reads) {
    Json list = Json::array();
    for (const auto& r : reads) {
        // The reference holds only until the next emplace_back may move the array, so the item is
        // filled before the loop goes on.
        Json& item = list.emplace_back(Json::value_t::object);
        item["table"] = r.table;
        item["inDate"] = r.rowId;
        item["owner"] = r.owner;
    }
    Json args(Json::value_t::object);
    args["reads"] = std::move(list);
    return args;
}

} // namespace

// --- small value types ----------------------------------------------------------------------------

std::optional<std::string> MemoryKeyValueStore::get(std::string_view key) const {
    // A linear search that returns a copy, so the result stays valid after a later set or erase.
    for (const auto& [k, v] : items_)
        if (k == key) return v;
    return std::nullopt;
}
void MemoryKeyValueStore::set(std::string_view key, std::string value) {
    // An existing key is overwritten in place, which keeps keys unique and lets get() stop at the
    // first match.
    for (auto& [k, v] : items_)
        if (k == key) {
            v = std::move(value);
            return;
        }
    items_.emplace_back(std::string(key), std::move(value));
}
void MemoryKeyValueStore::erase(std::string_view key) {
    items_.erase(
        std::remove_if(items_.begin(), items_.end(), [&](const auto& kv) { return kv.first == key; }),
        items_.end());
}

// Operations are appended, not merged: setting a column and then adding to it sends two entries in
// that order. Returning *this lets calls be chained.
RowUpdate& RowUpdate::set(std::string column, std::int64_t v) {
    ops.push_back(ColumnOp{std::move(column), ColumnOp::Kind::Set, Value{v}});
    return *this;
}
RowUpdate& RowUpdate::set(std::string column, std::string v) {
    ops.push_back(ColumnOp{std::move(column), ColumnOp::Kind::Set, Value{std::move(v)}});
    return *this;
}
RowUpdate& RowUpdate::add(std::string column, std::int64_t delta) {
    ops.push_back(ColumnOp{std::move(column), ColumnOp::Kind::Add, Value{delta}});
    return *this;
}
// There is room for one condition; a second call replaces the first.
RowUpdate& RowUpdate::onlyIf(std::string column, Value expected) {
    condition = Column{std::move(column), std::move(expected)};
    return *this;
}
// Starts with no operations and no condition, to be filled by chained set, add and onlyIf calls.
RowUpdate update(std::string table, std::string rowId) {
    return RowUpdate{std::move(table), std::move(rowId), {}, std::nullopt};
}

// --- client ---------------------------------------------------------------------------------------

Client::Client(Service& service, ClientOptions options)
    : service_(service), options_(std::move(options)), settings_(options_.settings) {
    // Without a store from the caller the settings live in memory, so the login token and the copy
    // of blocked names are gone when the client is.
    if (!settings_) {
        ownSettings_ = std::make_unique<MemoryKeyValueStore>();
        settings_ = ownSettings_.get();
    }
    // Chat keeps a reference to this client and calls nothing in its constructor, so it can be
    // made before the client is complete.
    chat_ = std::make_unique<Chat>(*this);
    // Null when the service has no asynchronous side; sendLater() chooses its path by this.
    async_ = dynamic_cast<AsyncService*>(&service_);
}

// Calls the service directly instead of through send(), so a failure here is neither logged nor
// reported.
Client::~Client() {
    // A client that goes away leaves its chat channel, so nobody sees a member who is gone.
    if (chat_ && chat_->joined() && signedIn())
        service_.call(Request{op::kChatLeave, session_, Json::object()});
}

// Blocks until the service answers and uses session_ as it is now. Calls waiting in inFlight_ are
// not considered, so this one may overtake them. Failures are logged and returned as they are.
Reply Client::send(const char* opName, Json args) {
    Reply r = service_.call(Request{opName, session_, std::move(args)});
    if (!r.ok()) logStatus(opName, r);
    return r;
}

void Client::logStatus(const char* opName, const Reply& r) const {
    // Status only: a reply body may carry private data, and no token ever goes to the log.
    if (options_.log) options_.log(std::string("backend ") + opName + ": " + r.statusLine());
}

// Stamps the reply with the current frame; pump() delivers it once the frame number is higher.
// Without a frame clock, a reply stamped 5 goes out in the next pump, which raises the counter to
// 6. That way done never runs inside the call that queued it.
void Client::later(Reply reply, Callback done) {
    const long frame = options_.frameClock ? options_.frameClock() : ownFrames_;
    pending_.push_back(Pending{frame, std::move(reply), std::move(done)});
}

// `after` is the client's own step on the reply, such as storing the session, and runs before
// done; null means the reply needs none.
void Client::sendLater(const char* opName, Json args, Callback done, Reply (Client::*after)(Reply)) {
    if (!async_) {
        Reply r = send(opName, std::move(args));
        // On this path `after` runs at once, so a login has changed session_ by the time this
        // returns, and only the callback waits for a later frame.
        later(after ? (this->*after)(std::move(r)) : std::move(r), std::move(done));
        return;
    }
    const long frame = options_.frameClock ? options_.frameClock() : ownFrames_;
    // The arguments stay in the queue entry, because the call may have to wait behind a login. The
    // id is what later matches the reply to this entry.
    inFlight_.push_back(InFlight{++lastCallId_, frame, opName, after, std::move(done), std::move(args)});
    sendHeld();
}

// A call counts as changing the session by its `after` method, so a password change, which uses
// afterTokenLogin, counts too. A new operation that replaces session_ through another method must
// be added here, or the calls behind it go out with the old session.
bool Client::changesSession(const InFlight& f) {
    return f.after == &Client::afterLogin || f.after == &Client::afterTokenLogin ||
           f.after == &Client::afterLogout;
}

// Sends the calls in order up to the first login or logout that has not completed yet (that one
// included when it is not sent yet): what follows it needs the session it leaves.
void Client::sendHeld() {
    // With a sent read, an unsent login and a user-info call queued, this passes the read, sends
    // the login and stops; the user-info call goes out after pump() has handled the login's reply.
    for (auto& f : inFlight_) {
        if (!f.sent) {
            f.sent = true;
            // session_ is read at sending, not at queueing, which is how a held call gets the new
            // session. The callback captures the id and the shared arrivals, not the queue entry,
            // since that entry is moved out on completion.
            async_->callAsync(Request{f.opName, session_, std::move(f.args)},
                              [arrivals = arrivals_, id = f.id](Reply r) {
                                  // The reply may come on another thread, so it is only stored
                                  // here under the lock; the log, the `after` step and done are
                                  // left to pump().
                                  std::lock_guard g(arrivals->lock);
                                  arrivals->replies.emplace_back(id, std::move(r));
                              });
        }
        // Stops at such a call even if it was sent earlier, because it stays in the queue until
        // its reply is handled.
        if (changesSession(f)) return;
    }
}

void Client::pump() {
    // Without a frame clock the frames are counted here, so one pump means one frame.
    if (!options_.frameClock) ++ownFrames_;
    const long now = options_.frameClock ? options_.frameClock() : ownFrames_;
    // Only what was queued before this frame; completions queued by these callbacks wait a frame.
    std::size_t due = 0;
    // Entries are in queueing order, so counting stops at the first one from this frame. Stamps 3,
    // 3, 4 with now at 4 give two due.
    while (due < pending_.size() && pending_[due].frame < now)
        ++due;
    for (std::size_t i = 0; i < due; ++i) {
        // Taken out of the queue before its callback runs, because the callback may add entries
        // through later().
        Pending p = std::move(pending_.front());
        pending_.pop_front();
        if (p.done) p.done(p.reply);
    }
    if (inFlight_.empty()) return;
    // Calls sent off the frame complete in call order, each once its reply is here and it was made in
    // an earlier frame; calls these completions make wait for a later pump.
    std::vector<std::pair<std::uint64_t, Reply>> came;
    {
        std::lock_guard g(arrivals_->lock);
        // The swap keeps the lock short; matching and callbacks run without it, so a service
        // thread storing a reply does not wait for them.
        came.swap(arrivals_->replies);
    }
    std::vector<InFlight> ready;
    std::vector<Reply> replies;
    while (!inFlight_.empty() && inFlight_.front().frame < now) {
        auto it = std::find_if(came.begin(), came.end(),
                               [&](const auto& c) { return c.first == inFlight_.front().id; });
        // The front call has no reply yet, so nothing behind it may complete. If 7 and 8 are in
        // flight and only 8 has answered, 8 waits for 7.
        if (it == came.end()) break;
        ready.push_back(std::move(inFlight_.front()));
        inFlight_.pop_front();
        replies.push_back(std::move(it->second));
        came.erase(it);
    }
    // Replies that came too early go back for a later pump, ahead of those that arrived meanwhile.
    // Dropping them would leave their calls, and all behind them, waiting forever.
    if (!came.empty()) {
        std::lock_guard g(arrivals_->lock);
        arrivals_->replies.insert(arrivals_->replies.begin(), std::make_move_iterator(came.begin()),
                                  std::make_move_iterator(came.end()));
    }
    // The finished calls have already left inFlight_, so callbacks can queue new ones without
    // disturbing this loop.
    for (std::size_t i = 0; i < ready.size(); ++i) {
        Reply r = std::move(replies[i]);
        if (!r.ok()) logStatus(ready[i].opName, r);
        if (ready[i].after) r = (this->*ready[i].after)(std::move(r));
        // Comes after the `after` step so the held calls carry the session it left, and before
        // done so they go ahead of calls done makes. A failed login releases them too, with the
        // session unchanged.
        if (changesSession(ready[i])) sendHeld();
        if (ready[i].done) ready[i].done(r);
    }
}

// A failed login, or a reply without a session token, leaves the current session in place. The
// refresh token is not stored here.
Reply Client::afterLogin(Reply r) {
    if (r.ok() && !r.tokens.session.empty()) session_ = r.tokens.session.reveal();
    return r;
}

// --- initialisation and status -------------------------------------------------------------------

Reply Client::initialize() {
    return afterInitialize(send(op::kConfig, Json::object()));
}
// Shared by the blocking and the callback form. A failed reply changes nothing, so initialisation
// can be tried again.
Reply Client::afterInitialize(Reply r) {
    if (r.ok()) {
        initialized_ = true;
        // value() throws on a body that is not an object, hence the check before it.
        sendsMail_ = r.json.is_object() && r.json.value("sendsMail", false);
        auto c = r.json.is_object() ? r.json.find("chartNum") : r.json.end();
        // Missing parts get defaults: the table becomes "chartNum", the row id and owner empty.
        // Without a "chartNum" object the earlier location stays.
        if (r.json.is_object() && c != r.json.end() && c->is_object())
            chartNum_ = RowRead{c->value("table", std::string("chartNum")), c->value("inDate", std::string()),
                                c->value("owner", std::string())};
    }
    return r;
}
void Client::initialize(Callback done) {
    sendLater(op::kConfig, Json::object(), std::move(done), &Client::afterInitialize);
}
Reply Client::serverStatus() {
    return send(op::kServerStatus, Json::object());
}
Reply Client::latestVersion() {
    return send(op::kLatestVersion, Json::object());
}

// --- accounts ---------------------------------------------------------------------------------------

namespace {
Json federationArgs(const FederationIdentity& identity, FederationKind kind) {
    Json args = {{"token", identity.token}, {"kind", static_cast<int>(kind)}};
    // The secret is sent only when there is one, so identities built from a token alone have no
    // "secret" member.
    if (!identity.secret.empty()) args["secret"] = identity.secret;
    return args;
}
} // namespace

void Client::checkFederationMember(const std::string& identityToken, FederationKind kind, Callback done) {
    checkFederationMember(FederationIdentity{identityToken, {}}, kind, std::move(done));
}
void Client::checkFederationMember(const FederationIdentity& identity, FederationKind kind, Callback done) {
    sendLater(op::kFederationMember, federationArgs(identity, kind), std::move(done));
}
void Client::authorizeFederation(const std::string& identityToken, FederationKind kind,
                                 const std::string& extra, Callback done) {
    authorizeFederation(FederationIdentity{identityToken, {}}, kind, extra, std::move(done));
}
void Client::authorizeFederation(const FederationIdentity& identity, FederationKind kind,
                                 const std::string& extra, Callback done) {
    Json args = federationArgs(identity, kind);
    args["extra"] = extra;
    // afterLogin takes the session only. To sign in by token on the next run, the caller hands the
    // reply to storeTokens().
    sendLater(op::kFederationAuthorize, std::move(args), std::move(done), &Client::afterLogin);
}
Reply Client::tokenLogin() {
    // With nothing stored an empty token is sent, and the refusal comes back as an ordinary failed
    // reply.
    return afterTokenLogin(send(op::kTokenLogin, {{"token", settings_->get(kTokenKey).value_or("")}}));
}
void Client::tokenLogin(Callback done) {
    sendLater(op::kTokenLogin, {{"token", settings_->get(kTokenKey).value_or("")}}, std::move(done),
              &Client::afterTokenLogin);
}
// The stored token was used up (a token login) or revoked (a password change): its successor is kept
// at once, or the next run could not sign in.
Reply Client::afterTokenLogin(Reply r) {
    // Stored only on success, so a failed attempt, for instance while the service is unreachable,
    // keeps the old token for another try.
    if (r.ok() && !r.tokens.refresh.empty()) settings_->set(kTokenKey, r.tokens.refresh.reveal());
    return afterLogin(std::move(r));
}

// Makes no service call: it keeps the tokens of a login reply the caller already has and answers
// with a reply built here.
Reply Client::storeTokens(const Reply& loginReply) {
    // Checked before anything is written, so a refused reply changes neither the settings nor the
    // session.
    if (!loginReply.ok() || loginReply.tokens.refresh.empty())
        return Reply::fail("400", "no token in this reply");
    settings_->set(kTokenKey, loginReply.tokens.refresh.reveal());
    if (!loginReply.tokens.session.empty()) session_ = loginReply.tokens.session.reveal();
    return Reply::okWith(Json::object());
}

Reply Client::customLogin(const std::string& id, const std::string& password) {
    return afterLogin(send(op::kCustomLogin, {{"id", id}, {"password", password}}));
}
void Client::customLogin(const std::string& id, const std::string& password, Callback done) {
    sendLater(op::kCustomLogin, {{"id", id}, {"password", password}}, std::move(done), &Client::afterLogin);
}
Reply Client::customSignUp(const std::string& id, const std::string& password) {
    // Signing up also signs in when the reply carries a session token, since it takes the same
    // step as a login.
    return afterLogin(send(op::kCustomSignUp, {{"id", id}, {"password", password}}));
}
void Client::customSignUp(const std::string& id, const std::string& password, Callback done) {
    sendLater(op::kCustomSignUp, {{"id", id}, {"password", password}}, std::move(done), &Client::afterLogin);
}
void Client::findCustomId(const std::string& email, Callback done) {
    sendLater(op::kFindCustomId, {{"email", email}}, std::move(done));
}
void Client::resetPassword(const std::string& id, const std::string& email, Callback done) {
    sendLater(op::kResetPassword, {{"id", id}, {"email", email}}, std::move(done));
}
Reply Client::confirmPasswordReset(const std::string& id, const std::string& code,
                                   const std::string& newPassword) {
    // No login step follows: the session and the stored token stay as they are, and the user signs
    // in with the new password separately.
    return send(op::kConfirmPasswordReset, {{"id", id}, {"code", code}, {"password", newPassword}});
}
void Client::confirmPasswordReset(const std::string& id, const std::string& code,
                                  const std::string& newPassword, Callback done) {
    sendLater(op::kConfirmPasswordReset, {{"id", id}, {"code", code}, {"password", newPassword}},
              std::move(done));
}
Reply Client::updateEmail(const std::string& email) {
    return send(op::kUpdateEmail, {{"email", email}});
}
void Client::updateEmail(const std::string& email, Callback done) {
    sendLater(op::kUpdateEmail, {{"email", email}}, std::move(done));
}
void Client::checkNickname(const std::string& nickname, Callback done) {
    sendLater(op::kCheckNickname, {{"nickname", nickname}}, std::move(done));
}
Reply Client::createNickname(const std::string& nickname) {
    return send(op::kCreateNickname, {{"nickname", nickname}});
}
void Client::createNickname(const std::string& nickname, Callback done) {
    sendLater(op::kCreateNickname, {{"nickname", nickname}}, std::move(done));
}
Reply Client::userInfo() {
    return send(op::kUserInfo, Json::object());
}
void Client::changePassword(const std::string& oldPassword, const std::string& newPassword, Callback done) {
    // afterTokenLogin keeps the replacement tokens and also marks the call as changing the
    // session, so calls queued behind it wait for its reply.
    sendLater(op::kChangePassword, {{"oldPassword", oldPassword}, {"newPassword", newPassword}},
              std::move(done), &Client::afterTokenLogin);
}
Reply Client::logout() {
    return afterLogout(send(op::kLogout, Json::object()));
}
Reply Client::afterLogout(Reply r) {
    // A failed logout keeps the session and the stored token, so the client stays signed in and
    // can try again.
    if (r.ok()) {
        session_.clear();
        settings_->erase(kTokenKey);
        // Set directly instead of through Chat::leave(), which would make a call after the session
        // has ended; no leave event is queued.
        chat_->channel_.clear();
    }
    return r;
}
void Client::logout(Callback done) {
    sendLater(op::kLogout, Json::object(), std::move(done), &Client::afterLogout);
}
Reply Client::gamerIdByNickname(const std::string& nickname) {
    return send(op::kGamerIdByNickname, {{"nickname", nickname}});
}

// --- tables ----------------------------------------------------------------------------------------

Reply Client::readOwnRows(const std::string& table) {
    return send(op::kReadOwnRows, {{"table", table}});
}
Reply Client::readPublicRows(const std::string& table, const std::string& ownerGamerId) {
    return send(op::kReadPublicRows, {{"table", table}, {"owner", ownerGamerId}});
}
// The server answers a page at a time (a page is bounded in bytes as well as rows): this reads pages
// until `limit` rows are in or the table has no more, and answers them as one reply.
Reply Client::readPublicTable(const std::string& table, int limit) {
    Reply all;
    Json rows = Json::array();
    std::int64_t offset = 0;
    while (true) {
        // Asks only for what is still missing: with a limit of 100 and 40 rows in, the next page
        // asks for 60.
        const int asked = limit - static_cast<int>(rows.size());
        Reply page = send(op::kReadPublicTable, {{"table", table}, {"limit", asked}, {"offset", offset}});
        // A failed page fails the whole read and the rows gathered so far are dropped, so a caller
        // never takes part of a table for all of it.
        if (!page.ok()) return page;
        auto got = page.json.find("rows");
        if (got == page.json.end() || !got->is_array()) return page;
        for (auto& row : *got)
            rows.push_back(std::move(row));
        auto next = page.json.find("next");
        // "next" must lie beyond the current offset; a repeated or smaller value ends the loop
        // instead of reading the same page forever.
        const bool more =
            next != page.json.end() && next->is_number_integer() && next->get<std::int64_t>() > offset;
        if (!more || static_cast<int>(rows.size()) >= limit) {
            // The last page supplies the status of the combined reply; its body is replaced below
            // by the gathered rows.
            all = std::move(page);
            break;
        }
        // Read before the loop goes round, because `next` points into this page's body.
        offset = next->get<std::int64_t>();
    }
    all.json = Json::object();
    all.json["rows"] = std::move(rows);
    return all;
}
Reply Client::insertRow(const std::string& table, std::vector<Column> columns) {
    return send(op::kInsertRow, insertJson(table, columns));
}
void Client::insertRow(const std::string& table, std::vector<Column> columns, Callback done) {
    sendLater(op::kInsertRow, insertJson(table, columns), std::move(done));
}
Reply Client::updateRow(const RowUpdate& u) {
    return send(op::kUpdateRow, updateJson(u));
}
Reply Client::updateRowWhere(const std::string& table, const std::string& keyColumn, const Value& keyValue,
                             std::vector<ColumnOp> ops) {
    // The row is found by a column's value instead of its row id, and this form carries no "if"
    // condition.
    return send(
        op::kUpdateRowWhere,
        {{"table", table}, {"column", keyColumn}, {"value", valueJson(keyValue)}, {"ops", opsJson(ops)}});
}
Reply Client::transactionWrite(const std::vector<RowUpdate>& updates) {
    // All updates travel in one request, each with its own optional condition, in the order given.
    return send(op::kTransactionWrite, transactionArgs(updates));
}
void Client::transactionWrite(const std::vector<RowUpdate>& updates, Callback done) {
    sendLater(op::kTransactionWrite, transactionArgs(updates), std::move(done));
}
Reply Client::transactionRead(const std::vector<RowRead>& reads) {
    return send(op::kTransactionRead, readsJson(reads));
}
Reply Client::claim(const std::string& table, const std::string& rowId, const std::string& column,
                    std::optional<Value> resetTo) {
    Json args = {{"table", table}, {"inDate", rowId}, {"column", column}};
    // "value" is sent only when the caller names one, so the service can tell a claim without a
    // reset value from one that resets to 0 or empty text.
    if (resetTo) args["value"] = valueJson(*resetTo);
    return send(op::kClaimColumn, std::move(args));
}
void Client::transactionRead(const std::vector<RowRead>& reads, Callback done) {
    sendLater(op::kTransactionRead, readsJson(reads), std::move(done));
}

// --- charts, draws, coupons, time, rank ------------------------------------------------------------

Reply Client::chartContents(const std::string& chartId) {
    return send(op::kChart, {{"chartId", chartId}});
}
void Client::chartContents(const std::string& chartId, Callback done) {
    sendLater(op::kChart, {{"chartId", chartId}}, std::move(done));
}
Reply Client::drawProbability(const std::string& drawId, int count) {
    return send(op::kDraw, {{"drawId", drawId}, {"count", count}});
}
Reply Client::openTickets(const std::string& kind, int count, const std::string& key) {
    return send(op::kOpenTickets, {{"kind", kind}, {"count", count}, {"key", key}});
}
namespace {
// Both forms of settleMatch build their arguments here, so they send the same body.
Json settleArgs(const std::string& key, const std::string& outcome, const std::array<bool, 3>& earned,
                const std::string& race, const Json& deck, const Json& played) {
    Json a = {{"key", key}, {"outcome", outcome}, {"earned", Json::array({earned[0], earned[1], earned[2]})}};
    // Optional parts are left out when they hold nothing: an empty race and an empty or non-array
    // deck add no member.
    if (!race.empty()) a["race"] = race;
    if (deck.is_array() && !deck.empty()) a["deck"] = deck;
    // The members of played are merged into the top level, not nested. This comes last, so one
    // named like a member above, such as "race", replaces it; a null played adds nothing.
    if (played.is_object()) a.update(played);
    return a;
}
} // namespace
Reply Client::settleMatch(const std::string& key, const std::string& outcome,
                          const std::array<bool, 3>& earned, const std::string& race, const Json& deck,
                          const Json& played) {
    return send(op::kSettleMatch, settleArgs(key, outcome, earned, race, deck, played));
}
void Client::settleMatch(const std::string& key, const std::string& outcome,
                         const std::array<bool, 3>& earned, const std::string& race, const Json& deck,
                         const Json& played, Callback done) {
    sendLater(op::kSettleMatch, settleArgs(key, outcome, earned, race, deck, played), std::move(done));
}
Reply Client::matchRecord(const std::string& record, const std::string& seal) {
    return send(op::kMatchRecord, {{"record", record}, {"seal", seal}});
}
Reply Client::levelUp(const std::string& key, const std::string& toy, int from, int to) {
    return send(op::kLevelUp, {{"key", key}, {"toy", toy}, {"from", from}, {"to", to}});
}
Reply Client::castleUpgrade(const std::string& key, const std::string& race, int from) {
    return send(op::kCastleUpgrade, {{"key", key}, {"race", race}, {"from", from}});
}
Reply Client::buyProduct(const std::string& key, const std::string& product, int count) {
    return send(op::kBuyProduct, {{"key", key}, {"product", product}, {"count", count}});
}
Reply Client::reviewReward(const std::string& key) {
    return send(op::kReviewReward, {{"key", key}});
}
Reply Client::shopOffers() {
    return send(op::kShopOffers, Json::object());
}
Reply Client::buyOffer(const std::string& key, int slot, const std::string& stuff,
                       const std::string& currency, int count, int cost) {
    return send(op::kBuyOffer, {{"key", key},
                                {"slot", slot},
                                {"stuff", stuff},
                                {"currency", currency},
                                {"count", count},
                                {"cost", cost}});
}
Reply Client::openSlot(const std::string& key, int price) {
    return send(op::kOpenSlot, {{"key", key}, {"price", price}});
}
void Client::foundIsland(const std::string& key, const std::string& name, const std::string& tribe,
                         Callback done) {
    // Exists only in the callback form, so the result reaches the caller through done in a later
    // frame.
    sendLater(op::kFoundIsland, {{"key", key}, {"name", name}, {"tribe", tribe}}, std::move(done));
}
Reply Client::collectIsland(const std::string& key, const std::string& resource) {
    return send(op::kCollectIsland, {{"key", key}, {"resource", resource}});
}
Reply Client::couponList() {
    return send(op::kCouponList, Json::object());
}
Reply Client::redeemCoupon(const std::string& code) {
    return send(op::kRedeemCoupon, {{"code", code}});
}
Reply Client::serverTime() {
    return send(op::kServerTime, Json::object());
}
Reply Client::rankTables() {
    return send(op::kRankTables, Json::object());
}
Reply Client::updateRank(const std::string& table, const std::string& column, const std::string& rowId,
                         std::int64_t value) {
    return send(op::kRankUpdate, {{"table", table}, {"column", column}, {"inDate", rowId}, {"value", value}});
}
void Client::updateRank(const std::string& table, const std::string& column, const std::string& rowId,
                        std::int64_t value, Callback done) {
    // Same body as the blocking form above; it has no `after` step, so it does not hold back the
    // calls behind it.
    sendLater(op::kRankUpdate, {{"table", table}, {"column", column}, {"inDate", rowId}, {"value", value}},
              std::move(done));
}
Reply Client::rankTop(const std::string& rankUuid, int limit, int offset) {
    return send(op::kRankTop, {{"uuid", rankUuid}, {"limit", limit}, {"offset", offset}});
}
Reply Client::rankOwn(const std::string& rankUuid, int gap) {
    return send(op::kRankOwn, {{"uuid", rankUuid}, {"gap", gap}});
}

// Keeps the order of the updates; an empty list gives {"updates":[]} and not an empty object.
Json transactionArgs(const std::vector<RowUpdate>& updates) {
    Json list = Json::array();
    for (const auto& u : updates)
        list.push_back(updateJson(u));
    return {{"updates", std::move(list)}};
}

// Makes a fresh key of 32 hex digits: four 32-bit random numbers, eight digits each, 128 bits in
// all. Nothing is remembered between calls, so a caller that wants to repeat an action under the
// same key must keep it.
std::string newActionKey() {
    std::random_device rd;
    std::string key;
    static const char* digits = "0123456789abcdef";
    // Digits are taken from the low end, so 0x1234abcd would add "dcba4321"; the order does not
    // matter for a random value. The fixed eight steps keep leading zeros, and with them the key's
    // length.
    for (int i = 0; i < 4; ++i)
        for (std::uint32_t v = rd(), k = 0; k < 8; ++k, v >>= 4)
            key += digits[v & 15];
    return key;
}

} // namespace backend
