// The network back end under the floods one host or many can aim at it, each on loopback with the
// server as deployed (interactive password hashing, the default limits). Prints each figure with its
// goal:
//   - sign-up flood from 300 addresses (127.0.0.x, one client process each) while an honest client logs in:
//     the honest login's p99 under 1 s;
//   - connection-slot flood (300 addresses, a process each, keeping idle connections open past every
//     limit): every
//     honest connection accepted;
//   - reply amplification (4 clients reading a public table of 100 rows each at its cap): another
//     client's cheap calls, p99 under 20 ms;
//   - ranking of 50,000 players: "my rank" under 5 ms a call.
// `--only NAME` runs one (ranking, amplification, slots, logins). `--quick` runs each at a small size (the
// test suite's run, label "flood"; its figures mean little).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>

#include "services/backend/net_server.h"
#include "services/backend/net_service.h"
#include "services/backend/schema.h"
#include "services/backend/sql.h"
#include "services/backend/sqlite_driver.h"
#include "services/backend/sqlite_service.h"
#include "services/raw_ws_client.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using backend::Json;

struct Size {
    int addresses = 300;
    int honestLogins = 25; // within the address's 30 credential calls a minute
    int connectionsPerAddress = 10;
    int honestConnections = 80;
    int readers = 4;
    int cheapCalls = 400;
    int rankedPlayers = 50000;
    int rankCalls = 200;
    // Before the honest connections: past the first round of silent sockets, which look like
    // anybody's until the server has closed them once.
    std::chrono::milliseconds slotFloodSettles =
        backend::NetworkServerSettings{}.handshakeTimeout + std::chrono::seconds(2);
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}
// The k-th flooding address: 127.0.0.2 .. 127.0.0.254, then 127.0.1.x.
std::string floodAddress(int k) {
    return "127.0." + std::to_string(k / 253) + "." + std::to_string(2 + k % 253);
}
void report(const char* figure, double value, const char* unit, const char* goal) {
    std::printf("%-52s %10.2f %-3s goal %s\n", figure, value, unit, goal);
    std::fflush(stdout);
}

struct Server {
    fs::path dir;
    std::unique_ptr<backend::SqliteService> store;
    std::unique_ptr<backend::NetworkServer> net;
    std::uint16_t port = 0;

    explicit Server(bool interactiveHashing = true) {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("tt_backend_abuse_" + std::to_string(rd()));
        backend::NetworkServerSettings s;
        s.port = 0;
        backend::SqliteOptions o;
        o.folder = dir;
        o.seed = 1;
        o.log = [](const std::string&) {};
        // As toytactics-backend sets them up for its threads.
        o.connections = s.callThreads();
        o.hashThreads = s.hashingThreads();
        if (!interactiveHashing) {
            o.pwhashOps = 1;
            o.pwhashMem = 8192;
        }
        store = std::make_unique<backend::SqliteService>(o);
        net = std::make_unique<backend::NetworkServer>(*store, s, [](const std::string&) {});
        port = net->start();
    }
    ~Server() {
        net.reset();
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    backend::NetworkServiceSettings client() const {
        backend::NetworkServiceSettings ns;
        ns.port = port;
        ns.callTimeout = std::chrono::seconds(30);
        return ns;
    }
};

std::string frame(std::uint64_t id, const char* op, const Json& args, const std::string& session = {}) {
    Json j = {{"id", id}, {"op", op}, {"args", args}};
    if (!session.empty()) j["session"] = session;
    return j.dump();
}

// A flooding address's client runs as a process of its own (this program again, with --flooder), as
// a host of its own would: its sockets, its scheduling, nothing shared with the server's process.
volatile sig_atomic_t flooderStop = 0;

struct FloodCounts {
    long done = 0, refused = 0, opened = 0;
};

// Sign-ups, one after another on one connection, opened again when the server closes it.
FloodCounts floodSignUps(const std::string& from, std::uint16_t port) {
    FloodCounts n;
    std::string tag = from; // IDs take no dots
    std::replace(tag.begin(), tag.end(), '.', '_');
    for (int i = 0; !flooderStop; ++i) {
        try {
            servertest::RawClient c(port, from);
            ++n.opened;
            for (; !flooderStop; ++i) {
                c.send(frame(static_cast<std::uint64_t>(i + 1), backend::op::kCustomSignUp,
                             {{"id", "f" + tag + "_" + std::to_string(i)}, {"password", "flood-pass"}}));
                auto [text, ec] = c.next();
                if (ec && ec != boost::asio::error::timed_out) break;
                if (text.find("\"429\"") != std::string::npos)
                    ++n.refused;
                else if (!ec)
                    ++n.done;
            }
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return n;
}

// `count` idle connections that never start a handshake, each one the server closes opened again.
FloodCounts floodSlots(const std::string& from, std::uint16_t port, int count) {
    FloodCounts n;
    boost::asio::io_context ioc;
    const auto to = boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
    std::vector<boost::asio::ip::tcp::socket> held;
    while (!flooderStop) {
        // Drop what the server closed, then fill up again.
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [](boost::asio::ip::tcp::socket& s) {
                                      char b;
                                      boost::system::error_code ec;
                                      s.non_blocking(true);
                                      const std::size_t got = s.receive(boost::asio::buffer(&b, 1), 0, ec);
                                      return ec != boost::asio::error::would_block || got > 0;
                                  }),
                   held.end());
        while (static_cast<int>(held.size()) < count && !flooderStop) {
            boost::asio::ip::tcp::socket s(ioc);
            boost::system::error_code ec;
            s.open(boost::asio::ip::tcp::v4(), ec);
            s.bind({boost::asio::ip::make_address(from), 0}, ec);
            s.connect(to, ec);
            if (ec) break;
            ++n.opened;
            held.push_back(std::move(s));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return n;
}

// The child's side: --flooder KIND ADDRESS PORT COUNT RESULT-FILE. Runs until SIGTERM, then writes
// its counts to the file.
int runFlooder(char** argv) {
    struct sigaction sa {};
    sa.sa_handler = [](int) { flooderStop = 1; };
    sigaction(SIGTERM, &sa, nullptr);
    const std::string kind = argv[0], from = argv[1];
    const auto port = static_cast<std::uint16_t>(std::stoi(argv[2]));
    const FloodCounts n =
        kind == "signup" ? floodSignUps(from, port) : floodSlots(from, port, std::stoi(argv[3]));
    std::ofstream(argv[4]) << n.done << ' ' << n.refused << ' ' << n.opened << '\n';
    return 0;
}

// The flooding processes of one scenario, one per address; stop() ends them and adds up their counts.
class Flood {
  public:
    Flood(const char* kind, int addresses, std::uint16_t port, int count) {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("tt_backend_flood_" + std::to_string(rd()));
        fs::create_directories(dir_);
        const std::string portText = std::to_string(port), countText = std::to_string(count);
        for (int k = 0; k < addresses; ++k) {
            const std::string from = floodAddress(k), result = (dir_ / std::to_string(k)).string();
            std::vector<std::string> args = {
                "backend_abuse_bench", "--flooder", kind, from, portText, countText, result};
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) == 0)
                pids_.push_back(pid);
            else
                std::printf("could not start the flooder for %s\n", from.c_str());
        }
    }
    ~Flood() { stop(); }

    FloodCounts stop() {
        for (pid_t p : pids_)
            kill(p, SIGTERM);
        for (pid_t p : pids_)
            waitpid(p, nullptr, 0);
        for (std::size_t k = 0; k < pids_.size(); ++k) {
            std::ifstream in(dir_ / std::to_string(k));
            FloodCounts n;
            if (in >> n.done >> n.refused >> n.opened) {
                total_.done += n.done;
                total_.refused += n.refused;
                total_.opened += n.opened;
            }
        }
        pids_.clear();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        return total_;
    }
    std::size_t processes() const { return pids_.size(); }

  private:
    fs::path dir_;
    std::vector<pid_t> pids_;
    FloodCounts total_;
};

// Sign-ups from many addresses, one client each, while an honest player logs in again and again.
void loginFlood(const Size& size) {
    Server server;
    {
        // The honest player signed up from this device before the flood.
        backend::NetworkService first(server.client());
        backend::Reply up =
            first.call({backend::op::kCustomSignUp, "", {{"id", "honest"}, {"password", "honest-pass"}}});
        if (!up.ok()) std::printf("honest sign-up failed: %s\n", up.status.c_str());
    }
    Flood flood("signup", size.addresses, server.port, 1);
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the flood under way
    std::vector<double> took;
    int failed = 0;
    for (int i = 0; i < size.honestLogins; ++i) {
        // A device's run signs in once on its connection: each login is a new one.
        backend::NetworkService honest(server.client());
        const auto t0 = Clock::now();
        backend::Reply r =
            honest.call({backend::op::kCustomLogin, "", {{"id", "honest"}, {"password", "honest-pass"}}});
        took.push_back(ms(Clock::now() - t0));
        if (!r.ok() && failed++ == 0)
            std::printf("an honest login failed: %s %s\n", r.status.c_str(), r.message.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const FloodCounts n = flood.stop();
    std::printf(
        "sign-up flood: %d addresses (a process each), %ld sign-ups done, %ld answered 429, %d honest "
        "logins failed (counted in the figures)\n",
        size.addresses, n.done, n.refused, failed);
    report("honest login during the sign-up flood, p50", percentile(took, 0.5), "ms", "-");
    report("honest login during the sign-up flood, p99", percentile(took, 0.99), "ms", "< 1000 ms");
}

// Many addresses keep idle connections open (never completing a handshake, reopening each one the
// server closes) while honest players connect one after another.
void slotFlood(const Size& size) {
    Server server;
    struct Honest {
        int tried = 0, accepted = 0;
        std::vector<double> took;
        bool told = false;
    };
    // One honest client after another: connect, make a call, go.
    auto connectOnce = [&](Honest& h) {
        const auto t0 = Clock::now();
        backend::NetworkService honest(server.client());
        backend::Reply r = honest.call({backend::op::kServerStatus, "", {}});
        h.took.push_back(ms(Clock::now() - t0));
        ++h.tried;
        if (r.ok())
            ++h.accepted;
        else if (!h.told) {
            h.told = true;
            std::printf("an honest connection failed: %s %s\n", r.status.c_str(), r.message.c_str());
        }
    };
    Flood flood("slots", size.addresses, server.port, size.connectionsPerAddress);
    // While the flood fills the places, before the server has closed a single silent socket.
    Honest early;
    const auto fillingUntil = Clock::now() + size.slotFloodSettles;
    while (Clock::now() < fillingUntil) {
        connectOnce(early);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Honest settled; // the flood as it stays
    for (int i = 0; i < size.honestConnections; ++i)
        connectOnce(settled);
    const FloodCounts n = flood.stop();
    std::printf("slot flood: %d addresses (a process each) x %d idle connections, %ld opened in all\n",
                size.addresses, size.connectionsPerAddress, n.opened);
    const std::string allEarly = "all " + std::to_string(early.tried);
    report("honest connections accepted while the flood fills", early.accepted, "", allEarly.c_str());
    report("  connect and first call then, p50", percentile(early.took, 0.5), "ms", "-");
    report("  connect and first call then, p99", percentile(early.took, 0.99), "ms", "-");
    const std::string all = "all " + std::to_string(size.honestConnections);
    report("honest connections accepted once it has settled", settled.accepted, "", all.c_str());
    report("  connect and first call then, p50", percentile(settled.took, 0.5), "ms", "-");
    report("  connect and first call then, p99", percentile(settled.took, 0.99), "ms", "-");
}

// Clients reading a public table whose rows are all at their cap, while another makes cheap calls.
void amplification(const Size& size) {
    Server server(false); // the accounts are set up quickly; reading is what is measured
    const backend::Schema schema;
    const backend::TableDef& island = *schema.table("guildPublic");
    const std::size_t cap = island.maxRowBytes;
    std::string session;
    // Set up in-process: over the network one address signs up 30 accounts a minute.
    backend::SqliteService& store = *server.store;
    for (int i = 0; i < 100; ++i) {
        backend::Reply up = store.call({backend::op::kCustomSignUp,
                                        "",
                                        {{"id", "isle" + std::to_string(i)}, {"password", "island-pass"}}});
        session = up.tokens.session.reveal();
        backend::Reply row = store.call({backend::op::kInsertRow, session, {{"table", "guildPublic"}}});
        // The text that takes the row to 64 bytes under its cap (room for the default texts).
        std::size_t fixed = 0;
        for (const auto& c : island.columns)
            fixed += c.name.size() + (c.number ? 11 : std::get<std::string>(c.initial).size());
        backend::Reply set = store.call(
            {backend::op::kUpdateRow,
             session,
             {{"table", "guildPublic"},
              {"inDate", row.json.value("inDate", std::string())},
              {"ops",
               {{{"column", "mySite"}, {"op", "set"}, {"value", std::string(cap - fixed - 64, 'x')}}}}}});
        if (!set.ok()) std::printf("island row not filled: %s %s\n", set.status.c_str(), set.message.c_str());
    }
    std::atomic<bool> stop{false};
    std::atomic<long> replyBytes{0}, pages{0}, failedPages{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < size.readers; ++r)
        readers.emplace_back([&] {
            backend::NetworkService n(server.client());
            std::int64_t offset = 0;
            while (!stop) {
                backend::Reply page = n.call(
                    {backend::op::kReadPublicTable, session, {{"table", "guildPublic"}, {"offset", offset}}});
                if (!page.ok() && failedPages++ == 0)
                    std::printf("a page failed: %s %s\n", page.status.c_str(), page.message.c_str());
                replyBytes += static_cast<long>(page.json.dump().size());
                ++pages;
                offset = page.json.value("next", std::int64_t{0});
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    backend::NetworkService other(server.client());
    std::vector<double> took;
    for (int i = 0; i < size.cheapCalls; ++i) {
        const auto t0 = Clock::now();
        other.call(i % 2 ? backend::Request{backend::op::kServerStatus, "", Json::object()}
                         : backend::Request{backend::op::kReadOwnRows, session, {{"table", "guildPublic"}}});
        took.push_back(ms(Clock::now() - t0));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    for (auto& t : readers)
        t.join();
    std::printf(
        "amplification: %d readers, %ld pages (%ld failed), largest page allowed %zu bytes, mean page "
        "%ld bytes\n",
        size.readers, pages.load(), failedPages.load(), backend::kMaxListReplyBytes,
        pages ? replyBytes.load() / pages.load() : 0L);
    report("another client's cheap calls, p50", percentile(took, 0.5), "ms", "-");
    report("another client's cheap calls, p99", percentile(took, 0.99), "ms", "< 20 ms");
}

// "My rank" among many ranked players, the players put straight into the store as a long-running
// server's database would hold them.
void ranking(const Size& size) {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("tt_backend_rank_" + std::to_string(rd()));
    backend::SqliteOptions o;
    o.folder = dir;
    o.seed = 1;
    o.pwhashOps = 1;
    o.pwhashMem = 8192;
    o.log = [](const std::string&) {};
    std::vector<std::string> sessions;
    std::vector<double> took;
    {
        backend::SqliteService store(o);
        for (int i = 0; i < 5; ++i) {
            backend::Reply up = store.call({backend::op::kCustomSignUp,
                                            "",
                                            {{"id", "me" + std::to_string(i)}, {"password", "ranked-pass"}}});
            sessions.push_back(up.tokens.session.reveal());
            store.call({backend::op::kInsertRow, sessions.back(), {{"table", "userInfo"}}});
        }
        // The others, written beside the running store as other servers would have. They entered
        // before the five, so at 0 the five hold the last places, whose count covers every entry.
        backend::sql::SqliteDb db(dir / "backend.sqlite", 5000);
        std::mt19937 rng(7);
        {
            backend::sql::Transaction tx(db);
            auto row = db.prepare(
                "INSERT INTO \"t_userInfo\"(inDate, owner, updatedAt, level, exp, \"timeChip\", "
                "money, \"thumbUp\", \"reviewReward\") VALUES(?, ?, '2026-01-01T00:00:00.000Z', 1, "
                "0, 0, 0, ?, 0)");
            auto entry =
                db.prepare("INSERT INTO rank_entries(gamer_id, rank_uuid, row_id, entered, standing) "
                           "VALUES(?, 'rank-thumbUp', ?, ?, ?)");
            for (int i = 0; i < size.rankedPlayers; ++i) {
                const std::string id = "bulk" + std::to_string(i);
                const std::int64_t rating = static_cast<std::int64_t>(rng() % 3000);
                row.bind(1, "row-" + id).bind(2, id).bind(3, rating);
                row.run();
                row.reset();
                entry.bind(1, id).bind(2, "row-" + id).bind(3, i).bind(4, -rating);
                entry.run();
                entry.reset();
            }
            tx.commit();
        }
        db.exec("ANALYZE");
        for (int k = 0; k < size.rankCalls; ++k) {
            const auto t0 = Clock::now();
            backend::Reply r = store.call({backend::op::kRankOwn,
                                           sessions[static_cast<std::size_t>(k % 5)],
                                           {{"uuid", "rank-thumbUp"}, {"gap", 5}}});
            took.push_back(ms(Clock::now() - t0));
            if (!r.ok() || r.json["rows"].empty()) std::printf("rankOwn failed: %s\n", r.status.c_str());
        }
        const auto t0 = Clock::now();
        for (int k = 0; k < 20; ++k)
            store.call({backend::op::kRankTop,
                        sessions[0],
                        {{"uuid", "rank-thumbUp"}, {"limit", 100}, {"offset", 0}}});
        report("top 100 of the ranking, a call", ms(Clock::now() - t0) / 20, "ms", "-");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf("ranking: %d players (the five asking at 0, the last places)\n", size.rankedPlayers);
    report("\"my rank\" with 5 rows around it, mean",
           std::accumulate(took.begin(), took.end(), 0.0) / took.size(), "ms", "-");
    report("\"my rank\" with 5 rows around it, p99", percentile(took, 0.99), "ms", "< 5 ms");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--flooder") return runFlooder(argv + 2);
    Size size;
    bool quick = false;
    std::string only; // --only ranking|amplification|slots|logins: one scenario
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        quick = quick || a == "--quick";
        if (a == "--only" && i + 1 < argc) only = argv[++i];
    }
    if (quick) {
        size.addresses = 12;
        size.honestLogins = 3;
        size.connectionsPerAddress = 4;
        size.honestConnections = 5;
        size.readers = 2;
        size.cheapCalls = 20;
        size.rankedPlayers = 2000;
        size.rankCalls = 20;
        size.slotFloodSettles = std::chrono::milliseconds(500); // far from filling the places anyway
    }
    if (only.empty() || only == "ranking") ranking(size);
    if (only.empty() || only == "amplification") amplification(size);
    if (only.empty() || only == "slots") slotFlood(size);
    if (only.empty() || only == "logins") loginFlood(size);
    return 0;
}
