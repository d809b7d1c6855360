// The game and the two servers run as separate processes, as a user or an operator starts them.
#include "child_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

namespace fs = std::filesystem;
using childkit::Process;
using childkit::readFile;
using childkit::TempDir;

// The port a server printed in "listening on 127.0.0.1:<port>", or "" before it did.
std::string listeningPort(const Process& p) {
    const std::string out = p.out(), mark = "listening on 127.0.0.1:";
    const auto at = out.find(mark);
    if (at == std::string::npos) return "";
    const std::string rest = out.substr(at + mark.size());
    return rest.substr(0, rest.find_first_not_of("0123456789"));
}

// A TCP connection to a loopback port that asks for a WebSocket; upgraded() says whether the server
// answered it (a connection turned away at the door is closed instead).
class Knock {
  public:
    explicit Knock(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Knock() { ::close(fd_); }
    Knock(const Knock&) = delete;
    Knock& operator=(const Knock&) = delete;
    bool upgraded() {
        const std::string ask = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n\r\n";
        if (!connected_ ||
            ::send(fd_, ask.data(), ask.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ask.size()))
            return false;
        std::string got;
        pollfd p{fd_, POLLIN, 0};
        while (got.find("\r\n") == std::string::npos && ::poll(&p, 1, 5000) == 1) {
            char buf[256];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got.rfind("HTTP/1.1 101", 0) == 0;
    }

  private:
    int fd_;
    bool connected_ = false;
};

struct Executable {
    const char* name;
    const char* path;
};
const Executable kExecutables[] = {
    {"toytactics", TT_GAME_EXE}, {"toytactics-backend", TT_BACKEND_EXE}, {"toytactics-rooms", TT_ROOMS_EXE}};

TEST(CommandLines, HelpGoesToStdoutAndExitsZero) {
    TempDir tmp;
    for (const Executable& e : kExecutables) {
        SCOPED_TRACE(e.name);
        for (const char* flag : {"--help", "-h"}) {
            Process p(e.path, {flag}, tmp.path);
            EXPECT_EQ(p.wait(), 0);
            const std::string out = p.out();
            EXPECT_NE(out.find("Usage: " + std::string(e.name)), std::string::npos) << out;
            // Every option is explained, the shared ones included.
            for (const char* option : {"--log-level", "--log-file", "--help"})
                EXPECT_NE(out.find(option), std::string::npos) << option;
            EXPECT_EQ(p.err(), "");
        }
    }
    // An operator reading the relay's help learns why the per-address limit exists before changing it.
    Process relay(TT_ROOMS_EXE, {"--help"}, tmp.path);
    EXPECT_EQ(relay.wait(), 0);
    EXPECT_NE(relay.out().find("--per-address"), std::string::npos);
    EXPECT_NE(relay.out().find("address translation"), std::string::npos) << relay.out();
}

TEST(CommandLines, EveryRefusalExitsTwoWithAReason) {
    TempDir tmp;
    std::ofstream(tmp.path / "cert.pem") << "not checked before the key is";
    struct Case {
        const char* exe; // nullptr: all three
        std::vector<std::string> args;
        std::vector<std::string> reason; // parts of stderr
    };
    const std::string cert = (tmp.path / "cert.pem").string();
    const Case cases[] = {
        {nullptr, {"--bogus", "x"}, {"unknown option '--bogus'"}},
        {nullptr, {"stray"}, {"unknown option 'stray'"}},
        {nullptr, {"--log-level", "loud"}, {"--log-level", "loud"}},
        {nullptr, {"--log-level"}, {"--log-level"}},
        {nullptr, {"--log-file="}, {"--log-file", "missing"}},
        {TT_ROOMS_EXE, {"--port", "70000"}, {"--port", "70000", "not in range"}},
        {TT_ROOMS_EXE, {"--port", "many"}, {"--port", "many"}},
        {TT_ROOMS_EXE, {"--port"}, {"--port"}},
        {TT_ROOMS_EXE, {"--threads", "0"}, {"--threads"}},
        {TT_ROOMS_EXE, {"--rate", "-1"}, {"--rate"}},
        {TT_ROOMS_EXE, {"--per-address", "some"}, {"--per-address"}},
        {TT_ROOMS_EXE, {"--busy-poll=maybe"}, {"--busy-poll"}},
        {TT_BACKEND_EXE, {"--port", "70000"}, {"--port", "70000", "not in range"}},
        {TT_BACKEND_EXE, {"--workers", "65"}, {"--workers"}},
        {TT_BACKEND_EXE, {"--max-clients", "0"}, {"--max-clients"}},
        {TT_BACKEND_EXE, {"--tls-cert", cert}, {"--tls-cert", "--tls-key"}},
        {TT_BACKEND_EXE, {"--tls-cert", "/no/such.pem", "--tls-key", "/no/such.pem"}, {"--tls-cert"}},
        {TT_BACKEND_EXE, {"--seed-data", "/no/such/folder"}, {"--seed-data"}},
        {TT_GAME_EXE, {"--seed", "-3"}, {"--seed"}},
        {TT_GAME_EXE, {"--after", "nan"}, {"--after", "seconds"}},
        {TT_GAME_EXE, {"--size", "720"}, {"--size", "WIDTHxHEIGHT"}},
        {TT_GAME_EXE, {"--screenshot", "a.png"}, {"--after"}},
        {TT_GAME_EXE, {"--seed-data", "/no/such/folder"}, {"--seed-data"}},
        {TT_GAME_EXE, {"--relay", "nowhere"}, {"--relay", "HOST:PORT"}},
    };
    for (const Case& c : cases) {
        for (const Executable& e : kExecutables) {
            if (c.exe && std::string(c.exe) != e.path) continue;
            SCOPED_TRACE(std::string(e.name) + " " + c.args.front());
            Process p(e.path, c.args, tmp.path);
            EXPECT_EQ(p.wait(), 2);
            const std::string err = p.err();
            EXPECT_EQ(err.rfind(std::string(e.name) + ": ", 0), 0u) << err;
            for (const std::string& part : c.reason)
                EXPECT_NE(err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << err;
            EXPECT_NE(err.find("--help"), std::string::npos) << err;
            EXPECT_EQ(p.out(), "");
        }
    }
}

// Each server starts from its command line, logs to its folder and stops cleanly on SIGTERM.
TEST(ServerLogs, ServersLogToTheirFolderAndStopOnSigterm) {
    TempDir tmp;
    struct Case {
        const char* exe;
        const char* logName;
    };
    for (const Case& c :
         {Case{TT_ROOMS_EXE, "toytactics-rooms.log"}, Case{TT_BACKEND_EXE, "toytactics-backend.log"}}) {
        SCOPED_TRACE(c.logName);
        const fs::path folder = tmp.path / c.logName;
        Process p(c.exe, {"--port", "0", "--folder", folder.string()}, tmp.path);
        ASSERT_TRUE(p.waitForOutput("listening on 127.0.0.1:")) << p.out() << p.err();
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(), 0) << p.err();
        const std::string log = readFile(folder / "logs" / c.logName);
        EXPECT_NE(log.find(" info listening on 127.0.0.1:"), std::string::npos) << log;

        // At --log-level error the informational lines stay out of the file and the console.
        const fs::path quiet = tmp.path / (std::string("quiet-") + c.logName);
        Process q(c.exe, {"--port", "0", "--folder", quiet.string(), "--log-level", "error"}, tmp.path);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        q.signal(SIGTERM);
        EXPECT_EQ(q.wait(), 0) << q.err();
        EXPECT_EQ(q.out().find("listening"), std::string::npos);
        EXPECT_EQ(readFile(quiet / "logs" / c.logName).find("listening"), std::string::npos);
    }
}

TEST(ServerLogs, AFailedStartIsAnErrorOnStderrAndInTheLog) {
    TempDir tmp;
    // The first server holds a port; a second one on the same port cannot start.
    Process first(TT_ROOMS_EXE, {"--port", "0", "--folder", (tmp.path / "a").string()}, tmp.path);
    ASSERT_TRUE(first.waitForOutput("listening on 127.0.0.1:"));
    Process second(TT_ROOMS_EXE, {"--port", listeningPort(first), "--folder", (tmp.path / "b").string()},
                   tmp.path);
    EXPECT_EQ(second.wait(), 1);
    EXPECT_NE(second.err().find(" error cannot start"), std::string::npos) << second.err();
    EXPECT_NE(readFile(tmp.path / "b" / "logs" / "toytactics-rooms.log").find(" error cannot start"),
              std::string::npos);
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0);
}

// Players behind one carrier's address translation share an address, so by default the relay takes
// far more connections from one than a household needs, and --per-address sets what an operator wants.
TEST(ServerLogs, RelayLimitsConnectionsPerAddressAsSet) {
    TempDir tmp;
    struct Case {
        std::vector<std::string> args;
        int knocks, admitted;
        const char* says; // logged for each one turned away
    };
    const Case cases[] = {{{}, 300, 300, nullptr},
                          {{"--per-address", "2"}, 4, 2, "2 clients from 127.0.0.1 already"}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knocks);
        std::vector<std::string> args{"--port", "0", "--folder", (tmp.path / std::to_string(run++)).string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Process relay(TT_ROOMS_EXE, args, tmp.path);
        ASSERT_TRUE(relay.waitForOutput("listening on 127.0.0.1:")) << relay.err();
        const int port = std::stoi(listeningPort(relay));
        std::vector<std::unique_ptr<Knock>> knocks;
        for (int i = 0; i < c.knocks; ++i)
            knocks.push_back(std::make_unique<Knock>(port));
        int admitted = 0;
        for (auto& k : knocks)
            admitted += k->upgraded();
        EXPECT_EQ(admitted, c.admitted);
        if (c.says) {
            EXPECT_NE(relay.out().find(c.says), std::string::npos) << relay.out();
        }
        relay.signal(SIGTERM);
        EXPECT_EQ(relay.wait(), 0) << relay.err();
    }
}

// The game's own log reaches a file in its data folder, and its errors reach stderr too.
TEST(GameLog, HeadlessRunWritesTheLogFileAndShowsErrors) {
    TempDir tmp;
    const fs::path data = tmp.path / "player";
    Process ok(TT_GAME_EXE, {"--headless", "--after", "0.5", "--data-dir", data.string()}, tmp.path);
    EXPECT_EQ(ok.wait(), 0) << ok.err();
    const std::string log = readFile(data / "logs" / "toytactics.log");
    EXPECT_NE(log.find(" info toytactics starting"), std::string::npos) << log;
    EXPECT_NE(log.find(" info toytactics stopped (exit 0)"), std::string::npos) << log;
    EXPECT_EQ(log.find(" error "), std::string::npos) << log;

    // Seed data without the charts: the embedded back end cannot be seeded, and the game says so on
    // stderr and in the file, and stops.
    fs::create_directories(tmp.path / "empty-seed");
    const fs::path data2 = tmp.path / "player2";
    Process bad(TT_GAME_EXE,
                {"--headless", "--after", "0.2", "--data-dir", data2.string(), "--seed-data",
                 (tmp.path / "empty-seed").string(), "--log-file", (tmp.path / "own.log").string()},
                tmp.path);
    EXPECT_EQ(bad.wait(), 1);
    EXPECT_NE(bad.err().find("cannot open the back end"), std::string::npos) << bad.err();
    EXPECT_NE(readFile(tmp.path / "own.log").find(" error cannot open the back end"), std::string::npos);
    EXPECT_FALSE(fs::exists(data2 / "logs" / "toytactics.log")); // --log-file took its place
}

// An installed copy, moved to another prefix after installing, starts and finds its seed data and
// libraries relative to itself.
TEST(InstalledCopy, StartsFromAMovedTemporaryPrefix) {
    TempDir tmp;
    const fs::path first = tmp.path / "first", moved = tmp.path / "moved";
    {
        Process install(TT_CMAKE_COMMAND, {"--install", TT_BUILD_DIR, "--prefix", first.string()}, tmp.path);
        ASSERT_EQ(install.wait(std::chrono::seconds(300)), 0) << install.err();
    }
    fs::rename(first, moved);
    const fs::path bin = moved / "bin";
    ASSERT_TRUE(fs::exists(moved / "share" / "toytactics" / "backend" / "charts" / "toy_static.csv"));
    for (const char* exe : {"toytactics", "toytactics-backend", "toytactics-rooms"}) {
        SCOPED_TRACE(exe);
        Process help((bin / exe).string(), {"--help"}, tmp.path);
        EXPECT_EQ(help.wait(), 0) << help.err();
        EXPECT_NE(help.out().find("Usage:"), std::string::npos);
        // The seed data named in --help is the installed one.
        if (std::string(exe) != "toytactics-rooms") {
            EXPECT_NE(help.out().find((moved / "share" / "toytactics").string()), std::string::npos)
                << help.out();
        }
    }
    // The back end seeds its store from the installed data, and the game reads its charts from it.
    Process backend((bin / "toytactics-backend").string(),
                    {"--port", "0", "--folder", (tmp.path / "db").string()}, tmp.path);
    ASSERT_TRUE(backend.waitForOutput("listening on")) << backend.err();
    backend.signal(SIGTERM);
    EXPECT_EQ(backend.wait(), 0) << backend.err();
    Process game((bin / "toytactics").string(),
                 {"--headless", "--after", "0.5", "--data-dir", (tmp.path / "p").string()}, tmp.path);
    EXPECT_EQ(game.wait(), 0) << game.err();
    const std::string log = readFile(tmp.path / "p" / "logs" / "toytactics.log");
    EXPECT_NE(log.find("seed data " + (moved / "share" / "toytactics").string()), std::string::npos) << log;
    EXPECT_EQ(log.find(" error "), std::string::npos) << log;
}

} // namespace
