// The game against its servers as they run at scale: one toytactics-backend on PostgreSQL (a schema of
// this test's own on the server TT_TEST_PG names) and two toytactics-rooms processes sharing their
// rooms through Redis (TT_TEST_REDIS). The players are copies of this test executable, each a process
// of its own with its own data folder and the game's own desktop sign-in, pointed at the back end and
// each at a different relay process, driven by taps and drags at what is drawn, at different jittered
// frame rates and behind lines that delay what they carry.
//
// The first player opens a room on its relay; the second, on the other relay, finds it through the
// shared directory and is sent to the process that holds it. The relays seal each room's record and
// hand it to the back end, which settles every match by playing the record again: what each result
// screen shows must be what PostgreSQL holds afterwards, read by this test straight from the database,
// and both must be the verdict this test's own replay of the kept record gives.
#include "child_process.h"
#include "delay_proxy.h"
#include "road_player.h"

#include "battle/battle_dialogs.h"
#include "services/backend/pg_driver.h"
#include "services/net/signing.h"
#include "settlement/replay_referee.h"
#include "tests/services/backend_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <regex>

using namespace roadtest;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::uint16_t portOf(const std::string& hostPort) {
    return static_cast<std::uint16_t>(std::stoi(hostPort.substr(hostPort.rfind(':') + 1)));
}

// ---- the players, each run in a process of its own by the tests below (disabled otherwise) --------

// What a player does, from the environment: TT_ROAD_PLAN is
//   "play"     a match to the end against the other player (the first gives up), then the rows checked;
//   "killed"   into the battle, then turns closed until the test kills the process;
//   "survivor" into the battle, the win claimed when the other player is gone, then a match to the end
//              against a third player who comes later (TT_ROAD_THIRD names its files), giving up;
//   "third"    a new player who arrives after the kill and plays the survivor to the end.
// The player's findings go to the file TT_ROAD_OUT as "key value" lines.
TEST_F(Road, DISABLED_ServersPlayer) {
    const std::string plan = env("TT_ROAD_PLAN"), out = env("TT_ROAD_OUT"), nick = env("TT_ROAD_NICK");
    const int who = std::atoi(env("TT_ROAD_PLAYER").c_str());
    ASSERT_FALSE(plan.empty() || out.empty() || nick.empty() || who == 0) << "run by ServersRoad only";
    // The back end as the game's own command line names it.
    const std::string backendAt = env("TT_ROAD_BACKEND");
    auto parsed = front::parseOptions(std::vector<const char*>{"--backend", backendAt.c_str()});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    std::string error;
    network = app::makeBackend(parsed.options, data.string(), error);
    ASSERT_TRUE(network) << error;
    const std::string relayAt = env("TT_ROAD_RELAY");
    relay.host = relayAt.substr(0, relayAt.rfind(':'));
    relay.port = portOf(relayAt);
    desktop = true; // each data folder its own identity, its secret registered at the first sign-in
    paceLikeAPhone(*this, who);

    auto note = [&](const std::string& key, const std::string& value) {
        std::ofstream(out, std::ios::app) << key << ' ' << value << '\n';
    };
    Player p(*this);
    const bool edits = plan != "third";
    const Meeting meet{*this, plan == "play" ? who == 1 : plan == "survivor", out, env("TT_ROAD_OTHER")};
    ASSERT_NO_FATAL_FAILURE(p.toTheLobby(nick));
    if (edits) {
        ASSERT_NO_FATAL_FAILURE(who == 1 ? p.swapCells(0, 1) : p.swapCells(5, 4));
    }
    note("before", p.before.line());
    meet.say("lobby");
    ASSERT_TRUE(meet.heard("lobby", 120)) << "the other player never reached the lobby";
    ASSERT_NO_FATAL_FAILURE(p.fight(meet));
    auto noteTheBoard = [&](const std::string& match) {
        note(match + "side", p.side == tt::Side::Red ? "red" : "blue");
        note(match + "own", joined(p.ownDeck));
        note(match + "opponent", joined(p.opponentDeck));
    };
    noteTheBoard("");
    meet.say("battle");

    if (plan == "killed") {
        p.playToTheResult(false); // the test ends this process before the battle ends
        return;
    }
    if (plan == "survivor") {
        // The turns go on until the other player's departure is shown; the win is taken with two quick
        // taps, as an impatient player gives them.
        eng::Object* win = nullptr;
        ASSERT_TRUE(until(
            [&] {
                win = p.canvas("userOutBattle(Clone)/Win");
                if (win && win->activeInHierarchy()) return true;
                p.closeTheTurn();
                return false;
            },
            30 * speed))
            << "the other player's departure was never shown";
        until([] { return false; }, 1); // the dialog's opening
        const Rows atTheClaim = readRows(*world);
        const eng::Vec2 at = eng::screenRectOf(*win).center();
        screen->click(at);
        screen->click(at);
        // The claim is settled from the relay's record first.
        ASSERT_TRUE(until([&] { return world->activeScene() == "Lobby"; }, kSettleSeconds))
            << "not back in the lobby";
        ASSERT_NO_FATAL_FAILURE(p.backInTheLobby());
        const Rows claimed = readRows(*world);
        EXPECT_EQ(claimed.outcome[0], atTheClaim.outcome[0] + 1) << "the win is not credited once";
        EXPECT_EQ(claimed.outcome[1], atTheClaim.outcome[1]);
        EXPECT_EQ(claimed.outcome[2], atTheClaim.outcome[2]);
        note("claimed", claimed.line());

        // The next opponent is a new player on the relay the departed one used.
        p.before = claimed;
        const Meeting again{*this, true, out + "-again", env("TT_ROAD_THIRD")};
        again.say("lobby");
        ASSERT_TRUE(again.heard("lobby", 120)) << "the third player never reached the lobby";
        ASSERT_NO_FATAL_FAILURE(p.fight(again));
        noteTheBoard("again-");
        ASSERT_NO_FATAL_FAILURE(p.playToTheResult(true));
    } else {
        ASSERT_NO_FATAL_FAILURE(p.playToTheResult(plan == "play" && who == 1));
    }
    ASSERT_NO_FATAL_FAILURE(p.rowsMatchTheScreenAndBack());
    note("shown", p.shown.line());
    note("after", p.after.line());
    note("done", "yes");
}

// ---- the servers and the test ------------------------------------------------------------------

// What a relayed record's deck exchange says each side played: the holdings the back end found its
// rows to back (it settles nothing otherwise), as the referee is given them. The exchange's arguments
// are a serial, the nickname, the eight toys, their units, their levels, the race and the castle level.
std::array<backend::PlayerHoldings, 2> holdingsClaimed(const rooms::RoomRecord& record) {
    std::array<backend::PlayerHoldings, 2> h;
    auto seats = record.seats;
    std::sort(seats.begin(), seats.end());
    const char* deckCalls[2] = {"GetFirstSlot", "GetSecondSlot"};
    for (std::size_t s = 0; s < 2 && s < seats.size(); ++s) {
        h[s].gamerId = seats[s].second;
        for (const auto& c : record.calls) {
            if (c.name != deckCalls[s] || c.player != seats[s].first || c.args.size() != 28) continue;
            for (std::size_t k = 0; k < 8; ++k)
                h[s].toyLevels[std::get<std::string>(c.args[2 + k])] = std::get<int>(c.args[18 + k]);
            h[s].castleLevels[std::get<std::string>(c.args[26])] =
                std::stoi(std::get<std::string>(c.args[27]));
            break;
        }
    }
    return h;
}

// A verdict's outcome as the result screen's title: Victory, Defeat, Draw.
int titleOf(const std::string& outcome) {
    return outcome == "win" || outcome == "left" ? 0 : outcome == "lose" ? 1 : outcome == "draw" ? 2 : -1;
}

// A loopback port free just now, for a server that must be told its port before it starts.
std::uint16_t freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    std::uint16_t port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0) ::close(s);
    return port;
}

class ServersRoad : public ::testing::Test {
  protected:
    void SetUp() override {
        if (betest::testPostgres().empty() || env("TT_TEST_REDIS").empty())
            GTEST_SKIP() << "needs TT_TEST_PG and TT_TEST_REDIS (scripts/test.sh starts PostgreSQL and Redis "
                            "and sets them)";
        tmp = std::make_unique<childkit::TempDir>();
        pg = std::make_unique<betest::PgSchema>();
        const auto [conninfo, password] = betest::withoutPassword(pg->conninfo());
        // One key the relays seal their records with and the back end checks them by; one the back end
        // signs the relay tickets with, whose public half lets the relays check who says hello.
        const fs::path recordKey = tmp->path / "record.key", ticketKey = tmp->path / "relay.key";
        const std::string ticketSeed = childkit::randomKeyHex();
        std::ofstream(recordKey) << childkit::randomKeyHex() << '\n';
        std::ofstream(ticketKey) << ticketSeed << '\n';
        fs::permissions(recordKey, fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(ticketKey, fs::perms::owner_read | fs::perms::owner_write);
        const std::string sessionKey = netbase::signingKeysFromSeedHex(ticketSeed).publicHex;
        std::vector<std::string> backendArgs{"--store",      "postgres",
                                             "--pg",         conninfo,
                                             "--port",       "0",
                                             "--folder",     (tmp->path / "backend").string(),
                                             "--relay-key",  ticketKey.string(),
                                             "--record-key", recordKey.string()};
        backendServer = std::make_unique<childkit::Process>(
            TT_BACKEND_EXE, backendArgs, tmp->path, std::vector<std::string>{"PGPASSWORD=" + password});
        backendPort = childkit::printedPort(*backendServer);
        ASSERT_NE(backendPort, 0) << backendServer->out() << backendServer->err();

        // Two relay processes on one directory. A player sent on to the process that holds the room
        // reaches it at the process's public address: a slow line of its own, 45 ms each way, while the
        // first player's own line is 20 ms.
        const std::string prefix = "tt-road:" + std::to_string(::getpid()) + ":" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ":";
        for (int i = 0; i < 2; ++i) {
            const std::uint16_t port = freePort();
            ASSERT_NE(port, 0);
            publicLine[i] = std::make_unique<childkit::DelayProxy>(port, std::chrono::milliseconds(45));
            ownLine[i] =
                std::make_unique<childkit::DelayProxy>(port, std::chrono::milliseconds(i == 0 ? 20 : 45));
            ASSERT_NE(publicLine[i]->port(), 0);
            ASSERT_NE(ownLine[i]->port(), 0);
            const std::string folder = (tmp->path / ("rooms" + std::to_string(i))).string();
            std::vector<std::string> relayArgs{
                "--port",         std::to_string(port),
                "--redis",        env("TT_TEST_REDIS"),
                "--redis-prefix", prefix,
                "--public",       "127.0.0.1:" + std::to_string(publicLine[i]->port()),
                "--folder",       folder,
                "--session-key",  sessionKey,
                "--record-key",   recordKey.string(),
                "--backend",      "127.0.0.1:" + std::to_string(backendPort)};
            relays[i] = std::make_unique<childkit::Process>(TT_ROOMS_EXE, relayArgs, tmp->path);
            ASSERT_EQ(childkit::printedPort(*relays[i]), port) << relays[i]->out() << relays[i]->err();
        }
    }
    void TearDown() override {
        // What each player saw and said last is what tells a failure on a slower machine apart.
        if (HasFailure())
            for (std::size_t i = 0; i < players.size(); ++i) {
                const int who = static_cast<int>(i) + 1;
                std::cerr << "player " << who << "'s findings:\n"
                          << findings(who) << "player " << who << "'s last output:\n"
                          << childkit::lastLines(players[i]->out(), 40)
                          << childkit::lastLines(players[i]->err(), 40);
            }
        players.clear();
        // The servers stop as an operator stops them, each still well after what the test did to them.
        for (auto& r : relays)
            if (r) {
                r->signal(SIGTERM);
                EXPECT_EQ(r->wait(std::chrono::seconds(10)), 0) << r->err();
            }
        if (backendServer) {
            backendServer->signal(SIGTERM);
            EXPECT_EQ(backendServer->wait(std::chrono::seconds(10)), 0) << backendServer->err();
            // What the servers said is what tells why a settlement did not come.
            if (HasFailure()) {
                std::cerr << "the back end's last output:\n"
                          << childkit::lastLines(backendServer->out(), 80)
                          << childkit::lastLines(backendServer->err(), 20);
                for (auto& r : relays)
                    if (r)
                        std::cerr << "a relay's last output:\n"
                                  << childkit::lastLines(r->out(), 40) << childkit::lastLines(r->err(), 20);
            }
        }
        for (auto& l : publicLine)
            l.reset();
        for (auto& l : ownLine)
            l.reset();
        pg.reset();
        tmp.reset();
    }

    std::string fileOf(int who) const { return (tmp->path / ("player" + std::to_string(who))).string(); }

    // Player `who` (1, 2, 3) as a process of its own, on relay process `relay` (0 or 1) over its own
    // line; `other` and `third` are the file stems of the players it meets.
    childkit::Process& player(int who, const std::string& plan, const std::string& nick, int relay,
                              const std::string& other, const std::string& third = {}) {
        std::vector<std::string> e{"TT_ROAD_PLAN=" + plan,
                                   "TT_ROAD_PLAYER=" + std::to_string(who),
                                   "TT_ROAD_NICK=" + nick,
                                   "TT_ROAD_OUT=" + fileOf(who),
                                   "TT_ROAD_OTHER=" + other,
                                   "TT_ROAD_BACKEND=127.0.0.1:" + std::to_string(backendPort),
                                   "TT_ROAD_RELAY=127.0.0.1:" + std::to_string(ownLine[relay]->port())};
        if (!third.empty()) e.push_back("TT_ROAD_THIRD=" + third);
        players.push_back(std::make_unique<childkit::Process>(
            "/proc/self/exe",
            std::vector<std::string>{"--gtest_filter=Road.DISABLED_ServersPlayer",
                                     "--gtest_also_run_disabled_tests"},
            tmp->path, e));
        return *players.back();
    }
    std::string findings(int who) const { return childkit::readFile(fileOf(who)); }
    bool said(int who, const std::string& what) const { return fs::exists(fileOf(who) + "." + what); }

    // A player's rows as PostgreSQL holds them, found by nickname.
    Rows databaseRows(const std::string& nick) {
        backend::sql::PgDb db(pg->conninfo());
        auto st = db.prepare(
            R"(SELECT i."thumbUp", i."timeChip", w."thumbUp", w."win", w."loose", w."draw", t."checkBronz",
                      t."checkSilver", t."checkGold", t."bronz", t."silver", t."gold"
               FROM accounts a JOIN "t_userInfo" i ON i.owner = a.gamer_id
                 JOIN "t_userWindow" w ON w.owner = a.gamer_id JOIN "t_userTicket" t ON t.owner = a.gamer_id
               WHERE a.nickname = ?)");
        st.bind(1, nick);
        Rows r;
        if (!st.step()) {
            ADD_FAILURE() << "no rows of " << nick << " in the database";
            return r;
        }
        r.rating = st.integer(0);
        r.timeChips = st.integer(1);
        r.windowRating = st.integer(2);
        for (int k = 0; k < 3; ++k) {
            r.outcome[k] = st.integer(3 + k);
            r.checks[k] = st.integer(6 + k);
            r.tickets[k] = st.integer(9 + k);
        }
        EXPECT_FALSE(st.step()) << nick << " has more than one row of a kind";
        return r;
    }
    // Each kept record, oldest first, judged again here as the back end judged it: by nickname, what the
    // verdict gives each of its two players.
    std::vector<std::map<std::string, backend::SideVerdict>> replayedVerdicts() {
        backend::sql::PgDb db(pg->conninfo());
        auto st = db.prepare("SELECT body FROM match_records ORDER BY at, record_id");
        std::vector<std::map<std::string, backend::SideVerdict>> out;
        while (st.step()) {
            std::string error;
            const auto record = rooms::readRecord(st.text(0), error);
            if (!record) {
                ADD_FAILURE() << "a kept record does not read: " << error;
                continue;
            }
            const auto seats = holdingsClaimed(*record);
            const backend::MatchVerdict v = tt::replayReferee()->judgeRelayed(*record, seats);
            EXPECT_EQ(v.refusal, "") << "record " << record->id;
            std::map<std::string, backend::SideVerdict> byNick;
            for (std::size_t s = 0; s < 2; ++s) {
                auto nick = db.prepare("SELECT nickname FROM accounts WHERE gamer_id=?");
                nick.bind(1, seats[s].gamerId);
                if (nick.step()) byNick[nick.text(0)] = v.side[s];
            }
            out.push_back(std::move(byNick));
        }
        return out;
    }
    // A result screen against the replay's verdict for that player.
    static void expectTheScreenShowsTheVerdict(const std::string& nick, const Shown& shown,
                                               const std::map<std::string, backend::SideVerdict>& verdict) {
        SCOPED_TRACE(nick);
        const auto v = verdict.find(nick);
        ASSERT_NE(v, verdict.end()) << "no verdict for " << nick;
        const int title = titleOf(v->second.outcome);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(shown.outcome[k], k == title) << v->second.outcome;
            EXPECT_EQ(shown.ticket[k], v->second.earned[static_cast<std::size_t>(k)]) << "ticket " << k;
        }
    }
    // A finished player's result screen against the database (the player is back in the lobby).
    void expectTheDatabaseHoldsTheScreen(int who, const std::string& nick, const std::string& before) {
        SCOPED_TRACE(nick);
        const std::string text = findings(who);
        ASSERT_EQ(lineOf(text, "done"), "yes") << text;
        expectRowsMatchTheScreen(Rows::parse(before), databaseRows(nick), Shown::parse(lineOf(text, "shown")),
                                 true);
    }
    // Two players met on one board: opposite sides, and each one's deck on the other's board, toy by
    // toy and level by level. `match` names the first player's match ("" its first).
    static void expectTheyMet(const std::string& a, const std::string& match, const std::string& b) {
        SCOPED_TRACE(match + "match");
        EXPECT_NE(lineOf(a, match + "side"), lineOf(b, "side")) << "both players on one side";
        EXPECT_EQ(lineOf(a, match + "own"), lineOf(b, "opponent"));
        EXPECT_EQ(lineOf(b, "own"), lineOf(a, match + "opponent"));
        EXPECT_NE(lineOf(a, match + "own"), "?");
    }
    static void expectEnded(childkit::Process& p, std::chrono::seconds limit) {
        EXPECT_EQ(p.wait(limit), 0) << p.out() << p.err();
    }

    std::unique_ptr<childkit::TempDir> tmp;
    std::unique_ptr<betest::PgSchema> pg;
    std::unique_ptr<childkit::Process> backendServer, relays[2];
    std::uint16_t backendPort = 0;
    std::unique_ptr<childkit::DelayProxy> publicLine[2], ownLine[2];
    std::vector<std::unique_ptr<childkit::Process>> players;
};

TEST_F(ServersRoad, TwoPlayersOnTwoRelaysPlayToTheEndAndTheDatabaseHoldsBothResultScreens) {
    childkit::Process& one = player(1, "play", "Mina", 0, fileOf(2));
    childkit::Process& two = player(2, "play", "Jun", 1, fileOf(1));
    expectEnded(one, std::chrono::seconds(280));
    expectEnded(two, std::chrono::seconds(60));
    const std::string a = findings(1), b = findings(2);
    expectTheyMet(a, "", b);
    expectTheDatabaseHoldsTheScreen(1, "Mina", lineOf(a, "before"));
    expectTheDatabaseHoldsTheScreen(2, "Jun", lineOf(b, "before"));
    const auto verdicts = replayedVerdicts();
    ASSERT_EQ(verdicts.size(), 1u);
    expectTheScreenShowsTheVerdict("Mina", Shown::parse(lineOf(a, "shown")), verdicts[0]);
    expectTheScreenShowsTheVerdict("Jun", Shown::parse(lineOf(b, "shown")), verdicts[0]);
}

// A player killed mid-battle: the relay's record ends where the killed client's heartbeats do, and the
// back end settles the battle as far as that and no further: the one who left loses, the other wins.
TEST_F(ServersRoad, APlayerKilledMidBattleLeavesTheServersServingAndTheRecordSettlesTheWinOnce) {
    childkit::Process& survivor = player(1, "survivor", "Mina", 0, fileOf(2), fileOf(3));
    childkit::Process& killed = player(2, "killed", "Jun", 1, fileOf(1));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(said(1, "battle") && said(2, "battle")) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(said(1, "battle") && said(2, "battle")) << findings(1) << findings(2) << killed.err();
    std::this_thread::sleep_for(std::chrono::seconds(2)); // a few turns in
    killed.signal(SIGKILL);
    EXPECT_EQ(killed.wait(std::chrono::seconds(10)), 128 + SIGKILL);

    // A new player signs in and meets the survivor on the relay the killed one used.
    childkit::Process& third = player(3, "third", "Hana", 1, fileOf(1) + "-again");
    expectEnded(survivor, std::chrono::seconds(280));
    expectEnded(third, std::chrono::seconds(60));

    const std::string s = findings(1);
    expectTheyMet(s, "", findings(2));
    expectTheyMet(s, "again-", findings(3));
    // The claim counted one win (the survivor checked that at once); the database holds the match with
    // the third player on top of the claim, and nothing more.
    expectTheDatabaseHoldsTheScreen(1, "Mina", lineOf(s, "claimed"));
    expectTheDatabaseHoldsTheScreen(3, "Hana", lineOf(findings(3), "before"));
    // Both matches were settled from the relays' records: the first as the record says (Jun left), the
    // second as its board ended, which the third player's result screen shows.
    const auto verdicts = replayedVerdicts();
    ASSERT_EQ(verdicts.size(), 2u);
    ASSERT_TRUE(verdicts[0].contains("Mina") && verdicts[0].contains("Jun"));
    EXPECT_EQ(verdicts[0].at("Mina").outcome, "win");
    EXPECT_EQ(verdicts[0].at("Jun").outcome, "lose");
    expectTheScreenShowsTheVerdict("Hana", Shown::parse(lineOf(findings(3), "shown")), verdicts[1]);
    // The killed player's rows are as it left them in the lobby: a seat is settled when its own client
    // asks for the result, and the killed one never did.
    const Rows gone = databaseRows("Jun"), left = Rows::parse(lineOf(findings(2), "before"));
    EXPECT_EQ(gone.line(), left.line());
}

} // namespace
