// Charts, probability draws, coupons, server time, the real-time rank and chat of the embedded service.
#include <algorithm>
#include <cctype>

#include "engine/utf8.h"
#include "services/backend/sqlite_impl.h"

namespace backend {

namespace {

constexpr const char* kRankUuid = "rank-thumbUp";
constexpr std::size_t kMaxChatBytes = 500;

// A JSON text the service wrote itself: one that does not parse is a damaged store, not a bad request.
Json storedJson(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw sql::Error("a stored row is not JSON", sql::Fault::Damaged);
    return j;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

Reply SqliteService::Impl::serverTime() {
    return Reply::okWith({{"utcTime", iso(nowMs())}});
}

Reply SqliteService::Impl::chart(const Json& a) {
    const std::string id = argText(a, "chartId");
    auto st = db.prepare("SELECT row_json FROM charts WHERE chart_id=? ORDER BY idx");
    st.bind(1, id);
    Json rows = Json::array();
    while (st.step())
        rows.push_back(storedJson(st.text(0)));
    if (rows.empty()) refuse("404", "chart not found");
    return Reply::okWith(withKey("rows", std::move(rows)));
}

Reply SqliteService::Impl::draw(const Json& a) {
    const std::string id = argText(a, "drawId");
    const std::int64_t count = argInt(a, "count");
    if (count < 1 || count > 10) refuse("400", "bad limit: 1 to 10 cards");
    auto st = db.prepare("SELECT weight, row_json FROM draws WHERE draw_id=? ORDER BY idx");
    st.bind(1, id);
    std::vector<std::uint64_t> cumulative;
    std::vector<std::string> rows;
    std::uint64_t total = 0;
    while (st.step()) {
        total += static_cast<std::uint64_t>(st.integer(0));
        cumulative.push_back(total);
        rows.push_back(st.text(1));
    }
    if (rows.empty()) refuse("404", "table not found");
    // Weighted, with replacement; an exact uniform pick (rejection sampling) so a seed gives the same
    // cards on every platform.
    const std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % total;
    Json elements = Json::array();
    std::lock_guard lock(memo);
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint64_t x = 0;
        do {
            x = rng();
        } while (x >= limit);
        const std::uint64_t pick = x % total;
        const auto k = static_cast<std::size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), pick) -
                                                cumulative.begin());
        elements.push_back(storedJson(rows[k]));
    }
    return Reply::okWith(withKey("elements", std::move(elements)));
}

Reply SqliteService::Impl::couponList() {
    auto st = db.prepare("SELECT uuid FROM coupons ORDER BY uuid");
    Json rows = Json::array();
    while (st.step())
        rows.push_back({{"uuid", cellS(st.text(0))}});
    return Reply::okWith(withKey("rows", std::move(rows)));
}

std::string SqliteService::Impl::couponCodeHash(const std::string& code) {
    // What the seed data's "codeHashes" hold (services/backend/tools/coupon_codes.py makes them).
    return hashToken("toytactics coupon:" + code);
}

// Redemptions of a store from before codes were hashed kept the code itself: it becomes its hash.
void SqliteService::Impl::upgradeCouponCodes() {
    db.exec("DROP TABLE IF EXISTS coupon_codes");
    std::vector<std::string> clear;
    {
        auto st =
            db.prepare("SELECT DISTINCT code FROM coupon_redemptions WHERE " + db.bytesOf("code") + "<>64");
        while (st.step())
            clear.push_back(st.text(0));
    }
    for (const auto& code : clear)
        db.prepare("UPDATE coupon_redemptions SET code=? WHERE code=?")
            .bind(1, couponCodeHash(code))
            .bind(2, code)
            .run();
}

std::int64_t SqliteService::Impl::couponWaitUntil(const Caller& c, const std::string& address) {
    std::int64_t until = 0;
    auto st = db.prepare("SELECT until_ms FROM coupon_misses WHERE key=? OR key=?");
    st.bind(1, "g:" + c.gamerId).bind(2, "a:" + address);
    while (st.step())
        until = std::max(until, st.integer(0));
    return until;
}

void SqliteService::Impl::recordCouponMiss(const Caller& c, const std::string& address) {
    const std::int64_t now = nowMs();
    sql::Transaction tx(db);
    db.prepare("DELETE FROM coupon_misses WHERE last_ms<=?").bind(1, now - kCouponForgetMs).run();
    std::vector<std::pair<std::string, std::int64_t>> keys = {
        {"g:" + c.gamerId, kFreeCouponMissesPerAccount}};
    if (!address.empty()) keys.emplace_back("a:" + address, kFreeCouponMissesPerAddress);
    for (const auto& [key, free] : keys) {
        std::int64_t failures = 1;
        {
            auto st = db.prepare("SELECT failures FROM coupon_misses WHERE key=?" + db.forUpdate());
            st.bind(1, key);
            if (st.step()) failures = st.integer(0) + 1;
        }
        db.prepare("INSERT INTO coupon_misses(key, failures, until_ms, last_ms) VALUES(?, ?, ?, ?) "
                   "ON CONFLICT(key) DO UPDATE SET failures=excluded.failures, until_ms=excluded.until_ms, "
                   "last_ms=excluded.last_ms")
            .bind(1, key)
            .bind(2, failures)
            .bind(3, now + backoffWaitMs(failures, free))
            .bind(4, now)
            .run();
    }
    tx.commit();
}

// Codes are guessed one try at a time: past a few wrong codes, the account and the address that
// guess wait longer after each ("429"); a right code in between forgives nothing, an hour without a
// wrong one forgets them. The owner of a real code loses nothing but the wait.
Reply SqliteService::Impl::guessingCoupons(const Caller& c, const std::string& address,
                                           const std::function<Reply()>& redeem) {
    if (couponWaitUntil(c, address) > nowMs())
        refuse("429", "too many wrong coupon codes: wait a little", "TooManyRequestsException");
    try {
        return redeem();
    } catch (const Refusal& r) {
        if (r.reply.status == "404" && r.reply.message == kUnknownCoupon) recordCouponMiss(c, address);
        throw;
    }
}

Reply SqliteService::Impl::redeemCoupon(const Caller& c, const Json& a) {
    // The check and the redemption are one transaction, with the coupon's row locked: two servers
    // redeeming one code at once cannot both find it unused.
    sql::Transaction tx(db);
    const std::string uuid = redeemCode(c, argText(a, "code"));
    tx.commit();
    return Reply::okWith({{"uuid", uuid}});
}

std::string SqliteService::Impl::redeemCode(const Caller& c, const std::string& code) {
    std::string uuid, uses;
    const std::string hash = couponCodeHash(code);
    {
        auto st = db.prepare("SELECT uuid FROM coupon_hashes WHERE hash=?");
        st.bind(1, hash);
        if (!st.step()) refuse("404", kUnknownCoupon);
        uuid = st.text(0);
    }
    auto st = db.prepare("SELECT expires, uses FROM coupons WHERE uuid=?" + db.forUpdate());
    st.bind(1, uuid);
    if (!st.step()) refuse("404", kUnknownCoupon);
    uses = st.text(1);
    if (st.integer(0) < nowMs()) refuse("410", "expired coupon");
    st.reset();
    auto used = db.prepare(uses == "once" ? "SELECT 1 FROM coupon_redemptions WHERE code=?"
                                          : "SELECT 1 FROM coupon_redemptions WHERE uuid=? AND gamer_id=?");
    if (uses == "once")
        used.bind(1, hash);
    else
        used.bind(1, uuid).bind(2, c.gamerId);
    if (used.step()) refuse("409", "coupon already used");
    db.prepare("INSERT INTO coupon_redemptions(uuid, code, gamer_id, at) VALUES(?, ?, ?, ?)")
        .bind(1, uuid)
        .bind(2, hash)
        .bind(3, c.gamerId)
        .bind(4, iso(nowMs()))
        .run();
    return uuid;
}

// ---------------------------------------------------------------------------------------------
// rank over "userInfo"."thumbUp": the order is the column's current value, then who entered first.

Reply SqliteService::Impl::rankTables() {
    return Reply::okWith({{"rows", Json::array({{{"uuid", cellS(kRankUuid)},
                                                 {"title", cellS("thumbUp")},
                                                 {"table", cellS(kUserInfo)},
                                                 {"column", cellS("thumbUp")}}})}});
}

// The ranking's scores are the players' ratings, which only a match's settlement moves: a player
// asking to set one is refused, and the attempt logged.
Reply SqliteService::Impl::rankUpdate(const Caller& c, const Json& a) {
    if (argText(a, "table") != kUserInfo || argText(a, "column") != "thumbUp")
        refuse("404", "rank not found");
    log("refused rankUpdate by " + c.gamerId + ": ranking scores move through match settlement only");
    refuse("403", "forbidden: ranking scores are moved by match settlement only", "HeldByServerException");
}

// The ranking is served from an index: each entry keeps its player's rating negated ("standing"), so
// that the order (rating high to low, then who entered first, then the gamer id) is the index's
// ascending order, and "rank_counts" keeps how many entries stand at each rating. A place is then the
// sum of the counts of the ratings above (one row per rating, however many players) plus the ties
// that entered earlier; a page is one range read. The database keeps both in step itself (triggers on
// the wallet row and on the entries), so no writer of the rating can leave them behind.
void SqliteService::Impl::createRankIndex() {
    const auto cols = db.columnsOf("rank_entries");
    const bool newStanding = std::find(cols.begin(), cols.end(), "standing") == cols.end();
    if (newStanding) db.exec("ALTER TABLE rank_entries ADD COLUMN standing BIGINT NOT NULL DEFAULT 0");
    const bool newCounts = db.columnsOf("rank_counts").empty();
    db.exec("CREATE TABLE IF NOT EXISTS rank_counts(rank_uuid TEXT NOT NULL, standing BIGINT NOT NULL, n "
            "BIGINT NOT "
            "NULL, PRIMARY KEY(rank_uuid, standing))");
    db.exec("CREATE INDEX IF NOT EXISTS rank_entries_order ON rank_entries(rank_uuid, standing, entered, "
            "gamer_id)");
    db.exec("CREATE INDEX IF NOT EXISTS rank_entries_row ON rank_entries(row_id)");
    // Entries of a store from before the index: their standing from the ratings, then the counts.
    if (newStanding)
        db.exec(R"(UPDATE rank_entries SET standing=-COALESCE((SELECT u."thumbUp" FROM "t_userInfo" u
            WHERE u.inDate=rank_entries.row_id), 0))");
    if (newCounts)
        db.exec("INSERT INTO rank_counts(rank_uuid, standing, n) SELECT rank_uuid, standing, COUNT(*) FROM "
                "rank_entries GROUP BY rank_uuid, standing");
    if (opt.postgres.empty()) {
        db.exec(R"(
          CREATE TRIGGER IF NOT EXISTS rank_entries_standing AFTER UPDATE OF "thumbUp" ON "t_userInfo"
          BEGIN UPDATE rank_entries SET standing=-NEW."thumbUp" WHERE row_id=NEW.inDate; END;
          CREATE TRIGGER IF NOT EXISTS rank_counts_in AFTER INSERT ON rank_entries BEGIN
            INSERT INTO rank_counts(rank_uuid, standing, n) VALUES(NEW.rank_uuid, NEW.standing, 1)
              ON CONFLICT(rank_uuid, standing) DO UPDATE SET n=n+1; END;
          CREATE TRIGGER IF NOT EXISTS rank_counts_out AFTER DELETE ON rank_entries BEGIN
            UPDATE rank_counts SET n=n-1 WHERE rank_uuid=OLD.rank_uuid AND standing=OLD.standing; END;
          CREATE TRIGGER IF NOT EXISTS rank_counts_move AFTER UPDATE OF standing, rank_uuid ON rank_entries BEGIN
            UPDATE rank_counts SET n=n-1 WHERE rank_uuid=OLD.rank_uuid AND standing=OLD.standing;
            INSERT INTO rank_counts(rank_uuid, standing, n) VALUES(NEW.rank_uuid, NEW.standing, 1)
              ON CONFLICT(rank_uuid, standing) DO UPDATE SET n=n+1; END)");
        return;
    }
    // A write that leaves the rating as it was fires nothing, and a move of an entry writes both
    // counts in one statement: the wallet row's update is the settlement's dearest statement, most
    // of it these triggers. Replaced at each start (under the schema lock), so a store from before
    // takes them too.
    db.exec(R"(
      CREATE OR REPLACE FUNCTION rank_entries_standing() RETURNS trigger LANGUAGE plpgsql AS $$
      BEGIN
        UPDATE rank_entries SET standing=-NEW."thumbUp"
          WHERE row_id=NEW.inDate AND standing IS DISTINCT FROM -NEW."thumbUp";
        RETURN NULL;
      END $$;
      CREATE OR REPLACE FUNCTION rank_counts_keep() RETURNS trigger LANGUAGE plpgsql AS $$
      BEGIN
        IF TG_OP = 'INSERT' THEN
          INSERT INTO rank_counts(rank_uuid, standing, n) VALUES(NEW.rank_uuid, NEW.standing, 1)
            ON CONFLICT(rank_uuid, standing) DO UPDATE SET n=rank_counts.n+1;
        ELSIF TG_OP = 'DELETE' THEN
          UPDATE rank_counts SET n=n-1 WHERE rank_uuid=OLD.rank_uuid AND standing=OLD.standing;
        ELSE
          -- In the counts' order, so that two entries crossing each other take their rows in turn.
          INSERT INTO rank_counts(rank_uuid, standing, n)
            SELECT * FROM (VALUES(OLD.rank_uuid, OLD.standing, -1), (NEW.rank_uuid, NEW.standing, 1)) m
            ORDER BY 1, 2
            ON CONFLICT(rank_uuid, standing) DO UPDATE SET n=rank_counts.n+excluded.n;
        END IF;
        RETURN NULL;
      END $$;
      CREATE OR REPLACE TRIGGER rank_entries_standing AFTER UPDATE OF "thumbUp" ON "t_userInfo"
        FOR EACH ROW WHEN (OLD."thumbUp" IS DISTINCT FROM NEW."thumbUp")
        EXECUTE FUNCTION rank_entries_standing();
      CREATE OR REPLACE TRIGGER rank_counts_keep AFTER INSERT OR DELETE ON rank_entries
        FOR EACH ROW EXECUTE FUNCTION rank_counts_keep();
      CREATE OR REPLACE TRIGGER rank_counts_move AFTER UPDATE OF standing, rank_uuid ON rank_entries
        FOR EACH ROW WHEN (OLD.standing IS DISTINCT FROM NEW.standing OR OLD.rank_uuid IS DISTINCT FROM
          NEW.rank_uuid)
        EXECUTE FUNCTION rank_counts_keep())");
}

void SqliteService::Impl::enterRanking(const std::string& gamerId, const std::string& userInfoRow) {
    db.prepare(
          "INSERT INTO rank_entries(gamer_id, rank_uuid, row_id, entered, standing) VALUES(?1, ?2, ?3, ?4, "
          "-COALESCE((SELECT \"thumbUp\" FROM \"t_userInfo\" WHERE inDate=?3), 0)) "
          "ON CONFLICT(gamer_id) DO UPDATE SET row_id=excluded.row_id, standing=excluded.standing")
        .bind(1, gamerId)
        .bind(2, kRankUuid)
        .bind(3, userInfoRow)
        .bind(4, nowMs())
        .run();
}

namespace {
// An entry's place is 1 + the entries before it in this order, the index's own.
const char* kRankRows =
    "SELECT e.gamer_id, a.nickname, -e.standing, e.standing, e.entered FROM rank_entries e "
    "LEFT JOIN accounts a ON a.gamer_id=e.gamer_id WHERE e.rank_uuid=?1";
const char* kAscending = " ORDER BY e.standing, e.entered, e.gamer_id";
const char* kDescending = " ORDER BY e.standing DESC, e.entered DESC, e.gamer_id DESC";
const char* kBefore = " AND (e.standing, e.entered, e.gamer_id) < (?2, ?3, ?4)";
const char* kFrom = " AND (e.standing, e.entered, e.gamer_id) >= (?2, ?3, ?4)";

Json rankRow(sql::Stmt& st, std::int64_t place, bool own) {
    Json row = {{"nickname", st.isNull(1) ? Json() : Json(st.text(1))},
                {"gamerInDate", st.text(0)},
                {"score", cellN(st.integer(2))},
                {"rank", cellN(place)}};
    if (own)
        row["index"] = std::to_string(place - 1);
    else
        row["gamer_id"] = st.text(0);
    return row;
}
} // namespace

Reply SqliteService::Impl::rankTop(const Json& a) {
    if (argText(a, "uuid") != kRankUuid) refuse("404", "rank not found");
    const std::int64_t limit = a.contains("limit") ? argInt(a, "limit") : 100;
    const std::int64_t offset = a.contains("offset") ? argInt(a, "offset") : 0;
    if (limit < 1 || limit > 100 || offset < 0) refuse("400", "bad limit: 1 to 100 rows");
    auto st = db.prepare(std::string(kRankRows) + kAscending + " LIMIT ?2 OFFSET ?3");
    st.bind(1, kRankUuid).bind(2, limit).bind(3, offset);
    Json rows = Json::array();
    std::int64_t place = offset;
    while (st.step())
        rows.push_back(rankRow(st, ++place, false));
    return Reply::okWith(withKey("rows", std::move(rows)));
}

Reply SqliteService::Impl::rankOwn(const Caller& c, const Json& a) {
    if (argText(a, "uuid") != kRankUuid) refuse("404", "rank not found");
    const std::int64_t gap = a.contains("gap") ? argInt(a, "gap") : 0;
    if (gap < 0 || gap > 25) refuse("400", "bad limit: gap 0 to 25");
    Json rows = Json::array();
    sql::Transaction tx(db, false); // the place and the rows around it from one view
    auto me = db.prepare("SELECT standing, entered FROM rank_entries WHERE gamer_id=? AND rank_uuid=?");
    me.bind(1, c.gamerId).bind(2, kRankUuid);
    if (!me.step()) return Reply::okWith(withKey("rows", std::move(rows)));
    const std::int64_t standing = me.integer(0), entered = me.integer(1);
    me.reset();
    const auto bindMine = [&](sql::Stmt& st) -> sql::Stmt& {
        return st.bind(1, kRankUuid).bind(2, standing).bind(3, entered).bind(4, c.gamerId);
    };
    auto above = db.prepare("SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE rank_uuid=? AND standing<?");
    above.bind(1, kRankUuid).bind(2, standing).step();
    auto ties = db.prepare("SELECT COUNT(*) FROM rank_entries e WHERE e.rank_uuid=?1 AND e.standing=?2 AND "
                           "(e.entered, e.gamer_id) < (?3, ?4)");
    bindMine(ties).step();
    const std::int64_t mine = above.integer(0) + ties.integer(0) + 1;
    // The `gap` entries before the player's (read backwards), then the player's and the `gap` after.
    std::vector<Json> before;
    auto back = db.prepare(std::string(kRankRows) + kBefore + kDescending + " LIMIT ?5");
    bindMine(back).bind(5, gap);
    std::int64_t p = mine;
    while (back.step())
        before.push_back(rankRow(back, --p, true));
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        rows.push_back(std::move(*it));
    auto on = db.prepare(std::string(kRankRows) + kFrom + kAscending + " LIMIT ?5");
    bindMine(on).bind(5, gap + 1);
    p = mine - 1;
    while (on.step())
        rows.push_back(rankRow(on, ++p, true));
    tx.commit();
    return Reply::okWith(withKey("rows", std::move(rows)));
}

// ---------------------------------------------------------------------------------------------
// chat: channels and presence in tables, every line, whisper, join and leave an event row that the
// clients' polls read in id order.

Reply SqliteService::Impl::chatStatus() {
    return Reply::okWith({{"chatServerStatus", {{"chatServer", "y"}}}});
}

Reply SqliteService::Impl::chatChannels(const Json& a) {
    const std::int64_t type = a.contains("type") ? argInt(a, "type") : 0;
    Json rows = Json::array();
    if (type == 0) {
        auto st = db.prepare("SELECT c.uuid, c.alias, c.max_users, (SELECT COUNT(*) FROM chat_members m "
                             "WHERE m.channel=c.uuid) "
                             "FROM chat_channels c ORDER BY c.ord");
        while (st.step())
            rows.push_back({{"uuid", st.text(0)},
                            {"alias", st.text(1)},
                            {"maxUserCount", st.integer(2)},
                            {"joinedUserCount", st.integer(3)},
                            {"serverHostName", chat.host},
                            {"serverPort", std::to_string(chat.port)}});
    }
    return Reply::okWith(withKey("rows", std::move(rows)));
}

std::int64_t SqliteService::Impl::chatEvent(const std::string& channel, const std::string& kind,
                                            const Caller& sender, const std::string& receiver,
                                            const std::string& receiverId, const std::string& text) {
    const std::int64_t now = nowMs();
    // Events are numbered and committed one at a time across every server: a poll that has read event
    // n can never find an event below n committed after it (it would never be delivered). Callers
    // hold a write transaction, which keeps the lock until the event is committed.
    db.lockName("chat events");
    // Old lines are of use to nobody: the table holds the last hour.
    db.prepare("DELETE FROM chat_events WHERE at<?").bind(1, now - kChatKeepMs).run();
    auto st = db.prepare("INSERT INTO chat_events(channel, kind, sender, receiver, text, at, sender_id, "
                         "receiver_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    st.bind(1, channel)
        .bind(2, kind)
        .bind(3, sender.nickname)
        .bind(4, receiver)
        .bind(5, text)
        .bind(6, now)
        .bind(7, sender.gamerId)
        .bind(8, receiverId);
    if (!st.step()) throw sql::Error("no event id from the store");
    const std::int64_t id = st.integer(0);
    st.run();
    return id;
}

// A membership belongs to the server and the connection that made it (`connection` 0: an in-process
// caller): when that connection goes, its server drops the membership only if it is still that
// connection's, so a player who came back on another connection or another server keeps the one made
// there.
Reply SqliteService::Impl::chatJoin(const Caller& c, const Json& a, std::uint64_t connection) {
    if (c.nickname.empty()) refuse("400", "no nickname");
    const std::string uuid = argText(a, "uuid");
    sql::Transaction tx(db);
    // The channel's row is locked while its seats are counted and one is taken.
    std::int64_t seats = 0;
    {
        auto ch = db.prepare("SELECT max_users FROM chat_channels WHERE uuid=?" + db.forUpdate());
        ch.bind(1, uuid);
        if (!ch.step()) refuse("404", "channel not found");
        seats = ch.integer(0);
    }
    {
        auto n = db.prepare("SELECT COUNT(*) FROM chat_members WHERE channel=? AND gamer_id<>?");
        n.bind(1, uuid).bind(2, c.gamerId);
        n.step();
        if (n.integer(0) >= seats) refuse("409", "channel full");
    }
    auto cur = db.prepare("SELECT channel FROM chat_members WHERE gamer_id=?" + db.forUpdate());
    cur.bind(1, c.gamerId);
    if (cur.step()) {
        const std::string old = cur.text(0);
        cur.reset();
        db.prepare("DELETE FROM chat_members WHERE gamer_id=?").bind(1, c.gamerId).run();
        chatEvent(old, "leave", c, "", "", "");
    }
    // The member sees the channel from its own join on: nothing said before it came.
    const std::int64_t id = chatEvent(uuid, "join", c, "", "", "");
    db.prepare("INSERT INTO chat_members(channel, gamer_id, nickname, joined, since, server, connection) "
               "VALUES(?, ?, ?, ?, ?, ?, ?)")
        .bind(1, uuid)
        .bind(2, c.gamerId)
        .bind(3, c.nickname)
        .bind(4, nowMs())
        .bind(5, id)
        .bind(6, opt.serverName)
        .bind(7, static_cast<std::int64_t>(connection))
        .run();
    Json members = Json::array();
    auto m = db.prepare("SELECT nickname FROM chat_members WHERE channel=? ORDER BY joined, gamer_id");
    m.bind(1, uuid);
    while (m.step())
        members.push_back(m.text(0));
    tx.commit();
    return Reply::okWith({{"cursor", id - 1}, {"participants", members}, {"channel", uuid}});
}

// `connectionGone`: the leave of a connection that closed, which only drops a membership that
// connection made on this server. Answers the channel left ("" when none was).
Reply SqliteService::Impl::chatLeave(const Caller& c, const Json& a, std::uint64_t connection) {
    const bool gone = a.value("connectionGone", false);
    sql::Transaction tx(db);
    auto cur =
        db.prepare("SELECT channel, server, connection FROM chat_members WHERE gamer_id=?" + db.forUpdate());
    cur.bind(1, c.gamerId);
    if (!cur.step()) return Reply::okWith({{"channel", ""}});
    const std::string old = cur.text(0);
    if (gone && (cur.text(1) != opt.serverName || cur.integer(2) != static_cast<std::int64_t>(connection)))
        return Reply::okWith({{"channel", ""}, {"kept", true}});
    cur.reset();
    db.prepare("DELETE FROM chat_members WHERE gamer_id=?").bind(1, c.gamerId).run();
    chatEvent(old, "leave", c, "", "", "");
    tx.commit();
    return Reply::okWith({{"channel", old}});
}

bool SqliteService::Impl::overChatRate(const Caller& c, std::int64_t now) {
    if (chat.rateLimit <= 0) return false;
    auto st = db.prepare(
        "SELECT COUNT(*) FROM chat_events WHERE sender_id=? AND kind IN ('chat','whisper') AND at>?");
    st.bind(1, c.gamerId).bind(2, now - chat.rateWindowMs);
    st.step();
    return st.integer(0) >= chat.rateLimit;
}

Reply SqliteService::Impl::chatSend(const Caller& c, const Json& a) {
    const std::string text = argText(a, "text");
    if (text.empty() || text.size() > kMaxChatBytes) refuse("400", "bad parameter: message length");
    sql::Transaction tx(db);
    auto cur = db.prepare("SELECT channel FROM chat_members WHERE gamer_id=?");
    cur.bind(1, c.gamerId);
    if (!cur.step()) refuse("400", "not in a channel");
    const std::string channel = cur.text(0);
    const std::int64_t now = nowMs();
    // Repeating one line too often mutes the sender for a while (the "plastering" notice).
    auto rep =
        db.prepare("SELECT last_text, repeats, first_at, muted_until FROM chat_repeats WHERE gamer_id=?" +
                   db.forUpdate());
    rep.bind(1, c.gamerId);
    std::string last;
    std::int64_t repeats = 0, firstAt = now, mutedUntil = 0;
    if (rep.step()) {
        last = rep.text(0);
        repeats = rep.integer(1);
        firstAt = rep.integer(2);
        mutedUntil = rep.integer(3);
    }
    if (mutedUntil > now) {
        Reply r = Reply::fail("403", "chat ban: repeated lines");
        r.json = {{"category", 12}};
        return r;
    }
    if (text == last && now - firstAt <= chat.repeatWindowMs) {
        ++repeats;
    } else {
        repeats = 1;
        firstAt = now;
    }
    const bool mute = repeats > chat.repeatLimit;
    db.prepare("INSERT INTO chat_repeats(gamer_id, last_text, repeats, first_at, muted_until) VALUES(?, ?, "
               "?, ?, ?) "
               "ON CONFLICT(gamer_id) DO UPDATE SET last_text=excluded.last_text, repeats=excluded.repeats, "
               "first_at=excluded.first_at, muted_until=excluded.muted_until")
        .bind(1, c.gamerId)
        .bind(2, text)
        .bind(3, mute ? 0 : repeats)
        .bind(4, firstAt)
        .bind(5, mute ? now + chat.muteMs : 0)
        .run();
    if (mute) {
        tx.commit();
        Reply r = Reply::fail("403", "chat ban: repeated lines");
        r.json = {{"category", 12}};
        return r;
    }
    if (overChatRate(c, now)) refuse("429", "too many lines");
    chatEvent(channel, "chat", c, "", "", text);
    tx.commit();
    return Reply::okWith(Json::object());
}

Reply SqliteService::Impl::chatWhisper(const Caller& c, const Json& a) {
    const std::string to = argText(a, "nickname");
    const std::string text = argText(a, "text");
    if (text.empty() || text.size() > kMaxChatBytes) refuse("400", "bad parameter: message length");
    if (to.empty() || to == c.nickname) refuse("400", "bad nickname");
    if (overChatRate(c, nowMs())) refuse("429", "too many lines");
    // Filed by the receiver's gamer id: a nickname can change hands, a whisper must not follow it. A
    // player out of the chat (in a match, or not playing) gets it when the chat is next open.
    auto m = db.prepare("SELECT gamer_id FROM accounts WHERE nickname=?");
    m.bind(1, to);
    if (!m.step()) refuse("404", "user not found");
    const std::string toId = m.text(0);
    m.reset();
    sql::Transaction tx(db);
    const std::int64_t id = chatEvent("", "whisper", c, to, toId, text);
    db.prepare("UPDATE chat_events SET pending=1 WHERE id=?").bind(1, id).run();
    tx.commit();
    return Reply::okWith(Json::object());
}

std::string SqliteService::Impl::maskWords(std::string text, const std::string& replacement) const {
    std::string low = lower(text);
    for (const auto& w : chat.filterWords) {
        const std::string lw = lower(w);
        if (lw.empty()) continue;
        for (std::size_t pos = low.find(lw); pos != std::string::npos; pos = low.find(lw, pos)) {
            // one replacement character per code point of the word
            const std::size_t points = eng::utf8::length(lw);
            std::string mask;
            for (std::size_t i = 0; i < points; ++i)
                mask += replacement;
            text.replace(pos, lw.size(), mask);
            low.replace(pos, lw.size(), std::string(mask.size(), '\0'));
            pos += mask.size();
        }
    }
    return text;
}

Reply SqliteService::Impl::chatPoll(const Caller& c, const Json& a) {
    std::int64_t cursor = a.contains("cursor") ? argInt(a, "cursor") : -1;
    const bool filter = a.value("filter", false);
    const std::string replacement = a.value("replacement", std::string("*"));
    // Each masked character becomes the replacement: a long one would multiply the reply.
    if (replacement.size() > kMaxMaskBytes)
        refuse("400", "bad parameter: replacement over " + std::to_string(kMaxMaskBytes) + " bytes");
    if (cursor < 0) {
        auto mx = db.prepare("SELECT COALESCE(MAX(id), 0) FROM chat_events");
        mx.step();
        return Reply::okWith({{"cursor", mx.integer(0)}, {"events", Json::array()}});
    }
    // One snapshot for the events and the newest id: read apart, an event committed between the two
    // would be skipped by the cursor and never delivered.
    sql::Transaction view(db, false);
    auto cur = db.prepare("SELECT channel, since FROM chat_members WHERE gamer_id=?");
    cur.bind(1, c.gamerId);
    std::string channel;
    std::int64_t since = 0;
    if (cur.step()) {
        channel = cur.text(0);
        since = cur.integer(1);
    }
    auto st =
        db.prepare("SELECT id, kind, sender, receiver, text, receiver_id FROM chat_events WHERE "
                   "((id>? AND ((channel=? AND channel<>'' AND id>=? AND kind IN ('chat','join','leave')) OR "
                   "(kind='whisper' AND (receiver_id=? OR sender_id=?)))) OR "
                   // Whispers the player has not read yet, from before this view of the chat.
                   "(kind='whisper' AND pending=1 AND receiver_id=?)) "
                   // Lines and whispers of the accounts the player blocked never reach it.
                   "AND NOT (kind IN ('chat','whisper') AND sender_id IN "
                   "(SELECT blocked_id FROM chat_blocks WHERE gamer_id=?)) "
                   "ORDER BY id LIMIT 200");
    st.bind(1, cursor)
        .bind(2, channel)
        .bind(3, since)
        .bind(4, c.gamerId)
        .bind(5, c.gamerId)
        .bind(6, c.gamerId)
        .bind(7, c.gamerId);
    Json events = Json::array();
    std::int64_t readTo = 0; // the last whisper to the player read here
    while (st.step()) {
        cursor = std::max(cursor, st.integer(0));
        if (st.text(1) == "whisper" && st.text(5) == c.gamerId) readTo = st.integer(0);
        std::string text = st.text(4);
        if (filter) text = maskWords(std::move(text), replacement);
        events.push_back(
            {{"kind", st.text(1)}, {"sender", st.text(2)}, {"receiver", st.text(3)}, {"text", text}});
    }
    // Events of other channels move the cursor too, so the next poll starts after them.
    auto mx = db.prepare("SELECT COALESCE(MAX(id), 0) FROM chat_events");
    mx.step();
    if (events.size() < 200) cursor = std::max(cursor, mx.integer(0));
    mx.reset();
    st.reset();
    cur.reset();
    view.commit();
    if (readTo > 0) {
        sql::Transaction read(db);
        db.prepare("UPDATE chat_events SET pending=0 WHERE kind='whisper' AND pending=1 AND receiver_id=? "
                   "AND id<=?")
            .bind(1, c.gamerId)
            .bind(2, readTo)
            .run();
        read.commit();
    }
    return Reply::okWith({{"cursor", cursor}, {"events", events}});
}

Reply SqliteService::Impl::chatUserExists(const Json& a) {
    auto st = db.prepare("SELECT 1 FROM accounts WHERE nickname=?");
    st.bind(1, argText(a, "nickname"));
    return Reply::okWith({{"exists", st.step()}});
}

} // namespace backend
