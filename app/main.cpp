// toytactics: the game in a window, headless, or as a screenshot (see --help).

#include "app/game_setup.h"
#include "frontend/display.h"
#include "frontend/options.h"
#include "frontend/runner.h"

#include "engine/world.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    auto parsed = front::parseOptions({argv + 1, argv + argc});
    if (!parsed.ok()) {
        std::cerr << "toytactics: " << parsed.error << "\n\n" << front::usageText("toytactics");
        return 2;
    }
    const front::Options& opts = parsed.options;
    if (opts.help) {
        std::cout << front::usageText("toytactics");
        return 0;
    }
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
    eng::World world(app::worldOptions(opts, dataDir));
    std::string error;
    if (!app::startGame(world, opts.language, error)) {
        std::cerr << "toytactics: the game cannot start: " << error << "\n";
        return 1;
    }
    return front::run(world, opts, std::cout, std::cerr);
}
