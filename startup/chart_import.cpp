/*
 * Decides which balance charts have to be fetched and turns the fetched rows into saved records.
 * checkRecords() reads the record files, planImports() compares the applied chart ids with the
 * server's, and the import functions take the rows of the charts the plan asks for. The imports
 * share one pattern: build the result in memory, save the records, and write the applied id to
 * "ChartData" last. chartGrades() stands apart: it reads grade words from the static toy chart and
 * touches no record.
 */
#include "startup/chart_import.h"

#include "records/saver.h"
#include "records/toys.h"
#include "services/backend/reply.h"

namespace startup {

using Json = nlohmann::json;

bool RecordHealth::usable(ChartKind k) const {
    return k == ChartKind::Shop ? shop : k == ChartKind::Castle ? castle : toys;
}

bool ChartPlan::needs(ChartKind k) const {
    return k == ChartKind::Shop ? shop : k == ChartKind::Castle ? castle : toys;
}

// Loading alone is not enough, the tested value must also be above 0. A ShopData file that loads
// with HandMoneyVa at 0 still makes planImports() ask for the shop chart.
RecordHealth checkRecords(Vaultmere::Saver& saver) {
    RecordHealth h;
    auto shop = saver.LoadChecked<Vaultmere::ShopSd>("ShopData");
    h.shop = shop.status == Vaultmere::LoadStatus::Loaded && shop.record.HandMoneyVa > 0;
    auto castle = saver.LoadChecked<Vaultmere::CastleSd>("CastleData");
    h.castle = castle.status == Vaultmere::LoadStatus::Loaded && castle.record.HcLi1 > 0;
    h.toys = true;
    // The loop ends at the first toy that fails, since all toys share one flag. toyByStatIndex()
    // is used unchecked, so every index below kChartToyCount needs a toy.
    for (int k = 0; k < Vaultmere::kChartToyCount && h.toys; ++k) {
        Vaultmere::LoadStatus st{};
        auto r = Vaultmere::loadToyStats(saver, Vaultmere::toyByStatIndex(k)->name, &st);
        h.toys = st == Vaultmere::LoadStatus::Loaded && r.liv1 > 0;
    }
    return h;
}

ChartPlan planImports(const Vaultmere::ChartSd& applied, const ServerChartIds& server,
                      const RecordHealth& health) {
    ChartPlan p;
    // Either reason is enough. With the id "7" on both sides and a damaged ShopData, the first
    // test is false and !health.shop is true, so the shop chart is still imported.
    p.shop = applied.ShopInfo != server.shop || !health.shop;
    p.castle = applied.ToyCastle != server.castle || !health.castle;
    p.toys = applied.ToyCharacterDynamic != server.toyDynamic ||
             applied.ToyCharacterStatic != server.toyStatic || !health.toys;
    return p;
}

Vaultmere::ChartTable chartTableOf(const Json& rows, std::string name) {
    Vaultmere::ChartTable t;
    t.name = std::move(name);
    if (!rows.is_array()) return t;
    for (const Json& row : rows) {
        // A row that is no object still takes its place as an empty row, because chartGrades()
        // finds a toy by row number and a skipped row would shift those after it. A null cell is
        // left out, so it reads like a missing column.
        Vaultmere::ChartTable::Row r;
        if (row.is_object())
            for (const auto& [column, cell] : row.items())
                if (!cell.is_null()) r[column] = backend::cellText(cell);
        t.rows.push_back(std::move(r));
    }
    return t;
}

namespace {

// The record as saved, or a new one when there is no file; unlike a plain load it never writes one, so
// a chart that fails writes nothing at all.
template <class R> R loadQuietly(Vaultmere::Saver& saver, std::string_view id) {
    return saver.fileText(id) ? saver.Load<R>(id) : R{};
}

// Records the applied ids only after the records are saved: a stop in between imports again next time.
bool recordIds(Vaultmere::Saver& saver,
               void (*set)(Vaultmere::ChartSd&, const std::string&, const std::string&), const std::string& a,
               const std::string& b) {
    // Loading the record afresh keeps the ids of the other charts, as set() changes only those it
    // names.
    auto chart = saver.Load<Vaultmere::ChartSd>("ChartData");
    set(chart, a, b);
    return saver.Save(chart, "ChartData");
}

} // namespace

std::string importShop(Vaultmere::Saver& saver, const Json& rows, const std::string& chartId) {
    auto shop = loadQuietly<Vaultmere::ShopSd>(saver, "ShopData");
    std::string e = Vaultmere::applyShopChart(chartTableOf(rows, "chart " + chartId), shop);
    if (!e.empty()) return e;
    if (!saver.Save(shop, "ShopData")) return "cannot save ShopData";
    if (!recordIds(saver,
                   [](Vaultmere::ChartSd& c, const std::string& id, const std::string&) { c.ShopInfo = id; },
                   chartId, {}))
        return "cannot save ChartData";
    return {};
}

std::string importCastle(Vaultmere::Saver& saver, const Json& rows, const std::string& chartId) {
    auto castle = loadQuietly<Vaultmere::CastleSd>(saver, "CastleData");
    std::string e = Vaultmere::applyCastleChart(chartTableOf(rows, "chart " + chartId), castle);
    if (!e.empty()) return e;
    if (!saver.Save(castle, "CastleData")) return "cannot save CastleData";
    if (!recordIds(saver,
                   [](Vaultmere::ChartSd& c, const std::string& id, const std::string&) { c.ToyCastle = id; },
                   chartId, {}))
        return "cannot save ChartData";
    return {};
}

std::string importToys(Vaultmere::Saver& saver, const Json& dynamicRows, const Json& staticRows,
                       const std::string& dynamicId, const std::string& staticId) {
    // This array is indexed by stat index down to the deck slots below. applyToyCharts() changes
    // it in memory and only then are the files written. If one save fails, earlier toys are
    // already stored but the new ids are not, so a changed id still counts as not applied.
    Vaultmere::ToyStatRecords records;
    for (int k = 0; k < Vaultmere::kChartToyCount; ++k)
        records[static_cast<std::size_t>(k)] =
            Vaultmere::loadToyStats(saver, Vaultmere::toyByStatIndex(k)->name);
    std::string e = Vaultmere::applyToyCharts(chartTableOf(dynamicRows, "chart " + dynamicId),
                                              chartTableOf(staticRows, "chart " + staticId), records);
    if (!e.empty()) return e;
    for (int k = 0; k < Vaultmere::kChartToyCount; ++k)
        if (!Vaultmere::saveToyStats(saver, Vaultmere::toyByStatIndex(k)->name,
                                     records[static_cast<std::size_t>(k)]))
            return "cannot save the stat record of " + std::string(Vaultmere::toyByStatIndex(k)->name);

    // Deck slots: units per grant follow the toy's chart value. A slot names its toy in either spelling.
    auto game = saver.Load<Vaultmere::GameSd>("gameData");
    bool changed = false;
    static constexpr const char* kSlots[] = {"first", "second", "third",   "fourth",
                                             "fifth", "sixth",  "seventh", "eighth"};
    for (const char* slot : kSlots) {
        const Vaultmere::ToyInfo* toy =
            Vaultmere::findToy(Vaultmere::getText(game, std::string(slot) + "Slot").valueOr({}));
        // A slot for which findToy() has nothing, or whose toy has a negative stat index, keeps
        // its units.
        if (!toy || toy->statIndex < 0) continue;
        Vaultmere::Int qt = records[static_cast<std::size_t>(toy->statIndex)].qt;
        // Say the toy's qt is now 5 and firstCO is 3: firstCO becomes 5 and the record is marked
        // changed. A slot that already holds 5 is skipped, and when no slot changes gameData is
        // not written.
        if (Vaultmere::getInt(game, std::string(slot) + "CO").valueOr(0) == qt) continue;
        Vaultmere::setInt(game, std::string(slot) + "CO", qt);
        changed = true;
    }
    if (changed && !saver.Save(game, "gameData")) return "cannot save gameData";
    if (!recordIds(
            saver,
            [](Vaultmere::ChartSd& c, const std::string& d, const std::string& s) {
                c.ToyCharacterDynamic = d;
                c.ToyCharacterStatic = s;
            },
            dynamicId, staticId))
        return "cannot save ChartData";
    return {};
}

std::string chartGrades(const Json& staticRows, const std::array<std::string, 8>& slots,
                        std::array<std::string, 8>& tags) {
    const Vaultmere::ChartTable chart = chartTableOf(staticRows, "the static toy chart");
    // Words are gathered here and handed to tags after the last slot passes, so a fault in the
    // eighth slot cannot leave seven new words behind.
    std::array<std::string, 8> out;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Vaultmere::ToyInfo* toy = Vaultmere::findToy(slots[i]);
        if (!toy || toy->statIndex < 0) return "\"" + slots[i] + "\" has no chart row";
        // The stat index doubles as the row number counted from 0: a toy with stat index 3 is
        // graded by the fourth row.
        const auto row = static_cast<std::size_t>(toy->statIndex);
        if (row >= chart.rows.size()) return chart.name + ": no row for " + slots[i];
        const auto& cells = chart.rows[row];
        // A chart that names its toys must name this one here: a chart out of order grades nobody.
        if (auto named = cells.find("toy");
            named != cells.end() && named->second != toy->statName && named->second != toy->name)
            return chart.name + ": row " + std::to_string(row) + " is \"" + named->second + "\", not " +
                   slots[i];
        auto grade = cells.find("grade");
        if (grade == cells.end() || !Vaultmere::isGradeWord(grade->second))
            return chart.name + ": no grade word for " + slots[i];
        out[i] = grade->second;
    }
    tags = out;
    return {};
}

} // namespace startup
