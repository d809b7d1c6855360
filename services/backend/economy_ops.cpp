// The economy's server operations: a match's settlement, the level-up, the castle upgrade and
// unlock, the shop's chip bundles and tickets, the review reward. Each is one transaction that reads
// the player's holdings, prices and grants from the server's own charts, and writes the result; each
// carries a key the phone makes up once per action and sends again on every retry of it, so that a
// retry after a lost reply gets the first answer and changes nothing.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/date_time.h"
#include "services/backend/rating.h"
#include "services/backend/shop_rotation.h"
#include "services/backend/sqlite_impl.h"

namespace backend {

namespace {

constexpr std::size_t kMaxKeyBytes = 64;
// Answers are kept this long for retries; an action retried later than this is long settled.
constexpr std::int64_t kKeepAnswersMs = 7LL * 24 * 3600 * 1000;
constexpr int kTopToyLevel = 12;
constexpr int kMaxTicketsBought = 100;
constexpr int kOfferRentalHours = 3; // a rented toy bought in the shop
// The dearest slot lock opened at once (the game asks at most 900).
constexpr std::int64_t kMaxSlotPrice = 10000;

std::int64_t numberOf(const Json& cell) {
    const std::string t = cellText(cell);
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    return ec == std::errc{} && end == t.data() + t.size() ? n : -1;
}

// The columns of the castle row by race: its level, then its nine pieces.
struct RaceColumns {
    const char* name;
    char letter;
    const char* word; // the race as the deck and the public profile name it
};
constexpr std::array<RaceColumns, 4> kRaces = {
    {{"Human", 'h', "HUMAN"}, {"Elf", 'e', "ELF"}, {"Undead", 'u', "UNDEAD"}, {"Goblin", 'g', "GOBLINE"}}};

const RaceColumns& raceOf(const std::string& name) {
    for (const RaceColumns& r : kRaces)
        if (name == r.name || name == r.word) return r;
    refuse("400", "bad parameter: race must be Human, Elf, Undead or Goblin");
}

std::string pieceColumn(const RaceColumns& r, int i) {
    return std::string(1, r.letter) + "castle" + std::to_string(i + 1);
}

Json addOp(const std::string& column, std::int64_t v) {
    return {{"column", column}, {"op", "add"}, {"value", v}};
}
Json setOp(const std::string& column, const Value& v) {
    return {{"column", column}, {"op", "set"}, {"value", cellOf(v)}};
}

// What a settlement reads of the wallet row it locks: the rating and level it writes on, and the
// wallet it answers with.
const std::vector<std::string> kSettledWallet = {"thumbUp", "level", "money", "timeChip"};

} // namespace

void SqliteService::Impl::createServerOpTables() {
    db.exec("CREATE TABLE IF NOT EXISTS server_ops(gamer_id TEXT NOT NULL, op_key TEXT NOT NULL, op TEXT NOT "
            "NULL, request TEXT NOT NULL, answer TEXT NOT NULL, at BIGINT NOT NULL, PRIMARY KEY(gamer_id, "
            "op_key))");
    db.exec("CREATE INDEX IF NOT EXISTS server_ops_at ON server_ops(at)");
    // Each keyed call lets go of the player's own old answers: found by the player's time, not by
    // walking every answer the player has kept.
    db.exec("CREATE INDEX IF NOT EXISTS server_ops_gamer_at ON server_ops(gamer_id, at)");
}

sql::Stmt SqliteService::Impl::ownRowLock(const Caller& c, std::string_view table,
                                          const std::vector<std::string>& columns) {
    std::string q = "SELECT inDate";
    for (const std::string& col : columns)
        q += ", " + sql::ident(col);
    auto st = db.prepare(q + " FROM " + sql::ident(schema.table(table)->sqlName()) +
                         " WHERE owner=? ORDER BY rid LIMIT 1" + db.forUpdate());
    st.bind(1, c.gamerId);
    return st;
}

SqliteService::Impl::OwnRow SqliteService::Impl::lockOwnRow(const Caller& c, std::string_view table,
                                                            const std::vector<std::string>& columns,
                                                            sql::Stmt* alongside) {
    auto st = ownRowLock(c, table, columns);
    if (alongside) db.runTogether({&st, alongside});
    return readOwnRow(st, table, columns);
}

SqliteService::Impl::OwnRow SqliteService::Impl::readOwnRow(sql::Stmt& st, std::string_view table,
                                                            const std::vector<std::string>& columns) {
    const TableDef& t = *schema.table(table);
    if (!st.step()) refuse("404", "row not found: the player has no " + std::string(table) + " row");
    OwnRow row{&t, st.text(0), {}};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef* col = t.column(columns[i]);
        row.values.push_back(col && col->number ? Value{st.integer(static_cast<int>(i) + 1)}
                                                : Value{st.text(static_cast<int>(i) + 1)});
    }
    return row;
}

bool SqliteService::Impl::hasOwnRow(const Caller& c, std::string_view table) {
    auto st =
        db.prepare("SELECT 1 FROM " + sql::ident(schema.table(table)->sqlName()) + " WHERE owner=? LIMIT 1");
    st.bind(1, c.gamerId);
    return st.step();
}

Json SqliteService::Impl::chartRows(const char* chartNumColumn) {
    std::string chartId;
    {
        auto st = db.prepare("SELECT " + sql::ident(chartNumColumn) + " FROM " +
                             sql::ident(schema.table(kChartNum)->sqlName()) + " WHERE inDate=?");
        st.bind(1, chartNumRowId);
        if (st.step()) chartId = st.text(0);
    }
    Json rows = Json::array();
    auto st = db.prepare("SELECT row_json FROM charts WHERE chart_id=? ORDER BY idx");
    st.bind(1, chartId);
    while (st.step()) {
        Json row = Json::parse(st.text(0), nullptr, false);
        rows.push_back(row.is_discarded() ? Json::object() : std::move(row));
    }
    if (rows.empty()) {
        log(std::string("the chart of ") + chartNumColumn + " is missing");
        refuse("503", "the server's charts are not loaded", "ChartMissingException");
    }
    return rows;
}

void SqliteService::Impl::checkKnownCaller(const Caller& c, sql::Stmt& session) {
    std::optional<Caller> now;
    try {
        now = sessionCaller(c.sessionHash, session.step() ? &session : nullptr, 0);
    } catch (...) {
        std::lock_guard lock(memo);
        knownSessions.erase(c.sessionHash);
        throw;
    }
    if (now->gamerId == c.gamerId && now->nickname == c.nickname) return;
    std::lock_guard lock(memo);
    knownSessions.insert_or_assign(c.sessionHash, *now);
    throw StaleCaller{};
}

Reply SqliteService::Impl::keyedOperation(const Caller& c, const Json& a, const char* name,
                                          const std::function<Json()>& body,
                                          const std::vector<sql::Stmt*>& locks, bool unchecked) {
    std::string key;
    try {
        key = argText(a, "key");
        if (key.empty() || key.size() > kMaxKeyBytes) refuse("400", "bad parameter: key of 1 to 64 bytes");
    } catch (...) {
        if (unchecked) authenticateHash(c.sessionHash); // a caller not signed in hears that first
        throw;
    }
    Json request = a;
    request.erase("key");
    const std::string asked = std::string(name) + " " + request.dump();

    sql::Transaction tx(db);
    // The wallet row locked first: two calls of one player (on this server or another sharing the
    // store) are served one after the other, so the second sees the first's answer below. The key's
    // look-up goes out with the lock, after it, and the body's own locks after that: one round trip.
    {
        auto done = db.prepare("SELECT request, answer FROM server_ops WHERE gamer_id=? AND op_key=?" +
                               db.forUpdate());
        done.bind(1, c.gamerId).bind(2, key);
        if (locks.empty()) {
            lockOwnRow(c, kUserInfo, {}, &done);
        } else {
            auto session = db.prepare(authSql);
            session.bind(1, c.sessionHash);
            std::vector<sql::Stmt*> batch = {locks.front(), &done};
            batch.insert(batch.end(), locks.begin() + 1, locks.end());
            // The session's check first: it is judged before anything the locks found, and a refusal
            // rolls the transaction back, locks and all.
            if (unchecked) batch.insert(batch.begin(), &session);
            db.runTogether(batch);
            if (unchecked) checkKnownCaller(c, session);
        }
        if (done.step()) {
            if (done.text(0) != asked)
                refuse("409", "this key was used for another action", "ConflictException");
            Json answer = Json::parse(done.text(1), nullptr, false);
            if (answer.is_discarded()) throw sql::Error("a kept answer is not JSON", sql::Fault::Damaged);
            answer["repeat"] = true;
            return Reply::okWith(std::move(answer));
        }
    }
    Json answer = body();
    const std::int64_t at = nowMs();
    // Nothing reads these two before the commit: they go out with it.
    auto old = db.prepare("DELETE FROM server_ops WHERE gamer_id=? AND at<?");
    old.bind(1, c.gamerId).bind(2, at - kKeepAnswersMs);
    db.runLater(std::move(old));
    auto kept = db.prepare(
        "INSERT INTO server_ops(gamer_id, op_key, op, request, answer, at) VALUES(?, ?, ?, ?, ?, ?)");
    kept.bind(1, c.gamerId).bind(2, key).bind(3, name).bind(4, asked).bind(5, answer.dump()).bind(6, at);
    db.runLater(std::move(kept));
    tx.commit();
    answer["repeat"] = false;
    return Reply::okWith(std::move(answer));
}

Json SqliteService::Impl::walletJson(const Caller& c) {
    const OwnRow info = lockOwnRow(c, kUserInfo, {"money", "timeChip"});
    return {{"money", std::get<std::int64_t>(info.values[0])},
            {"timeChip", std::get<std::int64_t>(info.values[1])}};
}

// ---------------------------------------------------------------------------------------------
// a match's settlement: the outcome and the tickets earned as the board left them (until the
// server replays the match itself), everything else from the server's rows and rules.

Reply SqliteService::Impl::settleMatch(const Caller& c, const Json& a, bool unchecked) {
    // The three rows it writes, locked with the key's look-up in the order every settlement locks
    // them (the wallet row first, as every keyed call's); a retry that finds its kept answer has
    // locked them for nothing, which costs less than a round trip of their own.
    SettleLocks locks{ownRowLock(c, kUserInfo, kSettledWallet), ownRowLock(c, kUserTicket, {}),
                      ownRowLock(c, kUserWindow, {"MaxThumbUp"})};
    auto body = [&] {
        // A computer match brings its own log, so it is judged wherever a referee is. A relayed match is
        // judged from the relay's record, which only a store that takes records can ever receive: the
        // game's embedded back end has no relay handing it one, and settles relayed matches from the
        // players' word, as a network server without the record key does.
        if (opt.referee && (a.contains("computer") || opt.recordKey)) {
            const SideVerdict v = judgedSide(c, a);
            // A record the referee refused is settled as refused, so that it stands no more before the
            // player's later matches, and answered as such to every retry.
            if (v.outcome.starts_with("refused:")) return Json{{"refused", v.outcome.substr(8)}};
            return settleOutcome(c, a, v.outcome, v.earned, locks);
        }
        std::array<bool, 3> earned{};
        if (a.contains("earned")) {
            const Json& e = a["earned"];
            if (!e.is_array() || e.size() != 3) refuse("400", "bad parameter: earned takes three flags");
            for (std::size_t k = 0; k < 3; ++k) {
                if (!e[k].is_boolean()) refuse("400", "bad parameter: earned takes three flags");
                earned[k] = e[k].get<bool>();
            }
        }
        return settleOutcome(c, a, argText(a, "outcome"), earned, locks);
    };
    Reply r =
        keyedOperation(c, a, op::kSettleMatch, body, {&locks.info, &locks.ticket, &locks.window}, unchecked);
    if (r.ok() && r.json.contains("refused"))
        return Reply::fail("409",
                           "the match cannot be settled from what was played: " + cellText(r.json["refused"]),
                           "MatchRefusedException");
    return r;
}

Json SqliteService::Impl::settleOutcome(const Caller& c, const Json& a, const std::string& outcome,
                                        const std::array<bool, 3>& earned, SettleLocks& locks) {
    {
        // "left": the opponent left the card game before the battle, counted a win.
        if (outcome != "win" && outcome != "lose" && outcome != "draw" && outcome != "left")
            refuse("400", "bad parameter: outcome must be win, lose, draw or left");
        const bool won = outcome == "win" || outcome == "left";
        static constexpr std::array<const char*, 3> kKinds = {"bronz", "silver", "gold"};
        static constexpr std::array<const char*, 3> kChecks = {"checkBronz", "checkSilver", "checkGold"};
        // The three rows were locked with the key's look-up; the updates go out with the next
        // statement or with the commit, each failing there if it changed nothing, so that a refusal
        // leaves nothing of the settlement.
        const bool anyEarned = earned[0] || earned[1] || earned[2];
        const OwnRow info = readOwnRow(locks.info, kUserInfo, kSettledWallet);
        const std::string ticketRow =
            anyEarned ? readOwnRow(locks.ticket, kUserTicket, {}).id : std::string();
        const OwnRow window = readOwnRow(locks.window, kUserWindow, {"MaxThumbUp"});
        const int old = static_cast<int>(std::get<std::int64_t>(info.values[0]));
        const RatingChange rated = rateMatch(old, outcome == "win"    ? kWinThumbs
                                                  : outcome == "left" ? kLeftThumbs
                                                  : outcome == "lose" ? kLoseThumbs
                                                                      : 0);

        Json tickets = Json::array();
        for (std::size_t k = 0; k < 3; ++k)
            if (earned[k]) {
                tickets.push_back(addOp(kChecks[k], rated.tier));
                tickets.push_back(addOp(kKinds[k], rated.tier));
            }
        if (!tickets.empty())
            applyUpdate(c, *schema.table(kUserTicket), ticketRow, tickets, nullptr, nullptr, true);
        applyUpdate(c, *info.table, info.id,
                    Json::array({setOp("thumbUp", Value{std::int64_t{rated.rating}}),
                                 addOp("timeChip", rated.timeChips)}),
                    nullptr, nullptr, true);

        // The public profile: the record and rating from the above, the deck and race shown as the
        // player chose them, each slot's level and the castle's level read from the player's rows.
        Json ops =
            Json::array({setOp("level", info.values[1]), setOp("thumbUp", Value{std::int64_t{rated.rating}}),
                         addOp(won                 ? "win"
                               : outcome == "lose" ? "loose"
                                                   : "draw",
                               1)});
        if (rated.rating > std::get<std::int64_t>(window.values[0]))
            ops.push_back(setOp("MaxThumbUp", Value{std::int64_t{rated.rating}}));
        for (std::size_t k = 0; k < 3; ++k)
            if (earned[k]) ops.push_back(addOp(kKinds[k], 1));
        // The race shown, when the player has it unlocked; a race not unlocked is left as it was (the
        // settlement is not lost over what the profile shows).
        const std::string shownRace = a.contains("race") ? argText(a, "race") : std::string();
        const RaceColumns* shown = nullptr;
        for (const RaceColumns& r : kRaces)
            if (shownRace == r.name || shownRace == r.word) shown = &r;
        if (!shownRace.empty() && !shown)
            log("settlement of " + c.gamerId + ": no race " + shownRace + " to show");
        if (shown && hasOwnRow(c, kToyCastle)) {
            const RaceColumns& race = *shown;
            const OwnRow castle = lockOwnRow(c, kToyCastle, {race.name});
            const std::int64_t level = std::get<std::int64_t>(castle.values[0]);
            if (level >= 1) {
                ops.push_back(setOp("castle", Value{argText(a, "race")}));
                ops.push_back(setOp("castleLV", Value{level}));
            } else {
                log("settlement of " + c.gamerId + ": race " + race.name + " shown but not unlocked");
            }
        }
        applyUpdate(c, *schema.table(kUserWindow), window.id, ops, nullptr, nullptr, true);
        // The deck shown: only toys the player holds, each at the level the toy row has. A deck of no
        // slots shows nothing new.
        const bool deckShown = a.contains("deck") && !(a["deck"].is_array() && a["deck"].empty());
        if (deckShown && hasOwnRow(c, kToy)) setShownDeck(c, a["deck"], window.id);

        Json answer = {{"outcome", outcome},
                       {"rating", rated.rating},
                       {"ratingBefore", old},
                       {"tier", rated.tier},
                       {"timeChips", rated.timeChips},
                       {"tickets", rated.tier},
                       {"earned", Json::array({earned[0], earned[1], earned[2]})},
                       // The wallet as the commit leaves it: the update adds the chips or is refused.
                       {"money", std::get<std::int64_t>(info.values[2])},
                       {"timeChip", std::get<std::int64_t>(info.values[3]) + rated.timeChips}};
        return answer;
    }
}

void SqliteService::Impl::setShownDeck(const Caller& c, const Json& deck, const std::string& windowRow) {
    static constexpr std::array<const char*, 8> kSlots = {"first", "second", "third",   "fourth",
                                                          "fifth", "sixth",  "seventh", "eighth"};
    if (!deck.is_array() || deck.size() > kSlots.size())
        refuse("400", "bad parameter: deck of up to 8 slots");
    std::vector<std::string> columns;
    for (const Json& slot : deck) {
        const std::string name = argText(slot, "name");
        const std::string column = (name == "Matthew" ? std::string("Mattew") : name);
        if (!schema.table(kToy)->column(column + "Co")) refuse("400", "bad parameter: no toy " + name);
        columns.push_back(column + "Co");
        columns.push_back(column + "Lv");
    }
    const OwnRow toys = lockOwnRow(c, kToy, columns);
    Json ops = Json::array();
    for (std::size_t i = 0; i < deck.size(); ++i) {
        if (std::get<std::int64_t>(toys.values[2 * i]) < 1) {
            log("deck of " + c.gamerId + ": " + argText(deck[i], "name") + " shown but not owned");
            continue; // the slot keeps what it showed
        }
        const std::string slot = kSlots[i];
        ops.push_back(setOp(slot + "Slot", Value{argText(deck[i], "name")}));
        ops.push_back(setOp(slot + "Lv", toys.values[2 * i + 1]));
        if (deck[i].contains("tag")) ops.push_back(setOp(slot + "Tag", Value{argText(deck[i], "tag")}));
    }
    if (!ops.empty()) applyUpdate(c, *schema.table(kUserWindow), windowRow, ops);
}

// ---------------------------------------------------------------------------------------------
// a toy's level-up: the price of every step from the stored level, from the toy chart.

Reply SqliteService::Impl::levelUp(const Caller& c, const Json& a) {
    return keyedOperation(c, a, op::kLevelUp, [&] {
        const std::string name = argText(a, "toy");
        const std::int64_t to = argInt(a, "to");
        // Matthew's columns are spelled "Mattew", its chart rows "Matthew": either name is taken.
        const std::string column = name == "Matthew" ? std::string("Mattew") : name;
        const auto chartIt =
            std::find(kChartToys.begin(), kChartToys.end(), name == "Mattew" ? std::string("Matthew") : name);
        if (chartIt == kChartToys.end() || !schema.table(kToy)->column(column + "Lv"))
            refuse("400", "bad parameter: not a toy that can rise");
        const OwnRow toy = lockOwnRow(c, kToy, {column + "Lv", column + "Co"});
        const std::int64_t from = std::get<std::int64_t>(toy.values[0]);
        const std::int64_t copies = std::get<std::int64_t>(toy.values[1]);
        if (a.contains("from") && argInt(a, "from") != from)
            refuse("409", "the toy's level has changed", "ConditionFailedException");
        if (copies < 1) refuse("403", "forbidden: the player does not own the toy", "NotOwnedException");
        if (to <= from || to > kTopToyLevel)
            refuse("400", "bad parameter: the level must rise, to 12 at most");
        const Json rows = chartRows("ToyCharacterDynamic");
        const std::size_t base = static_cast<std::size_t>(chartIt - kChartToys.begin()) * kTopToyLevel;
        std::int64_t needCard = 0, needTime = 0;
        for (std::int64_t l = from; l < to; ++l) {
            const std::size_t i = base + static_cast<std::size_t>(l - 1);
            if (i >= rows.size()) refuse("503", "the toy chart is short", "ChartMissingException");
            const std::int64_t card = numberOf(rows[i].value("count", Json())),
                               time = numberOf(rows[i].value("needTime", Json()));
            if (card < 0 || time < 0) refuse("503", "the toy chart is damaged", "ChartMissingException");
            needCard += card;
            needTime += time;
        }
        const OwnRow info = lockOwnRow(c, kUserInfo, {"timeChip"});
        if (std::get<std::int64_t>(info.values[0]) < needTime)
            refuse("400", "not enough time chips", "LackOfTimeChip");
        if (copies < needCard) refuse("400", "not enough copies", "LackOfToy");
        applyUpdate(c, *toy.table, toy.id,
                    Json::array({addOp(column + "Co", -needCard), setOp(column + "Lv", Value{to})}));
        applyUpdate(c, *info.table, info.id, Json::array({addOp("timeChip", -needTime)}));
        Json answer = {{"toy", name},          {"from", from},
                       {"level", to},          {"copies", copies - needCard},
                       {"needCard", needCard}, {"needTime", needTime}};
        answer.update(walletJson(c));
        return answer;
    });
}

// ---------------------------------------------------------------------------------------------
// a castle's upgrade (level L to L + 1 for L of every piece) or unlock (0 to 1 for one of each), the
// time chips from the castle chart's row of that race and level.

Reply SqliteService::Impl::castleUpgrade(const Caller& c, const Json& a) {
    return keyedOperation(c, a, op::kCastleUpgrade, [&] {
        const RaceColumns& race = raceOf(argText(a, "race"));
        std::vector<std::string> columns = {race.name};
        for (int i = 0; i < 9; ++i)
            columns.push_back(pieceColumn(race, i));
        const OwnRow castle = lockOwnRow(c, kToyCastle, columns);
        const std::int64_t from = std::get<std::int64_t>(castle.values[0]);
        if (a.contains("from") && argInt(a, "from") != from)
            refuse("409", "the castle's level has changed", "ConditionFailedException");
        std::int64_t price = -1;
        bool top = true;
        for (const Json& row : chartRows("ToyCastle")) {
            if (cellText(row.value("race", Json())) != race.name) continue;
            const std::int64_t level = numberOf(row.value("level", Json()));
            if (level == from) price = numberOf(row.value("needTime", Json()));
            if (level == from + 1) top = false;
        }
        if (top || price < 0) refuse("400", "bad parameter: the castle is at its top level", "TopLevel");
        const std::int64_t each = from == 0 ? 1 : from;
        Json ops = Json::array();
        for (int i = 0; i < 9; ++i) {
            if (std::get<std::int64_t>(castle.values[static_cast<std::size_t>(i) + 1]) < each)
                refuse(from == 0 ? "403" : "400", "not enough pieces", "LackOfPiece");
            ops.push_back(addOp(pieceColumn(race, i), -each));
        }
        const OwnRow info = lockOwnRow(c, kUserInfo, {"timeChip"});
        if (std::get<std::int64_t>(info.values[0]) < price)
            refuse("400", "not enough time chips", "LackOfTimeChip");
        ops.push_back(setOp(race.name, Value{from + 1}));
        applyUpdate(c, *castle.table, castle.id, ops);
        applyUpdate(c, *info.table, info.id, Json::array({addOp("timeChip", -price)}));
        Json pieces = Json::array();
        for (int i = 0; i < 9; ++i)
            pieces.push_back(std::get<std::int64_t>(castle.values[static_cast<std::size_t>(i) + 1]) - each);
        Json answer = {{"race", race.name},  {"from", from},      {"level", from + 1},
                       {"piecesEach", each}, {"needTime", price}, {"pieces", std::move(pieces)}};
        answer.update(walletJson(c));
        return answer;
    });
}

// ---------------------------------------------------------------------------------------------
// the shop's products bought with money: time-chip bundles and tickets, priced by the shop chart.

Reply SqliteService::Impl::buyProduct(const Caller& c, const Json& a) {
    return keyedOperation(c, a, op::kBuyProduct, [&] {
        const std::string product = argText(a, "product");
        const std::int64_t count = a.contains("count") ? argInt(a, "count") : 1;
        struct Sold {
            const char* product;
            const char* table;
            const char* column;
        };
        static constexpr std::array<Sold, 6> kSold = {{{"TimeAtm", "userInfo", "timeChip"},
                                                       {"TimeBag", "userInfo", "timeChip"},
                                                       {"TimeChip", "userInfo", "timeChip"},
                                                       {"SilverTicket", "userTicket", "silver"},
                                                       {"GoldenTicket", "userTicket", "gold"},
                                                       {"BronzeTicket", "userTicket", "bronz"}}};
        const Sold* sold = nullptr;
        for (const Sold& s : kSold)
            if (product == s.product) sold = &s;
        if (!sold) refuse("404", "product not sold for money", "ProductNotSold");
        if (count < 1 || count > kMaxTicketsBought) refuse("400", "bad limit: 1 to 100 at once");
        std::int64_t value = -1, price = -1;
        for (const Json& row : chartRows("ShopInfo"))
            if (cellText(row.value("product", Json())) == product) {
                value = numberOf(row.value("productValue", Json()));
                price = numberOf(row.value("productPurchase", Json()));
            }
        if (value <= 0 || price < 0) refuse("404", "product not sold for money", "ProductNotSold");
        const OwnRow info = lockOwnRow(c, kUserInfo, {"money"});
        if (std::get<std::int64_t>(info.values[0]) < price * count)
            refuse("400", "not enough money", "LackOfMoney");
        applyUpdate(c, *info.table, info.id, Json::array({addOp("money", -price * count)}));
        const OwnRow goods = lockOwnRow(c, sold->table, {});
        applyUpdate(c, *goods.table, goods.id, Json::array({addOp(sold->column, value * count)}));
        Json answer = {{"product", product},
                       {"count", count},
                       {"price", price * count},
                       {"column", sold->column},
                       {"granted", value * count}};
        answer.update(walletJson(c));
        const OwnRow tickets = lockOwnRow(c, kUserTicket, {"gold", "silver", "bronz"});
        answer["gold"] = std::get<std::int64_t>(tickets.values[0]);
        answer["silver"] = std::get<std::int64_t>(tickets.values[1]);
        answer["bronz"] = std::get<std::int64_t>(tickets.values[2]);
        return answer;
    });
}

// ---------------------------------------------------------------------------------------------
// the review reward: paid once per account, whatever the key.

Reply SqliteService::Impl::reviewReward(const Caller& c, const Json& a) {
    return keyedOperation(c, a, op::kReviewReward, [&] {
        const OwnRow info = lockOwnRow(c, kUserInfo, {"reviewReward"});
        if (std::get<std::int64_t>(info.values[0]) != 0)
            refuse("409", "the review reward was paid already", "AlreadyPaid");
        applyUpdate(
            c, *info.table, info.id,
            Json::array({setOp("reviewReward", Value{std::int64_t{1}}), addOp("money", kReviewRewardMoney)}));
        Json answer = {{"paid", kReviewRewardMoney}};
        answer.update(walletJson(c));
        return answer;
    });
}

// ---------------------------------------------------------------------------------------------
// opening a ticket slot's lock at once. The lock runs on the phone, so the price the phone works out
// from the time left is taken as asked: it only ever takes money, never more than the dearest slot,
// and never below 0.

Reply SqliteService::Impl::openSlot(const Caller& c, const Json& a) {
    return keyedOperation(c, a, op::kOpenSlot, [&] {
        const std::int64_t price = argInt(a, "price");
        if (price < 0 || price > kMaxSlotPrice) refuse("400", "bad parameter: a slot's price");
        const OwnRow info = lockOwnRow(c, kUserInfo, {"money"});
        if (std::get<std::int64_t>(info.values[0]) < price) refuse("400", "not enough money", "LackOfMoney");
        applyUpdate(c, *info.table, info.id, Json::array({addOp("money", -price)}));
        Json answer = {{"paid", price}};
        answer.update(walletJson(c));
        return answer;
    });
}

// ---------------------------------------------------------------------------------------------
// the rotating offer shop. Each player's six offers of a period (shop_rotation.h) are drawn once, on
// the server, from the slot's draw table of the day, and kept: every later look in that period sees
// the same offers, and a purchase is checked against them.

void SqliteService::Impl::createShopTables() {
    db.exec(
        "CREATE TABLE IF NOT EXISTS shop_offers(gamer_id TEXT NOT NULL, period BIGINT NOT NULL, slot "
        "BIGINT NOT NULL, stuff TEXT NOT NULL, currency TEXT NOT NULL, cost BIGINT NOT NULL, count BIGINT "
        "NOT NULL, sold BIGINT NOT NULL DEFAULT 0, PRIMARY KEY(gamer_id, period, slot))");
}

Json SqliteService::Impl::drawShopOffer(int slot) {
    std::string drawId;
    {
        auto st = db.prepare("SELECT " + sql::ident(kShopOfferTables[static_cast<std::size_t>(slot - 1)]) +
                             " FROM " + sql::ident(schema.table(kChartNum)->sqlName()) + " WHERE inDate=?");
        st.bind(1, chartNumRowId);
        if (st.step()) drawId = st.text(0);
    }
    std::vector<std::uint64_t> cumulative;
    std::vector<Json> rows;
    std::uint64_t total = 0;
    {
        auto st = db.prepare("SELECT weight, row_json FROM draws WHERE draw_id=? ORDER BY idx");
        st.bind(1, drawId);
        while (st.step()) {
            total += static_cast<std::uint64_t>(st.integer(0));
            cumulative.push_back(total);
            rows.push_back(Json::parse(st.text(1), nullptr, false));
        }
    }
    const TableDef& goods = *schema.table(slot <= 3 ? kToy : kToyCastle);
    std::lock_guard lock(memo);
    for (int attempt = 0; total > 0 && attempt < kShopTriesPerTable; ++attempt) {
        const std::uint64_t pick = rng() % total;
        const Json& row = rows[static_cast<std::size_t>(
            std::upper_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin())];
        if (!row.is_object()) continue;
        const std::string stuff = cellText(row.value("name", Json()));
        const bool money = static_cast<int>(rng() % 100) < kShopMoneyShareOf100;
        const std::int64_t cost = numberOf(row.value(money ? "cost" : "timeChip", Json()));
        const std::int64_t count = numberOf(row.value("count", Json()));
        // A card naming nothing the player can hold, or without a positive price and count, is no offer.
        if (stuff.empty() || cost <= 0 || count <= 0 || !goods.column(slot <= 3 ? stuff + "Co" : stuff))
            continue;
        return {
            {"stuff", stuff}, {"currency", money ? "money" : "timeChip"}, {"cost", cost}, {"count", count}};
    }
    return {{"stuff", ""}, {"currency", "money"}, {"cost", 0}, {"count", 0}};
}

Json SqliteService::Impl::shopOffersOf(const Caller& c, std::int64_t period) {
    const auto read = [&] {
        Json offers = Json::array();
        auto st =
            db.prepare("SELECT slot, stuff, currency, cost, count, sold FROM shop_offers WHERE gamer_id=? "
                       "AND period=? ORDER BY slot");
        st.bind(1, c.gamerId).bind(2, period);
        while (st.step())
            offers.push_back({{"slot", st.integer(0)},
                              {"stuff", st.text(1)},
                              {"currency", st.text(2)},
                              {"cost", st.integer(3)},
                              {"count", st.integer(4)},
                              {"sold", st.integer(5) != 0}});
        return offers;
    };
    Json offers = read();
    if (offers.size() == static_cast<std::size_t>(kShopOfferCount)) return offers;
    db.prepare("DELETE FROM shop_offers WHERE gamer_id=? AND period<?")
        .bind(1, c.gamerId)
        .bind(2, period)
        .run();
    for (int slot = 1; slot <= kShopOfferCount; ++slot) {
        const Json o = drawShopOffer(slot);
        // Another server sharing the store may have drawn this period first: its offers stand.
        db.prepare(
              "INSERT INTO shop_offers(gamer_id, period, slot, stuff, currency, cost, count) VALUES(?, ?, "
              "?, ?, ?, ?, ?) ON CONFLICT(gamer_id, period, slot) DO NOTHING")
            .bind(1, c.gamerId)
            .bind(2, period)
            .bind(3, std::int64_t{slot})
            .bind(4, o["stuff"].get<std::string>())
            .bind(5, o["currency"].get<std::string>())
            .bind(6, o["cost"].get<std::int64_t>())
            .bind(7, o["count"].get<std::int64_t>())
            .run();
    }
    return read();
}

Reply SqliteService::Impl::shopOffers(const Caller& c) {
    sql::Transaction tx(db);
    lockOwnRow(c, kUserInfo, {});
    const std::int64_t period = shopPeriodOf(nowMs());
    Json offers = shopOffersOf(c, period);
    tx.commit();
    return Reply::okWith({{"offers", std::move(offers)},
                          {"changedAt", iso(shopPeriodStart(period))},
                          {"changesAt", iso(shopPeriodStart(period + 1))}});
}

// A rotating offer bought as the window showed it: the slot's offer of the player's current period,
// at its count and price in its currency; anything else was changed meanwhile (a new period began) or
// made up, and is refused "409", as is an offer bought before. A rented toy's rental runs 3 hours
// longer, from its stored end.
Reply SqliteService::Impl::buyOffer(const Caller& c, const Json& a) {
    return keyedOperation(c, a, op::kBuyOffer, [&] {
        const std::int64_t slot = argInt(a, "slot");
        if (slot < 1 || slot > kShopOfferCount) refuse("400", "bad parameter: slot 1 to 6");
        const std::string stuff = argText(a, "stuff"), currency = argText(a, "currency");
        if (currency != "money" && currency != "timeChip") refuse("400", "bad parameter: currency");
        const std::int64_t count = argInt(a, "count"), cost = argInt(a, "cost");
        const std::int64_t period = shopPeriodOf(nowMs());
        const Json offers = shopOffersOf(c, period);
        const Json& offer = offers.at(static_cast<std::size_t>(slot - 1));
        if (offer["stuff"] != stuff || offer["currency"] != currency || offer["cost"] != cost ||
            offer["count"] != count || stuff.empty()) {
            log("refused the offer " + stuff + " of slot " + std::to_string(slot) + " to " + c.gamerId +
                ": not the slot's offer now");
            refuse("409", "the offer has changed", "OfferChanged");
        }
        if (offer["sold"].get<bool>()) refuse("409", "this offer was bought already", "SoldOut");
        db.prepare("UPDATE shop_offers SET sold=1 WHERE gamer_id=? AND period=? AND slot=?")
            .bind(1, c.gamerId)
            .bind(2, period)
            .bind(3, slot)
            .run();
        const bool toy = slot <= 3;
        const TableDef& goodsTable = *schema.table(toy ? kToy : kToyCastle);
        const std::string column = toy ? stuff + "Co" : stuff;
        const OwnRow info = lockOwnRow(c, kUserInfo, {currency});
        if (std::get<std::int64_t>(info.values[0]) < cost)
            refuse("400", currency == "money" ? "not enough money" : "not enough time chips",
                   currency == "money" ? "LackOfMoney" : "LackOfTimeChip");
        applyUpdate(c, *info.table, info.id, Json::array({addOp(currency, -cost)}));
        const std::string rentalColumn = "send" + stuff + "Time";
        const bool timed = toy && goodsTable.column(rentalColumn);
        OwnRow goods =
            timed ? lockOwnRow(c, kToy, {column, rentalColumn}) : lockOwnRow(c, goodsTable.name, {column});
        Json ops = Json::array({addOp(column, count)});
        std::string rentalEnd;
        if (timed) {
            const eng::DateTime now = std::chrono::floor<std::chrono::seconds>(
                std::chrono::system_clock::time_point(std::chrono::milliseconds(nowMs())));
            const std::string stored = std::get<std::string>(goods.values[1]);
            eng::DateTime from = now;
            if (!eng::isNoDateTime(stored))
                if (std::optional<eng::DateTime> end = eng::parseDateTime(stored); end && *end > now)
                    from = *end;
            rentalEnd = eng::formatDateTime(from + std::chrono::hours(kOfferRentalHours));
            ops.push_back(setOp(rentalColumn, Value{rentalEnd}));
        }
        applyUpdate(c, goodsTable, goods.id, ops);
        Json answer = {{"slot", slot},
                       {"stuff", stuff},
                       {"column", column},
                       {"held", std::get<std::int64_t>(goods.values[0]) + count},
                       {"rentalEnd", rentalEnd}};
        answer.update(walletJson(c));
        return answer;
    });
}

} // namespace backend
