/*
 * Turns chart cells, which arrive as text, into record fields set by name through setInt. Each
 * apply function wraps its tables in a Reader, checks the row count before it touches a cell,
 * fills a working copy of the caller's records and assigns that copy back as its last step. The
 * Reader's lookups share one error string, and an early return passes its message, or one built on
 * the spot, to the caller.
 */
#include "records/chart_rows.h"

#include <charconv>
#include <optional>

#include "records/toys.h"

namespace Vaultmere {

namespace {

// Reads the cells of one chart, remembering the first fault as a message.
class Reader {
  public:
    explicit Reader(const ChartTable& t) : t_(t) {}

    // Row numbers count from 0, and an empty label is treated like a missing one: row 11 of
    // "toy_dynamic.csv" without a label reads "toy_dynamic.csv row 11".
    std::string where(std::size_t r) const {
        std::string label = r < t_.rowLabels.size() && !t_.rowLabels[r].empty() ? t_.rowLabels[r]
                                                                                : "row " + std::to_string(r);
        return t_.name + " " + label;
    }
    // Accepts a row past the end and answers false, which text() does not.
    bool has(std::size_t r, std::string_view column) const {
        return r < t_.rows.size() && t_.rows[r].find(column) != t_.rows[r].end();
    }
    // Indexes the row directly, so r must lie inside the table; the enoughRows check at the start
    // of each apply function ensures that. An empty cell still counts as text here.
    std::optional<std::string> text(std::size_t r, std::string_view column, std::string& error) const {
        auto it = t_.rows[r].find(column);
        if (it == t_.rows[r].end()) {
            error = where(r) + ": no " + std::string(column);
            return std::nullopt;
        }
        return it->second;
    }
    // The whole cell must be one number that fits Int. "-5" passes, while "12 ", "+3", "1.5", an
    // empty cell and 2147483648 are refused, because from_chars either reports an error or stops
    // before the end.
    std::optional<Int> number(std::size_t r, std::string_view column, std::string& error) const {
        auto s = text(r, column, error);
        if (!s) return std::nullopt;
        Int v = 0;
        auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
        if (s->empty() || ec != std::errc() || p != s->data() + s->size()) {
            error = where(r) + ": " + std::string(column) + " \"" + *s + "\" is not a whole number";
            return std::nullopt;
        }
        return v;
    }
    // Extra rows are accepted and simply not read.
    bool enoughRows(std::size_t n, std::string& error) const {
        if (t_.rows.size() >= n) return true;
        error = t_.name + ": " + std::to_string(t_.rows.size()) + " rows, expected " + std::to_string(n);
        return false;
    }

  private:
    const ChartTable& t_;
};

} // namespace

// The match is exact and case-sensitive, so "Pawn" is not a grade word.
bool isGradeWord(std::string_view w) {
    for (std::string_view g : {"pawn", "rook", "bishop", "knight", "queen", "king", "joker"})
        if (w == g) return true;
    return false;
}

std::string applyToyCharts(const ChartTable& dynamic, const ChartTable& statics, ToyStatRecords& records) {
    std::string error;
    Reader d(dynamic), s(statics);
    // The per-toy chart is checked first, so when both charts are short the message is about that
    // one.
    if (!s.enoughRows(kChartToyCount, error) || !d.enoughRows(kChartToyCount * kChartToyLevels, error))
        return error;
    ToyStatRecords out = records;
    for (int k = 0; k < kChartToyCount; ++k) {
        const ToyInfo* info = toyByStatIndex(k);
        ToyStatSd& r = out[static_cast<std::size_t>(k)];
        const auto sk = static_cast<std::size_t>(k);
        // The "toy" column is optional. When it is there, either of the toy's two names will do.
        if (s.has(sk, "toy")) {
            auto name = s.text(sk, "toy", error);
            if (*name != info->statName && *name != info->name)
                return s.where(sk) + ": toy \"" + *name + "\" out of chart order";
        }
        auto grade = s.text(sk, "grade", error);
        if (!grade) return error;
        if (!isGradeWord(*grade)) return s.where(sk) + ": grade \"" + *grade + "\" is not a grade word";
        // Each read runs only if the one before it succeeded, so error keeps the first fault and
        // testing the last value covers all four. The same chain is used for the level rows below
        // and in the other charts.
        auto qt = s.number(sk, "qt", error);
        auto mve = qt ? s.number(sk, "moveenergy", error) : std::nullopt;
        auto attd = mve ? s.number(sk, "attackDistance", error) : std::nullopt;
        auto mvd = attd ? s.number(sk, "moveDistance", error) : std::nullopt;
        if (!mvd) return error;
        r.vs = *grade;
        r.qt = *qt;
        r.mve = *mve;
        r.attd = *attd;
        r.mvd = *mvd;
        r.tl = info->tl; // fixed per toy, never from a chart
        for (int n = 1; n <= kChartToyLevels; ++n) {
            // The twelve levels of a toy lie in consecutive rows: toy 2 at level 3 is row 12 * 2 +
            // 3 - 1 = 26.
            const auto row = static_cast<std::size_t>(kChartToyLevels * k + n - 1);
            if (d.has(row, "toy") || d.has(row, "level")) {
                auto rowToy = d.has(row, "toy") ? d.text(row, "toy", error) : std::optional<std::string>();
                // Without a "level" cell the expected level stands in, so the comparison below
                // tests only the columns the chart carries.
                auto level = d.has(row, "level") ? d.number(row, "level", error) : std::optional<Int>(n);
                if (!level) return error;
                if ((rowToy && *rowToy != info->statName && *rowToy != info->name) || *level != n)
                    return d.where(row) + ": expected " + std::string(info->statName) + " level " +
                           std::to_string(n);
            }
            auto lives = d.number(row, "lives", error);
            auto damage = lives ? d.number(row, "damage", error) : std::nullopt;
            auto count = damage ? d.number(row, "count", error) : std::nullopt;
            auto need = count ? d.number(row, "needTime", error) : std::nullopt;
            if (!need) return error;
            if (*lives < 1) return d.where(row) + ": lives must be at least 1";
            setInt(r, levelField("liv", n), *lives);
            setInt(r, levelField("dam", n), *damage);
            setInt(r, levelField("count", n), *count);
            setInt(r, levelField("needTime", n), *need);
        }
    }
    records = out;
    return {};
}

std::string applyCastleChart(const ChartTable& chart, CastleSd& record) {
    // Four race blocks in the order Elf, Goblin, Human, Undead; each but Human starts with its level-0
    // row (the unlock price, only "needTime" of it counts), then levels 1 to 10.
    struct Block {
        char letter;
        const char* race;
        int first; // row of level 1
        bool levelZero;
    };
    static constexpr Block kBlocks[] = {{'E', "Elf", 1, true},
                                        {'G', "Goblin", 12, true},
                                        {'H', "Human", 22, false},
                                        {'U', "Undead", 33, true}};
    std::string error;
    Reader c(chart);
    if (!c.enoughRows(kCastleChartRows, error)) return error;
    CastleSd out = record;
    for (const Block& b : kBlocks) {
        for (int level = b.levelZero ? 0 : 1; level <= 10; ++level) {
            // Human has no level-0 row, which shifts the blocks: Elf takes rows 0 to 10, Goblin 11
            // to 21, Human 22 to 31 and Undead 32 to 42. That makes 43 rows, so a change to one
            // block moves those after it and kCastleChartRows.
            const auto row = static_cast<std::size_t>(b.first + level - 1);
            if (c.has(row, "race") || c.has(row, "level")) {
                auto race =
                    c.has(row, "race") ? c.text(row, "race", error) : std::optional<std::string>(b.race);
                auto lv = c.has(row, "level") ? c.number(row, "level", error) : std::optional<Int>(level);
                if (!lv) return error;
                if (*race != b.race || *lv != level)
                    return c.where(row) + ": no castle " + *race + " level " + std::to_string(*lv) +
                           " here (expected " + b.race + " level " + std::to_string(level) + ")";
            }
            auto need = c.number(row, "needTime", error);
            if (!need) return error;
            setInt(out, castleField(b.letter, "neTi", level), *need);
            // A level-0 row may leave its other cells blank or out, since they are not read.
            if (level == 0) continue;
            auto attack = c.number(row, "arrowAttack", error);
            auto energy = attack ? c.number(row, "arrowEnergy", error) : std::nullopt;
            auto live = energy ? c.number(row, "Live", error) : std::nullopt;
            if (!live) return error;
            if (*live < 1) return c.where(row) + ": Live must be at least 1";
            setInt(out, castleField(b.letter, "cAa", level), *attack);
            setInt(out, castleField(b.letter, "cAe", level), *energy);
            setInt(out, castleField(b.letter, "cLi", level), *live);
        }
    }
    record = out;
    return {};
}

std::string applyShopChart(const ChartTable& chart, ShopSd& record) {
    // The order here is the chart's row order, and no column is compared with it: row 3 fills
    // "PiggyBankVa" and "PiggyBankPu" whatever else the row says. Reordering this list would put
    // values on the wrong products.
    static constexpr const char* kProducts[kShopChartRows] = {
        "MoneyMountine", "MoneySafe", "MoneyCase", "PiggyBank",    "BunchMoney",   "HandMoney",
        "TimeAtm",       "TimeBag",   "TimeChip",  "SilverTicket", "GoldenTicket", "BronzeTicket"};
    std::string error;
    Reader c(chart);
    if (!c.enoughRows(kShopChartRows, error)) return error;
    ShopSd out = record;
    for (std::size_t r = 0; r < kShopChartRows; ++r) {
        auto value = c.number(r, "productValue", error);
        auto price = value ? c.number(r, "productPurchase", error) : std::nullopt;
        if (!price) return error;
        setInt(out, std::string(kProducts[r]) + "Va", *value);
        setInt(out, std::string(kProducts[r]) + "Pu", *price);
    }
    record = out;
    return {};
}

} // namespace Vaultmere
