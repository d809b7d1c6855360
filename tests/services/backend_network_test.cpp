// The back end over the network: a server started here on a free loopback port over the embedded
// store, game clients over NetworkService, and raw WebSocket clients that misbehave. Every wait is
// bounded by a few seconds.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "tests/services/raw_ws_client.h"
#include "tests/services/tls_kit.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "engine/world.h"
#include "services/backend/net_server.h"
#include "services/backend/net_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "services/net/listener.h"

using namespace betest;
using namespace std::chrono_literals;
using backend::ChannelType;
using backend::NetworkService;
using backend::NetworkServiceSettings;
using backend::Request;
using backend::update;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// True once cond holds, polling every few milliseconds; false after `limit`.
bool eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return cond();
}

using servertest::RawClient;
using servertest::writeSelfSignedCert;

// A TCP listener that accepts and then says nothing: a server that hangs.
struct SilentServer {
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    tcp::socket peer{ioc};
    // Keeps the thread up after the accept, so that hangUp() still reaches the socket.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(ioc);
    std::thread thread;
    SilentServer() {
        acceptor.async_accept(peer, [](beast::error_code) {});
        thread = std::thread([this] { ioc.run(); });
    }
    ~SilentServer() { hangUp(); }
    std::uint16_t port() const { return acceptor.local_endpoint().port(); }
    void hangUp() {
        if (!thread.joinable()) return;
        asio::post(ioc, [this] {
            beast::error_code ignored;
            peer.close(ignored);
            acceptor.close(ignored);
            work.reset();
        });
        thread.join();
    }
};

// Holds every call of one operation ("serverTime" unless told otherwise) until opened, to keep a call
// under way as long as a test needs. Slow where the inner service is.
class GatedService : public backend::Service {
  public:
    explicit GatedService(backend::Service& inner, std::string gatedOp = backend::op::kServerTime)
        : inner_(inner), gatedOp_(std::move(gatedOp)) {}
    bool slow(const Request& r) const override { return inner_.slow(r); }
    Reply call(const Request& r) override {
        if (r.op == gatedOp_) {
            std::unique_lock l(lock_);
            ++held_;
            changed_.notify_all();
            changed_.wait(l, [&] { return open_; });
        }
        return inner_.call(r);
    }
    void open() {
        std::lock_guard g(lock_);
        open_ = true;
        changed_.notify_all();
    }
    bool waitHeld(int n) {
        std::unique_lock l(lock_);
        return changed_.wait_for(l, 3s, [&] { return held_ >= n; });
    }

  private:
    backend::Service& inner_;
    const std::string gatedOp_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    int held_ = 0;
};

class BackendNetwork : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        startServer();
    }
    void TearDown() override {
        nets.clear();
        if (server) server->stop();
        server.reset();
        StoreTest::TearDown();
    }

    void startServer(backend::NetworkServerSettings s = {}, backend::Service* over = nullptr) {
        s.port = 0;
        server = std::make_unique<backend::NetworkServer>(over ? *over : *service, s,
                                                          [this](const std::string& line) {
                                                              std::lock_guard g(logLock);
                                                              netLog.push_back(line);
                                                          });
        port = server->start();
    }

    NetworkServiceSettings settingsFor(std::uint16_t p) {
        NetworkServiceSettings s;
        s.port = p;
        s.callTimeout = 5000ms;
        s.retryDelay = 0ms;
        s.log = [this](const std::string& line) {
            std::lock_guard g(logLock);
            netLog.push_back(line);
        };
        return s;
    }
    // A connection of its own (one per client, as each World has).
    NetworkService& net(std::optional<NetworkServiceSettings> s = std::nullopt) {
        nets.push_back(std::make_unique<NetworkService>(s ? *s : settingsFor(port)));
        return *nets.back();
    }
    Player remotePlayer(const std::string& nick) { return makePlayer(nick, &net()); }

    bool logged(const std::string& text) {
        std::lock_guard g(logLock);
        for (const auto& l : netLog)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> allLogs() {
        std::lock_guard g(logLock);
        std::vector<std::string> out = netLog;
        out.insert(out.end(), serverLog.begin(), serverLog.end());
        out.insert(out.end(), clientLog.begin(), clientLog.end());
        return out;
    }
    std::int64_t joinedCount(Client& c) {
        return c.chat()
            .channelList(ChannelType::Public)
            .json["rows"][0]["joinedUserCount"]
            .get<std::int64_t>();
    }

    std::mutex logLock;
    std::vector<std::string> netLog; // the server's and the network clients' lines
    std::unique_ptr<backend::NetworkServer> server;
    std::uint16_t port = 0;
    std::vector<std::unique_ptr<NetworkService>> nets;
};

} // namespace

TEST_P(BackendNetwork, AccountsRowsAndChartsWorkThroughTheWire) {
    Player p = remotePlayer("nia");
    Client& c = *p.client;
    EXPECT_TRUE(c.signedIn());

    // A transaction of what the player may choose, then a read of the rows; a held column in it refuses
    // the whole transaction.
    Reply w =
        c.transactionWrite({update("userWindow", p.userWindow).set("guild", "club").set("firstTag", "rook")});
    ASSERT_TRUE(w.ok()) << w.status << " " << w.message;
    const auto window = [&] { return backend::replyRows(c.readOwnRows("userWindow")).at(0); };
    EXPECT_EQ(backend::columnText(window(), "guild"), "club");
    Reply refused = c.transactionWrite({update("userWindow", p.userWindow).set("guild", "forgers"),
                                        update("userInfo", p.userInfo).add("money", 700)});
    EXPECT_EQ(refused.status, "403");
    EXPECT_EQ(backend::columnText(window(), "guild"), "club");
    EXPECT_EQ(own(c, "userInfo", "money"), 0);

    // Charts: the chart-id row read by transaction, then a chart by its id.
    Reply ids = c.transactionRead({c.chartNumRead()});
    ASSERT_TRUE(ids.ok());
    ASSERT_TRUE(ids.json["Responses"][0].is_object());
    const std::string castle = backend::cellText(ids.json["Responses"][0]["ToyCastle"]);
    ASSERT_FALSE(castle.empty());
    Reply chart = c.chartContents(castle);
    ASSERT_TRUE(chart.ok());
    EXPECT_EQ(chart.json["rows"].size(), 43u);

    // A second device logs in with the same ID and password and sees the same rows; the tokens came
    // back over the wire.
    auto other = newClient(&net());
    Reply in = other->customLogin("id_nia", "pw_nia_secret");
    ASSERT_TRUE(in.ok()) << in.status << " " << in.message;
    EXPECT_FALSE(in.tokens.session.empty());
    EXPECT_FALSE(in.tokens.refresh.empty());
    EXPECT_EQ(backend::columnText(backend::replyRows(other->readOwnRows("userWindow")).at(0), "guild"),
              "club");
    EXPECT_EQ(other->customLogin("id_nia", "wrong").status, "401");

    // Nothing secret reached any log on either side of the wire.
    for (const auto& line : allLogs()) {
        EXPECT_EQ(line.find(in.tokens.session.reveal()), std::string::npos) << line;
        EXPECT_EQ(line.find(in.tokens.refresh.reveal()), std::string::npos) << line;
        EXPECT_EQ(line.find("pw_nia_secret"), std::string::npos) << line;
    }
}

// Over the network a game-services identity is taken only with the provider's secret: the first
// sign-in registers it, a later one with it signs in, and a bare name, a wrong or a malformed secret is
// refused, by the member check as by the sign-in. The secret is stored only as a hash and reaches no
// log on either side of the wire.
TEST_P(BackendNetwork, AGameServicesIdentityOverTheNetworkIsTakenOnlyWithItsSecret) {
    using backend::FederationIdentity;
    using backend::FederationKind;
    auto c = newClient(&net());
    // The reply of a member check (`authorize` false) or a sign-in of `id`, once it has come.
    const auto call = [&](bool authorize, const FederationIdentity& id) {
        Reply got;
        bool done = false;
        auto cb = [&](const Reply& r) {
            got = r;
            done = true;
        };
        if (authorize)
            c->authorizeFederation(id, FederationKind::GameServices, "etc", cb);
        else
            c->checkFederationMember(id, FederationKind::GameServices, cb);
        EXPECT_TRUE(eventually([&] {
            c->pump();
            return done;
        }));
        return got;
    };
    const std::string secret = "5e1f0c3a9b7d2e4f6a8c0b1d3e5f7a9c2b4d6e8f0a1c3e5b7d9f1a3c5e7b9d0f";
    const FederationIdentity right{"gs-player-7", secret};
    const struct {
        const char* what;
        FederationIdentity id;
    } refused[] = {{"a bare name", {"gs-player-7", ""}},
                   {"a wrong secret", {"gs-player-7", std::string(64, 'a')}},
                   {"a short secret", {"gs-player-7", secret.substr(0, 32)}},
                   {"a secret that is no hex", {"gs-player-7", std::string(63, 'a') + "Z"}}};

    EXPECT_EQ(call(false, refused[0].id).status, "401"); // no member check by name alone
    EXPECT_EQ(call(true, refused[0].id).status, "401");  // and no account made for it
    EXPECT_EQ(call(false, right).status, "204");
    Reply first = call(true, right);
    ASSERT_EQ(first.status, "201") << first.message;
    const std::string gamerId = first.json.value("gamerId", std::string());
    Reply again = call(true, right);
    EXPECT_EQ(again.status, "200");
    EXPECT_EQ(again.json.value("gamerId", std::string()), gamerId);
    EXPECT_FALSE(again.tokens.session.empty());
    EXPECT_EQ(call(false, right).status, "200");
    for (const auto& r : refused) {
        EXPECT_EQ(call(true, r.id).status, "401") << r.what;
        EXPECT_EQ(call(false, r.id).status, "401") << r.what;
    }
    // The game itself, in process, must bring the secret too once one is registered.
    EXPECT_EQ(raw(backend::op::kFederationAuthorize, "", {{"token", "gs-player-7"}}).status, "401");
    // An account made in process without a secret registers the first one it is signed in with.
    ASSERT_EQ(raw(backend::op::kFederationAuthorize, "", {{"token", "gs-player-8"}}).status, "201");
    const FederationIdentity older{"gs-player-8", std::string(64, 'b')};
    EXPECT_EQ(call(true, older).status, "200");
    EXPECT_EQ(call(true, {"gs-player-8", secret}).status, "401");

    std::vector<std::string> lines = allLogs();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find(older.secret), std::string::npos) << line;
    }
    nets.clear();
    server->stop();
    server.reset();
    const std::string stored = storedBytes();
    EXPECT_EQ(stored.find(secret), std::string::npos);
    EXPECT_EQ(stored.find(older.secret), std::string::npos);
}

TEST_P(BackendNetwork, AsyncCallsCompleteOnALaterFrameOfTheWorld) {
    eng::World world;
    Client& c = backend::attach(world, net());
    auto stepUntil = [&](const std::function<bool()>& cond) {
        return eventually([&] {
            world.step();
            return cond();
        });
    };

    long calledIn = world.frameCount(), doneIn = -1;
    std::thread::id doneOn;
    c.initialize([&](const Reply& r) {
        EXPECT_TRUE(r.ok());
        doneIn = world.frameCount();
        doneOn = std::this_thread::get_id();
    });
    EXPECT_EQ(doneIn, -1); // never inside the call
    EXPECT_EQ(c.pendingCompletions(), 1u);
    ASSERT_TRUE(stepUntil([&] { return doneIn >= 0; }));
    EXPECT_GT(doneIn, calledIn);
    EXPECT_EQ(doneOn, std::this_thread::get_id());
    EXPECT_TRUE(c.isInitialized());
    EXPECT_FALSE(c.chartNumRead().rowId.empty());

    // An asynchronous sign-up signs the client in when its completion runs; completions keep call order.
    std::vector<std::string> order;
    c.customSignUp("id_async", "pw_async_secret", [&](const Reply& r) {
        EXPECT_TRUE(r.ok()) << r.status << " " << r.message;
        EXPECT_TRUE(c.storeTokens(r).ok());
        order.push_back("signUp");
    });
    c.chartContents("no-such-chart", [&](const Reply& r) { order.push_back("chart " + r.status); });
    ASSERT_TRUE(stepUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"signUp", "chart 404"}));
    EXPECT_TRUE(c.signedIn());
    bool inserted = false;
    c.insertRow("userWindow", {{"guild", std::string("club")}}, [&](const Reply& r) { inserted = r.ok(); });
    ASSERT_TRUE(stepUntil([&] { return inserted; }));
    EXPECT_EQ(backend::columnText(backend::replyRows(c.readOwnRows("userWindow")).at(0), "guild"), "club");
    EXPECT_EQ(c.pendingCompletions(), 0u);
}

TEST_P(BackendNetwork, AnAsyncCallToAHangingServerLeavesTheFrameFreeAndFailsWhenItGoes) {
    SilentServer silent;
    eng::World world;
    auto s = settingsFor(silent.port());
    s.callTimeout = 60000ms; // far longer than this test: only the hang-up ends the call
    Client& c = backend::attach(world, net(s));
    bool done = false;
    Reply got;
    c.chartContents("castle-v1", [&](const Reply& r) {
        got = r;
        done = true;
    });
    for (int i = 0; i < 5; ++i)
        world.step();
    EXPECT_FALSE(done);
    EXPECT_EQ(c.pendingCompletions(), 1u);
    silent.hangUp();
    ASSERT_TRUE(eventually([&] {
        world.step();
        return done;
    }));
    EXPECT_TRUE(backend::isNoConnection(got)) << got.status << " " << got.message;
}

// Each case: how the client fails to get an answer, and what the failed reply says.
TEST_P(BackendNetwork, NoServerOrNoReplyAnswersAClearFailure) {
    struct Case {
        const char* name;
        std::function<std::uint16_t()> endpoint; // the port to point at
        std::chrono::milliseconds timeout;
        const char* says;
    };
    SilentServer silent;
    const std::vector<Case> cases = {
        {"nothing listening",
         [] {
             asio::io_context ioc;
             tcp::acceptor a(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
             return a.local_endpoint().port(); // closed again on return
         },
         5000ms, "cannot reach"},
        {"a server that never answers", [&] { return silent.port(); }, 300ms, "no reply"},
        {"the server stopped",
         [&] {
             server->stop();
             return port;
         },
         5000ms, "cannot reach"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto s = settingsFor(k.endpoint());
        s.callTimeout = k.timeout;
        NetworkService& n = net(s);
        Reply r = n.call(Request{backend::op::kServerTime, "", {}});
        EXPECT_TRUE(backend::isNoConnection(r)) << r.status << " " << r.error;
        EXPECT_NE(r.message.find(k.says), std::string::npos) << r.message;
        EXPECT_FALSE(n.connected());
        // The game's client sees the same failure through a sync and an async call.
        auto c = newClient(&n);
        EXPECT_EQ(c->serverStatus().status, backend::kNoConnectionStatus);
        bool done = false;
        c->initialize([&](const Reply& a) { done = backend::isNoConnection(a); });
        EXPECT_TRUE(eventually([&] {
            c->pump();
            return done;
        }));
    }
}

TEST_P(BackendNetwork, AConnectionLostUnderwayFailsItsCallsAndTheNextCallConnectsAgain) {
    Player p = remotePlayer("ola");
    NetworkService& n = *nets.back();
    ASSERT_TRUE(n.connected());
    server->stop();
    Reply lost = p.client->userInfo();
    EXPECT_TRUE(backend::isNoConnection(lost)) << lost.status << " " << lost.message;
    // The same port again: the client reconnects on its next call and its session still holds.
    backend::NetworkServerSettings again;
    again.port = port;
    server = std::make_unique<backend::NetworkServer>(*service, again);
    ASSERT_EQ(server->start(), port);
    Reply back = p.client->userInfo();
    EXPECT_TRUE(back.ok()) << back.status << " " << back.message;
    EXPECT_EQ(back.json["row"]["nickname"], "ola");
}

// Several servers on one store: a lost one is followed at once by the next, where the session still
// holds; a server that cannot be reached passes its waiting calls on; and while the next one is slow
// to answer, the service says it is reconnecting, until the round ends either way.
TEST_P(BackendNetwork, ALostServerFailsOverToTheNextOnTheSameStore) {
    backend::NetworkServerSettings ns;
    ns.port = 0;
    backend::NetworkServer second(*service, ns);
    const std::uint16_t secondPort = second.start();
    NetworkServiceSettings s = settingsFor(port);
    s.fallbacks = {{"127.0.0.1", secondPort}};
    Player p = makePlayer("ivy", &net(s));
    NetworkService& n = *nets.back();
    ASSERT_TRUE(n.connected());
    server->stop();
    // No call is needed to find the next server.
    EXPECT_TRUE(eventually([&] { return logged("connected to 127.0.0.1:" + std::to_string(secondPort)); }));
    EXPECT_FALSE(n.reconnecting());
    Reply after = p.client->userInfo();
    ASSERT_TRUE(after.ok()) << after.status << " " << after.message;
    EXPECT_EQ(after.json["row"]["nickname"], "ivy");

    // The first server named is down from the start: the first call goes to the next one.
    NetworkServiceSettings down = settingsFor(port);
    down.fallbacks = {{"127.0.0.1", secondPort}};
    Player q = makePlayer("jon", &net(down));
    EXPECT_EQ(q.client->userInfo().json["row"]["nickname"], "jon");

    // The next server takes the connection and says nothing: reconnecting until it hangs up, and a
    // call made meanwhile fails once no server is left to try.
    SilentServer silent;
    NetworkServiceSettings toSilent = settingsFor(secondPort);
    toSilent.fallbacks = {{"127.0.0.1", silent.port()}};
    toSilent.reconnectFor = 0ms; // one round only
    Player r = makePlayer("kim", &net(toSilent));
    NetworkService& rn = *nets.back();
    second.stop();
    EXPECT_TRUE(eventually([&] { return rn.reconnecting(); }));
    auto waited = std::make_shared<std::promise<Reply>>();
    rn.callAsync(Request(backend::op::kServerTime),
                 [waited](Reply got) { waited->set_value(std::move(got)); });
    auto reply = waited->get_future();
    EXPECT_EQ(reply.wait_for(200ms), std::future_status::timeout) << "failed while a server was still tried";
    silent.hangUp();
    ASSERT_EQ(reply.wait_for(3s), std::future_status::ready);
    EXPECT_TRUE(backend::isNoConnection(reply.get()));
    EXPECT_FALSE(rn.reconnecting());
}

// Sessions are the service's to check, whichever connection brings them.
TEST_P(BackendNetwork, SessionsAreCheckedByTheServiceWhateverConnectionCarriesThem) {
    Player pat = remotePlayer("pat");
    Player quin = remotePlayer("quin");
    NetworkService& n1 = net();
    Reply login =
        n1.call(Request{backend::op::kCustomLogin, "", {{"id", "id_pat"}, {"password", "pw_pat_secret"}}});
    ASSERT_TRUE(login.ok());
    const std::string first = login.tokens.session.reveal();
    NetworkService& n2 = net();
    Reply relog =
        n2.call(Request{backend::op::kCustomLogin, "", {{"id", "id_pat"}, {"password", "pw_pat_secret"}}});
    ASSERT_TRUE(relog.ok());
    const std::string current = relog.tokens.session.reveal();

    struct Case {
        const char* name;
        NetworkService* via;
        std::string session;
        std::string op;
        backend::Json args;
        const char* status;
        const char* error;
    };
    const backend::Json quinsRow = {{"table", "userWindow"},
                                    {"inDate", quin.userWindow},
                                    {"ops", {{{"column", "guild"}, {"op", "set"}, {"value", "club"}}}}};
    const std::vector<Case> cases = {
        {"no session", &n1, "", backend::op::kUserInfo, {}, "401", "UndefinedUnauthorizedException"},
        {"made-up session",
         &n1,
         "not-a-session",
         backend::op::kUserInfo,
         {},
         "401",
         "UndefinedUnauthorizedException"},
        {"session replaced by a later login",
         &n1,
         first,
         backend::op::kUserInfo,
         {},
         "401",
         "BadUnauthorizedException"},
        {"current session on another connection", &n1, current, backend::op::kUserInfo, {}, "200", ""},
        {"another player's row", &n1, current, backend::op::kUpdateRow, quinsRow, "403", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Reply r = k.via->call(Request{k.op, k.session, k.args.is_null() ? backend::Json::object() : k.args});
        EXPECT_EQ(r.status, k.status) << r.message;
        EXPECT_EQ(r.error, k.error);
        if (r.ok()) {
            EXPECT_EQ(r.json["row"]["nickname"], "pat");
        }
    }
    EXPECT_EQ(num(quin.client->readOwnRows("userInfo"), "money"), 0);

    // A blocked player is refused on every connection.
    service->setPlayerBlocked("pat", true);
    Reply blocked = n2.call(Request{backend::op::kUserInfo, current, {}});
    EXPECT_EQ(blocked.status, "403");
    EXPECT_EQ(blocked.error, "BadPlayer");
}

// Each case: a frame no game client sends. Unanswerable ones close that connection with a logged
// reason; answerable ones get a failed reply. Either way the server and the other clients go on.
TEST_P(BackendNetwork, BadFramesCloseOrAnswerOnlyTheirOwnConnection) {
    Player ray = remotePlayer("ray");
    Reply signup = newClient(&net())->customSignUp("id_raw", "pw_raw_secret");
    ASSERT_TRUE(signup.ok());
    const std::string session = signup.tokens.session.reveal();
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "[";
    const std::string bigRow(401 * 1024, 'x');
    const std::string bigInsert = R"({"id":5,"op":"insertRow","session":")" + session +
                                  R"(","args":{"table":"userWindow","columns":[{"column":"Nick","value":")" +
                                  bigRow + R"("}]}})";
    ASSERT_LE(bigInsert.size(), backend::kMaxRequestBytes);

    struct Case {
        const char* name;
        std::string frame;
        bool binary;
        const char* status; // the reply's status; nullptr = the connection is closed
        const char* logged; // the reason in the server log
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"id\": 1, \"op\": ", false, nullptr, "not JSON"},
        {"not an object", "[1, 2, 3]", false, nullptr, "not a JSON object"},
        {"no id", R"({"op":"serverTime","args":{}})", false, nullptr, "without a whole-number id"},
        {"nested too deep", deep, false, nullptr, "nested deeper"},
        {"binary", R"({"id":1,"op":"serverTime"})", true, nullptr, "binary message"},
        {"over the size cap", std::string(backend::kMaxRequestBytes + 1, ' '), false, nullptr,
         "message over"},
        {"op not a text", R"({"id":2,"op":7})", false, "400", nullptr},
        {"args not an object", R"({"id":3,"op":"config","args":[1]})", false, "400", nullptr},
        {"unknown op", R"({"id":4,"op":"dropTables","session":")" + session + R"(","args":{}})", false, "404",
         nullptr},
        {"row over 400 KB inside the cap", bigInsert, false, "413", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        RawClient raw(port);
        raw.send(k.frame, k.binary);
        auto [text, ec] = raw.next();
        if (k.status) {
            ASSERT_FALSE(ec) << ec.message();
            std::uint64_t id = 0;
            std::string error;
            auto r = backend::wire::decodeReply(text, id, error);
            ASSERT_TRUE(r) << error;
            EXPECT_EQ(r->status, k.status) << r->message;
            // The connection stays open for good requests.
            raw.send(R"({"id":99,"op":"serverStatus"})");
            auto [again, ec2] = raw.next();
            EXPECT_FALSE(ec2) << ec2.message();
            EXPECT_NE(again.find("\"id\":99"), std::string::npos);
        } else {
            EXPECT_TRUE(ec) << "still open, got " << text.substr(0, 80);
            EXPECT_NE(ec, asio::error::timed_out);
            EXPECT_TRUE(eventually([&] { return logged(k.logged); })) << k.logged;
        }
        // The game client on its own connection is not affected.
        Reply info = ray.client->userInfo();
        EXPECT_TRUE(info.ok()) << info.status << " " << info.message;
    }
    EXPECT_EQ(num(ray.client->readOwnRows("userInfo"), "money"), 0);
}

TEST_P(BackendNetwork, ARequestOverTheCapIsRefusedBeforeItIsSent) {
    Player sam = remotePlayer("sam");
    NetworkService& n = *nets.back();
    Reply big = sam.client->insertRow("userWindow", {{"Nick", std::string(backend::kMaxRequestBytes, 'y')}});
    EXPECT_EQ(big.status, "413");
    EXPECT_TRUE(n.connected()); // the connection was not given to the server to close
    EXPECT_TRUE(sam.client->userInfo().ok());
    EXPECT_FALSE(logged("closing client"));
}

TEST_P(BackendNetwork, AClientThatGoesAwayLeavesItsChatChannel) {
    Player tia = remotePlayer("tia");
    Player uma = remotePlayer("uma");
    std::vector<std::string> heard, left;
    uma.client->chat().onChat = [&](const backend::ChatError&, const backend::Participant& from,
                                    const std::string& text) {
        heard.push_back(from.nickname + ": " + text);
    };
    uma.client->chat().onLeave = [&](const backend::ChatError&, const backend::Participant& p) {
        left.push_back(p.nickname);
    };
    const std::string ch = uma.client->chat().channelList(ChannelType::Public).json["rows"][0]["uuid"];
    ASSERT_EQ(uma.client->chat().join(ChannelType::Public, "embedded", 0, ch).category, 0);

    // Tia's session on a connection of its own, outside any client (no client leaves for it).
    NetworkService& bare = net();
    Reply in =
        bare.call(Request{backend::op::kCustomLogin, "", {{"id", "id_tia"}, {"password", "pw_tia_secret"}}});
    ASSERT_TRUE(in.ok());
    const std::string s = in.tokens.session.reveal();
    ASSERT_TRUE(bare.call(Request{backend::op::kChatJoin,
                                  s,
                                  {{"type", 0}, {"host", "embedded"}, {"port", 0}, {"uuid", ch}}})
                    .ok());
    ASSERT_TRUE(bare.call(Request{backend::op::kChatSend, s, {{"text", "hello uma"}}}).ok());
    EXPECT_EQ(joinedCount(*uma.client), 2);
    uma.client->chat().poll();
    EXPECT_EQ(heard, (std::vector<std::string>{"tia: hello uma"}));

    // The connection goes: the server drops the membership it made.
    nets.erase(std::find_if(nets.begin(), nets.end(), [&](const auto& p) { return p.get() == &bare; }));
    ASSERT_TRUE(eventually([&] { return joinedCount(*uma.client) == 1; }));
    uma.client->chat().poll();
    EXPECT_EQ(left, (std::vector<std::string>{"tia"}));
}

TEST_P(BackendNetwork, AMembershipMadeAgainOnANewConnectionOutlivesTheOldOne) {
    Player vic = remotePlayer("vic");
    const std::string ch = vic.client->chat().channelList(ChannelType::Public).json["rows"][0]["uuid"];
    NetworkService& old = net();
    Reply in =
        old.call(Request{backend::op::kCustomLogin, "", {{"id", "id_vic"}, {"password", "pw_vic_secret"}}});
    ASSERT_TRUE(in.ok());
    const std::string s = in.tokens.session.reveal();
    const Request join{
        backend::op::kChatJoin, s, {{"type", 0}, {"host", "embedded"}, {"port", 0}, {"uuid", ch}}};
    ASSERT_TRUE(old.call(join).ok());
    NetworkService& fresh = net();
    ASSERT_TRUE(fresh.call(join).ok());

    // The old connection goes once its close has been handled in full, it says what it did.
    nets.erase(std::find_if(nets.begin(), nets.end(), [&](const auto& p) { return p.get() == &old; }));
    ASSERT_TRUE(
        eventually([&] { return logged("chat membership kept") || logged("left its chat channel"); }));
    EXPECT_TRUE(logged("chat membership kept"));
    Reply list = fresh.call(Request{backend::op::kChatChannels, s, {{"type", 0}}});
    EXPECT_EQ(list.json["rows"][0]["joinedUserCount"], 1);
    // The login above signed the client out; a third connection looks on.
    NetworkService& looker = net();
    nets.erase(std::find_if(nets.begin(), nets.end(), [&](const auto& p) { return p.get() == &fresh; }));
    EXPECT_TRUE(eventually([&] {
        Reply r = looker.call(Request{backend::op::kChatChannels, s, {{"type", 0}}});
        return r.json["rows"][0]["joinedUserCount"] == 0;
    }));
}

TEST_P(BackendNetwork, ASilentClientIsClosedWhileAnIdleGameClientStays) {
    server->stop();
    backend::NetworkServerSettings s;
    s.idleTimeout = 300ms;
    startServer(s);
    NetworkService& n = net();
    ASSERT_TRUE(n.call(Request{backend::op::kServerStatus, "", {}}).ok());
    // Connected after the game client, so its time runs out after the game client's would.
    RawClient raw(port);
    ASSERT_TRUE(eventually([&] { return server->connections() == 2; }));
    // The raw client reads nothing, so it answers no ping.
    ASSERT_TRUE(eventually([&] { return server->connections() == 1; }));
    EXPECT_TRUE(logged("left: connection lost"));
    EXPECT_TRUE(n.connected());
    EXPECT_TRUE(n.call(Request{backend::op::kServerStatus, "", {}}).ok());
}

TEST_P(BackendNetwork, ASlowCallHoldsUpOnlyItsOwnClientWhichMayNotPileUpCalls) {
    server->stop();
    GatedService gated(*service);
    backend::NetworkServerSettings s;
    s.maxQueuedCalls = 3;
    startServer(s, &gated);
    RawClient raw(port);
    raw.send(R"({"id":1,"op":"serverTime","session":"x"})");
    ASSERT_TRUE(gated.waitHeld(1));
    // While that call is under way another client is served.
    NetworkService& other = net();
    EXPECT_TRUE(other.call(Request{backend::op::kServerStatus, "", {}}).ok());
    // Three more calls wait behind it; a fourth is one too many.
    for (int id = 2; id <= 5; ++id)
        raw.send(R"({"id":)" + std::to_string(id) + R"(,"op":"serverStatus"})");
    auto [text, ec] = raw.next();
    EXPECT_TRUE(ec) << text;
    EXPECT_TRUE(eventually([&] { return logged("over 3 calls waiting"); }));
    gated.open();
    EXPECT_TRUE(other.call(Request{backend::op::kServerStatus, "", {}}).ok());
    server->stop(); // before the gate goes
}

TEST_P(BackendNetwork, ConnectionsFromOneAddressAreCappedAndAFreedPlaceIsTakenAgain) {
    server->stop();
    backend::NetworkServerSettings s;
    s.maxPerAddress = 2;
    startServer(s);
    std::vector<std::unique_ptr<RawClient>> in;
    for (int i = 0; i < 2; ++i)
        in.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(eventually([&] { return server->connections() == 2; }));
    NetworkService& third = net();
    EXPECT_FALSE(third.call(Request{backend::op::kServerStatus, "", {}}).ok());
    EXPECT_TRUE(eventually([&] { return logged("2 clients from 127.0.0.1 already"); }));
    in.pop_back();
    EXPECT_TRUE(eventually([&] { return third.call(Request{backend::op::kServerStatus, "", {}}).ok(); }));
}

// The last places go only to addresses that hold almost none, and a connection that never opens its
// WebSocket is closed within the handshake time, so a few hosts cannot keep everybody else out.
TEST_P(BackendNetwork, FloodingHostsLeaveRoomForNewAddressesAndSilentSocketsAreClosed) {
    server->stop();
    backend::NetworkServerSettings s;
    s.maxConnections = 4;
    s.maxPerAddress = 3;
    s.reserveForNewAddresses = 2;
    s.handshakeTimeout = 300ms;
    startServer(s);
    std::vector<std::unique_ptr<RawClient>> in;
    auto connects = [&](const char* from) {
        try {
            in.push_back(std::make_unique<RawClient>(port, from));
            in.back()->send(R"({"id":1,"op":"serverStatus"})");
            return in.back()->next().first.find("\"id\":1") != std::string::npos;
        } catch (const std::exception&) {
            return false;
        }
    };
    EXPECT_TRUE(connects("127.0.0.2"));
    EXPECT_TRUE(connects("127.0.0.2"));
    EXPECT_FALSE(connects("127.0.0.2")); // under its own cap of 3, but the rest is kept for others
    EXPECT_TRUE(eventually([&] { return logged("kept for new addresses"); }));
    EXPECT_TRUE(connects("127.0.0.3"));
    EXPECT_TRUE(connects("127.0.0.4"));
    EXPECT_FALSE(connects("127.0.0.5")); // full
    in.clear();
    ASSERT_TRUE(eventually([&] { return server->connections() == 0; }));

    // A bare TCP connection that sends nothing is closed without a word from it.
    asio::io_context ioc;
    tcp::socket bare(ioc);
    bare.connect({asio::ip::make_address("127.0.0.1"), port});
    const auto start = std::chrono::steady_clock::now();
    char byte = 0;
    beast::error_code ec;
    bare.read_some(asio::buffer(&byte, 1), ec); // blocks until the server closes it
    EXPECT_EQ(ec, asio::error::eof);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// Silent sockets holding every place, before the server's handshake timeout has closed any: a newcomer
// is let in at once in place of one of them, and the flood's refusals are logged once, not each.
TEST_P(BackendNetwork, ANewcomerIsLetInWhileSilentSocketsHoldEveryPlace) {
    server->stop();
    backend::NetworkServerSettings s;
    s.maxConnections = 4;
    s.reserveForNewAddresses = 2;
    s.handshakeTimeout = 30s; // far past the test: only the newcomer can make one go
    startServer(s);
    asio::io_context ioc;
    std::vector<tcp::socket> silent;
    auto open = [&](const char* from) {
        tcp::socket sock(ioc);
        sock.open(tcp::v4());
        sock.bind({asio::ip::make_address(from), 0});
        sock.connect({asio::ip::make_address("127.0.0.1"), port});
        silent.push_back(std::move(sock));
    };
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3"})
        open(from);
    // More from the flood, each refused at once.
    for (int i = 0; i < 5; ++i)
        open("127.0.0.2");
    std::this_thread::sleep_for(netbase::ConnectionGate::kSilentGrace + 100ms);
    NetworkService& honest = net();
    EXPECT_TRUE(honest.call(Request{backend::op::kServerStatus, "", {}}).ok());
    // The first silent socket was the one closed for it, and only that one.
    auto closedByServer = [](tcp::socket& sock) {
        sock.non_blocking(true);
        char byte = 0;
        beast::error_code ec;
        sock.receive(asio::buffer(&byte, 1), 0, ec);
        return ec == asio::error::eof;
    };
    EXPECT_TRUE(eventually([&] { return closedByServer(silent.front()); }));
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_FALSE(closedByServer(silent[i])) << i;
    std::lock_guard g(logLock);
    EXPECT_EQ(std::count_if(
                  netLog.begin(), netLog.end(),
                  [](const std::string& l) { return l.find("refusing a connection") != std::string::npos; }),
              1)
        << "refusals of one address are logged once";
}

// Password hashing runs on threads of its own: however many sign-ups and logins are under way, every
// other call finds a free worker; a client's own calls still answer in the order they came.
TEST_P(BackendNetwork, SignUpsAndLoginsWaitAmongThemselvesAndHoldUpNoOtherCall) {
    server->stop();
    GatedService gated(*service, backend::op::kCustomSignUp);
    backend::NetworkServerSettings s;
    s.workers = 1;
    s.slowWorkers = 1;
    startServer(s, &gated);
    RawClient flood(port);
    flood.send(R"({"id":1,"op":"customSignUp","args":{"id":"flood1","password":"pass-word"}})");
    ASSERT_TRUE(gated.waitHeld(1));
    flood.send(R"({"id":2,"op":"serverStatus"})");
    NetworkService& other = net();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(other.call(Request{backend::op::kServerStatus, "", {}}).ok());
    gated.open();
    auto first = flood.next();
    auto second = flood.next();
    EXPECT_NE(first.first.find("\"id\":1"), std::string::npos) << first.first;
    EXPECT_NE(second.first.find("\"id\":2"), std::string::npos) << second.first;
    server->stop(); // before the gate goes
}

// Logins wait for the hashing threads by address in turn, not in arrival order, and a login of an
// ID that signed in from the same address before goes ahead of them; past the queue's bound a login
// is refused at once, but for such a known one.
TEST_P(BackendNetwork, SignInsTakeTurnsByAddressAndAKnownDeviceGoesFirst) {
    server->stop();
    // Notes the order logins reach the store; while holding, the first one waits until let go.
    struct Recorder : backend::Service {
        explicit Recorder(backend::Service& s) : inner(s) {}
        bool slow(const Request& r) const override { return inner.slow(r); }
        Reply call(const Request& r) override {
            if (r.op == backend::op::kCustomLogin) {
                std::unique_lock l(lock);
                order.push_back(r.args.value("id", std::string()));
                changed.notify_all();
                if (holding) changed.wait(l, [&] { return !holding; });
            }
            return inner.call(r);
        }
        backend::Service& inner;
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::string> order;
        bool holding = false;
    } recorder(*service);
    backend::NetworkServerSettings s;
    s.slowWorkers = 1;
    s.knownLoginWorkers = 0; // the order in the one queue, without the known logins' own thread
    s.maxSlowQueued = 4;
    startServer(s, &recorder);
    auto login = [&](const std::string& from, const std::string& id) {
        auto c = std::make_unique<RawClient>(port, from);
        c->send(R"({"id":1,"op":"customLogin","args":{"id":")" + id + R"(","password":"pass-word"}})");
        return c;
    };
    {
        RawClient up(port, "127.0.0.4");
        up.send(R"({"id":1,"op":"customSignUp","args":{"id":"kay","password":"pass-word"}})");
        ASSERT_NE(up.next().first.find("\"status\":\"201\""), std::string::npos);
    }
    {
        std::lock_guard g(recorder.lock);
        recorder.order.clear();
        recorder.holding = true;
    }
    std::vector<std::unique_ptr<RawClient>> waiting;
    waiting.push_back(login("127.0.0.2", "a1"));
    {
        std::unique_lock l(recorder.lock);
        ASSERT_TRUE(recorder.changed.wait_for(l, 3s, [&] { return recorder.order.size() == 1; }));
    }
    // Each after the last has arrived: the order they reach the server is the order they were sent.
    for (auto [from, id] :
         {std::pair{"127.0.0.2", "a2"}, {"127.0.0.2", "a3"}, {"127.0.0.3", "b1"}, {"127.0.0.4", "kay"}}) {
        waiting.push_back(login(from, id));
        std::this_thread::sleep_for(100ms);
    }
    // Four wait: a fifth is answered at once, unless it is a known login, which still goes first.
    auto refused = login("127.0.0.5", "c1");
    const std::string busy = refused->next().first;
    EXPECT_NE(busy.find("\"status\":\"429\""), std::string::npos) << busy;
    EXPECT_NE(busy.find("\"retryAfterMs\":2000"), std::string::npos) << busy;
    waiting.push_back(login("127.0.0.4", "kay"));
    std::this_thread::sleep_for(100ms);
    {
        std::lock_guard g(recorder.lock);
        recorder.holding = false;
        recorder.changed.notify_all();
    }
    for (auto& c : waiting)
        c->next();
    std::lock_guard g(recorder.lock);
    EXPECT_EQ(recorder.order, (std::vector<std::string>{"a1", "kay", "kay", "a2", "b1", "a3"}));
}

// A known login has a hashing thread of its own: with every other one held by a sign-up, it is still
// answered; the same ID from another address waits for the sign-up like any other.
TEST_P(BackendNetwork, AKnownLoginIsHashedWhileSignUpsHoldTheOtherThreads) {
    server->stop();
    GatedService gated(*service, backend::op::kCustomSignUp);
    backend::NetworkServerSettings s;
    s.slowWorkers = 1;
    startServer(s, &gated);
    auto login = [&](const char* from, const std::string& id) {
        auto c = std::make_unique<RawClient>(port, from);
        c->send(R"({"id":1,"op":"customLogin","args":{"id":")" + id + R"(","password":"pass-word"}})");
        return c;
    };
    ASSERT_TRUE(
        service->call(Request{backend::op::kCustomSignUp, "", {{"id", "kay"}, {"password", "pass-word"}}})
            .ok());
    ASSERT_NE(login("127.0.0.4", "kay")->next().first.find("\"status\":\"200\""), std::string::npos);

    RawClient flood(port, "127.0.0.2");
    flood.send(R"({"id":1,"op":"customSignUp","args":{"id":"flood1","password":"pass-word"}})");
    ASSERT_TRUE(gated.waitHeld(1));
    auto stranger = login("127.0.0.3", "kay");
    auto [known, ec] = login("127.0.0.4", "kay")->next();
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_NE(known.find("\"status\":\"200\""), std::string::npos) << known;
    gated.open();
    EXPECT_NE(flood.next().first.find("\"status\":\"201\""), std::string::npos);
    EXPECT_NE(stranger->next().first.find("\"status\":\"200\""), std::string::npos);
    server->stop(); // before the gate goes
}

// The server tells the store which connection and address a call came by, so credential calls are
// limited per connection: the eleventh login in a minute on one connection answers "429".
TEST_P(BackendNetwork, CredentialCallsOverOneConnectionAreLimited) {
    server->stop();
    backend::NetworkServerSettings s;
    s.slowQueueRetryAfter = 600ms; // the longest a refused client goes unread
    startServer(s);
    NetworkService& n = net();
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(
            n.call(Request{backend::op::kCustomLogin, "", {{"id", "nobody"}, {"password", "guess"}}}).status,
            "401");
    // Told when to try again: when the first of the ten leaves the minute.
    const Reply refused =
        n.call(Request{backend::op::kCustomLogin, "", {{"id", "nobody"}, {"password", "guess"}}});
    EXPECT_EQ(refused.status, "429");
    const auto retryAfter = refused.json.value("retryAfterMs", std::int64_t{0});
    EXPECT_GT(retryAfter, 50000);
    EXPECT_LE(retryAfter, 60000);
    EXPECT_NE(refused.message.find("try again in "), std::string::npos) << refused.message;
    // Asking again at once, as a flood does, finds the connection unread for a while.
    const auto askedAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(n.call(Request{backend::op::kServerStatus, "", {}}).ok());
    EXPECT_GE(std::chrono::steady_clock::now() - askedAt, 500ms);
    NetworkService& fresh = net();
    EXPECT_EQ(
        fresh.call(Request{backend::op::kCustomLogin, "", {{"id", "nobody"}, {"password", "guess"}}}).status,
        "401");
}

TEST_P(BackendNetwork, OffLoopbackOnlyWithTlsAndTlsCarriesTheCalls) {
    const fs::path cert = dir / "cert.pem", key = dir / "key.pem";
    writeSelfSignedCert(cert, key);

    servertest::expectEachRefused(
        servertest::badListenSetups(dir, cert, key), backend::NetworkServerSettings{},
        [&](const backend::NetworkServerSettings& s) { backend::NetworkServer(*service, s).start(); });

    backend::NetworkServerSettings s;
    s.port = 0;
    s.tlsCert = cert.string();
    s.tlsKey = key.string();
    backend::NetworkServer secure(*service, s);
    const std::uint16_t tlsPort = secure.start();
    auto tls = settingsFor(tlsPort);
    tls.tls = true;
    tls.caFile = cert.string();
    Player wes = makePlayer("wes", &net(tls));
    EXPECT_TRUE(wes.client->userInfo().ok());

    // A plain client at the TLS server, a TLS client at the plain server, and a client that does not
    // trust the certificate all fail clearly.
    auto untrusted = tls;
    untrusted.caFile = (dir / "other.pem").string();
    writeSelfSignedCert(untrusted.caFile, dir / "other-key.pem");
    auto tlsAtPlain = settingsFor(port);
    tlsAtPlain.tls = true;
    tlsAtPlain.caFile = cert.string();
    for (const auto& settings : {settingsFor(tlsPort), tlsAtPlain, untrusted}) {
        Reply r = net(settings).call(Request{backend::op::kServerStatus, "", {}});
        EXPECT_TRUE(backend::isNoConnection(r)) << r.status << " " << r.message;
    }
}

TT_ON_BOTH_STORES(BackendNetwork);
