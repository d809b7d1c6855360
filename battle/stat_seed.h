#pragma once
// Fills the toy stat records (AdamSd … ZazaSd) and the castle record (CastleSd) from the seed balance
// charts shipped in data/backend/charts, for tests and tools that need filled records without a back
// end (the game itself fills them from the downloaded charts at start-up). Without them a unit built
// from a never-filled record would start with 0 lives.
//
// The files go through the same chart mapping as the downloaded charts (records/chart_rows.h): read
// whole and checked first (row order, toy names, levels, whole 32-bit numbers); a chart with any fault
// writes nothing, so a record already filled is never half overwritten.

#include <filesystem>
#include <string>

namespace Vaultmere {
class Saver;
}

namespace tt {

enum class SeedMode {
    FillUnfilled, // only records that are missing, unreadable or never filled (no level-1 lives)
    Overwrite,    // every record
};

struct SeedResult {
    bool ok = false;
    std::string error; // what was wrong with which chart row, when not ok
    int toysWritten = 0;
    bool castleWritten = false;
};

// The seed charts of this build: <data>/backend/charts.
std::filesystem::path seedChartDir();

SeedResult seedStatRecords(Vaultmere::Saver& saver, const std::filesystem::path& chartDir,
                           SeedMode mode = SeedMode::FillUnfilled);

} // namespace tt
