// Several relay processes sharing one room directory in Redis (the one named by TT_TEST_REDIS, which
// scripts/test.sh starts): players on different processes meet, the last seat of a room goes to one
// taker only, and the rooms of a killed process leave the directory.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "services/rooms/redis_directory.h"
#include "tests/services/rooms_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using rooms::Target;
using roomtest::Player;

std::string testRedis() {
    const char* r = std::getenv("TT_TEST_REDIS");
    return r ? r : "";
}

// Keys of this test run only: the directory is shared by every test on the server.
std::string freshPrefix() {
    std::random_device rd;
    return "tt-test:" + std::to_string(::getpid()) + ":" + std::to_string(rd()) + ":";
}

rooms::RedisSettings redisSettings(const std::string& prefix, const std::string& self) {
    rooms::RedisSettings s;
    EXPECT_TRUE(rooms::parseHostPort(testRedis(), s.host, s.port));
    s.prefix = prefix;
    s.self = self;
    return s;
}

// One toytactics-rooms process on a free loopback port, in a folder of its own.
class RelayProcess {
  public:
    RelayProcess(const fs::path& dir, const std::string& prefix, int leaseMs) {
        fs::create_directories(dir);
        out_ = dir / "out";
        const std::string err = (dir / "err").string();
        std::vector<std::string> args{TT_ROOMS_EXE, "--port",     "0",
                                      "--redis",    testRedis(),  "--redis-prefix",
                                      prefix,       "--lease-ms", std::to_string(leaseMs),
                                      "--folder",   dir.string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, TT_ROOMS_EXE, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        // "listening on 127.0.0.1:<port>" once it serves.
        const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (pid_ > 0 && port_ == 0 && std::chrono::steady_clock::now() < end) {
            std::ifstream in(out_);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch m;
            const std::string s = text.str();
            if (std::regex_search(s, m, listening)) port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
            std::this_thread::sleep_for(20ms);
        }
    }
    ~RelayProcess() { kill(SIGTERM); }
    std::uint16_t port() const { return port_; }
    void kill(int sig) {
        if (pid_ <= 0) return;
        ::kill(pid_, sig);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    fs::path out_;
};

class SharedRooms : public ::testing::Test {
  public:
    std::string prefix = freshPrefix();
    fs::path dir;
    std::vector<std::unique_ptr<RelayProcess>> relays;
    std::vector<std::unique_ptr<Player>> players;

    void SetUp() override {
        if (testRedis().empty()) GTEST_SKIP() << "TT_TEST_REDIS is not set (scripts/test.sh sets it)";
        dir = fs::temp_directory_path() / ("tt_shared_rooms_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        players.clear();
        relays.clear();
        fs::remove_all(dir);
    }
    RelayProcess& relay(int leaseMs = 15000) {
        relays.push_back(
            std::make_unique<RelayProcess>(dir / std::to_string(relays.size()), prefix, leaseMs));
        EXPECT_NE(relays.back()->port(), 0) << "the relay process did not start";
        return *relays.back();
    }
    Player& player(const RelayProcess& at) {
        players.push_back(std::make_unique<Player>());
        Player& p = *players.back();
        p.connectTo(at.port(), 5.0f);
        EXPECT_TRUE(until([&] { return p.rc.inLobby(); }));
        return p;
    }
    // Steps the players at different, jittered rates (the first about every 1-3 ms, the second about
    // every 2-7 ms) until cond holds; false after `limit`.
    bool until(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s) {
        std::mt19937 jitter(7);
        auto end = std::chrono::steady_clock::now() + limit;
        int tick = 0;
        while (std::chrono::steady_clock::now() < end) {
            ++tick;
            for (std::size_t i = 0; i < players.size(); ++i)
                if (players[i] && tick % static_cast<int>(1 + i + jitter() % (2 + 2 * i)) == 0)
                    players[i]->step();
            if (cond()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

TEST_F(SharedRooms, PlayersOnTwoProcessesMeetAndSeeTheCallsInOneOrder) {
    auto& one = relay();
    auto& two = relay();
    Player& a = player(one);
    Player& b = player(two);
    // Nothing open anywhere: a's random join fails and a opens a room on its process.
    a.rc.joinRandomRoom({{"roomgrade", "silver"}});
    ASSERT_TRUE(until([&] { return a.notices.has("randomFailed"); }));
    rooms::RoomOptions o;
    o.props = {{"roomgrade", "silver"}};
    o.lobbyProps = {"roomgrade"};
    a.rc.createRoom("", o);
    ASSERT_TRUE(until([&] { return a.rc.inRoom(); }));
    // A filter the room does not match finds nothing on the other process either.
    b.rc.joinRandomRoom({{"roomgrade", "gold"}});
    ASSERT_TRUE(until([&] { return b.notices.has("randomFailed"); }));
    // b asks its own process, which sends it on to a's: b sees one join, no disconnect.
    b.rc.joinRandomRoom({{"roomgrade", "silver"}});
    ASSERT_TRUE(until([&] { return b.rc.inRoom() && a.rc.playerCount() == 2; }));
    EXPECT_EQ(b.notices.count("joined"), 1);
    EXPECT_EQ(b.notices.count("lobby"), 1);
    EXPECT_FALSE(b.notices.has("disconnected"));
    EXPECT_EQ(b.rc.room()->name, a.rc.room()->name);
    EXPECT_EQ(b.rc.localPlayer(), 2);
    EXPECT_TRUE(b.rc.inLobby());

    a.rc.loadSceneSynced("battle");
    ASSERT_TRUE(until([&] { return a.board() && b.board(); }));
    for (int i = 0; i < 15; ++i) {
        a.view()->call("Put", Target::All, i);
        b.view()->call("Put", Target::All, 100 + i);
        until([] { return true; });
    }
    ASSERT_TRUE(until([&] { return a.board()->got.size() == 30 && b.board()->got.size() == 30; }));
    EXPECT_EQ(a.board()->got, b.board()->got);
    std::vector<std::string> fromA, fromB;
    for (const auto& s : a.board()->got)
        (s[0] == '1' ? fromA : fromB).push_back(s);
    ASSERT_EQ(fromA.size(), 15u);
    ASSERT_EQ(fromB.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(fromA[i], "1:Put(" + std::to_string(i) + ")");
        EXPECT_EQ(fromB[i], "2:Put(" + std::to_string(100 + i) + ")");
    }

    // The room is full now: a third player, on either process, finds nothing.
    Player& c = player(two);
    c.rc.joinRandomRoom({{"roomgrade", "silver"}});
    ASSERT_TRUE(until([&] { return c.notices.has("randomFailed"); }));
    EXPECT_FALSE(c.rc.inRoom());
    // Named joins go to the process too, and a full room says so.
    c.rc.joinRoom(a.rc.room()->name);
    ASSERT_TRUE(until([&] { return c.notices.has("joinFailed"); }));
}

// Many takers after the last seat at once, through the directory as the processes reach it: the
// owner's own players and players on other processes. Exactly one gets it, round after round.
TEST_F(SharedRooms, TheLastSeatOfARoomGoesToOneTakerOnly) {
    rooms::RedisDirectory owner(redisSettings(prefix, "127.0.0.1:1"));
    std::vector<std::unique_ptr<rooms::RedisDirectory>> others;
    for (int i = 0; i < 4; ++i)
        others.push_back(std::make_unique<rooms::RedisDirectory>(
            redisSettings(prefix, "127.0.0.1:" + std::to_string(2 + i))));
    for (int round = 0; round < 20; ++round) {
        rooms::RoomListing room;
        room.name = owner.uniqueName();
        room.version = "1";
        room.members = 1;
        room.lobbyProps = {{"roomgrade", "silver"}};
        ASSERT_EQ(owner.publish(room), rooms::RoomDirectory::Publish::Listed);
        // The name is the room's everywhere now.
        ASSERT_EQ(others[0]->publish(room), rooms::RoomDirectory::Publish::Taken);
        std::atomic<int> won{0}, ownerWon{0};
        std::vector<std::thread> takers;
        std::atomic<bool> go{false};
        for (auto& d : others)
            takers.emplace_back([&, d = d.get()] {
                while (!go)
                    std::this_thread::yield();
                const bool named = round % 2 == 1;
                auto seat = d->holdSeat("1", named ? rooms::Props{} : rooms::Props{{"roomgrade", "silver"}},
                                        0, named ? room.name : "");
                if (seat) {
                    EXPECT_EQ(seat->address, "127.0.0.1:1");
                    EXPECT_EQ(seat->room, room.name);
                    EXPECT_TRUE(owner.redeem(room.name, seat->ticket));
                    // A ticket is good once.
                    EXPECT_FALSE(owner.redeem(room.name, seat->ticket));
                    ++won;
                }
            });
        takers.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            if (owner.takeSeat(room.name)) ++ownerWon;
        });
        go = true;
        for (auto& t : takers)
            t.join();
        EXPECT_EQ(won + ownerWon, 1) << "round " << round;
        // Nobody else gets in afterwards.
        EXPECT_FALSE(owner.takeSeat(room.name));
        EXPECT_FALSE(others[1]->holdSeat("1", {}, 0, room.name));
        owner.remove(room.name);
        EXPECT_FALSE(owner.listed(room.name));
    }
}

// A seat held for a player who never arrives frees again when the ticket lapses; a forged ticket
// gets nothing.
TEST_F(SharedRooms, AHeldSeatThatIsNeverTakenFreesAgain) {
    auto ownerSettings = redisSettings(prefix, "127.0.0.1:1");
    rooms::RedisDirectory owner(ownerSettings);
    auto otherSettings = redisSettings(prefix, "127.0.0.1:2");
    otherSettings.ticket = 300ms;
    rooms::RedisDirectory other(otherSettings);
    rooms::RoomListing room;
    room.name = "held";
    room.version = "1";
    room.members = 1;
    ASSERT_EQ(owner.publish(room), rooms::RoomDirectory::Publish::Listed);
    auto seat = other.holdSeat("1", {}, 0, "");
    ASSERT_TRUE(seat);
    EXPECT_FALSE(owner.takeSeat("held"));
    EXPECT_FALSE(owner.redeem("held", "forged"));
    // Another version of the game never sees the room.
    EXPECT_FALSE(other.holdSeat("2", {}, 0, ""));
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(owner.redeem("held", seat->ticket));
    EXPECT_TRUE(owner.takeSeat("held"));
    owner.remove("held");
}

TEST_F(SharedRooms, TheRoomsOfAKilledProcessLeaveTheDirectory) {
    auto& doomed = relay(600);
    auto& survivor = relay(600);
    Player& a = player(doomed);
    a.rc.createRoom("", {});
    ASSERT_TRUE(until([&] { return a.rc.inRoom(); }));
    const std::string name = a.rc.room()->name;
    rooms::RedisDirectory look(redisSettings(prefix, "127.0.0.1:9"));
    // Refreshed by its owner, the room outlives several leases.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(look.listed(name));

    doomed.kill(SIGKILL);
    EXPECT_TRUE(until([&] { return !look.listed(name); }, 5s));
    // Nobody is sent to the dead process any more.
    Player& b = player(survivor);
    b.rc.joinRandomRoom();
    ASSERT_TRUE(until([&] { return b.notices.has("randomFailed"); }));
    EXPECT_FALSE(b.rc.inRoom());
}

} // namespace
