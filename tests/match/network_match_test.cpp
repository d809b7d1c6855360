// The same road over the network relay: a relay server on a free loopback port, the red player in this
// process and the blue player in a child process. They pair by grade, exchange decks, load "Zero", play
// the five turns with no finger held (every thumb raised, so each turn's sum is 4) and load "battle";
// both records must end with the same grants.

#include "match/support/match_fixture.h"

#include "match/match_rules.h"
#include "match/zero_m.h"
#include "services/rooms/relay_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tt {
namespace {

using testing::MatchClient;

std::string summary(ToyMagazine& m) {
    std::ostringstream out;
    for (const auto* deck : {&m.redSlot, &m.blueSlot})
        for (const auto& p : *deck)
            out << p.name << ':' << p.sumCount << ' ';
    return out.str();
}

// Steps one World in real time (the other phone runs in another process), with a little sleep per frame
// so neither side races through its simulated seconds while the other is still connecting.
bool runPaced(MatchClient& c, const std::function<bool()>& cond, float maxSeconds) {
    const float dt = 1.f / 60;
    for (float t = 0; t < maxSeconds; t += dt) {
        if (cond()) return true;
        c.world().step(dt);
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
    }
    return cond();
}

// Plays one phone's side of the match; returns its record's summary after "battle" loaded, or an error.
std::string playSide(std::uint16_t port, const std::string& name, int rating, int guess, bool openFirst) {
    MatchClient c(nullptr, name, openFirst ? 41 : 42);
    c.room().useNetwork({"127.0.0.1", port});
    Launcher& l = c.openMatching(rating);
    l.waitingTime = 120; // the other process may start a little later; no computer opponent here
    if (!runPaced(
            c, [&] { return c.world().findComponent<ZeroM>() != nullptr; }, 60))
        return "no Zero: " + c.name;
    ToyMagazine* m = c.record();
    if (!m || m->blueTeamAI) return "not paired: " + c.name;
    if (m->redSlot.size() != 8 || m->blueSlot.size() != 8) return "decks incomplete: " + c.name;
    if (m->wPlayer != (openFirst ? kRedSide : kBlueSide)) return "wrong side: " + c.name;
    static const char* const ops[] = {"chooseFirst", "chooseSecond", "chooseThird", "chooseFourth"};
    c.world().findComponent<ZeroM>()->call(ops[guess - 1]);
    if (!runPaced(
            c, [&] { return c.battleLoads() > 0; }, 120))
        return "no battle: " + c.name;
    runPaced(
        c, [] { return false; }, 0.5f);
    if (c.battleLoads() != 1) return "battle loaded " + std::to_string(c.battleLoads()) + " times: " + c.name;
    return summary(*c.record());
}

TEST(NetworkMatch, TwoProcessesPairExchangeDecksAndPlayTheZeroGame) {
    // Fork before any thread exists: a child forked from a process with running threads (the
    // server's) can deadlock as soon as it starts threads of its own. The port follows by a pipe.
    int fds[2], portPipe[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::pipe(portPipe), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        ::close(portPipe[1]);
        std::uint16_t port = 0;
        const bool gotPort = ::read(portPipe[0], &port, sizeof port) == static_cast<ssize_t>(sizeof port);
        ::close(portPipe[0]);
        if (!gotPort) ::_exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // red opens its room first
        std::string out = playSide(port, "bob", 5000, 2, false);
        ssize_t written = ::write(fds[1], out.data(), out.size());
        ::close(fds[1]);
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    ::close(portPipe[0]);
    rooms::ServerSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    rooms::RelayServer server(settings);
    const std::uint16_t port = server.start();
    ASSERT_EQ(::write(portPipe[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(portPipe[1]);
    std::string redSummary = playSide(port, "alice", 4000, 4, true);

    std::string blueSummary;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        blueSummary.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Five turns of sum 4: both get slot 4 five times, red (guess 4) also slot 8 five times.
    const std::string expected = "Adam:0 Eve:0 Vudoz:0 Davod:35 Esteban:0 Justin:0 Farrell:0 Baba:15 "
                                 "Adam:0 Eve:0 Vudoz:0 Davod:35 Esteban:0 Justin:0 Farrell:0 Baba:0 ";
    EXPECT_EQ(redSummary, expected);
    EXPECT_EQ(blueSummary, expected);
    server.stop();
}

} // namespace
} // namespace tt
