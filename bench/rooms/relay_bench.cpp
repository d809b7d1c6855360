// Relay benchmarks on loopback against toytactics-rooms processes started here with their per-client
// limits off:
//   IdleRoundTrip/busy:0|1 - one room of two; a "MovingToy" call (two texts and an int) sent to all and
//                    timed until the sender's own copy comes back; one server thread. busy:1 runs the
//                    server with --busy-poll and this client polling too, so no side waits for the
//                    kernel to wake it. Reports the median and 99th percentile in microseconds.
//   Rooms100/server_threads:N - 100 rooms of two; every client sends its next call as soon as its
//                    previous one came back; 6 load threads. Reports deliveries (messages received by
//                    clients) per second, and the server's CPU time per delivery and cores used (read
//                    from /proc; a shared host changes the rate far more than these).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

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

// A server process, started on first use and stopped at exit.
class ServerProcess {
  public:
    static ServerProcess& get(int threads, bool busy) {
        static std::map<std::pair<int, bool>, std::unique_ptr<ServerProcess>> running; // harness only
        auto& p = running[{threads, busy}];
        if (!p) p.reset(new ServerProcess(threads, busy));
        return *p;
    }
    std::uint16_t port() const { return port_; }
    // User and system CPU time the server process has used so far, in seconds (from /proc).
    double cpuSeconds() const {
        std::FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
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
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

  private:
    ServerProcess(int threads, bool busy) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        // TT_ROOMS_SERVER in the environment runs another build of the server (to compare two).
        const char* other = std::getenv("TT_ROOMS_SERVER");
        std::vector<std::string> args = {other && *other ? other : TT_ROOMS_SERVER,
                                         "--port",
                                         "0",
                                         "--rate",
                                         "0",
                                         "--cap",
                                         "0",
                                         "--threads",
                                         std::to_string(threads)};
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
        // Keep draining its output so it never blocks on a full pipe.
        std::thread([fd = out[0]] {
            char buf[4096];
            while (read(fd, buf, sizeof buf) > 0) {
            }
            close(fd);
        }).detach();
    }
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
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

const std::string kMovingToy =
    R"({"k":"call","e":"BattleHub","n":"MovingToy","t":"all","a":["07","Adam",3]})";

void IdleRoundTrip(benchmark::State& state) {
    bool busy = state.range(0) != 0;
    auto port = ServerProcess::get(1, busy).port();
    if (!port) {
        state.SkipWithError("server did not start");
        return;
    }
    SyncClient a(port), b(port);
    a.send(R"({"k":"create","r":""})");
    a.readUntil("\"joined\"");
    b.send(R"({"k":"random"})");
    b.readUntil("\"joined\"");
    a.readUntil("\"entered\"");
    // b only drains its copies.
    std::atomic<bool> stop{false};
    std::thread drain([&] {
        try {
            while (!stop)
                b.readOne();
        } catch (...) {
        }
    });
    std::vector<double> us;
    us.reserve(1 << 20);
    for (auto _ : state) {
        auto t0 = Clock::now();
        a.send(kMovingToy);
        if (busy)
            a.readPolling();
        else
            a.readOne();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    stop = true;
    a.send(R"({"k":"leave"})"); // b's drain thread wakes up on the "left" notice ...
    b.ws.next_layer().shutdown(tcp::socket::shutdown_both);
    drain.join();
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[us.size() * 99 / 100];
    }
}
BENCHMARK(IdleRoundTrip)->ArgName("busy")->Arg(0)->Arg(1)->MinTime(2.0)->UseRealTime();

// One client of the load: sends its next call when its previous one came back.
class LoadClient {
  public:
    LoadClient(asio::io_context& ioc, std::atomic<long>& delivered)
        : ws_(asio::make_strand(ioc)), delivered_(delivered) {}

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
            me_ = "\"s\":" + std::to_string(std::stoi(m.substr(s + 4))) + ",";
            break;
        }
    }
    void waitFor(const char* word) {
        while (readSync().find(word) == std::string::npos) {
        }
    }
    void start(std::atomic<bool>& running) {
        running_ = &running;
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
            bool mine = text.find(me_) != std::string_view::npos;
            buf_.clear();
            if (mine && running_->load(std::memory_order_relaxed)) write();
            read();
        });
    }
    void write() {
        ws_.async_write(asio::buffer(kMovingToy), [](beast::error_code, std::size_t) {});
    }

    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buf_;
    std::atomic<long>& delivered_;
    std::atomic<bool>* running_ = nullptr;
    std::string me_;
};

void Rooms100(benchmark::State& state) {
    auto& server = ServerProcess::get(static_cast<int>(state.range(0)), false);
    auto port = server.port();
    if (!port) {
        state.SkipWithError("server did not start");
        return;
    }
    constexpr int kRooms = 100;
    asio::io_context ioc;
    std::atomic<long> delivered{0};
    std::atomic<bool> running{true};
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int r = 0; r < kRooms; ++r) {
        std::string name = "load-" + std::to_string(r) + "-" + std::to_string(getpid());
        auto a = std::make_unique<LoadClient>(ioc, delivered);
        a->connect(port, R"({"k":"create","r":")" + name + "\"}");
        auto b = std::make_unique<LoadClient>(ioc, delivered);
        b->connect(port, R"({"k":"join","r":")" + name + "\"}");
        a->waitFor("\"entered\"");
        clients.push_back(std::move(a));
        clients.push_back(std::move(b));
    }
    for (auto& c : clients)
        c->start(running);
    std::vector<std::thread> pool;
    for (int i = 0; i < 6; ++i)
        pool.emplace_back([&] { ioc.run(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // warm up
    long total = 0;
    double seconds = 0;
    double cpu0 = server.cpuSeconds();
    for (auto _ : state) {
        long before = delivered.load();
        auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        total += delivered.load() - before;
    }
    double cpu = server.cpuSeconds() - cpu0;
    running = false;
    for (auto& c : clients)
        c->close();
    ioc.stop();
    for (auto& t : pool)
        t.join();
    state.counters["deliveries_per_s"] = seconds > 0 ? total / seconds : 0;
    // Less dependent on what else the host runs than the rate: the server's CPU time per delivery, and
    // how many cores it kept busy.
    state.counters["server_cpu_us_per_delivery"] = total > 0 ? cpu * 1e6 / static_cast<double>(total) : 0;
    state.counters["server_cores"] = seconds > 0 ? cpu / seconds : 0;
}
BENCHMARK(Rooms100)
    ->ArgName("server_threads")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
