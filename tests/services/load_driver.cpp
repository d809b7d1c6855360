/*
 * Plays many players at once against two back end processes that share one PostgreSQL schema and
 * two relay processes that share one Redis prefix, and gathers everything that went wrong as a
 * list of faults. A player has one coroutine for the back end and, if it is in a match, another
 * for the relay; both run on the single thread of its loop, so its own fields need no lock, while
 * the totals across players are atomics in `Run`. `run` starts the servers, spawns the coroutines
 * before the threads, can kill back end 0 half way, and joins the threads before it gathers
 * results. The players' own counts of committed transactions are then held against the database
 * itself.
 */
#include "tests/services/load_driver.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "services/backend/client.h"
#include "services/backend/net_service.h"
#include "services/backend/rating.h"
#include "services/rooms/protocol.h"
#include "services/rooms/room_directory.h"
#include "tests/app/child_process.h"
#include "tests/services/backend_fixture.h"

namespace loadtest {

namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using asio::awaitable;
using asio::use_awaitable;
using backend::Reply;
using backend::Request;
using Ws = websocket::stream<beast::tcp_stream>;

// What each player starts with, far above what its transactions take out.
// The time chips a drawn match pays a player at rating 0 (every transaction of the run is one).
constexpr std::int64_t kDrawChips = backend::rateMatch(0, 0).timeChips;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The password of a connection string goes to the servers through their environment, never their
// command line (which every user of the machine can read).
struct Conninfo {
    std::string withoutPassword, password;
};
// The string is split at white space, so a value must not contain any. "host=h password=x
// dbname=d" becomes "host=h dbname=d" and "x"; without a password word, `password` stays empty.
Conninfo splitPassword(const std::string& conninfo) {
    Conninfo c;
    std::istringstream in(conninfo);
    std::string word;
    while (in >> word) {
        if (word.rfind("password=", 0) == 0)
            c.password = word.substr(9);
        else
            c.withoutPassword += (c.withoutPassword.empty() ? "" : " ") + word;
    }
    return c;
}

// One server process on a free loopback port.
struct Server {
    std::unique_ptr<childkit::Process> process;
    std::uint16_t port = 0;
    // True from the moment the port is known until the server is stopped or killed. Ports and exit
    // codes are worth reading only with this in mind.
    bool alive = false;

    // Port 0 lets the system choose, and the chosen port is read back from the line the server
    // prints once it listens. If that line does not come within 90 seconds the object is still
    // made, with `alive` false, and the caller must look at that before using the port.
    Server(const std::string& exe, std::vector<std::string> args, const fs::path& dir,
           std::vector<std::string> env = {}) {
        fs::create_directories(dir);
        args.insert(args.end(), {"--port", "0", "--folder", dir.string()});
        process = std::make_unique<childkit::Process>(exe, args, dir, env);
        if (!process->waitForOutput("listening on 127.0.0.1:", std::chrono::seconds(90))) return;
        std::smatch m;
        const std::string out = process->out();
        if (std::regex_search(out, m, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"))) {
            port = static_cast<std::uint16_t>(std::stoi(m[1].str()));
            alive = true;
        }
    }
    // The exit code (0 when it stopped cleanly); 0 for one that is not running.
    int stop() {
        if (!alive) return 0;
        // Cleared first, so a second call returns 0 without signalling a process that has gone.
        alive = false;
        process->signal(SIGTERM);
        return process->wait(std::chrono::seconds(20));
    }
};

// The requests as the game's client makes them: the client is run over a service that keeps each
// request instead of answering it, and the player sends it itself.
class RequestBuilder : public backend::Service {
  public:
    Reply call(const Request& r) override {
        last = r;
        // Callers take the request from `last` and ignore the failure the client reports.
        return Reply::fail("500", "not sent");
    }
    // The next client method overwrites this, so a request has to be sent, or copied as `call`
    // does, before another is built.
    Request last;
    // The client is bound to this very object, which is why a builder is handed on by reference
    // and not copied.
    backend::Client client{*this};
};

struct Player {
    int index = 0;
    // Borrowed from `run`, which owns the loops. Sockets made on a loop have to be gone before the
    // loop is.
    asio::io_context* loop = nullptr;
    asio::ip::address_v4 from; // this player's own loopback address
    std::string id, password;

    // Back end.
    int at = 0; // the back end it talks to
    std::unique_ptr<Ws> backendWs;
    // Carries on across reconnects, so a reply can be matched to one try of one request.
    std::uint64_t lastId = 0;
    std::string session;
    // The `inDate` of the player's rows. They are filled in this order, so a set `windowRow` means
    // that the other two are set as well.
    std::string infoRow, ticketRow, windowRow;
    // Transactions answered with success. The expected sums in the rows are worked out from this
    // number alone.
    long committed = 0;
    int failovers = 0;
    long inDoubt = 0; // transactions whose answer was lost, sent again

    // Relay.
    int match = -1;
    bool owner = false;
    std::vector<std::string> seen; // the relayed calls in the order they came: "<player>:<value>"
    long delivered = 0;

    std::vector<std::string> faults;
    // Milliseconds per answered request or relayed call, one list for each kind of operation.
    std::vector<double> signIn, insert, read, transaction, join, relayed;
    // Set when a part ends for whatever reason, an exception included, so these do not say that it
    // went well.
    bool backendDone = false, relayDone = false;

    void fault(const std::string& what) { faults.push_back("player " + std::to_string(index) + ": " + what); }
};

struct Run {
    const Settings& s;
    std::vector<std::uint16_t> backendPorts, relayPorts;
    std::atomic<long> committed{0};
    // A player keeps counting here after it has moved to the other back end, because the choice
    // goes by its index.
    std::atomic<long> committedOnFirst{0}; // by the players who started on back end 0
    // Counts coroutines, not players: a player in a match adds two.
    std::atomic<int> running{0};
    std::atomic<int> ready{0}; // players signed in with their rows, or out of the run
    // Set before the signal is sent, so that a connection lost through the kill is not taken for a
    // fault.
    std::atomic<bool> killed{false};
    Clock::time_point start = Clock::now();

    explicit Run(const Settings& settings) : s(settings) {}
};

// Suspends the calling coroutine alone; the loop's thread goes on with its other players
// meanwhile.
awaitable<void> sleepFor(std::chrono::microseconds d) {
    asio::steady_timer t(co_await asio::this_coro::executor, d);
    co_await t.async_wait(use_awaitable);
}

// A WebSocket to a server on this machine, from the player's own address. Throws on failure.
awaitable<std::unique_ptr<Ws>> openSocket(Player& p, std::uint16_t port) {
    auto ws = std::make_unique<Ws>(*p.loop);
    auto& stream = beast::get_lowest_layer(*ws);
    stream.socket().open(tcp::v4());
    // The address has to be bound before connecting for the server to see it. Port 0 leaves the
    // choice of port to the system.
    stream.socket().bind(tcp::endpoint(p.from, 0));
    // These ten seconds cover both the connect and the WebSocket handshake.
    stream.expires_after(std::chrono::seconds(10));
    co_await stream.async_connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), use_awaitable);
    // Small messages would otherwise be held back to be joined with later ones, and that delay
    // would show up in the measured times.
    stream.socket().set_option(tcp::no_delay(true));
    co_await ws->async_handshake("127.0.0.1:" + std::to_string(port), "/", use_awaitable);
    // The stream's own timer is turned off before the WebSocket's timeouts are set, since two
    // timers on one connection would interfere.
    stream.expires_never();
    ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    ws->text(true);
    co_return ws;
}

// --- the back end -----------------------------------------------------------------------------------

// Sends `r` as the player and returns the reply. A lost back end sends the player to the other one,
// where the request goes again; `retried` tells that an earlier try may have been done.
awaitable<Reply> call(Run& run, Player& p, Request r, std::vector<double>& took, bool& retried) {
    // Cleared here, so a caller can use one flag for a series of requests and read it after each.
    retried = false;
    constexpr int kBusyTries = 400;
    int busyTries = 0;
    // The waits between tries grow by 20 ms, from 20 to 220, which makes about 1.3 seconds over
    // the twelve tries, on top of the time the tries take.
    for (int attempt = 0; attempt < 12; ++attempt) {
        if (attempt > 0) co_await sleepFor(std::chrono::milliseconds(20 * attempt));
        try {
            // The connection is kept between requests and opened again only after one was lost, on
            // whichever back end `at` now names.
            if (!p.backendWs) p.backendWs = co_await openSocket(p, run.backendPorts[p.at]);
            r.session = p.session;
            const std::uint64_t id = ++p.lastId;
            // The clock starts with the socket already open, so reconnecting and waiting do not
            // count towards the time of an operation.
            const auto t0 = Clock::now();
            co_await p.backendWs->async_write(asio::buffer(backend::wire::encodeRequest(id, r)),
                                              use_awaitable);
            beast::flat_buffer buffer;
            // A player's back end part has one request under way at a time, so the next message
            // has to be its reply.
            co_await p.backendWs->async_read(buffer, use_awaitable);
            const double ms = msSince(t0);
            std::uint64_t gotId = 0;
            std::string error;
            auto reply = backend::wire::decodeReply(beast::buffers_to_string(buffer.cdata()), gotId, error);
            if (!reply || gotId != id) {
                p.fault(r.op + ": a reply that does not answer it (" + error + ")");
                co_return Reply::fail("400", "bad reply");
            }
            // A full sign-in queue answers at once and asks for a later try, as a player's game would
            // make it: that is the server shedding a burst, not a fault of the run.
            if (reply->status == "429" && busyTries < kBusyTries) {
                ++busyTries;
                // Cancels the loop's own increment, so being put off does not use up one of the
                // twelve tries. The waits for it run 60 ms, 70 ms and so on, and after 400 of them
                // the 429 is handed to the caller like any other reply.
                --attempt;
                co_await sleepFor(std::chrono::milliseconds(50 + 10 * busyTries));
                continue;
            }
            took.push_back(ms);
            // A 5xx is noted as a fault but returned without another try, so `retried` still
            // speaks only of lost connections.
            if (!reply->status.empty() && reply->status[0] == '5')
                p.fault(r.op + ": " + reply->status + " " + reply->error + " " + reply->message);
            co_return *reply;
        } catch (const std::exception& e) {
            // Sent perhaps, answered not: whether it was done is unknown.
            if (p.backendWs) retried = true;
            // If there is no socket here, opening it was what failed and nothing was sent, so
            // `retried` keeps its value. Otherwise the broken socket is dropped, which makes the
            // next try open a new one.
            p.backendWs.reset();
            if (!run.killed) p.fault(r.op + ": lost the back end with none killed (" + e.what() + ")");
            ++p.failovers;
            p.at = 1 - p.at;
        }
    }
    p.fault(r.op + ": no back end answered");
    co_return Reply::fail("503", "no back end answered");
}

// What is off in a player's sums against its committed transactions; empty when nothing is.
std::string sumsOff(const Player& p, std::int64_t chips, std::int64_t bronz, std::int64_t draws) {
    // The rows are expected to start at zero, so after three transactions `bronz` and `draw` are 3
    // and the chips three times `kDrawChips`. The same check serves the rows read through a back
    // end and those read from the database.
    std::ostringstream off;
    if (chips != kDrawChips * p.committed)
        off << " timeChip " << chips << " for " << kDrawChips * p.committed << ";";
    if (bronz != p.committed) off << " bronz " << bronz << " for " << p.committed << ";";
    if (draws != p.committed) off << " draw " << draws << " for " << p.committed << ";";
    return off.str();
}

// The player's three rows through its back end, which must show what it has committed so far.
awaitable<bool> readBack(Run& run, Player& p, RequestBuilder& build) {
    // The replies are taken by position, so `number` relies on this order: 0 is `userInfo`, 1
    // `userTicket`, 2 `userWindow`.
    build.client.transactionRead(
        {{"userInfo", p.infoRow, ""}, {"userTicket", p.ticketRow, ""}, {"userWindow", p.windowRow, ""}});
    bool retried = false;
    Reply r = co_await call(run, p, build.last, p.read, retried);
    // An answer without rows becomes an empty array here and is reported below through its size.
    const backend::Json rows = r.json.value("Responses", backend::Json::array());
    if (!r.ok() || rows.size() != 3) {
        p.fault("read rows: " + r.status + " " + r.message);
        co_return false;
    }
    auto number = [&](std::size_t row, const char* column) {
        return std::stoll(backend::cellText(rows[row].value(column, backend::Json())));
    };
    const std::string off = sumsOff(p, number(0, "timeChip"), number(1, "bronz"), number(2, "draw"));
    if (!off.empty()) p.fault("read after " + std::to_string(p.committed) + " transactions:" + off);
    co_return off.empty();
}

// Counts the player as ready once, when it says so or when it leaves the run early.
struct Arrival {
    Run& run;
    bool counted = false;
    void now() {
        // The exchange gives back the old value, so the later call from the destructor adds
        // nothing.
        if (!std::exchange(counted, true)) ++run.ready;
    }
    // Runs also when the coroutine returns early or throws. Without it the others would wait for
    // this player until the run's time limit, since they start when `ready` reaches the number of
    // players.
    ~Arrival() { now(); }
};

awaitable<void> backendPart(Run& run, Player& p) {
    Arrival arrival{run};
    RequestBuilder build;
    bool retried = false;
    // Signing up signs in; a sign-up whose answer was lost may have made the account.
    build.client.customSignUp(p.id, p.password);
    Reply in = co_await call(run, p, build.last, p.signIn, retried);
    // A 409 is accepted only when an answer was lost before it: the account may then be this
    // player's own, and logging in settles it. Without a lost answer it is a fault.
    if (!in.ok() && retried && in.status == "409") {
        build.client.customLogin(p.id, p.password);
        in = co_await call(run, p, build.last, p.signIn, retried);
    }
    if (!in.ok() || in.tokens.session.empty()) {
        p.fault("sign-in: " + in.status + " " + in.message);
        co_return;
    }
    p.session = in.tokens.session.reveal();

    // One row per player per table: a repeated insert answers the row that exists.
    const std::vector<std::pair<std::string, std::string*>> rows = {
        {"userInfo", &p.infoRow}, {"userTicket", &p.ticketRow}, {"userWindow", &p.windowRow}};
    for (const auto& [table, row] : rows) {
        build.client.insertRow(table, {});
        // `retried` needs no look here, because an insert sent twice names the same row.
        Reply r = co_await call(run, p, build.last, p.insert, retried);
        if (!r.ok() || !r.json.contains("inDate")) {
            p.fault("insert " + table + ": " + r.status + " " + r.message);
            co_return;
        }
        *row = r.json["inDate"].get<std::string>();
    }

    // Nothing is committed yet, so this checks that the rows start from zero. A player whose rows
    // do not would make every later sum useless, and leaves.
    if (!co_await readBack(run, p, build)) co_return;

    // The transactions start when every player is in: all of them at once, none waiting behind the
    // others' password hashing.
    arrival.now();
    while (run.ready < run.s.players)
        co_await sleepFor(std::chrono::milliseconds(20));
    const auto from = Clock::now();
    for (long t = 1;; ++t) {
        // Both conditions must be met to stop: the set number of transactions is done and, if a
        // duration is given, that much time has passed. With 50 transactions and 10 seconds a fast
        // player goes on past 50 until the ten seconds are over.
        const bool enough =
            t > run.s.transactions && (run.s.seconds <= 0 || msSince(from) >= run.s.seconds * 1000);
        if (enough) break;
        // A drawn match against the computer settled under its own key: a retry after a lost reply
        // gets the first answer. Each match has a log of its own (a log is settled once).
        const std::string log = "toytactics-battle-log 1\ncomputer 1\nseed " +
                                std::to_string(static_cast<long>(p.index) * 1000000000L + t) + "\n";
        // The key tells apart one player's matches, and players share the names load-1, load-2 and
        // so on. The seed differs across players too: match 5 of player 2 has seed 2000000005,
        // unique while a player stays below a billion matches.
        build.client.settleMatch("load-" + std::to_string(t), "draw", {true, false, false}, "",
                                 backend::Json::array(), {{"computer", log}});
        Reply r = co_await call(run, p, build.last, p.transaction, retried);
        if (r.ok()) {
            ++p.committed;
            // Counts a transaction once, however many tries it took. Had an earlier try been
            // applied as well as this one, the sums would come out too high.
            p.inDoubt += retried;
            ++run.committed;
            if (p.index % 2 == 0) ++run.committedOnFirst;
        } else {
            p.fault("transaction " + std::to_string(t) + ": " + r.status + " " + r.error + " " + r.message);
            // The player stops at the first refusal, without the second reading of its rows;
            // `checkRows` still compares them at the end.
            co_return;
        }
    }
    co_await readBack(run, p, build);
    if (p.backendWs) {
        beast::error_code ignored;
        beast::get_lowest_layer(*p.backendWs).socket().close(ignored);
    }
}

// --- the relay ----------------------------------------------------------------------------------------

struct RoomLink {
    std::unique_ptr<Ws> ws;
    beast::flat_buffer buffer;
};

awaitable<void> send(RoomLink& l, const rooms::Message& m) {
    // The encoded text is a temporary that lives until the whole awaited expression is finished,
    // so it outlasts the write.
    co_await l.ws->async_write(asio::buffer(rooms::encode(m)), use_awaitable);
}

awaitable<rooms::Message> receive(RoomLink& l) {
    // Reading appends to the buffer, so the previous message has to be cleared out first.
    l.buffer.clear();
    co_await l.ws->async_read(l.buffer, use_awaitable);
    std::string error;
    auto m = rooms::decode(beast::buffers_to_string(l.buffer.cdata()), error);
    // The exception ends the relay part, and the handler in `run` turns it into a fault of the
    // player.
    if (!m) throw std::runtime_error("bad message from the relay: " + error);
    co_return std::move(*m);
}

// Reads until a message of kind `want` comes; calls that come first are kept in `early`.
awaitable<rooms::Message> expect(RoomLink& l, rooms::Kind want, std::vector<rooms::Message>& early) {
    // A failed join or create also ends the wait, since the wanted message would then not come, so
    // callers must check the kind they get. Other kinds are dropped.
    for (;;) {
        rooms::Message m = co_await receive(l);
        if (m.kind == want) co_return m;
        if (m.kind == rooms::Kind::Call) early.push_back(std::move(m));
        if (m.kind == rooms::Kind::JoinFailed || m.kind == rooms::Kind::CreateFailed) co_return m;
    }
}

// Takes a new connection through the relay's opening steps: Hello is answered by Welcome, then
// JoinLobby by Lobby. The result is ready to create or join a room.
awaitable<RoomLink> greet(Player& p, std::uint16_t port) {
    RoomLink l;
    l.ws = co_await openSocket(p, port);
    rooms::Message hello;
    hello.kind = rooms::Kind::Hello;
    hello.text = "load";
    co_await send(l, hello);
    std::vector<rooms::Message> none;
    if ((co_await expect(l, rooms::Kind::Welcome, none)).kind != rooms::Kind::Welcome)
        throw std::runtime_error("no welcome");
    rooms::Message lobby;
    lobby.kind = rooms::Kind::JoinLobby;
    co_await send(l, lobby);
    co_await expect(l, rooms::Kind::Lobby, none);
    co_return l;
}

// The room's owner opens it on its relay; the other player asks the other relay for it by name and
// is sent to the owner's process with a held seat.
awaitable<void> relayPart(Run& run, Player& p) {
    // In match 0 the owner is on relay 0 and its partner on relay 1; in match 1 it is the other
    // way round. Both relays thus hold rooms and both send players on.
    const int home = p.owner ? p.match % 2 : 1 - p.match % 2;
    const std::string roomName = "match" + std::to_string(p.match);
    RoomLink l = co_await greet(p, run.relayPorts[home]);
    std::vector<rooms::Message> early;
    const auto t0 = Clock::now();
    int me = 0; // this player's number in the room
    if (p.owner) {
        rooms::Message create;
        create.kind = rooms::Kind::Create;
        create.text = roomName;
        create.options.maxPlayers = 2;
        co_await send(l, create);
        const rooms::Message joined = co_await expect(l, rooms::Kind::Joined, early);
        if (joined.kind != rooms::Kind::Joined) {
            p.fault("could not open room " + roomName);
            co_return;
        }
        me = joined.player;
        p.join.push_back(msSince(t0));
        // The owner sends nothing until its partner is in the room. Calls made earlier would be
        // missing from the partner's list, and the two orders could not be compared.
        co_await expect(l, rooms::Kind::Entered, early);
    } else {
        for (int tries = 0;; ++tries) {
            rooms::Message join;
            join.kind = rooms::Kind::Join;
            join.text = roomName;
            co_await send(l, join);
            rooms::Message m = co_await receive(l);
            while (m.kind != rooms::Kind::Joined && m.kind != rooms::Kind::JoinFailed &&
                   m.kind != rooms::Kind::Redirect)
                m = co_await receive(l);
            if (m.kind == rooms::Kind::Redirect) {
                std::string host;
                int port = 0;
                // Being sent anywhere but to the owner's relay is a fault, even if a room could be
                // joined there.
                if (!rooms::parseHostPort(m.name, host, port) || port != run.relayPorts[1 - home]) {
                    p.fault("sent to " + m.name + ", not the other relay");
                    co_return;
                }
                beast::error_code ignored;
                // The link to the first relay is closed before the second one is greeted, and `l`
                // is then replaced.
                beast::get_lowest_layer(*l.ws).socket().close(ignored);
                l = co_await greet(p, static_cast<std::uint16_t>(port));
                // The join is repeated with the ticket from the redirect, which claims the seat
                // held for this player.
                join.ticket = m.ticket;
                co_await send(l, join);
                const rooms::Message joined = co_await expect(l, rooms::Kind::Joined, early);
                if (joined.kind != rooms::Kind::Joined) {
                    p.fault("the seat held in " + roomName + " was refused");
                    co_return;
                }
                me = joined.player;
                break;
            }
            if (m.kind == rooms::Kind::Joined) {
                p.fault("found " + roomName + " on its own relay: the match does not cross processes");
                break;
            }
            // Not opened yet.
            if (tries > 2000) {
                p.fault(roomName + " never appeared");
                co_return;
            }
            co_await sleepFor(std::chrono::milliseconds(5));
        }
        // For the joining player this includes the wait for the room to appear, the redirect and
        // the greeting on the second relay. The owner's figure covers just the creation.
        p.join.push_back(msSince(t0));
    }

    // The number of partner's calls seen so far, and so also the value the next one must carry,
    // since the partner counts up from 0.
    int otherCount = 0;
    auto take = [&](const rooms::Message& m) {
        if (m.kind != rooms::Kind::Call) return;
        // A call without exactly one integer becomes -1, which matches no expected value and is
        // reported.
        const int v =
            m.args.size() == 1 && std::holds_alternative<int>(m.args[0]) ? std::get<int>(m.args[0]) : -1;
        p.seen.push_back(std::to_string(m.player) + ":" + std::to_string(v));
        ++p.delivered;
        if (m.player != me) {
            if (v != otherCount)
                p.fault("the other player's call " + std::to_string(v) + " came as number " +
                        std::to_string(otherCount));
            ++otherCount;
        }
    };
    // Calls that came in during the join are handled first, to keep the order in which they
    // arrived.
    for (const auto& m : early)
        take(m);
    for (int i = 0; i < run.s.calls; ++i) {
        const auto sent = Clock::now();
        rooms::Message c;
        c.kind = rooms::Kind::Call;
        c.text = "Board";
        c.name = "Put";
        // The call goes to the sender too. Its return gives the round trip, and also puts the
        // player's own calls into the common order of the room.
        c.target = rooms::Target::All;
        c.args = {i};
        co_await send(l, c);
        // The partner's calls arriving in the meantime are recorded here. One call of its own is
        // under way at a time, so the first to come back must be number `i`.
        for (;;) {
            rooms::Message m = co_await receive(l);
            take(m);
            if (m.kind == rooms::Kind::Call && m.player == me) {
                const int v = std::get<int>(m.args.at(0));
                if (v != i) p.fault("own call " + std::to_string(i) + " came back as " + std::to_string(v));
                p.relayed.push_back(msSince(sent));
                break;
            }
            if (m.kind == rooms::Kind::Left) {
                p.fault("the other player left " + roomName);
                co_return;
            }
        }
        // The spacing counts from the moment of sending, so a slow round trip shortens the pause
        // or removes it.
        const auto next = sent + run.s.callSpacing;
        if (Clock::now() < next)
            co_await sleepFor(std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now()));
    }
    // The partner may be slower, so its remaining calls are read before the part ends.
    while (otherCount < run.s.calls)
        take(co_await receive(l));
    // The owner leaves last, so that its partner's calls all reach it before the room goes.
    if (!p.owner) {
        beast::error_code ignored;
        // A proper close tells the relay that this player is gone, and the owner waits for the
        // Left message that follows.
        co_await l.ws->async_close(websocket::close_code::normal,
                                   asio::redirect_error(use_awaitable, ignored));
    } else {
        rooms::Message m;
        do
            m = co_await receive(l);
        while (m.kind != rooms::Kind::Left);
    }
}

// --- the whole run -----------------------------------------------------------------------------------

Latency latencyOf(std::string op, std::vector<double> ms) {
    Latency l{std::move(op), ms.size(), 0, 0};
    if (ms.empty()) return l;
    std::sort(ms.begin(), ms.end());
    // The index is the share times the count, held within the list: of 100 sorted times p50 is at
    // index 50 and p99 at index 99, and a single time serves for both. An empty list was answered
    // above with zeros.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    l.p50Ms = at(0.50);
    l.p99Ms = at(0.99);
    return l;
}

// Every player's rows as the database holds them: exactly what its committed transactions make.
void checkRows(const std::string& conninfo, const std::vector<std::unique_ptr<Player>>& players,
               std::vector<std::string>& faults) {
    backend::sql::PgDb db(conninfo);
    using backend::sql::ident;
    // PostgreSQL folds unquoted names to lower case, so the names with capitals have to be quoted.
    auto info =
        db.prepare("SELECT owner, " + ident("timeChip") + " FROM " + ident("t_userInfo") + " WHERE inDate=?");
    auto ticket =
        db.prepare("SELECT owner, " + ident("bronz") + " FROM " + ident("t_userTicket") + " WHERE inDate=?");
    auto castle =
        db.prepare("SELECT owner, " + ident("draw") + " FROM " + ident("t_userWindow") + " WHERE inDate=?");
    std::set<std::string> owners;
    for (const auto& p : players) {
        // `windowRow` is the last row made, so an empty one means that sign-in or an insert
        // failed, which was already reported.
        if (p->windowRow.empty()) continue; // it faulted before it had rows
        // The three statements are used again for each player and must be reset before new values
        // are bound.
        info.reset();
        ticket.reset();
        castle.reset();
        info.bind(1, p->infoRow);
        ticket.bind(1, p->ticketRow);
        castle.bind(1, p->windowRow);
        if (!info.step() || !ticket.step() || !castle.step()) {
            faults.push_back("player " + std::to_string(p->index) + ": a row is missing from the database");
            continue;
        }
        const std::string owner = info.text(0);
        std::string off = sumsOff(*p, info.integer(1), ticket.integer(1), castle.integer(1));
        if (ticket.text(0) != owner || castle.text(0) != owner) off += " rows of different owners;";
        // An owner already in the set belongs to an earlier player, so two players ended up with
        // the rows of one account.
        if (!owners.insert(owner).second) off += " rows of another player's;";
        if (!off.empty())
            faults.push_back("player " + std::to_string(p->index) + " (" + std::to_string(p->committed) +
                             " transactions):" + off);
    }
}

} // namespace

std::string Outcome::report() const {
    std::ostringstream o;
    char line[160];
    std::snprintf(line, sizeof line, "%-14s %8s %10s %10s\n", "operation", "count", "p50 ms", "p99 ms");
    o << line;
    for (const auto& l : latencies) {
        std::snprintf(line, sizeof line, "%-14s %8zu %10.2f %10.2f\n", l.op.c_str(), l.count, l.p50Ms,
                      l.p99Ms);
        o << line;
    }
    // The star refers to the "sign-in*" line of the table, where signing up is what is timed.
    o << "* sign-up: the password's hashing (argon2) is most of it\n";
    o << transactions << " transactions (" << inDoubt << " in doubt after a lost answer), " << relayedCalls
      << " relayed calls delivered, " << failovers << " calls moved to the other back end";
    // A negative value means that no back end was killed, and the clause is left out.
    if (committedAtKill >= 0) o << ", back end killed after " << committedAtKill << " transactions";
    o << ", " << seconds << " s\n";
    return o.str();
}

Outcome run(const Settings& s) {
    Outcome out;
    Run r(s);
    fs::remove_all(s.folder);
    fs::create_directories(s.folder);
    // Declared outside the block that holds the servers, so its destructor runs after theirs, also
    // on an early return. The error code keeps a failed removal from throwing out of a destructor.
    struct RemoveAfter {
        const fs::path& folder;
        ~RemoveAfter() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } removeAfter{s.folder}; // after the servers that write there are gone
    {
        // Declared before the servers, so the schema outlives the processes that use it.
        betest::PgSchema schema;
        const Conninfo pg = splitPassword(schema.conninfo());
        std::vector<std::unique_ptr<Server>> backends, relays;
        for (int i = 0; i < 2; ++i)
            backends.push_back(std::make_unique<Server>(
                s.backendExe,
                std::vector<std::string>{"--store", "postgres", "--pg", pg.withoutPassword, "--name",
                                         "load" + std::to_string(i), "--workers", "4"},
                s.folder / ("backend" + std::to_string(i)),
                std::vector<std::string>{"PGPASSWORD=" + pg.password}));
        std::random_device rd;
        // The process id and a random number keep this run's rooms apart from others in the same
        // Redis. Both relays get the one prefix, without which neither could find the other's
        // rooms.
        const std::string prefix = "tt-load:" + std::to_string(::getpid()) + ":" + std::to_string(rd()) + ":";
        for (int i = 0; i < 2; ++i)
            relays.push_back(std::make_unique<Server>(
                s.roomsExe, std::vector<std::string>{"--redis", s.redis, "--redis-prefix", prefix},
                s.folder / ("relay" + std::to_string(i))));
        // The servers are looked at together, so one report names each that did not start.
        for (auto* list : {&backends, &relays})
            for (auto& server : *list)
                if (!server->alive) out.faults.push_back("a server did not start: " + server->process->err());
        if (!out.faults.empty()) return out;
        for (auto& b : backends)
            r.backendPorts.push_back(b->port);
        for (auto& b : relays)
            r.relayPorts.push_back(b->port);

        std::vector<std::unique_ptr<asio::io_context>> loops;
        // The hint of 1 says that a single thread will run the loop, which is what lets a player's
        // two parts share their fields.
        for (int i = 0; i < std::max(1, s.loops); ++i)
            loops.push_back(std::make_unique<asio::io_context>(1));
        std::vector<std::unique_ptr<Player>> players;
        // A match takes two players, so 5 players allow at most 2 matches, and the fifth has a
        // back end part alone.
        const int matches = std::min(s.matches, s.players / 2);
        for (int i = 0; i < s.players; ++i) {
            auto p = std::make_unique<Player>();
            p->index = i;
            p->loop = loops[static_cast<std::size_t>(i) % loops.size()].get();
            // 127.0.x.y: a host of its own for each player.
            p->from = asio::ip::address_v4(0x7f000000u | ((1u + i / 250) << 8) | (2u + i % 250));
            p->id = "load" + std::to_string(i);
            p->password = "load-pass-" + std::to_string(i);
            p->at = i % 2;
            if (i < 2 * matches) {
                // Players 4 and 5 make up match 2, with player 4 as the owner.
                p->match = i / 2;
                p->owner = i % 2 == 0;
            }
            players.push_back(std::move(p));
        }
        r.start = Clock::now();
        for (auto& p : players) {
            auto spawn = [&](awaitable<void> part, bool Player::*done, const char* what) {
                // Counted before any loop runs, so the waiting loop below cannot see zero while
                // there is still work to start.
                ++r.running;
                asio::co_spawn(*p->loop, std::move(part),
                               [&r, pl = p.get(), done, what](std::exception_ptr e) {
                                   if (e) try {
                                           std::rethrow_exception(e);
                                       } catch (const std::exception& x) {
                                           pl->fault(std::string(what) + ": " + x.what());
                                       }
                                   // The flag is set before the count drops, so when `running`
                                   // reaches zero the flags are all in place.
                                   pl->*done = true;
                                   --r.running;
                               });
            };
            spawn(backendPart(r, *p), &Player::backendDone, "back end");
            if (p->match >= 0) spawn(relayPart(r, *p), &Player::relayDone, "relay");
        }
        std::vector<std::thread> threads;
        // A loop returns when it has no work left, so the coroutines must be spawned before this,
        // and the threads end by themselves when the players are done.
        for (auto& l : loops)
            threads.emplace_back([l = l.get()] { l->run(); });

        // The kill comes when the killed back end's players are half way through their transactions.
        const long half = static_cast<long>((s.players + 1) / 2) * s.transactions / 2;
        const auto end = r.start + s.limit;
        while (r.running > 0 && Clock::now() < end) {
            // Back end 0 starts with the players of even index. With 100 players and 20
            // transactions each, that is 50 times 20, halved: the kill comes at 500 commits of
            // theirs.
            if (s.killBackend && !r.killed && r.committedOnFirst >= half) {
                out.committedAtKill = r.committed;
                r.killed = true;
                backends[0]->process->signal(SIGKILL);
                backends[0]->process->wait(std::chrono::seconds(10));
                // Marks the killed process as not running, so that `stop` does not report its exit
                // code as a fault.
                backends[0]->alive = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (r.running > 0) {
            int stuck = 0;
            for (auto& p : players)
                stuck += !p->backendDone || (p->match >= 0 && !p->relayDone);
            out.faults.push_back(std::to_string(stuck) + " players had not finished after " +
                                 std::to_string(s.limit.count()) + " s");
            // Stopping makes the loops return with work still pending; without it the joins below
            // would wait for the stuck players.
            for (auto& l : loops)
                l->stop();
        }
        for (auto& t : threads)
            t.join();
        out.seconds = std::chrono::duration<double>(Clock::now() - r.start).count();
        if (s.killBackend && out.committedAtKill < 0) out.faults.push_back("the back end was never killed");

        std::vector<double> signIn, insert, read, tx, join, relayed;
        for (auto& p : players) {
            for (auto& f : p->faults)
                out.faults.push_back(f);
            auto add = [](std::vector<double>& to, const std::vector<double>& from) {
                to.insert(to.end(), from.begin(), from.end());
            };
            add(signIn, p->signIn);
            add(insert, p->insert);
            add(read, p->read);
            add(tx, p->transaction);
            add(join, p->join);
            add(relayed, p->relayed);
            out.transactions += p->committed;
            out.relayedCalls += p->delivered;
            out.failovers += p->failovers;
            out.inDoubt += p->inDoubt;
        }
        // If no call was interrupted, the run proved nothing about failover, so that counts as a
        // fault and not as a pass.
        if (s.killBackend && out.failovers == 0)
            out.faults.push_back("the kill reached no player: nothing was shown");
        // Both players of a match saw the room's calls in one order.
        for (int m = 0; m < matches; ++m) {
            const auto& a = *players[static_cast<std::size_t>(2 * m)];
            const auto& b = *players[static_cast<std::size_t>(2 * m + 1)];
            // The lists hold both players' calls, so equality means one common order. They are
            // compared once both parts have ended, when neither list grows any more.
            if (a.relayDone && b.relayDone && a.seen != b.seen)
                out.faults.push_back("match " + std::to_string(m) +
                                     ": the players saw the calls in different orders");
            // Each player makes `calls` calls and sees its own and its partner's, so 100 calls
            // give 200 entries. A match with a reported fault is left out, since a short list is
            // then to be expected.
            if (a.seen.size() != static_cast<std::size_t>(2 * s.calls) && a.faults.empty() &&
                b.faults.empty())
                out.faults.push_back("match " + std::to_string(m) + ": " + std::to_string(a.seen.size()) +
                                     " calls delivered of " + std::to_string(2 * s.calls));
        }
        out.latencies = {latencyOf("sign-in*", signIn), latencyOf("insert row", insert),
                         latencyOf("read rows", read),  latencyOf("transaction", tx),
                         latencyOf("room join", join),  latencyOf("relayed call", relayed)};
        // Sockets go before the loops they were made on. Clearing the loops also destroys
        // coroutines left unfinished, which still refer to the players and to `r`, so it happens
        // while those exist.
        for (auto& p : players)
            p->backendWs.reset();
        loops.clear();
        // The database itself, not a server's word for it.
        try {
            checkRows(schema.conninfo(), players, out.faults);
        } catch (const std::exception& e) {
            out.faults.push_back(std::string("reading the rows back: ") + e.what());
        }
        // The servers are stopped after the rows were checked, and any exit code but 0 is a fault,
        // with the first 4000 characters of its error output.
        for (auto* list : {&backends, &relays})
            for (auto& server : *list)
                if (const int code = server->stop(); code != 0)
                    out.faults.push_back("a server stopped with code " + std::to_string(code) + ": " +
                                         server->process->err().substr(0, 4000));
    }
    return out;
}

} // namespace loadtest
