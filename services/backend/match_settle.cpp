// A match settled from what was played. A relay hands over its sealed record of each room's pairing
// (matchRecord, no player's session: the seal is the proof); the settlement of a relayed match then
// takes the caller's oldest record not yet settled for it, has the referee play it again and settles the
// caller's side of that verdict. A computer match is settled from the call log the player sends. A
// record is settled once for each of its players, a computer match's log once for its player.
#include <algorithm>

#include <sodium.h>

#include "services/backend/sqlite_impl.h"

namespace backend {

namespace {

// A match's log from the player: as large as a record may be.
constexpr std::size_t kMaxLogBytes = rooms::kMaxRecordBytes;

// Hashes the log's exact bytes with libsodium's unkeyed generic hash and returns lower-case hex.
// Equal texts always give the same string, which lets judgedSide use it as the key of a log in
// match_logs instead of keeping the log itself.
std::string logHash(const std::string& text) {
    unsigned char h[crypto_generichash_BYTES];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr,
                       0);
    // Two digits per byte plus the terminating zero that sodium_bin2hex writes: a 32-byte hash
    // needs 65 characters.
    char hex[sizeof h * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, h, sizeof h);
    return hex;
}

} // namespace

void SqliteService::Impl::createMatchRecordTables() {
    db.exec("CREATE TABLE IF NOT EXISTS match_records(record_id TEXT PRIMARY KEY, body TEXT NOT NULL, at "
            "BIGINT NOT NULL)");
    // One row per player of a record, so each side is settled on its own. An empty settled marks a
    // seat still open; judgedSide replaces it with the settlement's key or with "refused".
    db.exec("CREATE TABLE IF NOT EXISTS match_seats(record_id TEXT NOT NULL, gamer_id TEXT NOT NULL, player "
            "BIGINT NOT NULL, settled TEXT NOT NULL DEFAULT '', at BIGINT NOT NULL, PRIMARY KEY(record_id, "
            "gamer_id))");
    // Fits judgedSide's search: equality on gamer_id and settled, then the oldest by at.
    db.exec("CREATE INDEX IF NOT EXISTS match_seats_gamer ON match_seats(gamer_id, settled, at)");
    db.exec(
        "CREATE TABLE IF NOT EXISTS match_logs(gamer_id TEXT NOT NULL, log_hash TEXT NOT NULL, at BIGINT NOT "
        "NULL, PRIMARY KEY(gamer_id, log_hash))");
}

// Checks the seal, then the form, then the seats, and only then opens the transaction that stores
// the record with its two open seats. Nothing is settled here; that waits until a player's
// settlement reaches judgedSide.
Reply SqliteService::Impl::matchRecord(const Json& a) {
    if (!opt.recordKey) refuse("501", "this server takes no relay's records");
    const std::string text = argText(a, "record");
    const std::string seal = argText(a, "seal");
    // The seal covers the text as received, so it is checked before anything in the text is parsed
    // or believed.
    if (!netbase::sealHolds(text, seal, *opt.recordKey)) {
        log("refused a relay's record: its seal does not hold (forged or changed)");
        refuse("403", "forbidden: the record's seal does not hold", "BadSealException");
    }
    std::string error;
    const auto record = rooms::readRecord(text, error);
    if (!record) {
        log("refused a relay's record: " + error);
        refuse("400", "bad parameter: not a room record: " + error);
    }
    // Seats are found by gamer ID and keyed by record and gamer, so an empty ID could not be told
    // from another and the same ID twice would collide on the primary key.
    if (record->seats.size() != 2 || record->seats[0].second.empty() || record->seats[1].second.empty() ||
        record->seats[0].second == record->seats[1].second) {
        log("refused the relay's record " + record->id + ": not two signed-in players");
        refuse("400", "bad parameter: a record of two signed-in players");
    }
    // The record and both seats become visible together at the commit, so no settlement finds a
    // seat whose record is absent.
    sql::Transaction tx(db);
    {
        auto known = db.prepare("SELECT 1 FROM match_records WHERE record_id=?");
        known.bind(1, record->id);
        if (known.step()) {
            log("refused the relay's record " + record->id + ": handed over before");
            refuse("409", "this record was handed over before", "ConflictException");
        }
    }
    const std::int64_t at = nowMs();
    // The body is the received text, unchanged, because judgedSide parses it again with the same
    // readRecord.
    db.prepare("INSERT INTO match_records(record_id, body, at) VALUES(?, ?, ?)")
        .bind(1, record->id)
        .bind(2, text)
        .bind(3, at)
        .run();
    // The settled column is left to its default, the empty string, which makes both seats open.
    for (const auto& [player, gamer] : record->seats)
        db.prepare("INSERT INTO match_seats(record_id, gamer_id, player, at) VALUES(?, ?, ?, ?)")
            .bind(1, record->id)
            .bind(2, gamer)
            .bind(3, std::int64_t{player})
            .bind(4, at)
            .run();
    tx.commit();
    log("took the relay's record " + record->id + " of room " + record->room + " (" +
        std::to_string(record->calls.size()) + " calls)");
    return Reply::okWith({{"record", record->id}});
}

// Collects the levels the referee plays a side with, from the player's first toy row and first
// castle row by rid. A missing row, or an entry below 1, simply leaves its key out of the maps.
PlayerHoldings SqliteService::Impl::holdingsOf(const std::string& gamerId) {
    PlayerHoldings h;
    h.gamerId = gamerId;
    const TableDef& toys = *schema.table(kToy);
    std::vector<std::string> stems;
    // The constant keeps the query valid when no column pair is found, and it shifts every pair's
    // result index by one.
    std::string q = "SELECT 1";
    // A toy is recognised by a pair of columns sharing a stem: "AbLv" counts only if "AbCo" exists
    // too, and gives the stem "Ab". The size test keeps out a bare "Lv", whose stem would be
    // empty.
    for (const ColumnDef& col : toys.columns)
        if (col.name.size() > 2 && col.name.ends_with("Lv") &&
            toys.column(col.name.substr(0, col.name.size() - 2) + "Co")) {
            stems.push_back(col.name.substr(0, col.name.size() - 2));
            q += ", " + sql::ident(stems.back() + "Lv") + ", " + sql::ident(stems.back() + "Co");
        }
    {
        auto st =
            db.prepare(q + " FROM " + sql::ident(toys.sqlName()) + " WHERE owner=? ORDER BY rid LIMIT 1");
        st.bind(1, gamerId);
        // Column 0 is the constant, so stem i has its Lv at 2i+1 and its Co at 2i+2: stem 1 reads
        // columns 3 and 4. The level is taken only when Co is at least 1.
        if (st.step())
            for (std::size_t i = 0; i < stems.size(); ++i)
                if (st.integer(static_cast<int>(2 * i + 2)) >= 1)
                    h.toyLevels[stems[i]] = static_cast<int>(st.integer(static_cast<int>(2 * i + 1)));
    }
    // Column name first, then the key used in castleLevels; the two differ in more than case for
    // the last pair, so neither can be derived from the other.
    static constexpr std::array<std::pair<const char*, const char*>, 4> kRaces = {
        {{"Human", "HUMAN"}, {"Elf", "ELF"}, {"Undead", "UNDEAD"}, {"Goblin", "GOBLINE"}}};
    const TableDef& castles = *schema.table(kToyCastle);
    std::string columns;
    for (const auto& race : kRaces)
        columns += (columns.empty() ? "" : ", ") + sql::ident(race.first);
    auto st = db.prepare("SELECT " + columns + " FROM " + sql::ident(castles.sqlName()) +
                         " WHERE owner=? ORDER BY rid LIMIT 1");
    st.bind(1, gamerId);
    // No leading constant in this query, so race i is column i.
    if (st.step())
        for (std::size_t i = 0; i < kRaces.size(); ++i)
            if (const std::int64_t level = st.integer(static_cast<int>(i)); level >= 1)
                h.castleLevels[kRaces[i].second] = static_cast<int>(level);
    return h;
}

// Finds the caller's side of a replayed match, from a sent log or from the oldest open record.
// Either way the mark that prevents a second settlement is queued with runLater, not run here, so
// the caller has to go on to a further statement for it to be written. opt.referee must be set.
SideVerdict SqliteService::Impl::judgedSide(const Caller& c, const Json& a) {
    MatchReferee& referee = *opt.referee;
    if (a.contains("computer")) {
        const std::string text = argText(a, "computer");
        if (text.size() > kMaxLogBytes) refuse("413", "the match's log is too large");
        const std::string hash = logHash(text);
        auto used = db.prepare("SELECT 1 FROM match_logs WHERE gamer_id=? AND log_hash=?");
        used.bind(1, c.gamerId).bind(2, hash);
        if (used.step()) {
            log("refused the settlement of " + c.gamerId + ": a computer match's log sent again");
            refuse("409", "this match's log was settled before", "ConflictException");
        }
        const MatchVerdict v = referee.judgeComputer(text, holdingsOf(c.gamerId));
        // Refused before the hash is queued, so a log that does not hold leaves no row in
        // match_logs.
        if (!v.refusal.empty() || v.unsupported) {
            const std::string why = v.refusal.empty() ? std::string("not replayed") : v.refusal;
            log("refused the settlement of " + c.gamerId + ": the computer match's log: " + why);
            refuse("409", "the match's log does not hold: " + why, "MatchRefusedException");
        }
        // The columns are named in another order than in the table; the binds follow this list.
        // The primary key also stops a second insert of the same log for the same player.
        auto settled = db.prepare("INSERT INTO match_logs(log_hash, gamer_id, at) VALUES(?, ?, ?)");
        settled.bind(1, hash).bind(2, c.gamerId).bind(3, nowMs());
        db.runLater(std::move(settled)); // goes out with the settlement's next statement
        return v.side[0];
    }
    if (!a.value("relayed", false)) {
        log("refused the settlement of " + c.gamerId + ": a match's outcome named by the player alone");
        refuse("403", "forbidden: a match is settled from what was played", "HeldByServerException");
    }
    std::string recordId, body;
    int player = 0;
    {
        // Records are taken strictly oldest first, with record_id deciding between equal times.
        // The caller does not choose which one is settled.
        auto st =
            db.prepare("SELECT s.record_id, s.player, r.body FROM match_seats s JOIN match_records r ON "
                       "r.record_id=s.record_id WHERE s.gamer_id=? AND s.settled='' ORDER BY s.at, "
                       "s.record_id LIMIT 1" +
                       db.forUpdate());
        st.bind(1, c.gamerId);
        if (!st.step())
            refuse("409", "the relay's record of the match has not come yet", "RecordMissingException");
        recordId = st.text(0);
        player = static_cast<int>(st.integer(1));
        body = st.text(2);
    }
    std::string error;
    const auto record = rooms::readRecord(body, error);
    // The body passed readRecord before it was stored, so a failure now means damaged data, not a
    // bad request.
    if (!record) throw sql::Error("a kept record does not read: " + error, sql::Fault::Damaged);
    // The seats in the room's order: the first is red.
    auto order = record->seats;
    // Pairs sort by player number first: seats (1, "b"), (0, "a") become "a" at 0 and "b" at 1.
    // Only the copy is sorted; the record goes to the referee as it was read.
    std::sort(order.begin(), order.end());
    std::array<PlayerHoldings, 2> seats;
    // 2 means not found, since valid places are 0 and 1; it is tested before v.side is indexed.
    std::size_t mine = 2;
    for (std::size_t i = 0; i < order.size() && i < 2; ++i) {
        seats[i] = holdingsOf(order[i].second);
        if (order[i].first == player) mine = i;
    }
    const MatchVerdict v = referee.judgeRelayed(*record, seats);
    // Whatever the verdict, the record is this player's no more: a record that cannot be settled
    // would otherwise stand before every later match of the player's.
    auto seat = db.prepare("UPDATE match_seats SET settled=? WHERE record_id=? AND gamer_id=?");
    seat.bind(1, v.refusal.empty() && !v.unsupported ? argText(a, "key") : std::string("refused"))
        .bind(2, recordId)
        .bind(3, c.gamerId);
    db.runLater(std::move(seat)); // goes out with the settlement's next statement
    // Handed back as a verdict instead of through refuse(), unlike the computer branch, because
    // the seat's update is already queued and has to go out with the settlement.
    if (!v.refusal.empty() || v.unsupported || mine >= 2) {
        const std::string why = v.refusal.empty() ? std::string("not replayed") : v.refusal;
        log("refused the settlement of " + c.gamerId + " from the record " + recordId + ": " + why);
        return SideVerdict{"refused:" + why, {}};
    }
    return v.side[mine];
}

} // namespace backend
