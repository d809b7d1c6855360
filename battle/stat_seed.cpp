/*
 * Reads three balance charts from CSV files and writes them through a Saver as toy stat records
 * and one castle record. Each file becomes a table of rows keyed by header name, the form the
 * chart mapping takes. All three files are parsed and mapped into local records before the first
 * save, so a faulty chart leaves the saver untouched. Saving then goes toy by toy with the castle
 * last; a failed save stops the run, and what was saved before it stays, as the counts in the
 * result show.
 */
#include "battle/stat_seed.h"

#include "engine/data_dir.h"
#include "records/chart_rows.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/toys.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace tt {

namespace {

// Cuts at every comma and knows no quoting, so a cell cannot itself contain a comma.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) {
        // Files with CRLF line ends leave a carriage return on the last cell, which would
        // otherwise become part of a header name or value.
        if (!cell.empty() && cell.back() == '\r') cell.pop_back();
        cells.push_back(cell);
    }
    // getline gives no cell after a final comma: "a,b," yields two cells in the loop, and the
    // empty third is added here.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

// Comment lines start with '#'; the first other line is the header; blank lines are skipped. Each row
// is labelled with its line for messages.
std::optional<Vaultmere::ChartTable> readCsv(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    Vaultmere::ChartTable t;
    t.name = file.filename().string();
    std::vector<std::string> header;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counts comment and blank lines too, so a row's label matches the line number in the
        // file.
        ++n;
        if (line.empty() || line == "\r" || line[0] == '#') continue;
        std::vector<std::string> cells = splitCsv(line);
        if (header.empty()) {
            header = cells;
            continue;
        }
        Vaultmere::ChartTable::Row row;
        // A short row simply lacks its last columns, and cells beyond the header are dropped.
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i)
            row[header[i]] = cells[i];
        t.rows.push_back(std::move(row));
        t.rowLabels.push_back("line " + std::to_string(n));
    }
    return t;
}

} // namespace

std::filesystem::path seedChartDir() {
    return eng::seedDataDir() / "backend" / "charts";
}

SeedResult seedStatRecords(Vaultmere::Saver& saver, const std::filesystem::path& chartDir, SeedMode mode) {
    SeedResult result;
    auto stat = readCsv(chartDir / "toy_static.csv", result.error);
    if (!stat) return result;
    auto dyn = readCsv(chartDir / "toy_dynamic.csv", result.error);
    if (!dyn) return result;
    auto castleTable = readCsv(chartDir / "castle.csv", result.error);
    if (!castleTable) return result;

    Vaultmere::ToyStatRecords toyRecords{};
    Vaultmere::CastleSd castle{};
    // The mapping reports a fault as a non-empty message. The castle chart is tried only once the
    // toy charts passed, so the first message is the one kept.
    result.error = Vaultmere::applyToyCharts(*dyn, *stat, toyRecords);
    if (result.error.empty()) result.error = Vaultmere::applyCastleChart(*castleTable, castle);
    if (!result.error.empty()) return result;

    for (int k = 0; k < Vaultmere::kChartToyCount; ++k) {
        const Vaultmere::ToyInfo* info = Vaultmere::toyByStatIndex(k);
        if (mode == SeedMode::FillUnfilled) {
            Vaultmere::LoadStatus status{};
            Vaultmere::ToyStatSd current = Vaultmere::loadToyStats(saver, info->name, &status);
            // Only a record that loaded and has level-1 lives is kept; one that loaded with liv1
            // at 0 is written again.
            if (status == Vaultmere::LoadStatus::Loaded && current.liv1 > 0) continue;
        }
        if (!Vaultmere::saveToyStats(saver, info->name, toyRecords[static_cast<size_t>(k)])) {
            result.error = "cannot save the stat record of " + std::string(info->name);
            return result;
        }
        ++result.toysWritten;
    }
    bool writeCastle = true;
    if (mode == SeedMode::FillUnfilled) {
        auto current = saver.LoadChecked<Vaultmere::CastleSd>("CastleData");
        writeCastle = !(current.status == Vaultmere::LoadStatus::Loaded && current.record.HcLi1 > 0);
    }
    if (writeCastle) {
        if (!saver.Save(castle, "CastleData")) {
            result.error = "cannot save the castle record";
            return result;
        }
        result.castleWritten = true;
    }
    result.ok = true;
    return result;
}

} // namespace tt
