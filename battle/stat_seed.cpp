#include "battle/stat_seed.h"

#include "engine/data_dir.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/toys.h"

#include <array>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace tt {

namespace {

using Row = std::vector<std::string>;

struct Table {
    Row header;
    std::vector<Row> rows;
    std::vector<int> lines; // source line of each row, for messages
};

Row splitCsv(const std::string& line) {
    Row cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) {
        if (!cell.empty() && cell.back() == '\r') cell.pop_back();
        cells.push_back(cell);
    }
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

// Comment lines start with '#'; the first other line is the header; blank lines are skipped.
std::optional<Table> readCsv(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    Table t;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line == "\r" || line[0] == '#') continue;
        if (t.header.empty()) {
            t.header = splitCsv(line);
            continue;
        }
        t.rows.push_back(splitCsv(line));
        t.lines.push_back(n);
    }
    return t;
}

int column(const Table& t, std::string_view name) {
    for (size_t i = 0; i < t.header.size(); ++i)
        if (t.header[i] == name) return static_cast<int>(i);
    return -1;
}

std::optional<Vaultmere::Int> toInt(const std::string& s) {
    Vaultmere::Int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Reads the named number columns of every row, or says which cell is wrong.
struct Numbers {
    const Table& t;
    std::string file;
    std::string& error;

    bool cell(size_t row, int col, std::string_view name, Vaultmere::Int& out) const {
        const Row& r = t.rows[row];
        if (col < 0 || static_cast<size_t>(col) >= r.size()) {
            error = file + " line " + std::to_string(t.lines[row]) + ": no " + std::string(name);
            return false;
        }
        auto v = toInt(r[static_cast<size_t>(col)]);
        if (!v) {
            error = file + " line " + std::to_string(t.lines[row]) + ": " + std::string(name) + " \"" +
                    r[static_cast<size_t>(col)] + "\" is not a whole number";
            return false;
        }
        out = *v;
        return true;
    }
    bool text(size_t row, int col, std::string_view name, std::string& out) const {
        const Row& r = t.rows[row];
        if (col < 0 || static_cast<size_t>(col) >= r.size()) {
            error = file + " line " + std::to_string(t.lines[row]) + ": no " + std::string(name);
            return false;
        }
        out = r[static_cast<size_t>(col)];
        return true;
    }
};

constexpr int kToyCount = 38;
constexpr int kLevels = 12;

bool parseToys(const Table& stat, const Table& dyn, std::array<Vaultmere::ToyStatSd, kToyCount>& out,
               std::string& error) {
    if (stat.rows.size() != kToyCount) {
        error = "toy_static.csv: " + std::to_string(stat.rows.size()) + " rows, expected 38";
        return false;
    }
    if (dyn.rows.size() != kToyCount * kLevels) {
        error = "toy_dynamic.csv: " + std::to_string(dyn.rows.size()) + " rows, expected 456";
        return false;
    }
    Numbers s{stat, "toy_static.csv", error};
    Numbers d{dyn, "toy_dynamic.csv", error};
    const int sToy = column(stat, "toy"), sGrade = column(stat, "grade"), sQt = column(stat, "qt"),
              sMve = column(stat, "moveenergy"), sAttd = column(stat, "attackDistance"),
              sMvd = column(stat, "moveDistance");
    const int dToy = column(dyn, "toy"), dLevel = column(dyn, "level"), dLives = column(dyn, "lives"),
              dDamage = column(dyn, "damage"), dCount = column(dyn, "count"), dNeed = column(dyn, "needTime");
    for (int k = 0; k < kToyCount; ++k) {
        const Vaultmere::ToyInfo* info = Vaultmere::toyByStatIndex(k);
        Vaultmere::ToyStatSd& r = out[static_cast<size_t>(k)];
        std::string name;
        if (!s.text(static_cast<size_t>(k), sToy, "toy", name)) return false;
        if (!info || name != info->statName) {
            error = "toy_static.csv line " + std::to_string(stat.lines[static_cast<size_t>(k)]) + ": toy \"" +
                    name + "\" out of chart order";
            return false;
        }
        if (!s.text(static_cast<size_t>(k), sGrade, "grade", r.vs) ||
            !s.cell(static_cast<size_t>(k), sQt, "qt", r.qt) ||
            !s.cell(static_cast<size_t>(k), sMve, "moveenergy", r.mve) ||
            !s.cell(static_cast<size_t>(k), sAttd, "attackDistance", r.attd) ||
            !s.cell(static_cast<size_t>(k), sMvd, "moveDistance", r.mvd))
            return false;
        r.tl = info->tl;
        for (int n = 1; n <= kLevels; ++n) {
            size_t row = static_cast<size_t>(kLevels * k + n - 1);
            std::string rowToy;
            Vaultmere::Int level = 0, lives = 0, damage = 0, count = 0, need = 0;
            if (!d.text(row, dToy, "toy", rowToy) || !d.cell(row, dLevel, "level", level)) return false;
            if (rowToy != info->statName || level != n) {
                error = "toy_dynamic.csv line " + std::to_string(dyn.lines[row]) + ": expected " +
                        std::string(info->statName) + " level " + std::to_string(n);
                return false;
            }
            if (!d.cell(row, dLives, "lives", lives) || !d.cell(row, dDamage, "damage", damage) ||
                !d.cell(row, dCount, "count", count) || !d.cell(row, dNeed, "needTime", need))
                return false;
            if (lives < 1) {
                error = "toy_dynamic.csv line " + std::to_string(dyn.lines[row]) + ": lives must be at least 1";
                return false;
            }
            Vaultmere::setInt(r, Vaultmere::levelField("liv", n), lives);
            Vaultmere::setInt(r, Vaultmere::levelField("dam", n), damage);
            Vaultmere::setInt(r, Vaultmere::levelField("count", n), count);
            Vaultmere::setInt(r, Vaultmere::levelField("needTime", n), need);
        }
    }
    return true;
}

bool parseCastle(const Table& t, Vaultmere::CastleSd& out, std::string& error) {
    Numbers c{t, "castle.csv", error};
    const int cRace = column(t, "race"), cLevel = column(t, "level"), cAttack = column(t, "arrowAttack"),
              cEnergy = column(t, "arrowEnergy"), cLive = column(t, "Live"), cNeed = column(t, "needTime");
    for (size_t row = 0; row < t.rows.size(); ++row) {
        std::string race;
        Vaultmere::Int level = 0;
        if (!c.text(row, cRace, "race", race) || !c.cell(row, cLevel, "level", level)) return false;
        char letter = race == "Human" ? 'H' : race == "Elf" ? 'E' : race == "Undead" ? 'U' : race == "Goblin" ? 'G' : 0;
        if (!letter || level < 0 || level > 13 || (level == 0 && letter == 'H')) {
            error = "castle.csv line " + std::to_string(t.lines[row]) + ": no castle " + race + " level " +
                    std::to_string(level);
            return false;
        }
        Vaultmere::Int attack = 0, energy = 0, live = 0, need = 0;
        if (!c.cell(row, cAttack, "arrowAttack", attack) || !c.cell(row, cEnergy, "arrowEnergy", energy) ||
            !c.cell(row, cLive, "Live", live) || !c.cell(row, cNeed, "needTime", need))
            return false;
        Vaultmere::setInt(out, Vaultmere::castleField(letter, "neTi", level), need);
        if (level == 0) continue;
        Vaultmere::setInt(out, Vaultmere::castleField(letter, "cAa", level), attack);
        Vaultmere::setInt(out, Vaultmere::castleField(letter, "cAe", level), energy);
        Vaultmere::setInt(out, Vaultmere::castleField(letter, "cLi", level), live);
    }
    if (out.HcLi1 < 1) {
        error = "castle.csv: no Human level 1";
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path seedChartDir() { return eng::seedDataDir() / "backend" / "charts"; }

SeedResult seedStatRecords(Vaultmere::Saver& saver, const std::filesystem::path& chartDir, SeedMode mode) {
    SeedResult result;
    auto stat = readCsv(chartDir / "toy_static.csv", result.error);
    if (!stat) return result;
    auto dyn = readCsv(chartDir / "toy_dynamic.csv", result.error);
    if (!dyn) return result;
    auto castleTable = readCsv(chartDir / "castle.csv", result.error);
    if (!castleTable) return result;

    std::array<Vaultmere::ToyStatSd, kToyCount> toyRecords{};
    Vaultmere::CastleSd castle{};
    if (!parseToys(*stat, *dyn, toyRecords, result.error) || !parseCastle(*castleTable, castle, result.error))
        return result;

    for (int k = 0; k < kToyCount; ++k) {
        const Vaultmere::ToyInfo* info = Vaultmere::toyByStatIndex(k);
        if (mode == SeedMode::FillUnfilled) {
            Vaultmere::LoadStatus status{};
            Vaultmere::ToyStatSd current = Vaultmere::loadToyStats(saver, info->name, &status);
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
