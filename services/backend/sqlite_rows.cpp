// Table rows of the embedded service: reads, inserts, updates with calculation, transactions.
// Table and column names are looked up in the schema and only the schema's own names reach SQL;
// every value is a bound parameter.
#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

#include "services/backend/holdings.h"
#include "services/backend/sqlite_impl.h"

namespace backend {

namespace {

constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// A request value made to fit its column: numbers for number columns (a text holding a whole number is
// accepted, as writers store "0" into number columns), texts for text columns.
Value fitValue(const ColumnDef& c, const Value& v) {
    if (!c.number) {
        if (const auto* n = std::get_if<std::int64_t>(&v)) return Value{std::to_string(*n)};
        return v;
    }
    std::int64_t n = 0;
    if (const auto* p = std::get_if<std::int64_t>(&v)) {
        n = *p;
    } else {
        const std::string& s = std::get<std::string>(v);
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (s.empty() || ec != std::errc{} || end != s.data() + s.size())
            refuse("400", "bad parameter: column " + c.name + " takes a number");
    }
    if (n < kMin32 || n > kMax32) refuse("400", "bad parameter: column " + c.name + " out of range");
    return Value{n};
}

void checkHolding(const ColumnDef& c, const Value& v) {
    if (c.holding && std::get<std::int64_t>(v) < 0)
        refuse("400", "bad parameter: " + c.name + " would go below 0");
}

const ColumnDef& columnOf(const TableDef& t, const std::string& name) {
    if (isReservedColumn(name)) refuse("405", "reserved column: " + name);
    const ColumnDef* c = t.column(name);
    if (!c) refuse("400", "bad column: " + name);
    return *c;
}

// Past a table's row cap or the player's storage a write answers "413" and changes nothing.
void checkRowBytes(const TableDef& t, std::size_t bytes) {
    if (bytes > t.maxRowBytes)
        refuse("413", "row too large: a " + t.name + " row holds at most " + std::to_string(t.maxRowBytes) +
                          " bytes");
}
[[noreturn]] void refusePlayerBytes(const Schema& s) {
    refuse("413",
           "over the player's storage: at most " + std::to_string(s.maxPlayerBytes()) + " bytes in all");
}

std::size_t valueBytes(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return s->size();
    return 11;
}

} // namespace

const TableDef& SqliteService::Impl::tableNamed(const Json& a, const char* key) {
    const std::string name = argText(a, key);
    const TableDef* t = schema.table(name);
    if (!t) refuse("404", "table not found");
    return *t;
}

void SqliteService::Impl::refuseIfInactive(const TableDef& t) {
    // Read once per call (a transaction read names up to ten tables): the operator's switches, as
    // they stood when the call first named a table.
    auto& inactiveTables = scope().inactiveTables;
    if (!inactiveTables) {
        inactiveTables.emplace();
        auto st = db.prepare("SELECT name FROM table_state WHERE active=0");
        while (st.step())
            inactiveTables->push_back(st.text(0));
    }
    if (std::find(inactiveTables->begin(), inactiveTables->end(), t.name) != inactiveTables->end())
        refuse("412", "table deactivated");
}

const TableDef& SqliteService::Impl::tableOf(const Json& a, const char* key) {
    const TableDef& t = tableNamed(a, key);
    refuseIfInactive(t);
    return t;
}

void SqliteService::Impl::refuseHeld(const Caller& c, std::string_view call, const TableDef& t,
                                     const ColumnDef& col) {
    const std::optional<std::string_view> why = heldBecause(t.name, col.name);
    if (!why) return;
    log("refused " + std::string(call) + " by " + c.gamerId + ": " + t.name + "." + col.name +
        " is the server's (" + std::string(*why) + ")");
    refuse("403", "forbidden: " + t.name + "." + col.name + " is changed by the server's operations only",
           "HeldByServerException");
}

void SqliteService::Impl::prepareTableSql() {
    for (const auto& t : schema.tables()) {
        std::string s = "SELECT x.inDate, x.owner, x.updatedAt, a.nickname";
        for (const auto& c : t.columns)
            s += ", x." + sql::ident(c.name);
        s += " FROM " + sql::ident(t.sqlName()) + " x LEFT JOIN accounts a ON a.gamer_id=x.owner";
        TableSql ts;
        ts.byId = s + " WHERE x.inDate=?";
        ts.byOwner = s + " WHERE x.owner=? ORDER BY x.rid";
        ts.page = s + " ORDER BY x.rid LIMIT ? OFFSET ?";
        std::string names = "inDate, owner, updatedAt", marks = "?, ?, ?";
        for (const auto& c : t.columns) {
            names += ", " + sql::ident(c.name);
            marks += ", ?";
        }
        ts.insert = "INSERT INTO " + sql::ident(t.sqlName()) + "(" + names + ") VALUES(" + marks + ")";
        // A row's bytes as the row limit counts them: every column's name, 11 per number, texts' bytes.
        std::size_t fixed = 0;
        std::string texts;
        for (const auto& c : t.columns) {
            fixed += c.name.size() + (c.number ? 11 : 0);
            if (!c.number) texts += " + " + db.bytesOf(sql::ident(c.name));
        }
        ts.usage = "SELECT COUNT(*), COALESCE(SUM(" + std::to_string(fixed) + texts + "), 0) FROM " +
                   sql::ident(t.sqlName()) + " WHERE owner=?";
        ts.rowBytes = "SELECT " + std::to_string(fixed) + texts + " FROM " + sql::ident(t.sqlName()) +
                      " WHERE inDate=?";
        ts.keys = {{"inDate", 0}, {"owner_inDate", 1}, {"updatedAt", 2}, {"nickname", 3}};
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            ts.keys.emplace_back(t.columns[i].name, static_cast<int>(i) + 4);
        if (db.packsWideRows()) {
            // In the order the table stores them: a column added later stands last. The service
            // fields' names were folded to lower case by the server.
            const std::vector<std::string> have = db.columnsOf(t.sqlName());
            auto place = [&](std::string_view name) {
                const auto it = std::find(have.begin(), have.end(), name);
                if (it == have.end())
                    throw sql::Error("table " + t.sqlName() + " lacks " + std::string(name));
                return static_cast<int>(it - have.begin());
            };
            ts.stored = {place("indate"), place("owner"), place("updatedat"), -1};
            for (const auto& c : t.columns)
                ts.stored.push_back(place(c.name));
        }
        std::sort(ts.keys.begin(), ts.keys.end());
        auto& cells = ts.row.get_ref<Json::object_t&>();
        for (const auto& [key, col] : ts.keys)
            cells.emplace_hint(cells.end(), key,
                               col >= 4 && t.columns[static_cast<std::size_t>(col - 4)].number ? cellN(0)
                                                                                               : cellS(""));
        tableSql.emplace(t.name, std::move(ts));
    }
}

namespace {
// A table's row of cells with the stored values written into it, from a statement or from a row
// copied out of one (`Src`: isNull(col), text(col)).
// `blank`: the row of cells with blank values; `keys`: its keys with their result columns, which start
// at `first` in `src`.
template <class Src, class Number>
Json fillRow(const Json& blank, const std::vector<std::pair<std::string, int>>& keys, const TableDef& t,
             int first, const Src& src, Number number) {
    Json row = blank;
    auto cell = row.get_ref<Json::object_t&>().begin();
    for (const auto& [key, at] : keys) {
        Json& c = (cell++)->second;
        const int col = at + first;
        if (at == 3 && src.isNull(col)) {
            c = Json(); // a row of nobody's (or of an account without a nickname)
            continue;
        }
        std::string& value = c.get_ref<Json::object_t&>().begin()->second.get_ref<std::string&>();
        if (at >= 4 && t.columns[static_cast<std::size_t>(at - 4)].number)
            number(value, col);
        else
            value = src.text(col);
    }
    return row;
}

// A row's result columns as texts (numbers in their decimal form), null kept apart.
struct CopiedRow {
    std::vector<std::optional<std::string>> cells;
    bool isNull(int col) const { return !cells[static_cast<std::size_t>(col)]; }
    std::string text(int col) const { return cells[static_cast<std::size_t>(col)].value_or(std::string()); }
};
} // namespace

// A copy of the table's row of cells, with the stored values written into it: copying the ready
// cells costs far less than making each key and cell anew (a read of a player's four rows has some
// 150 of them).
Json SqliteService::Impl::rowJson(const TableDef& t, sql::Stmt& st, int first) const {
    const TableSql& ts = sqlOf(t);
    return fillRow(ts.row, ts.keys, t, first, st, [&](std::string& value, int col) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, st.integer(col)).ptr;
        value.assign(digits, end);
    });
}

Reply SqliteService::Impl::rowsOf(const TableDef& t, const std::string& owner) {
    auto st = db.prepare(sqlOf(t).byOwner);
    st.bind(1, owner);
    Json rows = Json::array();
    while (st.step())
        rows.push_back(rowJson(t, st));
    return Reply::okWith(withKey("rows", std::move(rows)));
}

Reply SqliteService::Impl::readOwnRows(const Caller& c, const Json& a) {
    return rowsOf(tableOf(a), c.gamerId);
}

Reply SqliteService::Impl::readPublicRows(const Json& a) {
    const TableDef& t = tableOf(a);
    if (!t.isPublic) refuse("400", "bad table: not a public table");
    const std::string owner = argText(a, "owner");
    auto g = db.prepare("SELECT 1 FROM accounts WHERE gamer_id=?");
    g.bind(1, owner);
    if (!g.step()) refuse("404", "gamer not found");
    return rowsOf(t, owner);
}

// A page of a public table, in table order from `offset`: at most `limit` rows and, past the first
// row, at most kMaxListReplyBytes of them; "next" is the offset of the next page when rows are left.
// The rows are copied out under the store's lock (each at most its table's cap) and made into the
// reply after the lock is let go, so that a big page holds up nobody's calls.
Reply SqliteService::Impl::readPublicTable(const Json& a) {
    const TableDef& t = tableOf(a);
    if (!t.isPublic) refuse("400", "bad table: not a public table");
    const std::int64_t limit = a.contains("limit") ? argInt(a, "limit") : 100;
    if (limit < 1 || limit > 100) refuse("400", "bad limit: 1 to 100 rows");
    const std::int64_t offset = a.contains("offset") ? argInt(a, "offset") : 0;
    if (offset < 0) refuse("400", "bad offset: 0 or more");
    auto st = db.prepare(sqlOf(t).page);
    st.bind(1, limit + 1).bind(2, offset); // one more row tells whether another page follows
    const int columns = static_cast<int>(t.columns.size()) + 4;
    std::vector<CopiedRow> copied;
    while (st.step()) {
        CopiedRow& row = copied.emplace_back();
        row.cells.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i)
            row.cells.push_back(st.isNull(i) ? std::nullopt : std::optional<std::string>(st.text(i)));
    }
    scope().finishReply = [this, &t, copied = std::move(copied), limit, offset]() {
        const TableSql& ts = sqlOf(t);
        Json rows = Json::array();
        std::size_t bytes = 0;
        std::int64_t taken = 0;
        for (const auto& c : copied) {
            if (taken == limit) break;
            Json row =
                fillRow(ts.row, ts.keys, t, 0, c, [&](std::string& value, int col) { value = c.text(col); });
            const std::size_t size = row.dump().size() + 1;
            if (taken > 0 && bytes + size > kMaxListReplyBytes) break;
            bytes += size;
            rows.push_back(std::move(row));
            ++taken;
        }
        Json body = withKey("rows", std::move(rows));
        if (taken < static_cast<std::int64_t>(copied.size())) body["next"] = offset + taken;
        return body;
    };
    return Reply::okWith(Json::object());
}

std::pair<std::int64_t, std::size_t> SqliteService::Impl::playerUsage(const std::string& owner) {
    std::int64_t rows = 0;
    std::size_t bytes = 0;
    for (const auto& t : schema.tables()) {
        auto st = db.prepare(sqlOf(t).usage);
        st.bind(1, owner);
        st.step();
        rows += st.integer(0);
        bytes += static_cast<std::size_t>(st.integer(1));
    }
    return {rows, bytes};
}

namespace {
std::size_t rowBytes(const TableDef& t, const std::vector<Value>& values) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        bytes += t.columns[i].name.size() + (t.columns[i].number ? 11 : valueBytes(values[i]));
    return bytes;
}
} // namespace

std::string SqliteService::Impl::insertWithOwner(const TableDef& t, const std::string& owner,
                                                 const Json& columns, std::string rowId) {
    if (!columns.is_array()) refuse("400", "bad parameter: columns");
    std::vector<Value> values;
    for (const auto& c : t.columns)
        values.push_back(c.initial);
    for (const auto& item : columns) {
        const std::string name = argText(item, "column");
        const ColumnDef& c = columnOf(t, name);
        const Value v = fitValue(c, argValue(item.at("value")));
        checkHolding(c, v);
        values[static_cast<std::size_t>(&c - t.columns.data())] = v;
    }
    const std::size_t bytes = rowBytes(t, values);
    checkRowBytes(t, bytes);
    if (owner != operatorGamerId) {
        const auto [rows, used] = playerUsage(owner);
        if (rows >= kMaxPlayerRows) refuse("413", "over the player's storage: too many rows");
        if (used + bytes > schema.maxPlayerBytes()) refusePlayerBytes(schema);
    }
    const std::string id = rowId.empty() ? newId() : std::move(rowId);
    auto st = db.prepare(sqlOf(t).insert);
    st.bind(1, id).bind(2, owner).bind(3, iso(nowMs()));
    for (std::size_t i = 0; i < values.size(); ++i)
        st.bind(static_cast<int>(i) + 4, values[i]);
    st.run();
    return id;
}

Reply SqliteService::Impl::insertRow(const Caller& c, const Json& a) {
    const TableDef& t = tableOf(a);
    if (t.operatorOnly) refuse("403", "forbidden: table written by the operator only");
    // One row per player: a repeated insert (a retried sign-up) gets the row that exists. The unique
    // index on the owner has the last word when another server inserted it just now: the failed
    // transaction is rolled back (a failed statement ends a PostgreSQL transaction) and the row the
    // other server committed is read.
    const auto existing = [&]() -> std::optional<std::string> {
        auto st = db.prepare("SELECT inDate FROM " + sql::ident(t.sqlName()) +
                             " WHERE owner=? ORDER BY rid LIMIT 1");
        st.bind(1, c.gamerId);
        if (st.step()) return st.text(0);
        return std::nullopt;
    };
    const Json& columns = a.contains("columns") ? a["columns"] : Json::array();
    if (columns.is_array())
        for (const auto& item : columns)
            if (item.is_object() && item.contains("column") && item["column"].is_string())
                if (const ColumnDef* col = t.column(item["column"].get<std::string>()))
                    refuseHeld(c, op::kInsertRow, t, *col);
    try {
        sql::Transaction tx(db);
        if (t.onePerOwner)
            if (auto id = existing()) return Reply::okWith({{"inDate", *id}});
        const std::string id = insertWithOwner(t, c.gamerId, columns);
        // A new player stands on the ranking from the start, at the rating the row starts with.
        if (t.name == kUserInfo) enterRanking(c.gamerId, id);
        tx.commit();
        return Reply::okWith({{"inDate", id}});
    } catch (const sql::Error& e) {
        if (!t.onePerOwner || e.fault != sql::Fault::Constraint) throw;
    }
    if (auto other = existing()) return Reply::okWith({{"inDate", *other}});
    throw sql::Error("a one-per-player row was refused and none is stored", sql::Fault::Constraint);
}

// The update is one guarded statement: calculations are done by the database on the stored value
// ("c = c + ?"), and the ownership, the condition and every sum's range (never below 0 for holdings)
// sit in its WHERE, so that a writer elsewhere between a read and this write can neither be undone
// nor take a holding below 0. When the statement changes nothing, a second look says why.
void SqliteService::Impl::applyUpdate(const Caller& c, const TableDef& t, const std::string& rowId,
                                      const Json& ops, const Json* condition, const char* playerCall,
                                      bool countLater) {
    if (!ops.is_array()) refuse("400", "bad parameter: ops");
    // Per column, what it ends as: an absolute value (a set, with any additions after it folded in)
    // or the stored value plus a sum of additions.
    struct Change {
        const ColumnDef* col;
        bool absolute = false;
        Value value;            // absolute: the new value
        std::int64_t delta = 0; // otherwise: what is added
    };
    std::vector<Change> list;
    auto changeOf = [&](const ColumnDef& col) -> Change& {
        for (auto& ch : list)
            if (ch.col == &col) return ch;
        list.push_back(Change{&col, false, Value{}, 0});
        return list.back();
    };
    const auto outOfRange = [](const ColumnDef& col) {
        refuse("400", "bad parameter: column " + col.name + " out of range");
    };
    for (const auto& o : ops) {
        const ColumnDef& col = columnOf(t, argText(o, "column"));
        if (playerCall) refuseHeld(c, playerCall, t, col);
        const std::string kind = argText(o, "op");
        if (kind != "set" && kind != "add") refuse("400", "bad parameter: op must be set or add");
        const bool add = kind == "add";
        if (add && !col.number) refuse("400", "bad parameter: column " + col.name + " is a text");
        Value v = argValue(o.at("value"));
        if (add && !std::holds_alternative<std::int64_t>(v))
            refuse("400", "bad parameter: an addition takes a number");
        Change& ch = changeOf(col);
        if (!add) {
            ch.absolute = true;
            ch.value = fitValue(col, v);
            ch.delta = 0;
            continue;
        }
        // Any one addition past twice the column's span leaves it out of range whatever it holds.
        const std::int64_t d = std::get<std::int64_t>(v);
        if (d < 2 * kMin32 || d > 2 * kMax32) outOfRange(col);
        if (ch.absolute) {
            const std::int64_t sum = std::get<std::int64_t>(ch.value) + d;
            if (sum < kMin32 || sum > kMax32) outOfRange(col);
            ch.value = Value{sum};
        } else {
            ch.delta += d;
            if (ch.delta < 2 * kMin32 || ch.delta > 2 * kMax32) outOfRange(col);
        }
    }
    const ColumnDef* condCol = nullptr;
    Value condValue;
    if (condition) {
        if (!condition->is_object()) refuse("400", "bad parameter: if");
        condCol = &columnOf(t, argText(*condition, "column"));
        condValue = fitValue(*condCol, argValue(condition->at("value")));
    }
    if (t.operatorOnly) refuse("403", "forbidden: table written by the operator only");
    for (const auto& ch : list)
        if (ch.absolute) checkHolding(*ch.col, ch.value);

    // Texts set change the row's size: read the stored texts to check the row and player limits.
    bool setsText = false;
    for (const auto& ch : list)
        setsText = setsText || !ch.col->number;
    if (setsText) {
        std::string q = "SELECT owner";
        for (const auto& col : t.columns)
            if (!col.number) q += ", " + sql::ident(col.name);
        q += " FROM " + sql::ident(t.sqlName()) + " WHERE inDate=?";
        auto st = db.prepare(q);
        st.bind(1, rowId);
        if (st.step() && st.text(0) == c.gamerId) {
            std::size_t before = 0, after = 0;
            int k = 1;
            for (const auto& col : t.columns) {
                const std::size_t fixed = col.name.size() + (col.number ? 11 : 0);
                before += fixed;
                after += fixed;
                if (col.number) continue;
                const std::size_t stored = st.text(k++).size();
                before += stored;
                std::size_t now = stored;
                for (const auto& ch : list)
                    if (ch.col == &col && ch.absolute) now = valueBytes(ch.value);
                after += now;
            }
            if (after > before) checkRowBytes(t, after);
            if (after > before && playerUsage(c.gamerId).second - before + after > schema.maxPlayerBytes())
                refusePlayerBytes(schema);
        }
    }

    std::string u = "UPDATE " + sql::ident(t.sqlName()) + " SET updatedAt=?";
    std::string where = " WHERE inDate=? AND owner=?";
    for (const auto& ch : list) {
        const std::string name = sql::ident(ch.col->name);
        if (ch.absolute) {
            u += ", " + name + "=?";
        } else if (ch.delta != 0) {
            u += ", " + name + "=" + name + "+?";
            where += " AND " + name + "+? BETWEEN " + std::to_string(ch.col->holding ? 0 : kMin32) + " AND " +
                     std::to_string(kMax32);
        }
    }
    if (condCol) where += " AND " + sql::ident(condCol->name) + "=?";
    auto up = db.prepare(u + where);
    int i = 1;
    up.bind(i++, iso(nowMs()));
    for (const auto& ch : list) {
        if (ch.absolute)
            up.bind(i++, ch.value);
        else if (ch.delta != 0)
            up.bind(i++, ch.delta);
    }
    up.bind(i++, rowId);
    up.bind(i++, c.gamerId);
    for (const auto& ch : list)
        if (!ch.absolute && ch.delta != 0) up.bind(i++, ch.delta);
    if (condCol) up.bind(i++, condValue);
    // Nothing changed: say why, in the order a reader would check.
    auto refuseUnchanged = [this, c, &t, rowId, list, condCol, condValue, outOfRange] {
        std::string q = "SELECT owner";
        if (condCol) q += ", " + sql::ident(condCol->name);
        for (const auto& ch : list)
            if (!ch.absolute && ch.delta != 0) q += ", " + sql::ident(ch.col->name);
        q += " FROM " + sql::ident(t.sqlName()) + " WHERE inDate=?";
        auto st = db.prepare(q);
        st.bind(1, rowId);
        if (!st.step()) refuse("404", "row not found");
        if (st.text(0) != c.gamerId)
            refuse("403",
                   t.isPublic ? "forbidden: another player's public row" : "forbidden: another player's row");
        int k = 1;
        if (condCol) {
            const Value stored = condCol->number ? Value{st.integer(k)} : Value{st.text(k)};
            ++k;
            if (stored != condValue)
                refuse("409", "condition not met: " + condCol->name + " has changed",
                       "ConditionFailedException");
        }
        for (const auto& ch : list) {
            if (ch.absolute || ch.delta == 0) continue;
            const std::int64_t sum = st.integer(k++) + ch.delta;
            if (ch.col->holding && sum < 0)
                refuse("400", "bad parameter: " + ch.col->name + " would go below 0");
            if (sum < kMin32 || sum > kMax32) outOfRange(*ch.col);
        }
        throw sql::Error("update matched no row on a second look", sql::Fault::Busy);
    };
    if (countLater) {
        db.runChangingOne(std::move(up), refuseUnchanged);
        return;
    }
    up.run();
    if (db.changes() != 1) refuseUnchanged();
}

// Reads a column and resets it in the same write transaction: of two claims of one value, exactly
// one gets it and the other finds the reset value.
Reply SqliteService::Impl::claimColumn(const Caller& c, const Json& a) {
    const TableDef& t = tableOf(a);
    const std::string rowId = argText(a, "inDate");
    const ColumnDef& col = columnOf(t, argText(a, "column"));
    const Value reset = a.contains("value") ? fitValue(col, argValue(a["value"])) : col.initial;
    if (t.operatorOnly) refuse("403", "forbidden: table written by the operator only");
    // Claiming takes what a column holds and leaves its starting value: a held column may be claimed
    // (the announcement counts are), never claimed into a value of the player's choosing.
    if (reset != col.initial) refuseHeld(c, op::kClaimColumn, t, col);
    checkHolding(col, reset);
    sql::Transaction tx(db);
    // Locked until the reset is committed: a second claim waits here and then reads the reset value.
    auto st = db.prepare("SELECT owner, " + sql::ident(col.name) + " FROM " + sql::ident(t.sqlName()) +
                         " WHERE inDate=?" + db.forUpdate());
    st.bind(1, rowId);
    if (!st.step()) refuse("404", "row not found");
    if (st.text(0) != c.gamerId)
        refuse("403",
               t.isPublic ? "forbidden: another player's public row" : "forbidden: another player's row");
    const Json old = col.number ? cellN(st.integer(1)) : cellS(st.text(1));
    st.reset();
    if (!col.number && valueBytes(reset) > old.at("S").get_ref<const std::string&>().size()) {
        const std::size_t growth = valueBytes(reset) - old.at("S").get_ref<const std::string&>().size();
        auto size = db.prepare(sqlOf(t).rowBytes);
        size.bind(1, rowId);
        size.step();
        checkRowBytes(t, static_cast<std::size_t>(size.integer(0)) + growth);
        if (playerUsage(c.gamerId).second + growth > schema.maxPlayerBytes()) refusePlayerBytes(schema);
    }
    db.prepare("UPDATE " + sql::ident(t.sqlName()) + " SET updatedAt=?, " + sql::ident(col.name) +
               "=? WHERE inDate=? AND owner=?")
        .bind(1, iso(nowMs()))
        .bind(2, reset)
        .bind(3, rowId)
        .bind(4, c.gamerId)
        .run();
    tx.commit();
    return Reply::okWith({{"value", old}});
}

Reply SqliteService::Impl::updateRow(const Caller& c, const Json& a) {
    const TableDef& t = tableOf(a);
    sql::Transaction tx(db);
    applyUpdate(c, t, argText(a, "inDate"), a.contains("ops") ? a["ops"] : Json::array(),
                a.contains("if") ? &a["if"] : nullptr, op::kUpdateRow);
    tx.commit();
    return Reply::okWith(Json::object());
}

// Updates the caller's rows of a public table whose key column holds a value. Only the caller's rows
// are looked at: "nothing of yours matched" is one answer, whether or not others hold the value (so
// the call tells nothing about anybody else's rows).
Reply SqliteService::Impl::updateRowWhere(const Caller& c, const Json& a) {
    const TableDef& t = tableOf(a);
    if (!t.isPublic) refuse("400", "bad table: not a public table");
    const ColumnDef& key = columnOf(t, argText(a, "column"));
    const Value keyValue = fitValue(key, argValue(a.at("value")));
    const Json& ops = a.contains("ops") ? a["ops"] : Json::array();
    sql::Transaction tx(db);
    std::vector<std::string> own;
    {
        auto st = db.prepare("SELECT inDate FROM " + sql::ident(t.sqlName()) + " WHERE owner=? AND " +
                             sql::ident(key.name) + "=? ORDER BY rid");
        st.bind(1, c.gamerId).bind(2, keyValue);
        while (st.step())
            own.push_back(st.text(0));
    }
    if (own.empty()) refuse("404", "no row of yours matched");
    for (const auto& id : own)
        applyUpdate(c, t, id, ops, nullptr, op::kUpdateRowWhere);
    tx.commit();
    return Reply::okWith({{"updated", own.size()}});
}

Reply SqliteService::Impl::transactionWrite(const Caller& c, const Json& a) {
    const Json& updates = a.contains("updates") ? a["updates"] : Json::array();
    if (!updates.is_array() || updates.empty()) refuse("400", "bad parameter: no updates");
    if (updates.size() > static_cast<std::size_t>(kMaxTransactionItems))
        refuse("400", "bad limit: at most 10 updates");
    sql::Transaction tx(db); // any refusal below rolls every update back
    for (const auto& u : updates) {
        const TableDef& t = tableOf(u);
        applyUpdate(c, t, argText(u, "inDate"), u.contains("ops") ? u["ops"] : Json::array(),
                    u.contains("if") ? &u["if"] : nullptr, op::kTransactionWrite);
    }
    tx.commit();
    return Reply::okWith(Json::object());
}

std::string SqliteService::Impl::batchedRead(const std::string& shape,
                                             const std::function<std::string()>& build) {
    {
        std::lock_guard lock(memo);
        if (auto it = batchedReads.find(shape); it != batchedReads.end()) return it->second;
    }
    std::string text = build();
    std::lock_guard lock(memo);
    // The game asks for a few shapes; a client asking for every mix of tables only refills this.
    if (batchedReads.size() >= 256) batchedReads.clear();
    batchedReads.emplace(shape, text);
    return text;
}

namespace {

// A row packed by transactionRead (the table's stored row as its record text, Connection::rowText),
// as fillRow reads one: its service fields and its columns, each at its place in the stored row
// (TableSql::stored). Cells are read in place; only a quoted one with a doubled quote or a
// backslash in it is decoded. The owner's nickname comes apart.
class PackedRow {
  public:
    PackedRow(std::string text, const std::vector<int>& stored,
              const std::optional<std::string>& ownerNickname)
        : text_(std::move(text)), stored_(stored), ownerNickname_(ownerNickname) {
        cells_.reserve(stored.size() + 1);
        const char* p = text_.data();
        const char* end = p + text_.size();
        if (p == end || *p != '(') damaged();
        ++p;
        while (true) {
            const char* from = p;
            if (p < end && *p == '"') {
                bool escaped = false;
                for (++p;; ++p) {
                    if (p >= end) damaged();
                    if (*p == '\\' || (*p == '"' && p + 1 < end && p[1] == '"')) {
                        escaped = true;
                        ++p;
                    } else if (*p == '"') {
                        break;
                    }
                }
                ++p;
                cells_.push_back({std::string_view(from, static_cast<std::size_t>(p - from)),
                                  escaped ? Kind::Escaped : Kind::Quoted});
            } else {
                while (p < end && *p != ',' && *p != ')')
                    ++p;
                const std::string_view token(from, static_cast<std::size_t>(p - from));
                cells_.push_back({token, token.empty() ? Kind::Null : Kind::Plain});
            }
            if (p >= end) damaged();
            if (*p++ == ')') break;
            if (p[-1] != ',') damaged();
        }
        if (p != end) damaged();
        // A column another server added since this one started stands past every one read here.
        for (const int at : stored_)
            if (at >= static_cast<int>(cells_.size())) damaged();
    }
    bool isNull(int col) const {
        if (col == 3) return !ownerNickname_.has_value();
        return cell(col).kind == Kind::Null;
    }
    std::string text(int col) const {
        if (col == 3) return ownerNickname_.value_or(std::string());
        const Cell& c = cell(col);
        switch (c.kind) {
        case Kind::Null:
            return {};
        case Kind::Plain:
            return std::string(c.raw);
        case Kind::Quoted:
            return std::string(c.raw.substr(1, c.raw.size() - 2));
        case Kind::Escaped:
            break;
        }
        std::string out;
        out.reserve(c.raw.size());
        for (std::size_t i = 1; i + 1 < c.raw.size(); ++i) {
            if (c.raw[i] == '\\' || c.raw[i] == '"') ++i; // the second of a pair stands for itself
            out.push_back(c.raw[i]);
        }
        return out;
    }
    // A number column holding anything else reads as its leading digits, or 0.
    std::int64_t integer(int col) const {
        std::string_view raw = cell(col).raw;
        if (cell(col).kind != Kind::Plain) raw = raw.substr(std::min<std::size_t>(1, raw.size()));
        std::int64_t n = 0;
        std::from_chars(raw.data(), raw.data() + raw.size(), n);
        return n;
    }

  private:
    enum class Kind { Null, Plain, Quoted, Escaped };
    struct Cell {
        std::string_view raw; // as written, a quoted one with its quotes
        Kind kind;
    };
    [[noreturn]] static void damaged() {
        throw sql::Error("a packed row does not read", sql::Fault::Damaged);
    }
    const Cell& cell(int col) const {
        return cells_[static_cast<std::size_t>(stored_[static_cast<std::size_t>(col)])];
    }
    std::string text_;
    const std::vector<int>& stored_;
    const std::optional<std::string>& ownerNickname_;
    std::vector<Cell> cells_; // in the stored row's order
};

// A row read side by side with others in one result row: its columns from `first` on.
struct RowAt {
    sql::Stmt& st;
    int first;
    const std::optional<std::string>* ownerNickname; // null: the row's own column holds it
    bool isNull(int col) const {
        if (col == 3 && ownerNickname) return !ownerNickname->has_value();
        return st.isNull(first + col);
    }
    std::string text(int col) const {
        if (col == 3 && ownerNickname) return ownerNickname->value_or(std::string());
        return st.text(first + col);
    }
    std::int64_t integer(int col) const { return st.integer(first + col); }
};

} // namespace

// The caller's session, the rows asked for and whether any of their tables is switched off, in one
// statement (one snapshot and, on PostgreSQL, one round trip) that answers one row: each read's
// row, then whether a table is off, then the session's columns. Each row comes as its columns side
// by side, or packed as one record text where the database would otherwise set up each of a row's
// hundred columns every time it runs the statement (packsWideRows).
Reply SqliteService::Impl::transactionRead(const std::string& session, const Json& a) {
    if (session.empty()) refuse("401", "not signed in", "UndefinedUnauthorizedException");
    struct Read {
        const TableDef* table;
        std::string id, owner;
        int first = 0; // its result column (packed) or its first one
    };
    std::vector<Read> asked;
    try {
        const Json& reads = a.contains("reads") ? a["reads"] : Json::array();
        if (!reads.is_array() || reads.empty()) refuse("400", "bad parameter: no reads");
        if (reads.size() > static_cast<std::size_t>(kMaxTransactionItems))
            refuse("400", "bad limit: at most 10 reads");
        for (const auto& r : reads) {
            const TableDef& t = tableNamed(r);
            Read q{&t, argText(r, "inDate"), argText(r, "owner", false)};
            if (!q.owner.empty() && !t.isPublic) refuse("400", "bad table: not a public table");
            asked.push_back(std::move(q));
        }
    } catch (...) {
        authenticate(session); // a caller not signed in hears that first, as from every other call
        throw;
    }
    const std::size_t n = asked.size();
    const bool packed = db.packsWideRows();
    int width = 0;
    for (auto& q : asked) {
        q.first = width;
        // Packed: the stored row, and for another player's row its owner's nickname beside it.
        width += packed ? (q.owner.empty() ? 1 : 2) : 4 + static_cast<int>(q.table->columns.size());
    }
    // Marks: ?1..?n the rows, ?n+1 the session, ?n+2.. the tables' names.
    auto mark = [](std::size_t i) { return "?" + std::to_string(i); };
    std::string shape;
    for (const auto& q : asked)
        shape += q.table->name + (q.owner.empty() ? " " : "+owner ");
    const std::string text = batchedRead(shape, [&] {
        std::string columns, joins, names;
        for (std::size_t k = 0; k < n; ++k) {
            const TableDef& table = *asked[k].table;
            const bool own = asked[k].owner.empty();
            const std::string x = "x" + std::to_string(k), o = "o" + std::to_string(k);
            // Rows of the caller's own: their owner's nickname is the caller's, read with the session.
            std::vector<std::string> cells = {x + ".inDate", x + ".owner", x + ".updatedAt",
                                              own ? "NULL" : o + ".nickname"};
            for (const auto& col : table.columns)
                cells.push_back(x + "." + sql::ident(col.name));
            const std::string rows = sql::ident(table.sqlName()) + " " + x;
            const std::string key = x + ".inDate=" + mark(k + 1);
            const std::string nickname =
                own ? "" : " LEFT JOIN accounts " + o + " ON " + o + ".gamer_id=" + x + ".owner";
            if (packed) {
                columns += "(SELECT " + db.rowText(x) + " FROM " + rows + " WHERE " + key + "), ";
                if (!own)
                    columns += "(SELECT " + o + ".nickname FROM " + rows + nickname + " WHERE " + key + "), ";
            } else {
                for (const auto& cell : cells)
                    columns += cell + ", ";
                joins += " LEFT JOIN " + rows + " ON " + key + nickname;
            }
            names += (k > 0 ? ", " : "") + mark(n + 2 + k);
        }
        return "SELECT " + columns +
               "CASE WHEN EXISTS(SELECT 1 FROM table_state WHERE active=0 AND name IN (" + names +
               ")) THEN 1 ELSE 0 END, se.* FROM (SELECT " + sessionColumns(mark(n + 1)) + ") se" + joins;
    });
    const std::string sessionHash = hashToken(session);
    auto st = db.prepare(text);
    for (std::size_t k = 0; k < n; ++k) {
        st.bind(static_cast<int>(k + 1), asked[k].id);
        st.bind(static_cast<int>(n + 2 + k), asked[k].table->name);
    }
    st.bind(static_cast<int>(n + 1), sessionHash);
    // No row: no such session.
    const bool found = st.step();
    const int sessionFirst = width + 1;
    const Caller c = sessionCaller(sessionHash, found ? &st : nullptr, sessionFirst);
    const std::optional<std::string> callerNickname =
        st.isNull(sessionFirst + 1) ? std::nullopt : std::optional<std::string>(c.nickname);
    // A table switched off is rare: which of the tables asked for it is, is then read apart, so that
    // the refusals come in the order the reads were asked.
    const bool anyOff = st.integer(width) > 0;
    Json out = Json::array();
    for (const Read& q : asked) {
        if (anyOff) refuseIfInactive(*q.table);
        if (st.isNull(q.first)) refuse("404", "row not found");
        const std::optional<std::string>* nickname = q.owner.empty() ? &callerNickname : nullptr;
        auto answer = [&](const auto& row) {
            if (row.text(1) != (q.owner.empty() ? c.gamerId : q.owner)) {
                if (q.owner.empty()) refuse("403", "forbidden: another player's row");
                refuse("404", "row not found");
            }
            const TableSql& ts = sqlOf(*q.table);
            out.push_back(fillRow(ts.row, ts.keys, *q.table, 0, row, [&](std::string& value, int col) {
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, row.integer(col)).ptr;
                value.assign(digits, end);
            }));
        };
        if (!packed) {
            answer(RowAt{st, q.first, nickname});
            continue;
        }
        const std::optional<std::string> owner =
            q.owner.empty() || st.isNull(q.first + 1) ? std::nullopt : std::optional(st.text(q.first + 1));
        answer(PackedRow(st.text(q.first), sqlOf(*q.table).stored, q.owner.empty() ? callerNickname : owner));
    }
    return Reply::okWith(withKey("Responses", std::move(out)));
}

} // namespace backend
