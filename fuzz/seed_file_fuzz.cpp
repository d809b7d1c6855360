// The back end's seed-file reader on arbitrary files: opening a fresh store over a seed folder with one
// fuzzed file either seeds it or fails with an exception that names the problem, never a crash or
// undefined behaviour. The first byte picks the file; the others stay small and valid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "services/backend/sqlite_service.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

void put(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Small valid seed files; the chart table points at one chart file.
void baseline(const fs::path& seeds) {
    fs::create_directories(seeds / "charts");
    put(seeds / "chart_num.json", R"({"rowId":"chart-row","ownerGamerId":"operator","ownerNickname":"op",)"
                                  R"("charts":{"Adam":{"id":"100","file":"charts/adam.csv"}},"draws":{}})");
    put(seeds / "charts" / "adam.csv", "# a chart\nlevel,atk\n1,10\n2,12\n");
    put(seeds / "coupons.json", R"({"coupons":[],"couponNum":[]})");
    put(seeds / "chat.json", R"({"host":"embedded","port":0,"channels":[{"alias":"all","maxUsers":10}]})");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A fresh database per input: in memory-backed storage where there is some, for speed.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    root = base / ("tt-seed-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(root, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const fs::path seeds = root / "seeds", db = root / "db";
    std::error_code ec;
    fs::remove_all(db, ec);
    baseline(seeds);
    static const char* const files[] = {"chart_num.json", "charts/adam.csv", "coupons.json", "chat.json"};
    put(seeds / files[data[0] % 4], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    backend::SqliteOptions o;
    o.folder = db;
    o.seedDir = seeds;
    o.seed = 1;
    o.log = [](const std::string&) {};
    try {
        backend::SqliteService service(o);
    } catch (const std::exception& e) {
        if (std::string(e.what()).empty()) std::abort(); // a refusal says why
    }
    return 0;
}
