// --backend HOST:PORT: the network back end the game talks to instead of its embedded store.
#include "frontend/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BackendOption, ReadsHostAndPortOrSaysWhatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        const char* host; // nullptr: refused
        int port;
    } cases[] = {
        {{}, "", 0},
        {{"--backend", "127.0.0.1:27616"}, "127.0.0.1", 27616},
        {{"--backend=game.example:443"}, "game.example", 443},
        {{"--backend", "[::1]:9000"}, "::1", 9000},
        {{"--backend", "localhost"}, nullptr, 0},
        {{"--backend", ":27616"}, nullptr, 0},
        {{"--backend", "host:0"}, nullptr, 0},
        {{"--backend", "host:70000"}, nullptr, 0},
        {{"--backend", "host:12x"}, nullptr, 0},
        {{"--backend"}, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto r = front::parseOptions(c.args);
        const std::string shown = c.args.empty() ? "(none)" : c.args.back();
        if (!c.host) {
            EXPECT_FALSE(r.ok()) << shown;
            EXPECT_NE(r.error.find("--backend"), std::string::npos) << r.error;
            continue;
        }
        ASSERT_TRUE(r.ok()) << shown << ": " << r.error;
        EXPECT_EQ(r.options.backendHost, c.host) << shown;
        EXPECT_EQ(r.options.backendPort, c.port) << shown;
    }
    EXPECT_NE(front::usageText("toytactics").find("--backend HOST:PORT"), std::string::npos);
}

} // namespace
