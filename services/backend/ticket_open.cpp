// The ticket opening of the embedded service: the server draws from its own ticket tables and grants
// what it drew in the same transaction that spends the tickets, so what a player gets is never chosen
// by the phone.
//
// Each opening carries a key the phone makes up once per opening and sends again on every retry of it.
// The first call with a key spends and grants and keeps its answer; a later call with the same key
// (a retry after a lost reply, from this server or another sharing the store) gets that same answer
// and changes nothing.
#include <algorithm>
#include <array>
#include <charconv>

#include "engine/date_time.h"
#include "services/backend/sqlite_impl.h"

namespace backend {

namespace {

// What one drawn row may grant; a row outside these is left out (the tables are ours, but a bad edit
// of one must not hand out a fortune).
constexpr std::int64_t kMaxRowCount = 1000;
constexpr std::int64_t kMaxRowTimeChips = 100000;
constexpr std::int64_t kMaxRentalHours = 24 * 30;
constexpr int kMaxTicketsPerOpening = 10;

struct Kind {
    const char* name;      // the "userTicket" column and the request's kind
    const char* drawTable; // the "chartNum" column naming the kind's draw table
};
constexpr std::array<Kind, 3> kKinds = {
    {{"gold", "GoldTicket"}, {"silver", "SilverTicket"}, {"bronz", "BronzTicket"}}};

const Kind& kindOf(const std::string& name) {
    for (const Kind& k : kKinds)
        if (name == k.name) return k;
    refuse("400", "bad parameter: kind must be gold, silver or bronz");
}

std::optional<std::int64_t> cellNumber(const Json& row, const char* key) {
    if (!row.contains(key)) return std::nullopt;
    const std::string t = cellText(row[key]);
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return n;
}

struct Granted {
    std::string name;
    bool piece = false;
    std::int64_t count = 0, chips = 0, hours = 0;
};

} // namespace

// The answers of openings are kept with every keyed operation's (server_ops). A store from before kept
// them in a table of their own: they move over, asked as the same opening asks now, so that a retry
// of one made before still gets its answer.
void SqliteService::Impl::moveTicketAnswers() {
    // Stopped between the two, the next start moves what is left again: a moved answer is kept once.
    // ("WHERE" before "ON CONFLICT": SQLite would read the clause as a join's otherwise.)
    if (db.columnsOf("ticket_openings").empty()) return;
    db.exec("INSERT INTO server_ops(gamer_id, op_key, op, request, answer, at) SELECT gamer_id, open_key, "
            "'openTickets', 'openTickets {\"count\":' || CAST(tickets AS TEXT) || ',\"kind\":\"' || kind || "
            "'\"}', answer, at FROM ticket_openings WHERE 1=1 ON CONFLICT DO NOTHING");
    db.exec("DROP TABLE ticket_openings");
}

Reply SqliteService::Impl::openTickets(const Caller& c, const Json& a) {
    const Kind& kind = kindOf(argText(a, "kind"));
    const std::int64_t count = argInt(a, "count");
    if (count < 1 || count > kMaxTicketsPerOpening) refuse("400", "bad limit: 1 to 10 tickets");
    // One opening under one key: a retry gets its answer again (keyedOperation).
    return keyedOperation(c, a, op::kOpenTickets, [&] { return openTicketsOnce(c, kind.name, count); });
}

Json SqliteService::Impl::openTicketsOnce(const Caller& c, const std::string& kindName, std::int64_t count) {
    const Kind& kind = kindOf(kindName);
    // The player's own rows, locked until the grant is written.
    const auto ownRow = [&](std::string_view table, const std::string& columns) {
        const TableDef& t = *schema.table(table);
        auto st = db.prepare("SELECT inDate" + columns + " FROM " + sql::ident(t.sqlName()) +
                             " WHERE owner=?" + db.forUpdate());
        st.bind(1, c.gamerId);
        if (!st.step()) refuse("404", "row not found: the player has no " + std::string(table) + " row");
        return st;
    };
    std::string ticketRow;
    std::int64_t held = 0;
    {
        auto st = ownRow(kUserTicket, ", " + sql::ident(kind.name));
        ticketRow = st.text(0);
        held = st.integer(1);
    }

    if (held < count) refuse("409", "not enough tickets", "NotEnoughTicketsException");

    // The kind's draw table, as the shared chart-id row publishes it.
    std::string drawId;
    {
        const TableDef& t = *schema.table(kChartNum);
        auto st = db.prepare("SELECT " + sql::ident(kind.drawTable) + " FROM " + sql::ident(t.sqlName()) +
                             " WHERE inDate=?");
        st.bind(1, chartNumRowId);
        if (st.step()) drawId = st.text(0);
    }
    Reply drawn = draw(Json{{"drawId", drawId}, {"count", count}});

    const TableDef& toyTable = *schema.table(kToy);
    const TableDef& castleTable = *schema.table(kToyCastle);
    std::vector<Granted> rows;
    Json skipped = Json::array();
    for (const Json& e : drawn.json.at("elements")) {
        Granted g;
        g.name = cellText(e.value("name", Json()));
        g.piece = cellText(e.value("grade", Json())) == "castle";
        // An item is granted into its holding column; a name without one is no item of this game.
        const ColumnDef* col = g.piece ? castleTable.column(g.name) : toyTable.column(g.name + "Co");
        const std::optional<std::int64_t> n = cellNumber(e, "count"), chips = cellNumber(e, "timeChip"),
                                          hours = cellNumber(e, "time");
        if (!col || !col->holding || !n || *n < 1 || *n > kMaxRowCount || !chips || *chips < 0 ||
            *chips > kMaxRowTimeChips) {
            skipped.push_back(g.name);
            continue;
        }
        g.count = *n;
        g.chips = *chips;
        // Hours only mean something for a rented toy; elsewhere the copies are granted without them.
        if (!g.piece && toyTable.column("send" + g.name + "Time"))
            g.hours = std::clamp<std::int64_t>(hours.value_or(0), 0, kMaxRentalHours);
        rows.push_back(std::move(g));
    }
    if (rows.empty()) {
        log("ticket draw " + drawId + " gave nothing to grant");
        refuse("422", "the draw gave nothing to grant: nothing was spent", "EmptyDrawException");
    }

    // The grant: copies and pieces added, chips added, rentals extended from the stored end (or from
    // now when none runs), the tickets spent.
    const eng::DateTime now = std::chrono::floor<std::chrono::seconds>(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(nowMs())));
    Json toyOps = Json::array(), castleOps = Json::array(), rentals = Json::array();
    std::int64_t chipsTotal = 0;
    std::vector<std::pair<std::string, std::int64_t>> hoursByToy;
    for (const Granted& g : rows) {
        chipsTotal += g.chips;
        (g.piece ? castleOps : toyOps)
            .push_back({{"column", g.piece ? g.name : g.name + "Co"}, {"op", "add"}, {"value", g.count}});
        if (g.hours <= 0) continue;
        auto it = std::find_if(hoursByToy.begin(), hoursByToy.end(),
                               [&](const auto& h) { return h.first == g.name; });
        if (it == hoursByToy.end())
            hoursByToy.emplace_back(g.name, g.hours);
        else
            it->second += g.hours;
    }
    std::string toyRow;
    {
        std::string columns;
        for (const auto& [toy, hours] : hoursByToy)
            columns += ", " + sql::ident("send" + toy + "Time");
        auto st = ownRow(kToy, columns);
        toyRow = st.text(0);
        for (std::size_t i = 0; i < hoursByToy.size(); ++i) {
            const auto& [toy, hours] = hoursByToy[i];
            const std::string stored = st.text(static_cast<int>(i) + 1);
            eng::DateTime from = now;
            if (!eng::isNoDateTime(stored))
                if (std::optional<eng::DateTime> end = eng::parseDateTime(stored); end && *end > now)
                    from = *end;
            const std::string end = eng::formatDateTime(from + std::chrono::hours(hours));
            toyOps.push_back({{"column", "send" + toy + "Time"}, {"op", "set"}, {"value", end}});
            rentals.push_back({{"name", cellS(toy)}, {"end", cellS(end)}});
        }
    }
    if (!toyOps.empty()) applyUpdate(c, toyTable, toyRow, toyOps);
    if (!castleOps.empty()) applyUpdate(c, castleTable, ownRow(kToyCastle, "").text(0), castleOps);
    if (chipsTotal > 0)
        applyUpdate(c, *schema.table(kUserInfo), ownRow(kUserInfo, "").text(0),
                    Json::array({{{"column", "timeChip"}, {"op", "add"}, {"value", chipsTotal}}}));
    const Json condition = {{"column", kind.name}, {"value", held}};
    applyUpdate(c, *schema.table(kUserTicket), ticketRow,
                Json::array({{{"column", kind.name}, {"op", "add"}, {"value", -count}}}), &condition);

    Json elements = Json::array();
    for (const Granted& g : rows)
        elements.push_back({{"name", cellS(g.name)},
                            {"grade", cellS(g.piece ? "castle" : "toy")},
                            {"count", cellN(g.count)},
                            {"timeChip", cellN(g.chips)},
                            {"time", cellN(g.hours)}});
    Json answer = {{"kind", kind.name},
                   {"tickets", count},
                   {"ticketsAfter", held - count},
                   {"timeChips", chipsTotal},
                   {"openedAt", eng::formatDateTime(now)},
                   {"elements", std::move(elements)},
                   {"rentals", std::move(rentals)},
                   {"skipped", std::move(skipped)}};
    return answer;
}

} // namespace backend
