// Relay benchmarks on loopback against toytactics-rooms processes started here with their per-client
// limits off. Each benchmark starts its own servers and stops them when it is done, so a server never
// runs (or spins) through the benchmarks after it.
//
//   IdleRoundTrip  - one room of two; a "MovingToy" call (two texts and an int) sent to all and timed
//                    until the sender's own copy comes back, next to its floor: a bare loopback TCP
//                    echo (an echo process of its own and a client, both blocking, Nagle off) of a
//                    message the size of the call's frame, and a second echo that polls as long as the
//                    relay's threads do before it sleeps (what the relay itself adds), and a fan-out: the
//                    sleeping echo writing each message back and then to a second client, drained by a
//                    thread sleeping in the kernel (the relay's two sends, with nothing else). The echoes and
//                    the room stay open together and are sampled in alternating blocks of 500, so all
//                    see the same moment of a shared host, and are started afresh every few blocks.
//                    Reports the median and 99th percentile of each in microseconds over all samples,
//                    and the ratios as medians of the blocks' ratios. server_threads:0 runs the server
//                    at its default settings; busy:1 runs it with --busy-poll and this client polling
//                    too, against an echo whose both ends poll.
//   Rooms          - R rooms of two, their clients spread over P load processes of one thread each;
//                    every client sends its next call as soon as its previous one came back. Reports
//                    deliveries (messages received by clients) per second (the median of one-second
//                    windows), and the CPU time per delivery and cores used of the server and of the
//                    load processes (read from /proc; a shared host changes the rate far more than these).
//   RoomsThreads   - the same load against this build at its default settings and on one thread, started
//                    in turn every iteration, so both see the same stretch of a shared host: the ratios
//                    of default settings to one thread printed at the end come from here.
//
// Options before the benchmark library's own: --rooms=R (default 100), --load_procs=P (default: as
// many as the server's default threads, at least 4) and --background=N: N processes of moderate load
// (each busy half of every 10 ms) beside the run, to see the figures on a host that is doing other work.
//
// What each ratio is measured against (all from this one run, the same moment of the host):
//   - idle round trip / bare TCP echo: the floor is an echo whose two ends sleep in the kernel, so each
//     message it carries pays a wake-up. The relay's threads poll for a while after their last work and
//     skip that wake-up, which alone can put the relay below the echo (a ratio under 1 says how much
//     waiting the relay avoided, not that it is faster than a socket).
//   - idle round trip / echo that spins as the relay does: the echo polls as long as the relay's threads
//     do (--spin-us) before sleeping; what is left over 1 is what the relay's own work adds.
//   - idle round trip / bare fan-out: the relay's round trip over the fan-out's, which pays for the
//     second player's copy on the same thread before the sender's next call can be read: what is left
//     over 1 is the relay's own work. The fan-out over the bare echo is the least any relay writing both
//     copies from the thread that read the call can reach on this host.
//   - busy polling / busy-polling echo: both ends of the echo poll, as the server and client do there.
//   - throughput and CPU per delivery: default settings against one thread of the same build.
// TT_ROOMS_SERVER in the environment runs another server build instead of this tree's. TT_ROOMS_SERVER_B
// names a second build to compare with it in the same run: IdleRoundTrip samples a room on each in its
// blocks, and Rooms measures each build in turn every iteration (two windows each, fresh servers and
// load, which goes first alternating); both report the second's figures (b_...) and b_over_a, the
// median of the per-block or per-iteration ratios.
// At the end the run prints the ratios the relay is held to, each from this one run, and with a second
// build the second's over the first's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "services/rooms/relay_server.h"

extern char** environ;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

#ifndef TT_ROOMS_SERVER
#define TT_ROOMS_SERVER "toytactics-rooms"
#endif

int gRooms = 100;
int gLoadProcs = 0;  // 0: loadProcsByDefault()
int gBackground = 0; // processes of background load

// Background load beside the benchmarks: each process is busy for half of every 10 ms, as a host
// running other services is. Forked before any thread starts; killed at the end.
std::vector<pid_t> startBackground(int n) {
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives a benchmark that died
            for (;;) {
                const auto until = Clock::now() + std::chrono::milliseconds(5);
                while (Clock::now() < until) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (pid > 0) pids.push_back(pid);
    }
    return pids;
}

double loadAverage() {
    double one = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1) one = 0;
        std::fclose(f);
    }
    return one;
}

// As many load processes as the server has threads by default, and at least 4: a load of fewer
// processes than the server's loops saturates first on a larger machine, and then it, not the server,
// sets the rate and leaves the server's loops waiting between messages.
int loadProcsByDefault() {
    return std::max(4, rooms::defaultThreads());
}

// What each benchmark measured, by its name, for the ratios printed at the end.
std::map<std::string, double>& results() {
    static std::map<std::string, double> r; // harness only
    return r;
}
void record(benchmark::State& state, const std::string& label, const std::string& key, double value) {
    state.counters[key] = value;
    results()[label + "." + key] = value;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// User and system CPU time a process has used so far, in seconds (from /proc).
double cpuSeconds(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return 0;
    char buf[1024];
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // Fields after the command name in parentheses: state is the 3rd, utime and stime the 14th and 15th.
    const char* p = std::strrchr(buf, ')');
    if (!p) return 0;
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return 0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Stops a child: asked first, then killed if it has not gone within a few seconds.
void stopChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The server build to run: TT_ROOMS_SERVER in the environment runs another build than this tree's;
// TT_ROOMS_SERVER_B names a second build to measure against the first (empty when not given).
std::string serverBinary(bool second) {
    const char* v = std::getenv(second ? "TT_ROOMS_SERVER_B" : "TT_ROOMS_SERVER");
    if (v && *v) return v;
    return second ? "" : TT_ROOMS_SERVER;
}

// A server process for one benchmark: started by the constructor, stopped by the destructor.
// threads 0 leaves the thread count to the server's default.
class ServerProcess {
  public:
    ServerProcess(const std::string& binary, int threads, bool busy) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> args = {
            binary, "--port", "0", "--rate", "0", "--cap", "0", "--folder", "/tmp/tt-relay-bench"};
        if (threads > 0) {
            args.push_back("--threads");
            args.push_back(std::to_string(threads));
        }
        if (busy) args.push_back("--busy-poll");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, args[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        // Wait for "listening on 127.0.0.1:<port>".
        std::string line;
        char c;
        while (pid_ > 0 && read(out[0], &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.find("listening on ") != std::string::npos) {
                port_ = static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
                break;
            }
            line.clear();
        }
        // Keep draining its output so it never blocks on a full pipe; ends when the server does.
        drain_ = std::thread([fd = out[0]] {
            char buf[4096];
            while (read(fd, buf, sizeof buf) > 0) {
            }
            close(fd);
        });
    }
    ~ServerProcess() {
        stopChild(pid_);
        if (drain_.joinable()) drain_.join();
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    double cpuSeconds() const { return ::cpuSeconds(pid_); }

  private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::thread drain_;
};

const std::string kMovingToy =
    R"({"k":"call","e":"BattleHub","n":"MovingToy","t":"all","a":["07","Adam",3]})";

// Microseconds since t0.
double since(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// The value at fraction q of a sorted list.
double at(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

// A client's frame: two bytes of header and four of mask before the text.
const std::size_t kCallFrame = kMovingToy.size() + 6;

// How an echo's ends wait for the next message.
enum class EchoWait {
    Block,         // both sleep in the kernel: the floor the relay is held to
    SpinThenBlock, // the echo polls as long as the relay's threads do after their last work, then
                   // sleeps; the client sleeps: the floor with the relay's own way of waiting
    Poll,          // both poll: the floor for a busy-polling server and client
};

// A bare loopback TCP echo: an echo in a process of its own and a client, both with Nagle off, passing
// a message of the size a client's call takes on the wire. With `fanOut` the echo also writes each
// message to a second client (after the first's copy, as the relay writes the other player's), which a
// thread of this process drains, sleeping in the kernel as the benchmark's second player does: the
// floor of two sends on one thread. Made before the benchmark's other threads start, so the fork copies
// nothing half-done (the fan-out's own drain thread starts after its fork, and the fork's child makes
// only system calls).
class EchoPeer {
  public:
    explicit EchoPeer(EchoWait wait, bool fanOut = false)
        : wait_(wait), msg_(kCallFrame, 'x'), back_(kCallFrame) {
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(listener, 2) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            if (listener >= 0) close(listener);
            return;
        }
        const auto spin = rooms::ServerSettings{}.spin;
        pid_ = fork();
        if (pid_ == 0) serve(listener, wait, spin, fanOut);
        close(listener);
        s_ = connectTo(a);
        if (fanOut && s_ >= 0) {
            second_ = connectTo(a);
            if (second_ < 0) {
                close(s_);
                s_ = -1;
                return;
            }
            drain_ = std::thread([fd = second_] {
                char buf[4096];
                while (recv(fd, buf, sizeof buf, 0) > 0) {
                }
            });
        }
    }
    ~EchoPeer() {
        if (s_ >= 0) close(s_); // the echo sees the end and exits, which ends the drain too
        stopChild(pid_);
        if (drain_.joinable()) drain_.join();
        if (second_ >= 0) close(second_);
    }
    EchoPeer(const EchoPeer&) = delete;
    EchoPeer& operator=(const EchoPeer&) = delete;

    bool ok() const { return s_ >= 0; }

    // One round trip in microseconds; negative when the echo is gone.
    double once() {
        auto t0 = Clock::now();
        if (write(s_, msg_.data(), msg_.size()) != static_cast<ssize_t>(msg_.size())) return -1;
        const int flags = wait_ == EchoWait::Poll ? MSG_DONTWAIT : 0;
        for (std::size_t got = 0; got < back_.size();) {
            ssize_t n = recv(s_, back_.data() + got, back_.size() - got, flags);
            if (n > 0)
                got += static_cast<std::size_t>(n);
            else if (n == 0 || !retry())
                return -1;
        }
        return since(t0);
    }

  private:
    static bool retry() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

    // A client socket connected to `a`, Nagle off (-1 when it cannot connect).
    int connectTo(const sockaddr_in& a) {
        const int one = 1;
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return -1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (pid_ < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    static void writeAll(int fd, const char* buf, ssize_t n) {
        for (ssize_t off = 0; off < n;) {
            ssize_t w = write(fd, buf + off, static_cast<std::size_t>(n - off));
            if (w <= 0) _exit(0);
            off += w;
        }
    }

    [[noreturn]] static void serve(int listener, EchoWait wait, std::chrono::microseconds spin, bool fanOut) {
        const int one = 1;
        int c = accept(listener, nullptr, nullptr);
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        int other = -1;
        if (fanOut) {
            other = accept(listener, nullptr, nullptr);
            setsockopt(other, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        auto until = Clock::now();
        char buf[4096];
        for (;;) {
            ssize_t n = 0;
            if (wait == EchoWait::Block) {
                n = recv(c, buf, sizeof buf, 0);
            } else {
                n = recv(c, buf, sizeof buf, MSG_DONTWAIT);
                if (n < 0 && retry()) {
                    if (wait == EchoWait::SpinThenBlock && Clock::now() >= until)
                        n = recv(c, buf, sizeof buf, 0);
                    if (n < 0 && retry()) continue;
                }
            }
            if (n <= 0) _exit(0);
            writeAll(c, buf, n);
            if (other >= 0) writeAll(other, buf, n);
            until = Clock::now() + spin;
        }
    }

    EchoWait wait_;
    pid_t pid_ = -1;
    int s_ = -1, second_ = -1;
    std::thread drain_;
    std::string msg_;
    std::vector<char> back_;
};

// A blocking client for the round trip.
struct SyncClient {
    asio::io_context ioc;
    websocket::stream<tcp::socket> ws{ioc};
    beast::flat_buffer buf;
    explicit SyncClient(std::uint16_t port) {
        tcp::resolver r(ioc);
        asio::connect(ws.next_layer(), r.resolve("127.0.0.1", std::to_string(port)));
        ws.next_layer().set_option(tcp::no_delay(true));
        ws.handshake("127.0.0.1", "/");
        ws.text(true);
        send(R"({"k":"hello","v":"bench"})");
        readOne();
    }
    void send(const std::string& s) { ws.write(asio::buffer(s)); }
    std::string readOne() {
        buf.clear();
        ws.read(buf);
        return beast::buffers_to_string(buf.data());
    }
    // The same, polling instead of sleeping in the kernel until the answer is there.
    void readPolling() {
        buf.clear();
        bool done = false;
        ws.async_read(buf, [&](beast::error_code, std::size_t) { done = true; });
        ioc.restart();
        while (!done)
            ioc.poll();
    }
    std::string readUntil(const char* word) {
        for (;;) {
            auto m = readOne();
            if (m.find(word) != std::string::npos) return m;
        }
    }
};

// One room of two on a server of its own; a sends, b only drains its copies on a thread.
class IdleRoom {
  public:
    IdleRoom(const std::string& binary, int threads, bool busy)
        : busy_(busy), server_(binary, threads, busy) {
        if (!server_.port()) return;
        a_ = std::make_unique<SyncClient>(server_.port());
        b_ = std::make_unique<SyncClient>(server_.port());
        a_->send(R"({"k":"create","r":""})");
        a_->readUntil("\"joined\"");
        b_->send(R"({"k":"random"})");
        b_->readUntil("\"joined\"");
        a_->readUntil("\"entered\"");
        drain_ = std::thread([this] {
            try {
                while (!stop_)
                    b_->readOne();
            } catch (...) {
            }
        });
    }
    ~IdleRoom() {
        if (!drain_.joinable()) return;
        stop_ = true;
        try {
            a_->send(R"({"k":"leave"})"); // b's drain thread wakes up on the "left" notice ...
        } catch (...) {
        }
        beast::error_code ec;
        b_->ws.next_layer().shutdown(tcp::socket::shutdown_both, ec); // ... or on the shutdown
        drain_.join();
    }
    IdleRoom(const IdleRoom&) = delete;
    IdleRoom& operator=(const IdleRoom&) = delete;

    bool ok() const { return drain_.joinable(); }

    // A "MovingToy" call (two texts and an int) sent to all, timed until the sender's own copy is back.
    double once() {
        auto t0 = Clock::now();
        a_->send(kMovingToy);
        if (busy_)
            a_->readPolling();
        else
            a_->readOne();
        return since(t0);
    }

  private:
    bool busy_;
    ServerProcess server_;
    std::unique_ptr<SyncClient> a_, b_;
    std::atomic<bool> stop_{false};
    std::thread drain_;
};

// The idle round trip next to its floors, the echoes. A host shared with others changes both by several
// times from minute to minute, so one run holds the echoes and the room (and a second server build's
// room, when one is given) open together and takes short blocks of samples from each in turn, the
// first of each block rotating; every block's ratio then compares measurements made a few
// milliseconds apart. Each benchmark iteration is one block of each.
constexpr int kBlockSamples = 500;
constexpr int kBlocksPerOpen = 4;

// One thing sampled in the blocks, and what it gave.
struct Sampled {
    std::string key; // its counters' prefix
    std::function<double()> once;
    std::vector<double> all, block;
    Sampled(std::string k, std::function<double()> f) : key(std::move(k)), once(std::move(f)) {}
};

void IdleRoundTrip(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const bool busy = state.range(1) != 0;
    const std::string label = "round trip " + std::to_string(threads) + (busy ? " busy" : "");
    // The echoes: the floor first, then (sleeping only) the one waiting as the relay does and the
    // fan-out, last since it starts a thread.
    struct Echo {
        const char* key; // its counters' prefix
        EchoWait wait;
        bool fanOut;
    };
    const std::vector<Echo> floors = busy ? std::vector<Echo>{{"echo_", EchoWait::Poll, false}}
                                          : std::vector<Echo>{{"echo_", EchoWait::Block, false},
                                                              {"spin_echo_", EchoWait::SpinThenBlock, false},
                                                              {"fan_echo_", EchoWait::Block, true}};
    const bool withB = !serverBinary(true).empty();
    std::vector<std::unique_ptr<EchoPeer>> echoes;
    std::vector<std::unique_ptr<IdleRoom>> rooms;
    // Counter prefixes: the echoes' as above, none for this build's room, b_ for the second build's.
    std::vector<Sampled> kinds;
    for (std::size_t i = 0; i < floors.size(); ++i)
        kinds.emplace_back(floors[i].key, [&echoes, i] { return echoes[i]->once(); });
    const std::size_t roomA = kinds.size();
    kinds.emplace_back("", [&] { return rooms[0]->once(); });
    if (withB) kinds.emplace_back("b_", [&] { return rooms[1]->once(); });
    // Fresh processes and connections every few blocks: where the scheduler happens to place a
    // server's threads and an echo shifts their times by more than a build's change does, and this
    // spreads each over several placements. Null when all are up, else what failed.
    auto open = [&]() -> const char* {
        rooms.clear();
        echoes.clear();
        for (const Echo& e : floors) { // first, while no other thread runs: they fork
            echoes.push_back(std::make_unique<EchoPeer>(e.wait, e.fanOut));
            if (!echoes.back()->ok()) return "no loopback echo";
        }
        for (bool second : {false, true}) {
            if (second && !withB) break;
            rooms.push_back(std::make_unique<IdleRoom>(serverBinary(second), threads, busy));
            if (!rooms.back()->ok()) return "server did not start";
        }
        for (auto& k : kinds) // warm up the paths and the servers' first allocations
            for (int i = 0; i < kBlockSamples / 5; ++i)
                k.once();
        return nullptr;
    };
    // Per block: this build's room over each echo ("ratio", "ratio_spin", "ratio_fan") and the second
    // build over this.
    std::vector<double> ratio, ratioSpin, ratioFan, ratioB;
    std::size_t first = 0;
    int blocks = 0;
    for (auto _ : state) {
        if (blocks++ % kBlocksPerOpen == 0) {
            if (const char* error = open()) {
                state.SkipWithError(error);
                return;
            }
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            auto& k = kinds[(first + i) % kinds.size()];
            k.block.clear();
            for (int n = 0; n < kBlockSamples; ++n) {
                const double us = k.once();
                if (us < 0) {
                    state.SkipWithError("a peer went away");
                    return;
                }
                k.block.push_back(us);
            }
            k.all.insert(k.all.end(), k.block.begin(), k.block.end());
        }
        first = (first + 1) % kinds.size();
        const double a = median(kinds[roomA].block);
        ratio.push_back(a / median(kinds[0].block));
        if (roomA > 1) ratioSpin.push_back(a / median(kinds[1].block));
        if (roomA > 2) ratioFan.push_back(a / median(kinds[2].block));
        if (kinds.size() > roomA + 1) ratioB.push_back(median(kinds[roomA + 1].block) / a);
    }
    for (auto& k : kinds) {
        std::sort(k.all.begin(), k.all.end());
        record(state, label, k.key + "median_us", at(k.all, 0.5));
        record(state, label, k.key + "p99_us", at(k.all, 0.99));
    }
    std::sort(ratio.begin(), ratio.end());
    std::sort(ratioSpin.begin(), ratioSpin.end());
    std::sort(ratioFan.begin(), ratioFan.end());
    // The median of the blocks' ratios, and the middle half of them: how far one block strays.
    record(state, label, "ratio", at(ratio, 0.5));
    record(state, label, "ratio_p25", at(ratio, 0.25));
    record(state, label, "ratio_p75", at(ratio, 0.75));
    if (!ratioSpin.empty()) record(state, label, "ratio_spin", at(ratioSpin, 0.5));
    if (!ratioFan.empty()) record(state, label, "ratio_fan", at(ratioFan, 0.5));
    // The fan-out over the bare echo: how far below it two sends on one thread can go at all.
    if (!ratioFan.empty())
        record(state, label, "fan_over_echo", at(kinds[2].all, 0.5) / at(kinds[0].all, 0.5));
    if (!ratioB.empty()) record(state, label, "b_over_a", median(ratioB));
}

// One client of the load: sends its next call when its previous one came back.
class LoadClient {
  public:
    LoadClient(asio::io_context& ioc, std::atomic<long>& delivered) : ws_(ioc), delivered_(delivered) {}

    void connect(std::uint16_t port, const std::string& request) {
        tcp::resolver r(ws_.get_executor());
        beast::get_lowest_layer(ws_).connect(r.resolve("127.0.0.1", std::to_string(port)));
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true));
        ws_.handshake("127.0.0.1", "/");
        ws_.text(true);
        ws_.write(asio::buffer(std::string(R"({"k":"hello","v":"bench"})")));
        readSync();
        ws_.write(asio::buffer(request));
        for (;;) {
            auto m = readSync();
            auto at = m.find("\"joined\"");
            if (at == std::string::npos) continue;
            auto s = m.rfind("\"s\":");
            me_ = "\"s\":" + std::to_string(std::stoi(m.substr(s + 4)));
            break;
        }
    }
    void waitFor(const char* word) {
        while (readSync().find(word) == std::string::npos) {
        }
    }
    void start(const std::atomic<int>& stop) {
        stop_ = &stop;
        read();
        write();
    }
    void close() {
        beast::error_code ec;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

  private:
    std::string readSync() {
        buf_.clear();
        ws_.read(buf_);
        return beast::buffers_to_string(buf_.data());
    }
    void read() {
        ws_.async_read(buf_, [this](beast::error_code ec, std::size_t) {
            if (ec) return;
            delivered_.fetch_add(1, std::memory_order_relaxed);
            auto d = buf_.cdata();
            std::string_view text(static_cast<const char*>(d.data()), d.size());
            // The sender's stamp, wherever in the message the relay put it.
            auto at = text.find(me_);
            bool mine = at != std::string_view::npos && at + me_.size() < text.size() &&
                        (text[at + me_.size()] == ',' || text[at + me_.size()] == '}');
            buf_.clear();
            if (mine && !stop_->load(std::memory_order_relaxed)) write();
            read();
        });
    }
    void write() {
        ws_.async_write(asio::buffer(kMovingToy), [](beast::error_code, std::size_t) {});
    }

    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buf_;
    std::atomic<long>& delivered_;
    const std::atomic<int>* stop_ = nullptr;
    std::string me_;
};

// Shared between the benchmark and its load processes.
struct LoadBoard {
    static constexpr int kMaxProcs = 64;
    std::atomic<long> delivered[kMaxProcs];
    std::atomic<int> ready;
    std::atomic<int> failed;
    std::atomic<int> stop;
};

// A load process: its rooms, one event loop on one thread, until told to stop.
[[noreturn]] void runLoad(std::uint16_t port, int rooms, int index, LoadBoard* board) {
    try {
        asio::io_context ioc(1);
        std::vector<std::unique_ptr<LoadClient>> clients;
        for (int r = 0; r < rooms; ++r) {
            std::string name = "load-" + std::to_string(getpid()) + "-" + std::to_string(r);
            auto a = std::make_unique<LoadClient>(ioc, board->delivered[index]);
            a->connect(port, R"({"k":"create","r":")" + name + "\"}");
            auto b = std::make_unique<LoadClient>(ioc, board->delivered[index]);
            b->connect(port, R"({"k":"join","r":")" + name + "\"}");
            a->waitFor("\"entered\"");
            clients.push_back(std::move(a));
            clients.push_back(std::move(b));
        }
        for (auto& c : clients)
            c->start(board->stop);
        board->ready.fetch_add(1);
        std::thread loop([&] { ioc.run(); });
        while (!board->stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (auto& c : clients)
            c->close();
        ioc.stop();
        loop.join();
    } catch (...) {
        board->failed.fetch_add(1);
    }
    _exit(0);
}

// A server and its load for the Rooms benchmark: started by the constructor, stopped by the destructor.
class RoomsLoad {
  public:
    RoomsLoad(const std::string& binary, int rooms, int procs, int threads)
        : server_(binary, threads, false) {
        if (!server_.port()) {
            error_ = "server did not start";
            return;
        }
        void* mem =
            mmap(nullptr, sizeof(LoadBoard), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (mem == MAP_FAILED) {
            error_ = "no shared memory";
            return;
        }
        board_ = new (mem) LoadBoard{};
        procs_ = procs;
        for (int p = 0; p < procs; ++p) {
            const int share = rooms / procs + (p < rooms % procs ? 1 : 0);
            pid_t pid = fork();
            if (pid == 0) runLoad(server_.port(), share, p, board_);
            load_.push_back(pid);
        }
        auto deadline = Clock::now() + std::chrono::seconds(60);
        while (board_->ready.load() + board_->failed.load() < procs && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (board_->ready.load() < procs)
            error_ = "load processes did not connect";
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // warm up
    }
    ~RoomsLoad() {
        if (!board_) return;
        board_->stop.store(1);
        for (pid_t pid : load_)
            waitpid(pid, nullptr, 0);
        munmap(board_, sizeof(LoadBoard));
    }
    RoomsLoad(const RoomsLoad&) = delete;
    RoomsLoad& operator=(const RoomsLoad&) = delete;

    const char* error() const { return error_; }
    long delivered() const {
        long n = 0;
        for (int p = 0; p < procs_; ++p)
            n += board_->delivered[p].load();
        return n;
    }
    double serverCpu() const { return server_.cpuSeconds(); }
    double loadCpu() const {
        double s = 0;
        for (pid_t pid : load_)
            s += cpuSeconds(pid);
        return s;
    }

  private:
    ServerProcess server_;
    LoadBoard* board_ = nullptr;
    int procs_ = 0;
    std::vector<pid_t> load_;
    const char* error_ = nullptr;
};

// What a server build delivered over its measured windows.
struct RoomsTally {
    std::vector<double> rates; // deliveries per second, one a window
    long delivered = 0;
    double seconds = 0, serverCpu = 0, loadCpu = 0;

    // Measures `windows` windows of one second. Returns their median rate and
    // the server's CPU time per delivery over them.
    std::pair<double, double> measure(const RoomsLoad& load, int windows) {
        const double cpu0 = load.serverCpu(), load0 = load.loadCpu();
        std::vector<double> mine;
        long all = 0;
        for (int w = 0; w < windows; ++w) {
            long before = load.delivered();
            auto t0 = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            double s = std::chrono::duration<double>(Clock::now() - t0).count();
            long n = load.delivered() - before;
            seconds += s;
            all += n;
            mine.push_back(static_cast<double>(n) / s);
        }
        const double cpu = load.serverCpu() - cpu0;
        delivered += all;
        serverCpu += cpu;
        loadCpu += load.loadCpu() - load0;
        rates.insert(rates.end(), mine.begin(), mine.end());
        return {median(mine), cpu * 1e6 / static_cast<double>(std::max(1L, all))};
    }
    void report(benchmark::State& state, const std::string& label, const std::string& prefix) const {
        const double d = static_cast<double>(std::max(1L, delivered));
        record(state, label, prefix + "deliveries_per_s", median(rates));
        // Less dependent on what else the host runs than the rate: CPU time per delivery, and cores kept
        // busy, of the server and of the load.
        record(state, label, prefix + "server_cpu_us_per_delivery", serverCpu * 1e6 / d);
        record(state, label, prefix + "server_cores", seconds > 0 ? serverCpu / seconds : 0);
        record(state, label, prefix + "client_cpu_us_per_delivery", loadCpu * 1e6 / d);
        record(state, label, prefix + "client_cores", seconds > 0 ? loadCpu / seconds : 0);
    }
};

// One server and its load through every iteration, an iteration being a window of one second. With a
// second server build given, each iteration instead starts this build and the other in turn (which
// goes first alternating), each with a fresh load and two windows, so both see the same stretch of
// the host's load; b_over_a_deliveries and b_over_a_server_cpu are medians of the iterations' ratios.
constexpr int kAbWindows = 2;

struct ServerSetup {
    std::string binary;
    int threads = 0;
};

// Measures set-ups a and b in turn every iteration and records b's figures (b_...) beside a's and the
// medians of the iterations' ratios of b to a.
void interleave(benchmark::State& state, const std::string& label, int rooms, int procs, const ServerSetup& a,
                const ServerSetup& b) {
    RoomsTally tally[2];
    std::vector<double> rate, cpu;
    bool bFirst = false;
    for (auto _ : state) {
        std::pair<double, double> m[2];
        for (int k = 0; k < 2; ++k) {
            const int which = (k == 0) == bFirst ? 1 : 0;
            const ServerSetup& setup = which == 1 ? b : a;
            RoomsLoad load(setup.binary, rooms, procs, setup.threads);
            if (load.error()) {
                state.SkipWithError(load.error());
                return;
            }
            m[which] = tally[which].measure(load, kAbWindows);
        }
        bFirst = !bFirst;
        if (m[0].first > 0) rate.push_back(m[1].first / m[0].first);
        if (m[0].second > 0) cpu.push_back(m[1].second / m[0].second);
    }
    tally[0].report(state, label, "");
    tally[1].report(state, label, "b_");
    record(state, label, "b_over_a_deliveries", median(rate));
    record(state, label, "b_over_a_server_cpu", median(cpu));
}

void Rooms(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    const int procs = std::clamp(static_cast<int>(state.range(1)), 1, std::min(rooms, LoadBoard::kMaxProcs));
    const int threads = static_cast<int>(state.range(2));
    const std::string label = "rooms " + std::to_string(rooms) + " " + std::to_string(threads);
    if (serverBinary(true).empty()) {
        RoomsTally tally;
        RoomsLoad load(serverBinary(false), rooms, procs, threads);
        if (load.error()) {
            state.SkipWithError(load.error());
            return;
        }
        for (auto _ : state)
            tally.measure(load, 1);
        tally.report(state, label, "");
        return;
    }
    interleave(state, label, rooms, procs, {serverBinary(false), threads}, {serverBinary(true), threads});
}

// The same build at its default settings (b) and on one thread (a), in turn every iteration as above:
// the ratios the relay's threading is held to, each side seeing the same stretch of the host's load.
void RoomsThreads(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    const int procs = std::clamp(static_cast<int>(state.range(1)), 1, std::min(rooms, LoadBoard::kMaxProcs));
    interleave(state, "threads " + std::to_string(rooms), rooms, procs, {serverBinary(false), 1},
               {serverBinary(false), 0});
}

// The ratios, from what this run measured (a missing one is left out).
void printRatios() {
    const auto& r = results();
    auto get = [&](const std::string& k) {
        auto it = r.find(k);
        return it == r.end() ? 0.0 : it->second;
    };
    auto roomsName = [](int rooms, int threads) {
        return "rooms " + std::to_string(rooms) + " " + std::to_string(threads);
    };
    std::printf("\nratios of this run (goal in brackets):\n");
    auto line = [](const std::string& what, double v, const std::string& goal) {
        if (v > 0) std::printf("  %-80s %8.2f  (%s)\n", what.c_str(), v, goal.c_str());
    };
    const std::string many = roomsName(gRooms, 0), manyOne = roomsName(gRooms, 1);
    const std::string single = roomsName(1, 0), singleOne = roomsName(1, 1);
    line("server CPU per delivery, default settings, us", get(many + ".server_cpu_us_per_delivery"), "<= 5");
    // From the interleaved measurement where it ran, else from the separate ones.
    auto overOne = [&](int rooms, const std::string& defaults, const std::string& one) {
        const double paired = get("threads " + std::to_string(rooms) + ".b_over_a_deliveries");
        if (paired > 0) return paired;
        const double a = get(defaults + ".deliveries_per_s"), b = get(one + ".deliveries_per_s");
        return b > 0 ? a / b : 0;
    };
    line("throughput, default settings / one thread", overOne(gRooms, many, manyOne), ">= 3");
    line("one room: throughput, default settings / one thread", overOne(1, single, singleOne), ">= 1");
    // With the middle half of the blocks' ratios, to show how settled the figure is.
    auto spread = [&](const std::string& label) {
        char s[64];
        std::snprintf(s, sizeof s, "; blocks %.2f-%.2f", get(label + ".ratio_p25"),
                      get(label + ".ratio_p75"));
        return std::string(s);
    };
    line("idle round trip median, default settings / bare TCP echo (both ends sleep)",
         get("round trip 0.ratio"), "<= 1.1" + spread("round trip 0"));
    line("idle round trip median, default settings / echo that spins as the relay does",
         get("round trip 0.ratio_spin"), "what the relay adds");
    line("idle round trip median, default settings / bare fan-out (sender's copy, then the other's)",
         get("round trip 0.ratio_fan"), "what the relay adds to its two sends");
    line("bare fan-out / bare TCP echo: the floor of two sends on one thread",
         get("round trip 0.fan_over_echo"), "the least a relay writing both copies itself can reach");
    line("idle round trip median, busy polling / busy-polling TCP echo", get("round trip 1 busy.ratio"),
         "what the relay adds" + spread("round trip 1 busy"));
    line("server CPU per delivery, one thread, us", get(manyOne + ".server_cpu_us_per_delivery"),
         ">= the default's");
    if (serverBinary(true).empty()) return;
    std::printf("\nsecond build (TT_ROOMS_SERVER_B) / first, medians of interleaved measurements:\n");
    const std::pair<const char*, const char*> kinds[] = {
        {"b_over_a", "round trip median (lower is faster)"},
        {"b_over_a_deliveries", "deliveries per second (higher is faster)"},
        {"b_over_a_server_cpu", "server CPU per delivery (lower is leaner)"}};
    for (const auto& [key, v] : r) {
        const auto dot = key.rfind('.');
        for (const auto& [suffix, what] : kinds)
            if (key.compare(dot + 1, std::string::npos, suffix) == 0)
                line(key.substr(0, dot) + ": " + what, v, "B / A");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Our own options first; the rest go to the benchmark library.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--rooms=", 0) == 0)
            gRooms = std::max(1, std::atoi(a.c_str() + 8));
        else if (a.rfind("--load_procs=", 0) == 0)
            gLoadProcs = std::clamp(std::atoi(a.c_str() + 13), 1, LoadBoard::kMaxProcs);
        else if (a.rfind("--background=", 0) == 0)
            gBackground = std::clamp(std::atoi(a.c_str() + 13), 0, 64);
        else
            rest.push_back(argv[i]);
    }
    if (gLoadProcs == 0) gLoadProcs = std::min(loadProcsByDefault(), static_cast<int>(LoadBoard::kMaxProcs));
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    const std::vector<pid_t> background = startBackground(gBackground);
    // 40 blocks: 20000 samples of each.
    benchmark::RegisterBenchmark("IdleRoundTrip", IdleRoundTrip)
        ->ArgNames({"server_threads", "busy"})
        ->Args({0, 0})
        ->Args({1, 0})
        ->Args({1, 1})
        ->Iterations(40)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // Default settings, one thread and four, for many rooms and for one.
    for (int rooms : {gRooms, 1})
        benchmark::RegisterBenchmark("Rooms", Rooms)
            ->ArgNames({"rooms", "load_procs", "server_threads"})
            ->Args({rooms, gLoadProcs, 0})
            ->Args({rooms, gLoadProcs, 1})
            ->Args({rooms, gLoadProcs, 4})
            ->Iterations(5)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    for (int rooms : {gRooms, 1})
        benchmark::RegisterBenchmark("RoomsThreads", RoomsThreads)
            ->ArgNames({"rooms", "load_procs"})
            ->Args({rooms, gLoadProcs})
            ->Iterations(5)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    const double loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (pid_t pid : background) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::printf("\nhost: %ld cores, load average %.1f at the start, %d background processes at half a core\n",
                sysconf(_SC_NPROCESSORS_ONLN), loadBefore, gBackground);
    printRatios();
    return 0;
}
