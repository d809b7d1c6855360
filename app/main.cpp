// toytactics: the game in a window, headless, or as a screenshot (see --help).

#include "app/game_setup.h"
#include "frontend/options.h"
#include "frontend/runner.h"

#include "engine/world.h"
#include "services/backend/service.h"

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
    std::string dataDir = opts.dataDir.empty() ? front::defaultDataDir() : opts.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::cerr << "toytactics: cannot use the data folder " << dataDir << ": " << ec.message() << "\n";
        return 1;
    }
    std::string backendError;
    std::unique_ptr<backend::Service> backend = app::makeBackend(opts, dataDir, backendError);
    if (!backend) {
        std::cerr << "toytactics: cannot open the back end: " << backendError << "\n";
        return 1;
    }
    eng::World world(app::worldOptions(opts, dataDir));
    app::startGame(world, *backend);
    return front::run(world, opts, std::cout, std::cerr);
}
