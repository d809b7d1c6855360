// The Zero game between two phones over the in-process room hub: scripted fingers and guesses decide
// each turn, both match records must grant the same units, and "battle" loads once on each phone. Also
// the game against the computer.

#include "match/support/match_fixture.h"

#include "match/card_shuffle.h"
#include "match/match_rules.h"
#include "match/waiting_op.h"
#include "match/zero_m.h"
#include "services/rooms/room_view.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::MatchClient;
using testing::runAll;
using testing::stepAll;

using testing::zeroOf;
CardShuffle* shuffleOf(MatchClient& c) {
    return c.world().findComponent<CardShuffle>(true);
}

std::vector<int> sums(const std::vector<Vaultmere::ToyPuppet>& deck) {
    std::vector<int> out;
    for (const auto& p : deck)
        out.push_back(p.sumCount);
    return out;
}

// The guess buttons 1..4 of the Zero screen.
void guess(ZeroM& z, int n) {
    static const char* const ops[] = {"chooseFirst", "chooseSecond", "chooseThird", "chooseFourth"};
    z.call(ops[n - 1]);
}

void zeroGameBlueDeck(LobbyDeck& d) {
    d.slots = {"Charlie", "Gili", "Poco", "Zaza", "Hunter", "Nero", "Dino", "Rudy"};
    d.CO = {6, 5, 4, 3, 3, 2, 2, 1};
}

// Fingers held on one phone during a turn, as fractions of the screen width: 0.5 lowers both thumbs of
// the side, 0.2 only the left, 0.8 only the right; no finger leaves both raised.
struct Turn {
    std::vector<float> redFingers, blueFingers;
    int redGuess, blueGuess;
    std::vector<std::string> redCards, blueCards; // lucky cards opened when no thumb is raised
    std::vector<int> redGets, blueGets;           // slot indexes granted this turn
};

class TwoPhoneZero : public ::testing::Test {
  protected:
    rooms::LocalHub hub;
    MatchClient red{&hub, "alice", 21}, blue{&hub, "bob", 22};
    std::vector<MatchClient*> both{&red, &blue};
    std::vector<int> redFingerIds, blueFingerIds;
    int nextFinger = 1;

    void SetUp() override {
        red.openMatching(3000);
        ASSERT_TRUE(runAll(
            both, [&] { return red.launcher() && red.launcher()->inRoom; }, 2));
        blue.openMatching(3100, zeroGameBlueDeck);
        ASSERT_TRUE(runAll(
            both, [&] { return zeroOf(red) && zeroOf(blue); }, 10));
    }

    void hold(MatchClient& c, std::vector<int>& ids, const std::vector<float>& fingers) {
        eng::Input& in = c.world().input();
        for (int id : ids)
            in.endTouch(id);
        ids.clear();
        c.world().step(1.f / 60);
        const float width = static_cast<float>(c.world().options().screenWidth);
        for (float x : fingers) {
            ids.push_back(nextFinger);
            in.beginTouch(nextFinger++, {x * width, 400});
        }
    }

    void openCards(MatchClient& c, const std::vector<std::string>& cards) {
        CardShuffle* cs = shuffleOf(c);
        ASSERT_TRUE(cs);
        for (const std::string& n : cards) {
            eng::Object* card = cs->object().findDescendant(n);
            ASSERT_TRUE(card) << n;
            card->getComponent<eng::Button>()->press();
        }
    }
};

TEST_F(TwoPhoneZero, TurnsGrantTheSameUnitsOnBothPhonesThenBattleLoadsOnce) {
    ZeroM* rz = zeroOf(red);
    ASSERT_EQ(rz->CountMaxTurn, 5);
    const std::vector<Turn> turns = {
        // both red thumbs down, blue up: sum 2; red guessed 2
        {{0.5f}, {}, 2, 3, {}, {}, {1, 5}, {1}},
        // red up, blue left down: sum 3; blue guessed 3
        {{}, {0.2f}, 1, 3, {}, {}, {2}, {2, 6}},
        // every thumb down: sum 0, the lucky pick; red opens slots 3 and 7, blue only slot 0
        {{0.5f}, {0.5f}, 2, 2, {"3", "7"}, {"0"}, {3, 7}, {0}},
        // red right down, blue both down: sum 1; both guessed 1
        {{0.8f}, {0.5f}, 1, 1, {}, {}, {0, 4}, {0, 4}},
        // nothing held: sum 4; only red guessed
        {{}, {}, 4, 2, {}, {}, {3, 7}, {3}},
    };
    std::vector<int> redExpect(8, 0), blueExpect(8, 0);
    for (std::size_t t = 0; t < turns.size(); ++t) {
        const Turn& turn = turns[t];
        SCOPED_TRACE("turn " + std::to_string(t + 1));
        ASSERT_TRUE(runAll(
            both, [&] { return rz->turn == static_cast<int>(t + 1); }, 20));
        hold(red, redFingerIds, turn.redFingers);
        hold(blue, blueFingerIds, turn.blueFingers);
        guess(*zeroOf(red), turn.redGuess);
        guess(*zeroOf(blue), turn.blueGuess);
        if (!turn.redCards.empty() || !turn.blueCards.empty()) {
            ASSERT_TRUE(runAll(
                both, [&] { return shuffleOf(red)->timeStart && shuffleOf(blue)->timeStart; }, 30));
            openCards(red, turn.redCards);
            openCards(blue, turn.blueCards);
            // A second touch on an open card grants nothing more.
            openCards(red, {turn.redCards[0]});
        }
        for (int i : turn.redGets)
            redExpect[i] += red.record()->redSlot[i].count;
        for (int i : turn.blueGets)
            blueExpect[i] += red.record()->blueSlot[i].count;
        ASSERT_TRUE(runAll(
            both,
            [&] {
                return sums(red.record()->redSlot) == redExpect &&
                       sums(blue.record()->blueSlot) == blueExpect &&
                       sums(blue.record()->redSlot) == redExpect &&
                       sums(red.record()->blueSlot) == blueExpect;
            },
            30));
    }
    ASSERT_TRUE(runAll(
        both, [&] { return red.battleLoads() && blue.battleLoads(); }, 20));
    stepAll(both, 1);
    EXPECT_EQ(red.battleLoads(), 1);
    EXPECT_EQ(blue.battleLoads(), 1);
    EXPECT_EQ(red.world().activeScene(), "battle");
    EXPECT_EQ(blue.world().activeScene(), "battle");
    EXPECT_EQ(sums(red.record()->redSlot), redExpect);
    EXPECT_EQ(sums(blue.record()->blueSlot), blueExpect);
    EXPECT_EQ(testing::errorsWith(red.world(), "dropped"), 0);
    EXPECT_EQ(testing::errorsWith(blue.world(), "dropped"), 0);
}

// Red's phone, the room's master, gives blue's hands to blue; blue taking red's hands is refused on
// both phones, so blue can never drive red's thumbs.
TEST_F(TwoPhoneZero, EachPhoneOwnsItsOwnHandsAndBlueCannotSeizeRedsHands) {
    stepAll(both, 0.5f);
    auto view = [](MatchClient& c, eng::ObjectRef ZeroM::*hand) {
        return (zeroOf(c)->*hand).get()->getComponent<rooms::RoomView>();
    };
    const std::pair<eng::ObjectRef ZeroM::*, bool> hands[] = {{&ZeroM::rThumbRed, true},
                                                              {&ZeroM::lThumbRed, true},
                                                              {&ZeroM::rThumbBlue, false},
                                                              {&ZeroM::lThumbBlue, false}};
    auto owned = [&] {
        for (const auto& [hand, red_] : hands) {
            EXPECT_EQ(view(red, hand)->isMine(), red_);
            EXPECT_EQ(view(blue, hand)->isMine(), !red_);
            EXPECT_EQ(view(red, hand)->owner(), view(blue, hand)->owner()) << "both phones agree";
        }
    };
    owned();
    view(blue, &ZeroM::rThumbRed)->takeOwnership();
    view(blue, &ZeroM::lThumbRed)->transferOwnership(blue.room().localPlayer());
    stepAll(both, 0.5f);
    owned();
}

TEST_F(TwoPhoneZero, CallsFromTheWrongSideOrOutOfTurnAreDropped) {
    ZeroM* bz = zeroOf(blue);
    ZeroM* rz = zeroOf(red);
    const int bluePlayer = blue.room().localPlayer();
    const int redPlayer = red.room().localPlayer();
    // Blue may not call a turn nor decide one; red may not claim blue's guess or blue's picks.
    // Blue may only say that blue is ready.
    red.world().step(1.f / 60);
    WaitingOp* rw = red.world().findComponent<WaitingOp>();
    ASSERT_TRUE(rw);
    rw->ready(rooms::Sender{bluePlayer}, kRedSide);
    rw->blueReady(rooms::Sender{bluePlayer});
    rz->MinCall(rooms::Sender{bluePlayer});
    rz->SpawnToyCall(rooms::Sender{redPlayer}, 2, false, false, 1, 1, 1, 1, 0, 0); // no turn awaits a result
    rz->SplayerGuess(rooms::Sender{redPlayer}, 3);
    bz->checkLuckyCard(rooms::Sender{redPlayer}, kBlueSide, 0, 1);
    EXPECT_EQ(rz->turn, 0);
    EXPECT_EQ(rz->SKarmyNum, 1);
    EXPECT_EQ(sums(blue.record()->blueSlot), std::vector<int>(8, 0));
    EXPECT_EQ(testing::errorsWith(red.world(), "dropped"), 5);
    EXPECT_EQ(testing::errorsWith(blue.world(), "dropped"), 1);

    // A real turn call opens the decision; a forged result whose sum does not match its thumbs is refused.
    ASSERT_TRUE(runAll(
        both, [&] { return bz->turn == 1; }, 10));
    bz->SpawnToyCall(rooms::Sender{redPlayer}, 4, false, false, 1, 1, 1, 1, 0, 0);
    bz->SpawnToyCall(rooms::Sender{redPlayer}, 9, false, false, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(sums(blue.record()->redSlot), std::vector<int>(8, 0));
    // Out-of-range guesses from blue are pulled into 1..4.
    rz->SplayerGuess(rooms::Sender{bluePlayer}, 99);
    EXPECT_EQ(rz->SKarmyNum, 4);
}

} // namespace
} // namespace tt
