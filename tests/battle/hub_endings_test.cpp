// How a match ends, each once on both clients: giving up, the turn limit, the opponent leaving (take
// the win: one back-end transaction; keep playing: this client drives both sides), and a fallen castle.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

#include "abilities/unit_behaviour.h"

#include "battle/battle_dialogs.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/ui.h"
#include "rules/call_log.h"
#include "rules/ticks.h"
#include "services/backend/world_client.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_view.h"
#include "settlement/battle_replay.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

struct Endings : ::testing::Test {
    TwoClientMatch m;
    void startTurns() {
        m.red().hub().StartGame();
        ASSERT_TRUE(m.untilBoth("red", 40));
    }
    void both(const std::function<void(MatchClient&)>& f) {
        f(m.red());
        f(m.blue());
    }
};

TEST_F(Endings, GivingUpDrainsTheOwnCastleOnBothClientsOnce) {
    startTurns();
    // A forged give-up for the other side is dropped on both clients.
    m.blue().hub().relay->call("GiveUpShoot", rooms::Target::All,
                               int(m.blue().hub().battleTick() + BattleHub::kInputDelay), std::string("red"));
    m.frames(BattleHub::kInputDelay + 5);
    both([](MatchClient& c) { EXPECT_FALSE(c.castle(Side::Red).giveUp); });

    m.blue().hub().ShootTheGiveUp();
    m.seconds(5);
    both([](MatchClient& c) {
        EXPECT_TRUE(c.castle(Side::Blue).giveUp);
        EXPECT_TRUE(c.castle(Side::Blue).fallen());
        EXPECT_FALSE(c.castle(Side::Red).fallen());
        EXPECT_EQ(c.castle(Side::Blue).lives, 0);
        EXPECT_TRUE(c.hub().state().cycle.ended());
        EXPECT_EQ(c.endCanvasActivations(), 1);
        auto* banner = c.hub().Canvas->findChild("GiveUp(Clone)");
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->findChild("castleBlue")->activeSelf());
        EXPECT_FALSE(banner->findChild("castleRed")->activeSelf());
    });
    m.seconds(3);
    both([](MatchClient& c) { EXPECT_EQ(c.endCanvasActivations(), 1); });
}

TEST_F(Endings, TheTurnLimitEndsTheMatchWhicheverWayTheLastMovePhaseEnds) {
    both([](MatchClient& c) { c.hub().setRules({.maxTurn = 2}); });
    startTurns();
    // Turn 1 ends by its time-out, turn 2 (the limit) by the end-turn button.
    ASSERT_TRUE(m.until([&] { return m.blue().hub().state().cycle.word() == "blue"; }, 40));
    m.seconds(3);
    m.blue().hub().countTerm->CloseTurn();
    m.seconds(1);
    both([](MatchClient& c) {
        EXPECT_TRUE(c.hub().state().cycle.ended());
        EXPECT_EQ(c.endCanvasActivations(), 1);
    });
    m.seconds(40);
    both([](MatchClient& c) {
        EXPECT_EQ(c.hub().state().turn, 2); // no attack phase and no further turn
        EXPECT_EQ(c.hub().state().cycle.word(), "blue");
        EXPECT_EQ(c.endCanvasActivations(), 1);
    });
}

// Records the back-end requests and answers each with a success.
struct RecordingService : backend::Service {
    std::vector<backend::Request> seen;
    backend::Reply call(const backend::Request& r) override {
        seen.push_back(r);
        return backend::Reply::okWith(backend::Json::object());
    }
    int writes() const {
        int n = 0;
        for (auto& r : seen)
            n += r.op == backend::op::kSettleMatch;
        return n;
    }
};

eng::Object* outNotice(MatchClient& c) {
    return c.hub().Canvas->findChild("userOutBattle(Clone)");
}

TEST_F(Endings, TakingTheWinAfterTheOpponentLeftSettlesOnce) {
    RecordingService svc;
    backend::attach(m.red().world(), svc);
    m.red().record().userTicketIndate = "t1";
    m.red().record().userInfoIndate = "i1";
    m.red().record().userWindowIndate = "w1";
    startTurns();
    rooms::roomClient(m.blue().world()).disconnect();
    m.frames(5);
    ASSERT_NE(outNotice(m.red()), nullptr);
    EXPECT_TRUE(m.red().record().onlyOne);
    auto* win = outNotice(m.red())->findChild("Win")->getComponent<eng::Button>();
    EXPECT_TRUE(win->press());
    EXPECT_FALSE(win->press()); // disabled while the claim is settled: one departure, one win
    outNotice(m.red())->getComponent<userOutBattle>()->GoLobby();
    EXPECT_EQ(svc.writes(), 1);
    // A win with bronze and silver, settled by the server under the match's key.
    const backend::Json& args = svc.seen.back().args;
    EXPECT_EQ(args.value("outcome", ""), "win");
    EXPECT_EQ(args["earned"], backend::Json::array({true, true, false}));
    EXPECT_FALSE(args.value("key", "").empty());
    m.red().world().step();
    EXPECT_EQ(findToyMagazine(m.red().world()), nullptr);
}

// A service that answers only when the test lets it: the claim must not wait on it within the frame.
struct HeldService : backend::Service, backend::AsyncService {
    std::vector<backend::Request> sent;
    std::vector<std::function<void(backend::Reply)>> replies;
    backend::Reply call(const backend::Request& r) override {
        ADD_FAILURE() << "a blocking call " << r.op;
        return backend::Reply::okWith(backend::Json::object());
    }
    void callAsync(backend::Request r, std::function<void(backend::Reply)> done) override {
        sent.push_back(std::move(r));
        replies.push_back(std::move(done));
    }
};

TEST_F(Endings, TheWinClaimAfterTheOpponentLeftNeverBlocksTheFrame) {
    HeldService svc;
    backend::attach(m.red().world(), svc);
    startTurns();
    rooms::roomClient(m.blue().world()).disconnect();
    m.frames(5);
    ASSERT_NE(outNotice(m.red()), nullptr);
    outNotice(m.red())->getComponent<userOutBattle>()->GoLobby();
    ASSERT_EQ(svc.sent.size(), 1u);
    EXPECT_EQ(svc.sent[0].op, backend::op::kSettleMatch);
    // Frames go on while the reply is out; the match record stays until the claim is credited.
    m.frames(10);
    EXPECT_NE(findToyMagazine(m.red().world()), nullptr);
    outNotice(m.red())->getComponent<userOutBattle>()->GoLobby();
    EXPECT_EQ(svc.sent.size(), 1u) << "one departure, one claim";
    svc.replies[0](backend::Reply::okWith(backend::Json::object()));
    m.frames(3);
    EXPECT_EQ(findToyMagazine(m.red().world()), nullptr);
}

TEST_F(Endings, KeepingOnAloneDrivesBothSidesUntilTheLimit) {
    both([](MatchClient& c) { c.hub().setRules({.maxTurn = 4}); });
    startTurns();
    rooms::roomClient(m.blue().world()).disconnect();
    m.frames(5);
    ASSERT_NE(outNotice(m.red()), nullptr);
    outNotice(m.red())->getComponent<userOutBattle>()->KeepPlaying();
    // Red's move phase ends at once; blue's turns run out by themselves on this client.
    ASSERT_TRUE(m.until([&] { return m.red().hub().state().cycle.ended(); }, 120));
    m.seconds(2);
    EXPECT_EQ(m.red().endCanvasActivations(), 1);
    EXPECT_EQ(m.red().hub().state().turn, 4);
    m.frames(600);
    EXPECT_EQ(outNotice(m.red()) == nullptr ? 0 : 1, 0); // closed, and never shown again
}

// The opponent leaves during its own attack phase, which its client was driving: after "keep playing"
// this client takes the order over from where it stood, so the phase ends and the next turn starts.
TEST(EndingsMidAttack, KeepingOnAfterTheOpponentLeftInItsAttackPhaseFinishesThatPhase) {
    struct Moment {
        const char* name;
        std::function<bool(BattleHub&)> reached;
    };
    auto blueAttackOpen = [](BattleHub& h) {
        for (int i = 0; i < h.blueTeam->childCount(); ++i)
            if (auto* u = h.blueTeam->child(i)->getComponent<tt::toy>(); u && u->move)
                if (auto* b = u->move->getComponent<UnitBehaviour>(); b && b->attackOpen()) return true;
        return false;
    };
    const Moment moments[] = {
        {"before the first order",
         [](BattleHub& h) {
             return h.state().cycle.inTurn() == Side::Blue && h.state().cycle.movesClosed();
         }},
        {"during a blue attack", blueAttackOpen},
    };
    for (const Moment& at : moments) {
        SCOPED_TRACE(at.name);
        TwoClientMatch m;
        m.red().hub().StartGame();
        m.frames(3);
        // Two units a side, then face to face on rows 7 (red) and 6 (blue).
        for (int slot = 0; slot < 2; ++slot)
            for (Side s : {Side::Red, Side::Blue}) {
                m.client(s).hub().changeStatue(slot);
                for (int row : s == Side::Red ? std::vector<int>{10, 11, 12} : std::vector<int>{4, 3, 2}) {
                    const size_t before = snapshot(m.red().hub()).size();
                    m.tap(s, 3 + 2 * slot, row); // a row further back when an obstacle stands there
                    m.frames(3);
                    if (snapshot(m.red().hub()).size() > before) break;
                }
            }
        ASSERT_EQ(snapshot(m.red().hub()).size(), 4u) << describe(snapshot(m.red().hub()));
        ASSERT_TRUE(m.untilBoth("red", 60));
        int row[2] = {7, 6}, column[2] = {3, 3};
        for (int x = 0; x <= m.red().hub().CubeX; ++x)
            for (int z = 0; z <= m.red().hub().CubeZ; ++z) {
                eng::Object* t = m.red().tile(x, z);
                if (!t->childCount() || (t->child(0)->tag() != "redTile" && t->child(0)->tag() != "blueTile"))
                    continue;
                const int s = t->child(0)->tag() == "redTile" ? 0 : 1;
                if (z == row[s]) continue;
                m.standAlike(x, z, column[s]++, row[s], 5000);
            }
        ASSERT_TRUE(m.endTurn(Side::Red));
        const int blueTurn = m.red().hub().state().turn;
        auto& blue = m.blue().hub();
        m.until([&] { return blue.countTerm->endTurnOpen(); }, 5);
        blue.countTerm->CloseTurn();
        ASSERT_TRUE(m.until([&] { return at.reached(m.red().hub()); }, 20));
        rooms::roomClient(m.blue().world()).disconnect();
        m.frames(5);
        ASSERT_NE(outNotice(m.red()), nullptr);
        outNotice(m.red())->getComponent<userOutBattle>()->KeepPlaying();
        auto& red = m.red().hub();
        EXPECT_TRUE(
            m.until([&] { return red.state().cycle.word() == "red" && red.state().turn > blueTurn; }, 30))
            << "blue's attack phase never ended on the remaining client";
    }
}

// The player left alone keeps playing (the notice's keep-playing button); false when no notice came.
bool keepPlayingAlone(TwoClientMatch& m, Side stays) {
    MatchClient& c = m.client(stays);
    eng::Object* notice = nullptr;
    m.until([&] { return (notice = outNotice(c)) != nullptr; }, 3);
    eng::Object* keep = notice ? notice->findChild("Keep") : nullptr;
    auto* b = keep ? keep->getComponent<eng::Button>() : nullptr;
    return b && b->press();
}

// Where the replay of a log and the client that wrote it first part: -1 when they never do.
long firstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    for (std::size_t t = 0; t < std::min(a.size(), b.size()); ++t)
        if (a[t] != b[t]) return static_cast<long>(t);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// Once the opponent has left, the client still playing plays both sides on, choosing among equal
// targets by the battle's random source; the replay of its log, watching as red, has to choose alike
// tick by tick whichever side stayed, also when red's client left in the middle of its own attacks.
// Three red shooters and two blue ones stand in each other's reach: every attack has equal targets to
// choose from, and the two sides draw unequally often.
TEST(EndingsAlone, TheLogOfTheClientLeftAloneReplaysTickByTick) {
    struct Leave {
        Side stays;
        bool inRedsAttacks; // red's client leaves once its first attack of turn 3 is under way
    };
    for (const Leave& c : {Leave{Side::Blue, false}, Leave{Side::Red, false}, Leave{Side::Blue, true}}) {
        SCOPED_TRACE(std::string(sideWord(c.stays)) + " stays" + (c.inRedsAttacks ? ", red's attacks" : ""));
        DeckSpec deck;
        for (int i = 0; i < 8; ++i)
            deck.slots.emplace_back("Davod", 5, 3);
        TwoClientMatch m(deck, deck);
        for (Side s : {Side::Red, Side::Blue}) {
            BattleHub& h = m.client(s).hub();
            h.keepTickHashes = true;
            h.setRules({.maxTurn = 4, .placementTicks = ticks::of(3), .turnTicks = ticks::of(4)});
        }
        m.red().hub().StartGame();
        ASSERT_TRUE(m.until([&] { return m.blue().hub().state().cycle.word() == "all"; }, 5));
        for (Side s : {Side::Red, Side::Blue})
            for (int x : s == Side::Red ? std::vector<int>{3, 4, 5} : std::vector<int>{3, 5}) {
                m.client(s).hub().changeStatue(0);
                m.tap(s, x, s == Side::Red ? 8 : 6);
                m.frames(2);
            }
        // Both sides attack once, then red's second turn starts.
        ASSERT_TRUE(
            m.until([&] { return m.red().hub().state().turn == 3 && m.blue().hub().state().turn == 3; }, 60));
        if (c.inRedsAttacks) {
            BattleHub& red = m.red().hub();
            m.until([&] { return red.countTerm->endTurnOpen(); }, 5);
            red.countTerm->CloseTurn();
            ASSERT_TRUE(m.until([&] { return red.state().cycle.attackOrderRunning(); }, 10));
            m.seconds(0.5f);
        }
        m.client(otherSide(c.stays)).hub().outTo();
        // The player keeps on once red's first attack has ended, between two of red's attacks.
        if (c.inRedsAttacks) m.seconds(2);
        ASSERT_TRUE(keepPlayingAlone(m, c.stays));
        BattleHub& alone = m.client(c.stays).hub();
        ASSERT_TRUE(m.until([&] { return !alone.ownDigest().empty(); }, 120)) << "the match never ended";
        for (const auto& e : m.client(c.stays).world().log().entries())
            EXPECT_NE(e.kind, eng::LogKind::Error) << e.message;

        std::istringstream text(callLogText(alone.callLog()));
        std::string why;
        const auto log = readCallLog(text, why);
        ASSERT_TRUE(log) << why;
        const ReplayResult r = replayBattle(*log);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.digest, alone.ownDigest());
        EXPECT_EQ(firstDifference(r.tickHashes, alone.tickHashes()), -1)
            << "of " << alone.tickHashes().size() << " ticks";
    }
}

TEST_F(Endings, AFallenCastleEndsTheMatchOnceOnBothClients) {
    startTurns();
    both([](MatchClient& c) { c.castle(Side::Blue).attacked(c.castle(Side::Blue).lives - 1); });
    both([](MatchClient& c) { c.castle(Side::Blue).attacked(5); });
    both([](MatchClient& c) { c.castle(Side::Red).attacked(c.castle(Side::Red).lives); }); // too late
    m.seconds(2);
    both([](MatchClient& c) {
        EXPECT_TRUE(c.castle(Side::Blue).fallen());
        EXPECT_FALSE(c.castle(Side::Red).fallen());
        EXPECT_GT(c.castle(Side::Red).lives, 0);
        EXPECT_EQ(c.endCanvasActivations(), 1);
        EXPECT_TRUE(c.hub().state().cycle.ended());
        EXPECT_FALSE(c.hub().isEnabled());
    });
}

} // namespace
} // namespace tt::testing
