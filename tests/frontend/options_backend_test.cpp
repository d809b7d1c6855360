// --backend HOST:PORT: the network back end the game talks to instead of its embedded store;
// --relay HOST:PORT: the room service that finds the fight button an opponent. Both read HOST:PORT
// the same way, and each has its own TLS switches.
#include "frontend/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ServerOptions, ReadHostAndPortOrSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args; // "OPT" stands for the option under test
        const char* host;              // nullptr: refused
        int port;
    } cases[] = {
        {{}, "", 0},
        {{"OPT", "127.0.0.1:27616"}, "127.0.0.1", 27616},
        {{"OPT=game.example:443"}, "game.example", 443},
        {{"OPT", "[::1]:9000"}, "::1", 9000},
        {{"OPT", "localhost"}, nullptr, 0},
        {{"OPT", ":27616"}, nullptr, 0},
        {{"OPT", "host:0"}, nullptr, 0},
        {{"OPT", "host:70000"}, nullptr, 0},
        {{"OPT", "host:12x"}, nullptr, 0},
        {{"OPT"}, nullptr, 0},
    };
    for (const std::string option : {"--backend", "--relay"}) {
        for (const Case& c : cases) {
            std::vector<std::string> words;
            for (const std::string& a : c.args)
                words.push_back(a.rfind("OPT", 0) == 0 ? option + a.substr(3) : a);
            std::vector<const char*> args;
            for (const std::string& w : words)
                args.push_back(w.c_str());
            auto r = front::parseOptions(args);
            const std::string shown = words.empty() ? "(none)" : words.back();
            SCOPED_TRACE(option + " " + shown);
            if (!c.host) {
                EXPECT_FALSE(r.ok());
                EXPECT_NE(r.error.find(option), std::string::npos) << r.error;
                continue;
            }
            ASSERT_TRUE(r.ok()) << r.error;
            const bool backend = option == "--backend";
            EXPECT_EQ(backend ? r.options.backendHost : r.options.relayHost, c.host);
            EXPECT_EQ(backend ? r.options.backendPort : r.options.relayPort, c.port);
            // Each option leaves the other's server alone.
            EXPECT_EQ(backend ? r.options.relayHost : r.options.backendHost, "");
        }
        EXPECT_NE(front::usageText("toytactics").find(option + " HOST:PORT"), std::string::npos);
    }
}

// Several back-end servers on one store, comma-separated: the first is the one the game talks to and
// the others follow in order; a list with one bad entry is refused whole.
TEST(ServerOptions, SeveralBackEndsAreKeptInOrder) {
    struct Case {
        const char* value;
        std::vector<std::string> servers; // empty: refused
    } cases[] = {
        {"a:1,b.example:2,[::1]:3", {"a:1", "b.example:2", "::1:3"}},
        {"a:1", {"a:1"}},
        {"a:1,", {}},
        {",a:1", {}},
        {"a:1,,b:2", {}},
        {"a:1,b", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto r = front::parseOptions(std::vector<const char*>{"--backend", c.value});
        if (c.servers.empty()) {
            EXPECT_FALSE(r.ok());
            EXPECT_NE(r.error.find("--backend"), std::string::npos) << r.error;
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.error;
        std::vector<std::string> got{r.options.backendHost + ":" + std::to_string(r.options.backendPort)};
        for (const front::ServerAt& s : r.options.backendFallbacks)
            got.push_back(s.host + ":" + std::to_string(s.port));
        EXPECT_EQ(got, c.servers);
    }
}

TEST(ServerOptions, EachServerHasItsOwnTlsAndATrustedCertificateImpliesTls) {
    // Any file that exists (the test's own source is not found from where a test runs in every build).
    const std::string pem = std::string(TT_DATA_DIR) + "/backend/coupons.json";
    struct Case {
        std::vector<std::string> args;
        bool backendTls, relayTls;
        const char* backendCa;
        const char* relayCa;
    } cases[] = {
        {{}, false, false, "", ""},
        {{"--relay-tls"}, false, true, "", ""},
        {{"--backend-tls"}, true, false, "", ""},
        {{"--relay-ca", pem}, false, true, "", pem.c_str()},
        {{"--backend-ca", pem, "--relay-tls"}, true, true, pem.c_str(), ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args;
        for (const std::string& w : c.args)
            args.push_back(w.c_str());
        auto r = front::parseOptions(args);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.options.backendTls, c.backendTls);
        EXPECT_EQ(r.options.relayTls, c.relayTls);
        EXPECT_EQ(r.options.backendCa, c.backendCa);
        EXPECT_EQ(r.options.relayCa, c.relayCa);
    }
    auto missing = front::parseOptions(std::vector<const char*>{"--relay-ca", "/no/such/cert.pem"});
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("--relay-ca"), std::string::npos) << missing.error;
}

} // namespace
