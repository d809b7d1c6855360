/*
 * Turns the server's answer of five rows into updated copies of the local game and chart records,
 * all or nothing. One reader per row fetches columns by name, and all readers share one error
 * string: the first fault fills it and turns every later read into a no-op. The results are handed
 * out only if it is still empty at the end. The rows are taken by position, so their order must
 * match that of the request.
 */
#include "startup/row_copy.h"

#include <array>
#include <optional>

#include "services/backend/reply.h"
#include "services/backend/tables.h"

namespace startup {

namespace {

using Json = nlohmann::json;

// Reads one row and keeps references to the row and the shared error, so both must outlive it. The
// first error wins, and its message names the table and the column.
class RowReader {
  public:
    RowReader(const Json& row, std::string_view table, std::string& error)
        : row_(row), table_(table), error_(error) {}

    // On false, `out` keeps its old value.
    bool number(std::string_view column, Vaultmere::Int& out) {
        if (!error_.empty()) return false;
        if (!present(column)) return false;
        auto v = backend::columnInt(row_, column);
        if (!v) {
            error_ = std::string(table_) + "." + std::string(column) + " \"" +
                     backend::columnText(row_, column) + "\" is not a whole number";
            return false;
        }
        out = *v;
        return true;
    }
    bool text(std::string_view column, std::string& out) {
        if (!error_.empty()) return false;
        if (!present(column)) return false;
        out = backend::columnText(row_, column);
        return true;
    }
    // The record's field is chosen by name at run time, so a mistyped field name is not caught by
    // the compiler.
    template <class R> bool numberInto(std::string_view column, R& record, const std::string& field) {
        Vaultmere::Int v = 0;
        if (!number(column, v)) return false;
        Vaultmere::setInt(record, field, v);
        return true;
    }
    template <class R> bool textInto(std::string_view column, R& record, const std::string& field) {
        std::string v;
        if (!text(column, v)) return false;
        Vaultmere::setText(record, field, v);
        return true;
    }

  private:
    bool present(std::string_view column) {
        // The presence test has to come before the look-up: indexing a const JSON object with a
        // missing key is undefined in this library. A null value counts as a missing column.
        if (row_.is_object() && row_.contains(column) && !row_[std::string(column)].is_null()) return true;
        error_ = std::string(table_) + " has no column " + std::string(column);
        return false;
    }
    const Json& row_;
    std::string_view table_;
    std::string& error_;
};

} // namespace

// Exact, case-sensitive match: "Human", the column name used below, is not a race word.
bool isRaceWord(std::string_view r) {
    return r == "HUMAN" || r == "ELF" || r == "UNDEAD" || r == "GOBLINE";
}

RowCopy copyServerRows(const Json& responses, const Vaultmere::GameSd& game,
                       const Vaultmere::ChartSd& chart) {
    RowCopy out;
    // An answer that is no array is reported as 0 rows. Rows beyond the fifth are ignored.
    if (!responses.is_array() || responses.size() < 5) {
        out.error = "the read answered " + std::to_string(responses.is_array() ? responses.size() : 0) +
                    " rows, expected 5";
        return out;
    }
    // Work on copies, so a fault halfway through leaves the caller's records as they were.
    Vaultmere::GameSd g = game;
    Vaultmere::ChartSd c = chart;
    std::string error;

    RowReader info(responses[0], backend::kUserInfo, error);
    info.numberInto("level", g, "userLv");
    info.numberInto("exp", g, "userExp");
    info.numberInto("timeChip", g, "userT");
    info.numberInto("money", g, "userPig");
    info.numberInto("thumbUp", g, "TTAN");
    info.textInto("nickname", g, "userName");
    g.userNewTimeChip = 0; // the server's time chips already include them

    RowReader ticket(responses[1], backend::kUserTicket, error);
    ticket.numberInto("bronz", g, "BTN");
    ticket.numberInto("silver", g, "STN");
    ticket.numberInto("gold", g, "GTN");

    RowReader toy(responses[2], backend::kToy, error);
    // Column and field names differ in their endings: for a toy T, "TLv" goes to "TLevel", while
    // "TCo" keeps its name.
    for (std::string_view t : backend::kToyColumnsOrder)
        toy.numberInto(std::string(t) + "Lv", g, std::string(t) + "Level");
    for (std::string_view t : backend::kToyColumnsOrder)
        toy.numberInto(std::string(t) + "Co", g, std::string(t) + "Co");
    for (std::string_view t : backend::kTimedToys)
        toy.textInto("send" + std::string(t) + "Time", g, std::string(t) + "Time");
    for (std::string_view t : backend::kTimedToys)
        toy.numberInto("send" + std::string(t) + "Evl", g, std::string(t) + "Evl");

    RowReader castle(responses[3], backend::kToyCastle, error);
    for (char r : {'h', 'e', 'g', 'u'})
        for (int i = 1; i <= 9; ++i) {
            // Four races with nine castles each give 36 columns. For 'h' and 3, column "hcastle3"
            // goes to field "hCastle3", with a capital C.
            std::string n = std::to_string(i);
            castle.numberInto(std::string(1, r) + "castle" + n, g, std::string(1, r) + "Castle" + n);
        }
    castle.numberInto("Human", g, "HumanLv");
    castle.numberInto("Elf", g, "ElfLv");
    castle.numberInto("Goblin", g, "GoblinLv");
    castle.numberInto("Undead", g, "UndeadLv");
    std::string humanLevel;
    // Read a second time as text, because the fallback below stores it in the text field `castle`.
    castle.text("Human", humanLevel);

    RowReader ids(responses[4], backend::kChartNum, error);
    // The ids go straight into the result, so a fault in a later column leaves them filled; check
    // `ok` before using them.
    ids.text("ShopInfo", out.serverCharts.shop);
    ids.text("ToyCastle", out.serverCharts.castle);
    ids.text("ToyCharacterDynamic", out.serverCharts.toyDynamic);
    ids.text("ToyCharacterStatic", out.serverCharts.toyStatic);
    for (const char* draw :
         {"BronzTicket", "SilverTicket", "GoldTicket", "characterShopFirst", "characterShopSecond",
          "characterShopThird", "puzzleShopFirst", "puzzleShopSecond", "puzzleShopThird"})
        ids.textInto(draw, c, draw);

    if (!error.empty()) {
        out.error = error;
        return out;
    }
    // A record without a valid race starts as HUMAN with the server's Human level as its castle; a
    // valid choice keeps both fields.
    if (!isRaceWord(g.ground)) {
        g.ground = "HUMAN";
        g.castle = humanLevel;
    }
    out.ok = true;
    out.game = std::move(g);
    out.chart = std::move(c);
    return out;
}

} // namespace startup
