// The client in Worlds: one per World over one shared service, completions on a later frame of the
// World's loop, device settings, and the fault-injecting double.
#include "engine/world.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"

#include <thread>

using namespace betest;

namespace {

// Starts a chart download in its first update and records when the completion arrives.
class ChartFetcher : public eng::Component {
  public:
    long calledIn = -1, doneIn = -1;
    bool ok = false;
    std::size_t rows = 0;
    std::thread::id doneOn;
    void update() override {
        if (calledIn >= 0) return;
        calledIn = world().frameCount();
        backend::client(world()).chartContents("castle-v1", [this](const Reply& r) {
            doneIn = world().frameCount();
            doneOn = std::this_thread::get_id();
            ok = r.ok();
            rows = r.json["rows"].size();
        });
    }
};

} // namespace

TEST_P(StoreTest, AsyncCompletionsArriveOnALaterFrameOfTheWorld) {
    eng::World world;
    EXPECT_FALSE(backend::hasClient(world));
    EXPECT_THROW(backend::client(world), std::logic_error);
    Client& c = backend::attach(world, *service);
    EXPECT_EQ(&backend::client(world), &c);

    // Called between frames: runs in the next frame, not inside the call.
    bool initDone = false;
    long initFrame = -1;
    c.initialize([&](const Reply& r) {
        initDone = r.ok();
        initFrame = world.frameCount();
    });
    EXPECT_FALSE(initDone);
    EXPECT_EQ(c.pendingCompletions(), 1u);
    world.step();
    EXPECT_TRUE(initDone);
    EXPECT_EQ(initFrame, 1);

    ASSERT_TRUE(c.storeTokens(c.customSignUp("fetcher", "pass1234")).ok());
    auto& fetcher = world.createObject("Fetcher").addComponent<ChartFetcher>();
    world.step(); // update: the call
    EXPECT_EQ(fetcher.calledIn, 2);
    EXPECT_EQ(fetcher.doneIn, -1);
    world.step(); // start of the next frame: the completion
    EXPECT_EQ(fetcher.doneIn, 3);
    EXPECT_TRUE(fetcher.ok);
    EXPECT_EQ(fetcher.rows, 43u);
    EXPECT_EQ(fetcher.doneOn, std::this_thread::get_id());

    // A completion that starts another asynchronous call sees it completed a frame later still.
    long second = -1;
    c.serverTime();
    c.chartContents("shop-v1", [&](const Reply&) {
        c.chartContents("shop-v1", [&](const Reply&) { second = world.frameCount(); });
    });
    world.step();
    EXPECT_EQ(second, -1);
    world.step();
    EXPECT_EQ(second, 5);

    // The login token and the chat's block list live in the World's device settings.
    EXPECT_TRUE(world.device().settings().has("backend.token"));
}

TEST_P(StoreTest, TwoWorldsShareOneBackEnd) {
    eng::World red, blue;
    Client& a = backend::attach(red, *service);
    Client& b = backend::attach(blue, *service);
    ASSERT_TRUE(a.initialize().ok());
    ASSERT_TRUE(b.initialize().ok());
    ASSERT_TRUE(a.storeTokens(a.customSignUp("redplayer", "pass1234")).ok());
    ASSERT_TRUE(b.storeTokens(b.customSignUp("blueplayer", "pass1234")).ok());
    ASSERT_TRUE(a.createNickname("red").ok());
    ASSERT_TRUE(b.createNickname("blue").ok());
    const std::string row = a.insertRow("userInfo", {}).json["inDate"];
    ASSERT_FALSE(row.empty()); // a new wallet row stands on the ranking at once
    Reply top = b.rankTop("rank-thumbUp");
    ASSERT_EQ(top.json["rows"].size(), 1u);
    EXPECT_EQ(top.json["rows"][0]["nickname"], "red");
    // Each World keeps its own stored token.
    EXPECT_NE(red.device().settings().getString("backend.token"),
              blue.device().settings().getString("backend.token"));
    // A completion queued in one World runs only in that World's frames.
    bool done = false;
    a.serverTime();
    a.chartContents("shop-v1", [&](const Reply&) { done = true; });
    blue.step();
    EXPECT_FALSE(done);
    red.step();
    EXPECT_TRUE(done);
}

TEST_P(StoreTest, FaultDoubleInjectsAnyStatusPerCall) {
    backend::FaultService faults(*service);
    Player p = makePlayer("fay", &faults);
    Client& c = *p.client;
    const backend::RowUpdate grant = backend::update("userWindow", p.userWindow).set("guild", "fays");
    const auto guild = [&] {
        return backend::columnText(backend::replyRows(c.readOwnRows("userWindow")).at(0), "guild");
    };

    faults.fail(backend::op::kTransactionWrite, "413", "", "row too big");
    Reply hurt = c.transactionWrite({grant});
    EXPECT_FALSE(hurt.ok());
    EXPECT_EQ(hurt.status, "413");
    EXPECT_EQ(hurt.message, "row too big");
    EXPECT_EQ(guild(), "none");                    // the request never reached the store
    EXPECT_TRUE(c.transactionWrite({grant}).ok()); // one time only
    EXPECT_EQ(guild(), "fays");

    faults.fail(backend::op::kTokenLogin, "401", "BadUnauthorizedException", "",
                backend::FaultService::kAlways);
    for (int i = 0; i < 3; ++i) {
        Reply r;
        c.tokenLogin([&](const Reply& x) { r = x; });
        c.pump();
        EXPECT_EQ(r.error, "BadUnauthorizedException");
    }
    EXPECT_EQ(faults.calls(backend::op::kTokenLogin), 3);

    // Any reply at all, e.g. a success with a body the service would never send.
    faults.respond(backend::op::kServerStatus, Reply::okWith({{"serverStatus", "2"}}), 2);
    EXPECT_EQ(c.serverStatus().json["serverStatus"], "2");
    EXPECT_EQ(c.serverStatus().json["serverStatus"], "2");
    EXPECT_EQ(c.serverStatus().json["serverStatus"], "0");
    // Successes with bodies of the wrong shape are read as empty, never as a crash.
    faults.respond(backend::op::kConfig, Reply::okWith(backend::Json("junk")));
    EXPECT_TRUE(c.initialize().ok());
    faults.respond(backend::op::kChatJoin, Reply::okWith(backend::Json::array()));
    faults.respond(backend::op::kChatPoll, Reply::okWith({{"events", "junk"}, {"cursor", "x"}}));
    EXPECT_EQ(c.chat().join(backend::ChannelType::Public, "embedded", 0, "channel-1").category, 0);
    int heard = 0;
    c.chat().onParticipantList = [&](const std::vector<backend::Participant>& list) {
        heard += int(list.size());
    };
    c.chat().onChat = [&](const backend::ChatError&, const backend::Participant&, const std::string&) {
        ++heard;
    };
    c.chat().poll();
    EXPECT_EQ(heard, 0);
    faults.clear();
    EXPECT_TRUE(c.tokenLogin().ok());
    // The client logged each failure's status, never a body.
    bool logged413 = false;
    for (const auto& line : clientLog)
        logged413 = logged413 || line.find("413") != std::string::npos;
    EXPECT_TRUE(logged413);
    for (const auto& line : clientLog)
        EXPECT_EQ(line.find("row too big"), std::string::npos);
}

TT_ON_BOTH_STORES(StoreTest);
