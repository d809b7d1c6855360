// toytactics: the game in a window, headless, or as a screenshot (see --help).

#include "app/game_setup.h"
#include "frontend/display.h"
#include "frontend/options.h"
#include "frontend/runner.h"

#include "engine/command_line.h"
#include "engine/data_dir.h"
#include "engine/log_file.h"
#include "engine/world.h"
#include "records/folder_lock.h"
#include "services/backend/service.h"

#include <filesystem>
#include <iostream>

// Start-up runs in stages, and one that fails returns before the next opens anything, except that
// a missing log file is tolerated. Bad options give kExitBadUse, no display gives kNoDisplayExit,
// and a failed folder, lock, back end or game start gives 1. Once the game runs, the exit code is
// whatever front::run returns.
int main(int argc, char** argv) {
    auto parsed = front::parseOptions({argv + 1, argv + argc});
    if (!parsed.ok()) {
        std::cerr << "toytactics: " << parsed.error << "\nRun with --help for more information.\n";
        return eng::cli::kExitBadUse;
    }
    const front::Options& opts = parsed.options;
    if (opts.help) {
        std::cout << front::usageText("toytactics");
        return 0;
    }
    eng::cli::useSeedData(opts.seedData);
    // Without a display there is nothing to show a window on: say so before anything starts.
    if (opts.screenshot.empty() && !opts.headless)
        if (std::string why = front::missingDisplay(); !why.empty()) {
            std::cerr << "toytactics: " << why << "\n";
            return front::kNoDisplayExit;
        }
    // The game keeps the player's records in the data folder: without one it can be written to, nothing
    // the player does would last, so it does not start.
    std::string dataDir = opts.dataDir.empty() ? front::defaultDataDir() : opts.dataDir;
    if (std::string why = app::dataFolderProblem(dataDir); !why.empty()) {
        std::cerr << "toytactics: cannot use the data folder " << dataDir << ": " << why
                  << "\n(choose another one with --data-dir DIR)\n";
        return 1;
    }
    std::string lockError;
    // The lock is kept in a local to the end of main. Being declared before the log, the back end
    // and the World, it is destroyed after them, so the folder is still held while they shut down.
    auto folderLock = Vaultmere::DataFolderLock::acquire(dataDir, lockError);
    if (!folderLock) {
        std::cerr << "toytactics: " << lockError << "\n";
        return 1;
    }
    eng::LogSinkSettings logSettings;
    logSettings.level = opts.log.level;
    // With data folder /tmp/t and no log file option the path is /tmp/t/logs/toytactics.log; a
    // given path is used as it is, not placed under the data folder.
    logSettings.file = opts.log.file.empty() ? std::filesystem::path(dataDir) / "logs" / "toytactics.log"
                                             : std::filesystem::path(opts.log.file);
    eng::LogSink log(logSettings);
    if (!log.fileError().empty()) std::cerr << "toytactics: no log file: " << log.fileError() << "\n";

    std::string backendError;
    // startGame needs a service that outlives the World, so this has to stay declared above
    // `world`: locals are destroyed in reverse order.
    std::unique_ptr<backend::Service> backend = app::makeBackend(opts, dataDir, backendError);
    if (!backend) {
        std::cerr << "toytactics: cannot open the back end: " << backendError << "\n";
        log.write(eng::LogLevel::Error, "cannot open the back end: " + backendError);
        return 1;
    }
    eng::World world(app::worldOptions(opts, dataDir));
    if (std::string l = app::localeLanguage(); !l.empty()) world.device().systemLanguage = l;
    // The receiver holds `log` by reference, so `log` too must stay declared before `world`.
    world.log().addReceiver([&log](const eng::LogEntry& e) { log.write(e); });
    log.write(eng::LogLevel::Info,
              "toytactics starting; data folder " + dataDir + ", seed data " + eng::seedDataDir().string() +
                  (opts.relayHost.empty()
                       ? ", no relay"
                       : ", relay " + opts.relayHost + ":" + std::to_string(opts.relayPort)));
    std::string error;
    if (!app::startGame(world, *backend, opts.language, error, app::relayOf(opts))) {
        std::cerr << "toytactics: the game cannot start: " << error << "\n";
        log.write(eng::LogLevel::Error, "the game cannot start: " + error);
        return 1;
    }
    const int code = front::run(world, opts, std::cout, std::cerr);
    log.write(eng::LogLevel::Info, "toytactics stopped (exit " + std::to_string(code) + ")");
    return code;
}
