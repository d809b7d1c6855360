// The lobby's one-time grants against the embedded back end, with two instances of the game signed in to
// one account on two servers that share the store, racing each other on threads: every ticket won is
// announced by exactly one of them and counted once; the review reward is paid once per account,
// whatever fails, repeats or comes back in the middle; a refused token login at lobby start goes back to
// a full sign-in.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "engine/world.h"
#include "lobby/lobby_claims.h"
#include "lobby/lobby_sv.h"
#include "match/connection_watchdog.h"
#include "records/saver.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "ui/scenes.h"

namespace tt {
namespace {

using Vaultmere::GameSd;

// Passes calls on; once armed, runs `during` in the middle of the next transaction write (as a resume
// callback arriving while the request is under way would).
class ReentrantService : public backend::Service {
  public:
    explicit ReentrantService(backend::Service& inner) : inner_(inner) {}
    std::function<void()> during;
    backend::Reply call(const backend::Request& r) override {
        if (r.op == backend::op::kReviewReward && during) std::exchange(during, nullptr)();
        return inner_.call(r);
    }

  private:
    backend::Service& inner_;
};

class LobbyClaims : public betest::BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        backend::SqliteOptions o = options();
        o.serverName = "second";
        second = std::make_unique<backend::SqliteService>(o);
        faults = std::make_unique<backend::FaultService>(*service);
        reentrant = std::make_unique<ReentrantService>(*faults);
        worlds[0] = std::make_unique<eng::World>();
        worlds[1] = std::make_unique<eng::World>();
        world(0).scenes().add(ui::kLoadingScene, [](eng::World&) {});

        backend::Client& a = backend::attach(world(0), *reentrant);
        ASSERT_TRUE(a.initialize().ok());
        backend::Reply up = a.customSignUp("id_claims", "pw_claims_secret");
        ASSERT_TRUE(up.ok()) << up.status << " " << up.message;
        ASSERT_TRUE(a.storeTokens(up).ok());
        ASSERT_TRUE(a.createNickname("claims").ok());
        record.userInfoIndate = a.insertRow("userInfo", {}).json.value("inDate", "");
        record.userTicketIndate = a.insertRow("userTicket", {}).json.value("inDate", "");
        ASSERT_FALSE(record.userTicketIndate.empty());

        // The second phone: the same account, signed in with the same device token, on the other server.
        backend::Client& b = backend::attach(world(1), *second);
        ASSERT_TRUE(b.initialize().ok());
        world(1).device().settings().setString("backend.token",
                                               world(0).device().settings().getString("backend.token"));
        ASSERT_TRUE(b.tokenLogin().ok());
        // A token is good for one sign-in: the first phone keeps the one that sign-in handed out, as
        // if the two shared one device's store (else its own next token login is refused as a copy).
        world(0).device().settings().setString("backend.token",
                                               world(1).device().settings().getString("backend.token"));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Vaultmere::Saver::of(world(i)).Save(record, "gameData"));
            lobbies[i] = &world(i).createObject(kLobbySvObject).addComponent<LobbySv>();
            lobbies[i]->LobbySvAwake();
        }
    }
    void TearDown() override {
        for (auto& w : worlds)
            w.reset();
        reentrant.reset();
        faults.reset();
        second.reset();
        BackendTest::TearDown();
    }

    eng::World& world(int i) { return *worlds[static_cast<std::size_t>(i)]; }
    LobbySv& lobby(int i) { return *lobbies[static_cast<std::size_t>(i)]; }
    backend::Client& be(int i = 0) { return backend::client(world(i)); }
    backend::RowUpdate ticket() { return backend::update("userTicket", record.userTicketIndate); }
    std::int64_t server(const char* table, const char* column) { return own(be(), table, column); }
    GameSd file(int i) { return Vaultmere::Saver::of(world(i)).Load<GameSd>("gameData"); }
    // A battle result: tickets won, counted on the server and marked for the announcement.
    void win(int gold, int silver) {
        ASSERT_TRUE(operatorWrite({ticket()
                                       .add("gold", gold)
                                       .add("checkGold", gold)
                                       .add("silver", silver)
                                       .add("checkSilver", silver)})
                        .ok());
    }
    // Runs `body(i)` for both instances at once, one thread each.
    template <class F> void onBoth(F body) {
        std::barrier start(2);
        std::thread t[2];
        for (int i = 0; i < 2; ++i)
            t[i] = std::thread([&, i] {
                start.arrive_and_wait();
                body(i);
            });
        for (auto& x : t)
            x.join();
    }

    std::unique_ptr<backend::SqliteService> second;
    std::unique_ptr<backend::FaultService> faults;
    std::unique_ptr<ReentrantService> reentrant; // outlive the Worlds' clients
    std::unique_ptr<eng::World> worlds[2];
    LobbySv* lobbies[2] = {};
    GameSd record;
};

TEST_F(LobbyClaims, EveryTicketWonIsAnnouncedByExactlyOneInstance) {
    int announcedGold = 0, announcedSilver = 0, wonGold = 0, wonSilver = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const int gold = 1 + round % 3, silver = round % 2;
        win(gold, silver);
        wonGold += gold;
        wonSilver += silver;
        std::optional<TicketNews> news[2];
        onBoth([&](int i) { news[i] = claimNewTickets(world(i), lobby(i)); });
        ASSERT_TRUE(news[0] && news[1]);
        EXPECT_EQ(news[0]->checkGold + news[1]->checkGold, gold);
        EXPECT_TRUE(news[0]->checkGold == 0 || news[1]->checkGold == 0) << "both announced the gold tickets";
        announcedGold += news[0]->checkGold + news[1]->checkGold;
        announcedSilver += news[0]->checkSilver + news[1]->checkSilver;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(file(i).GTN, wonGold) << "instance " << i;
            EXPECT_EQ(file(i).STN, wonSilver) << "instance " << i;
            EXPECT_EQ(lobby(i).record().GTN, wonGold);
        }
    }
    EXPECT_EQ(announcedGold, wonGold);
    EXPECT_EQ(announcedSilver, wonSilver);
    EXPECT_EQ(server("userTicket", "checkGold"), 0);
    EXPECT_EQ(server("userTicket", "gold"), wonGold);
}

// The loading scene copied the server's count, news included; the claim then fails, comes through, and
// is made again: the tickets are counted once and announced once.
TEST_F(LobbyClaims, AColdStartAndAFailedClaimCountTheTicketsOnce) {
    win(2, 0);
    ASSERT_TRUE(operatorWrite({ticket().add("gold", 3)}).ok()); // 5 held, 2 of them new
    record.GTN = 5;
    ASSERT_TRUE(Vaultmere::Saver::of(world(0)).Save(record, "gameData"));
    lobby(0).LobbySvAwake();

    faults->fail(backend::op::kClaimColumn, "500", "", "down", backend::FaultService::kAlways);
    auto failed = claimNewTickets(world(0), lobby(0));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->checkGold, 0) << "announced without a claim";
    EXPECT_EQ(file(0).GTN, 5);
    EXPECT_EQ(server("userTicket", "checkGold"), 2) << "a failed claim must wait on the server";

    faults->clear();
    lobby(0).LobbySvAwake(); // the lobby shown again
    auto claimed = claimNewTickets(world(0), lobby(0));
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->checkGold, 2);
    EXPECT_EQ(file(0).GTN, 5);

    auto again = claimNewTickets(world(0), lobby(0));
    EXPECT_EQ(again->checkGold, 0);
    EXPECT_EQ(file(0).GTN, 5);

    // A claim that comes through while the counts cannot be read: the news is added until the next read
    // puts the server's count back.
    win(1, 0);
    faults->fail(backend::op::kTransactionRead, "500", "", "down");
    auto unread = claimNewTickets(world(0), lobby(0));
    EXPECT_EQ(unread->checkGold, 1);
    EXPECT_EQ(file(0).GTN, 6);
    ASSERT_TRUE(lobby(0).settleFromServer());
    EXPECT_EQ(file(0).GTN, server("userTicket", "gold"));

    GameSd noRow;
    ASSERT_TRUE(Vaultmere::Saver::of(world(0)).Save(noRow, "gameData"));
    lobby(0).LobbySvAwake();
    EXPECT_FALSE(claimNewTickets(world(0), lobby(0))) << "a lobby without its ticket row claimed";
}

// Two resumes, a reinstall (the other phone) and a resume that arrives while the payment is under way:
// the reward is paid once; a failed payment changes nothing and can be tried again.
TEST_F(LobbyClaims, TheReviewRewardIsPaidOncePerAccount) {
    faults->fail(backend::op::kReviewReward, "500", "", "down");
    EXPECT_EQ(claimReviewReward(world(0), lobby(0)), ReviewReward::Failed);
    EXPECT_EQ(server("userInfo", "money"), 0);
    EXPECT_EQ(file(0).userPig, 0);
    EXPECT_NE(file(0).checkComment, kReviewRewarded);

    ReviewReward inner = ReviewReward::Failed;
    reentrant->during = [&] { inner = claimReviewReward(world(0), lobby(0)); };
    EXPECT_EQ(claimReviewReward(world(0), lobby(0)), ReviewReward::Granted);
    EXPECT_EQ(inner, ReviewReward::Busy);
    EXPECT_EQ(server("userInfo", "money"), kReviewReward);
    EXPECT_EQ(file(0).userPig, kReviewReward);
    EXPECT_EQ(lobby(0).record().userPig, kReviewReward);
    EXPECT_EQ(file(0).checkComment, kReviewRewarded);

    EXPECT_EQ(claimReviewReward(world(0), lobby(0)), ReviewReward::AlreadyPaid) << "the second resume";
    EXPECT_EQ(claimReviewReward(world(1), lobby(1)), ReviewReward::AlreadyPaid) << "the other phone";
    EXPECT_EQ(server("userInfo", "money"), kReviewReward);
    EXPECT_EQ(file(1).userPig, 0) << "nothing credited where nothing was paid";
    EXPECT_EQ(file(1).checkComment, kReviewRewarded) << "the prompt would open again";
}

TEST_F(LobbyClaims, TwoPhonesClaimingTheReviewRewardAtOnceGetItOnce) {
    ReviewReward got[2];
    onBoth([&](int i) { got[i] = claimReviewReward(world(i), lobby(i)); });
    EXPECT_EQ((got[0] == ReviewReward::Granted) + (got[1] == ReviewReward::Granted), 1);
    EXPECT_EQ((got[0] == ReviewReward::AlreadyPaid) + (got[1] == ReviewReward::AlreadyPaid), 1);
    EXPECT_EQ(server("userInfo", "money"), kReviewReward);
    EXPECT_EQ(file(0).userPig + file(1).userPig, kReviewReward);
}

// The token login of a lobby start: a refusal leaves for a full sign-in, as at start-up; an outage
// leaves the lobby as it is.
TEST_F(LobbyClaims, ARefusedLobbyLoginGoesBackToAFullSignIn) {
    eng::Object& dog = world(0).createObject(tt::kInternetCheckObject);
    auto& watchdog = dog.addComponent<tt::InternetChecker>();
    world(0).keepOnLoad(dog); // kept across scenes, as the game keeps it
    struct Case {
        const char *status, *error;
        LobbyLogin expected;
    } cases[] = {
        {"410", "GoneResourceException", LobbyLogin::BackToLoading},
        {"401", "UndefinedUnauthorizedException", LobbyLogin::BackToLoading},
        {"401", "BadUnauthorizedException", LobbyLogin::BackToLoading},
        {"403", "BadPlayer", LobbyLogin::BackToLoading},
        {"503", "", LobbyLogin::Offline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        watchdog.ItInIt = true; // the lobby was reached in this run
        faults->fail(backend::op::kTokenLogin, c.status, c.error, "");
        EXPECT_EQ(lobbyTokenLogin(world(0)), c.expected);
        const bool back = c.expected == LobbyLogin::BackToLoading;
        EXPECT_EQ(world(0).sceneLoadPending(), back);
        EXPECT_EQ(watchdog.ItInIt, !back) << "the next \"Loading\" would skip the sign-in";
        world(0).step();
        if (back) {
            EXPECT_EQ(world(0).activeScene(), ui::kLoadingScene);
        }
    }
    EXPECT_EQ(lobbyTokenLogin(world(0)), LobbyLogin::SignedIn);
    EXPECT_FALSE(world(0).sceneLoadPending());
}

} // namespace
} // namespace tt
