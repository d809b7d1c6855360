// Relay benchmarks on loopback against toytactics-rooms processes started here with their per-client
// limits off. Each benchmark starts its own server and stops it when it is done, so a server never
// runs (or spins) through the benchmarks after it.
//
//   TcpEcho        - a bare blocking loopback TCP echo of a message the size of a relayed call: the
//                    floor an idle round trip through the relay is compared with.
//   IdleRoundTrip  - one room of two; a "MovingToy" call (two texts and an int) sent to all and timed
//                    until the sender's own copy comes back. server_threads:0 runs the server at its
//                    default settings; busy:1 runs it with --busy-poll and this client polling too.
//                    Reports the median and 99th percentile in microseconds.
//   Rooms          - R rooms of two, their clients spread over P load processes of one thread each;
//                    every client sends its next call as soon as its previous one came back. Reports
//                    deliveries (messages received by clients) per second (the median of one-second
//                    windows), and the CPU time per delivery and cores used of the server and of the
//                    load processes (read from /proc; a shared host changes the rate far more than these).
//
// Options before the benchmark library's own: --rooms=R (default 100) and --load_procs=P (default 4).
// At the end the run prints the ratios the relay is held to, each from this one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include <sys/socket.h>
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

int gRooms = 100;
int gLoadProcs = 4;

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

// A server process for one benchmark: started by the constructor, stopped by the destructor.
// threads 0 leaves the thread count to the server's default.
class ServerProcess {
  public:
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
                                         "--folder",
                                         "/tmp/tt-relay-bench"};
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

// The bare floor: a blocking echo in a process of its own, and a blocking client, both with Nagle off,
// passing a message of the size a client's call takes on the wire.
void TcpEcho(benchmark::State& state) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        state.SkipWithError("no loopback socket");
        return;
    }
    const int one = 1;
    pid_t echo = fork();
    if (echo == 0) {
        int c = accept(listener, nullptr, nullptr);
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buf[4096];
        for (;;) {
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) _exit(0);
            for (ssize_t off = 0; off < n;) {
                ssize_t w = write(c, buf + off, static_cast<std::size_t>(n - off));
                if (w <= 0) _exit(0);
                off += w;
            }
        }
    }
    close(listener);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        state.SkipWithError("no echo");
        stopChild(echo);
        return;
    }
    // A client's frame: two bytes of header and four of mask before the text.
    const std::string msg(kMovingToy.size() + 6, 'x');
    std::vector<char> back(msg.size());
    std::vector<double> us;
    us.reserve(1 << 20);
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (write(s, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size())) break;
        for (std::size_t got = 0; got < back.size();) {
            ssize_t n = read(s, back.data() + got, back.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    close(s);
    stopChild(echo);
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        record(state, "echo", "median_us", us[us.size() / 2]);
        record(state, "echo", "p99_us", us[us.size() * 99 / 100]);
    }
}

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

void IdleRoundTrip(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const bool busy = state.range(1) != 0;
    const std::string label = "round trip " + std::to_string(threads) + (busy ? " busy" : "");
    ServerProcess server(threads, busy);
    if (!server.port()) {
        state.SkipWithError("server did not start");
        return;
    }
    SyncClient a(server.port()), b(server.port());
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
        record(state, label, "median_us", us[us.size() / 2]);
        record(state, label, "p99_us", us[us.size() * 99 / 100]);
    }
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

void Rooms(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    const int procs = std::clamp(static_cast<int>(state.range(1)), 1, std::min(rooms, LoadBoard::kMaxProcs));
    const int threads = static_cast<int>(state.range(2));
    const std::string label = "rooms " + std::to_string(rooms) + " " + std::to_string(threads);
    ServerProcess server(threads, false);
    if (!server.port()) {
        state.SkipWithError("server did not start");
        return;
    }
    void* mem = mmap(nullptr, sizeof(LoadBoard), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) {
        state.SkipWithError("no shared memory");
        return;
    }
    auto* board = new (mem) LoadBoard{};
    std::vector<pid_t> load;
    for (int p = 0; p < procs; ++p) {
        const int share = rooms / procs + (p < rooms % procs ? 1 : 0);
        pid_t pid = fork();
        if (pid == 0) runLoad(server.port(), share, p, board);
        load.push_back(pid);
    }
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (board->ready.load() + board->failed.load() < procs && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto total = [&] {
        long n = 0;
        for (int p = 0; p < procs; ++p)
            n += board->delivered[p].load();
        return n;
    };
    auto loadCpu = [&] {
        double s = 0;
        for (pid_t pid : load)
            s += cpuSeconds(pid);
        return s;
    };
    if (board->ready.load() < procs) {
        state.SkipWithError("load processes did not connect");
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // warm up
        std::vector<double> rates;
        long delivered = 0;
        double seconds = 0;
        const double cpu0 = server.cpuSeconds(), load0 = loadCpu();
        for (auto _ : state) {
            long before = total();
            auto t0 = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            double s = std::chrono::duration<double>(Clock::now() - t0).count();
            long n = total() - before;
            seconds += s;
            delivered += n;
            rates.push_back(static_cast<double>(n) / s);
        }
        const double cpu = server.cpuSeconds() - cpu0, loadUsed = loadCpu() - load0;
        const double d = static_cast<double>(std::max(1L, delivered));
        record(state, label, "deliveries_per_s", median(rates));
        // Less dependent on what else the host runs than the rate: CPU time per delivery, and cores kept
        // busy, of the server and of the load.
        record(state, label, "server_cpu_us_per_delivery", cpu * 1e6 / d);
        record(state, label, "server_cores", seconds > 0 ? cpu / seconds : 0);
        record(state, label, "client_cpu_us_per_delivery", loadUsed * 1e6 / d);
        record(state, label, "client_cores", seconds > 0 ? loadUsed / seconds : 0);
    }
    board->stop.store(1);
    for (pid_t pid : load)
        waitpid(pid, nullptr, 0);
    munmap(mem, sizeof(LoadBoard));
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
    auto line = [](const char* what, double v, const char* goal) {
        if (v > 0) std::printf("  %-62s %8.2f  (%s)\n", what, v, goal);
    };
    const std::string many = roomsName(gRooms, 0), manyOne = roomsName(gRooms, 1);
    const std::string single = roomsName(1, 0), singleOne = roomsName(1, 1);
    line("server CPU per delivery, default settings, us", get(many + ".server_cpu_us_per_delivery"), "<= 10");
    double a = get(many + ".deliveries_per_s"), b = get(manyOne + ".deliveries_per_s");
    line("throughput, default settings / one thread", b > 0 ? a / b : 0, ">= 3");
    a = get(single + ".deliveries_per_s"), b = get(singleOne + ".deliveries_per_s");
    line("one room: throughput, default settings / one thread", b > 0 ? a / b : 0, ">= 1");
    a = get("round trip 0.median_us");
    b = get("echo.median_us");
    line("idle round trip median, default settings / bare TCP echo", b > 0 ? a / b : 0, "<= 1.1");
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
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RegisterBenchmark("TcpEcho", TcpEcho)->Iterations(20000)->UseRealTime();
    benchmark::RegisterBenchmark("IdleRoundTrip", IdleRoundTrip)
        ->ArgNames({"server_threads", "busy"})
        ->Args({0, 0})
        ->Args({1, 0})
        ->Args({1, 1})
        ->Iterations(20000)
        ->UseRealTime();
    // Default settings, one thread, and two fixed counts, for many rooms and for one.
    for (int rooms : {gRooms, 1})
        benchmark::RegisterBenchmark("Rooms", Rooms)
            ->ArgNames({"rooms", "load_procs", "server_threads"})
            ->Args({rooms, gLoadProcs, 0})
            ->Args({rooms, gLoadProcs, 1})
            ->Args({rooms, gLoadProcs, 4})
            ->Iterations(5)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
