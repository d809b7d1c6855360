/*
 * Keeps the roster as one constant table and answers lookups from it, by name with a linear scan
 * or by chart row with a direct index. Loading and saving stats first resolve the name to a table
 * row, so a name from outside never serves as a save id itself, and a toy without a record never
 * reaches the Saver.
 */
#include "records/toys.h"

namespace Vaultmere {

namespace {
// Order matters: in the first 38 rows statIndex equals the row's position, which toyByStatIndex
// relies on, and Zeki, who has no chart row, must stay last.
constexpr std::array<ToyInfo, 39> kToys{{
    {"Adam", "Adam", "adamData", 0, 1},
    {"Baba", "Baba", "babaData", 1, 3},
    {"Baxter", "Baxter", "baxterData", 2, 2},
    {"Bianca", "Bianca", "biancaData", 3, 0},
    {"Charlie", "Charlie", "charlieData", 4, 3},
    {"Dino", "Dino", "dinoData", 5, 3},
    {"Edgar", "Edgar", "edgarData", 6, 2},
    {"Esteban", "Esteban", "estebanData", 7, 2},
    {"Eve", "Eve", "eveData", 8, 3},
    {"Farrell", "Farrell", "farrellData", 9, 3},
    {"Davod", "Davod", "davodData", 10, 1},
    {"Gili", "Gili", "giliData", 11, 3},
    {"Vudoz", "Vudoz", "vudozData", 12, 2},
    {"Grace", "Grace", "graceData", 13, 1},
    {"Hunter", "Hunter", "hunterData", 14, 1},
    {"James", "James", "jamesData", 15, 1},
    {"Jefferson", "Jefferson", "jeffersonData", 16, 3},
    {"Jerome", "Jerome", "jeromeData", 17, 1},
    {"Justin", "Justin", "justinData", 18, 2},
    {"Mattew", "Matthew", "matthewData", 19, 2},
    {"Murphy", "Murphy", "murphyData", 20, 3},
    {"Neal", "Neal", "nealData", 21, 3},
    {"Nero", "Nero", "neroData", 22, 2},
    {"Poco", "Poco", "pocoData", 23, 2},
    {"Rania", "Rania", "raniaData", 24, 1},
    {"Rex", "Rex", "rexData", 25, 0},
    {"Rudolph", "Rudolph", "rudolphData", 26, 2},
    {"Rudy", "Rudy", "rudyData", 27, 2},
    {"Ryan", "Ryan", "ryanData", 28, 1},
    {"Sabrina", "Sabrina", "sabrinaData", 29, 3},
    {"Tailor", "Tailor", "tailorData", 30, 0},
    {"Umberto", "Umberto", "umbertoData", 31, 2},
    {"Vincent", "Vincent", "vincentData", 32, 2},
    {"Waldo", "Waldo", "waldoData", 33, 0},
    {"Wallace", "Wallace", "wallaceData", 34, 0},
    {"Walter", "Walter", "walterData", 35, 3},
    {"Yaro", "Yaro", "yaroData", 36, 2},
    {"Zaza", "Zaza", "zazaData", 37, 3},
    {"Zeki", "", "", -1, 0},
}};
} // namespace

std::span<const ToyInfo> toys() {
    return kToys;
}

const ToyInfo* findToy(std::string_view name) {
    // Zeki's statName is empty, so without this check an empty name would match his row.
    if (name.empty()) return nullptr;
    for (const ToyInfo& t : kToys)
        if (t.name == name || t.statName == name) return &t;
    return nullptr;
}

const ToyInfo* toyByStatIndex(int k) {
    // The array has a row 38, but it is Zeki's: 37 gives Zaza, 38 gives nullptr.
    if (k < 0 || k >= 38) return nullptr;
    return &kToys[static_cast<std::size_t>(k)];
}

ToyStatSd loadToyStats(Saver& saver, std::string_view toyName, LoadStatus* status) {
    const ToyInfo* t = findToy(toyName);
    if (!t || t->saveId.empty()) {
        if (status) *status = LoadStatus::Missing;
        return ToyStatSd{};
    }
    auto loaded = saver.LoadChecked<ToyStatSd>(t->saveId);
    if (status) *status = loaded.status;
    // The record is returned whatever the status, so a caller that must tell a loaded record from
    // a missing one has to pass `status`.
    return loaded.record;
}

bool saveToyStats(Saver& saver, std::string_view toyName, const ToyStatSd& stats) {
    const ToyInfo* t = findToy(toyName);
    if (!t || t->saveId.empty()) return false;
    return saver.Save(stats, t->saveId);
}

} // namespace Vaultmere
