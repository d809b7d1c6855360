// The room search: pairing by rating grade, the deck exchange, the computer-opponent fallback and the
// checks on what the other phone sends.

#include "match/support/match_fixture.h"

#include "match/match_ui.h"
#include "records/captions.h"
#include "records/saver.h"
#include "records/toys.h"
#include "services/rooms/transport.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tt {
namespace {

using testing::MatchClient;
using testing::runAll;
using testing::stepAll;

// Reduces a deck to its toy names in slot order. Together with the overload for the lobby deck's
// array it gives both the same type, so one comparison checks names and order at once.
std::vector<std::string> names(const std::vector<Vaultmere::ToyPuppet>& list) {
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(p.name);
    return out;
}

std::vector<std::string> names(const std::array<std::string, 8>& a) {
    return {a.begin(), a.end()};
}

// Passed to openMatching as the tweak, and applied again to a starter deck to compute the expected
// values. The levels run from 2 to 9 without a repeat, so a swapped or shifted slot shows up in a
// comparison.
void blueDeck(LobbyDeck& d) {
    d.slots = {"Charlie", "Gili", "Poco", "Zaza", "Hunter", "Nero", "Dino", "Rudy"};
    d.CO = {6, 6, 6, 6, 3, 3, 3, 3};
    d.LV = {2, 3, 4, 5, 6, 7, 8, 9};
    d.sendGround = "UNDEAD";
    d.sendCastle = "4";
}

// Follows one client through the fallback: it opens a room as red, waits the full time without a
// partner, gets an invented opponent in the blue half of its record, drops the connection and
// moves on to "Zero".
TEST(Launcher, RedAlonePastTheWaitingTimeGetsTheComputerOpponent) {
    rooms::LocalHub hub;
    MatchClient red(&hub, "solo", 7);
    // Eight different levels let the loop below prove that blue slot i copies the level of the
    // player's own slot i, and not one level for the whole deck.
    Launcher& l = red.openMatching(1200, [](LobbyDeck& d) { d.LV = {1, 2, 3, 4, 5, 6, 7, 8}; });
    const int wait = l.waitingTime;
    ASSERT_TRUE(runAll(
        {&red}, [&] { return l.inRoom; }, 2));
    ToyMagazine* m = red.record();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wPlayer, kRedSide);
    // The tweak changed levels only, so the names must still be those of the untouched starter
    // deck.
    EXPECT_EQ(names(m->redSlot), names(starterLobbyDeck("").slots));
    stepAll({&red}, 0.5f);
    EXPECT_EQ(mui::textOf(l.StatueText.get()),
              "Estimated Matching Time  " + std::to_string(wait) + " seconds");
    // The screen's words come from the caption table, like every other screen's.
    EXPECT_EQ(mui::textOf(l.StatueText.get()),
              Vaultmere::formatCaptionFor(red.world(), "matching.wait", {std::to_string(wait)}));
    EXPECT_EQ(mui::textOf(l.myTeamCheck->findChild("Text")),
              Vaultmere::captionFor(red.world(), "matching.redTeam"));

    ASSERT_TRUE(runAll(
        {&red}, [&] { return m->blueTeamAI; }, wait + 1.f));
    // Taken right as the computer steps in, to measure the pause before "Zero" loads further down.
    const float switchedAt = red.world().time();
    EXPECT_EQ(mui::textOf(l.StatueText.get()), Vaultmere::captionFor(red.world(), "matching.complete"));
    EXPECT_FALSE(red.room().isConnected());
    EXPECT_FALSE(l.BackButton->activeSelf());
    ASSERT_EQ(m->blueSlot.size(), 8u);
    std::set<std::string> distinct;
    ComputerLists lists = defaultComputerLists();
    auto& saver = Vaultmere::Saver::of(red.world());
    for (int i = 0; i < 8; ++i) {
        const auto& slot = m->blueSlot[i];
        distinct.insert(slot.name);
        EXPECT_EQ(slot.level, i + 1) << "the player's own level of the same slot";
        // The expected count is read from this client's own saved toy stats, so the computer's
        // toys follow the same records as the player's.
        EXPECT_EQ(slot.count, Vaultmere::loadToyStats(saver, slot.name).qt) << slot.name;
        EXPECT_GT(slot.count, 0) << slot.name;
        EXPECT_EQ(slot.sumCount, 0);
        // The first four slots must come from the pawn list. The other four are checked here only
        // for level, count and being distinct.
        if (i < 4) {
            EXPECT_NE(std::find(lists.pawnPotAi.begin(), lists.pawnPotAi.end(), slot.name),
                      lists.pawnPotAi.end());
        }
    }
    // Eight different names in eight slots mean that no toy was drawn twice.
    EXPECT_EQ(distinct.size(), 8u);
    auto nick = std::find(lists.fakeUser.begin(), lists.fakeUser.end(), m->nickEn);
    ASSERT_NE(nick, lists.fakeUser.end());
    // fakeUser and fakeTtab are parallel lists: the entry at the drawn nickname's index must be
    // the one shown, so an opponent called by the third name carries the third value.
    EXPECT_EQ(m->ttabEn, lists.fakeTtab[nick - lists.fakeUser.begin()]);
    EXPECT_NE(std::find(lists.castlePotAi.begin(), lists.castlePotAi.end(), m->Sground),
              lists.castlePotAi.end());
    EXPECT_EQ(m->ScastleLv, 1);

    ASSERT_TRUE(runAll(
        {&red}, [&] { return red.world().activeScene() == "Zero"; }, 3));
    // The condition is checked once per step, so the measured two seconds can be slightly off,
    // which the tolerance absorbs.
    EXPECT_NEAR(red.world().time() - switchedAt, 2.0f, 0.1f);
    EXPECT_TRUE(red.record()) << "the match record is kept into the Zero game";
}

// 5000 and 2701 both fall in the silver grade, which runs from 2700 to 7799, while 9000 is golden.
// The golden player opens its room first, so a search that ignored grades would put red in there
// and fail the test.
TEST(Launcher, TwoPlayersOfOneGradePairAndHoldBothDecksInSlotOrder) {
    rooms::LocalHub hub;
    MatchClient golden(&hub, "golden", 1), red(&hub, "alice", 2), blue(&hub, "bob", 3);
    std::vector<MatchClient*> all{&golden, &red, &blue};
    golden.openMatching(9000);
    ASSERT_TRUE(runAll(
        all, [&] { return golden.launcher()->inRoom; }, 2));
    // Red must be in its room before blue starts, because the first one in becomes the red side.
    red.openMatching(5000);
    ASSERT_TRUE(runAll(
        all, [&] { return red.launcher()->inRoom; }, 2));
    blue.openMatching(2701, blueDeck);

    ASSERT_TRUE(runAll(
        all, [&] { return red.world().activeScene() == "Zero" && blue.world().activeScene() == "Zero"; },
        10));
    EXPECT_EQ(golden.record()->wPlayer, kRedSide) << "the golden player stays alone in its own room";
    EXPECT_TRUE(golden.record()->blueSlot.empty());

    // Builds blue's expected deck as openMatching does: the starter deck first, then the same
    // tweak.
    LobbyDeck bd = starterLobbyDeck("bob");
    blueDeck(bd);
    // Both phones must hold the same picture: red's deck in redSlot and blue's in blueSlot,
    // whichever side the phone plays. Only wPlayer differs between the two records.
    for (MatchClient* c : {&red, &blue}) {
        ToyMagazine* m = c->record();
        ASSERT_TRUE(m) << c->name;
        EXPECT_EQ(m->wPlayer, c == &red ? kRedSide : kBlueSide);
        EXPECT_EQ(names(m->redSlot), names(starterLobbyDeck("").slots)) << c->name;
        EXPECT_EQ(names(m->blueSlot), names(bd.slots)) << c->name;
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(m->blueSlot[k].level, bd.LV[k]);
            EXPECT_EQ(m->blueSlot[k].count, bd.CO[k]);
        }
        EXPECT_EQ(m->Fground, "HUMAN");
        EXPECT_EQ(m->FcastleLv, 1);
        EXPECT_EQ(m->Sground, "UNDEAD");
        EXPECT_EQ(m->ScastleLv, 4);
        EXPECT_FALSE(m->blueTeamAI);
    }
    // nickEn and ttabEn describe the opponent, so each record shows the other client's name and
    // its rating as text, while nickMn and userInfoIndate stay the player's own.
    EXPECT_EQ(red.record()->nickEn, "bob");
    EXPECT_EQ(red.record()->ttabEn, "2701");
    EXPECT_EQ(blue.record()->nickEn, "alice");
    EXPECT_EQ(blue.record()->ttabEn, "5000");
    EXPECT_EQ(red.record()->userInfoIndate, "info-alice");
    EXPECT_EQ(blue.record()->nickMn, "bob");
}

// Calls the receiving method directly with hand-made decks, so each check is reached without a
// second client.
TEST(Launcher, AForeignOrBrokenDeckIsDroppedAndLogged) {
    rooms::LocalHub hub;
    MatchClient red(&hub, "alice", 4);
    Launcher& l = red.openMatching(100);
    ASSERT_TRUE(runAll(
        {&red}, [&] { return l.inRoom; }, 2));
    ToyMagazine* m = red.record();
    const int me = red.room().localPlayer();
    // Any number other than the local player's stands for the other phone, and the local number
    // itself makes a message that pretends to come from there.
    const rooms::Sender other{me + 1}, self{me};
    // Only the first toy, its count and level, the race, the castle and the nickname vary. The
    // other seven slots hold fixed, valid values, so a refusal can be traced to the one argument
    // that was changed.
    auto send = [&](rooms::Sender from, std::string toy, int count, int level, std::string race,
                    std::string castle, std::string nick = "mallory") {
        l.GetSecondSlot(from, 100, nick, toy, "Eve", "Vudoz", "Davod", "Esteban", "Justin", "Farrell", "Baba",
                        count, 8, 7, 7, 3, 4, 4, 3, level, 1, 1, 1, 1, 1, 1, 1, race, castle);
    };
    // The first six calls each spoil one value: the toy, the count, the level, the race, the
    // castle and the nickname. The seventh carries a good deck but names the local player as its
    // sender.
    send(other, "Nobody", 5, 1, "HUMAN", "1");
    send(other, "Adam", 500, 1, "HUMAN", "1");
    send(other, "Adam", 5, 99, "HUMAN", "1");
    send(other, "Adam", 5, 1, "ELFLOCK", "1");
    send(other, "Adam", 5, 1, "HUMAN", "x");
    send(other, "Adam", 5, 1, "HUMAN", "1", "<b>mallory</b>");
    send(self, "Adam", 5, 1, "HUMAN", "1");
    EXPECT_TRUE(m->blueSlot.empty());
    // One logged error for each of the seven calls, so no deck is dropped silently or reported
    // twice.
    EXPECT_EQ(testing::errorsWith(red.world(), "GetSecondSlot"), 7);

    // An acknowledgement of a deck this client never sent counts for nothing.
    l.GetFirstArrive(other, true);
    EXPECT_FALSE(l.FsendInfo);

    // A good deck is still accepted after the refusals, and its castle text "2" arrives as the
    // number 2.
    send(other, "Adam", 5, 1, "HUMAN", "2");
    EXPECT_EQ(m->blueSlot.size(), 8u);
    EXPECT_EQ(m->ScastleLv, 2);
    send(other, "Zeki", 5, 1, "HUMAN", "3");
    EXPECT_EQ(m->blueSlot.size(), 8u) << "a repeat after the list is full is dropped";
    EXPECT_EQ(m->blueSlot[0].name, "Adam");
}

TEST(Launcher, AnOpponentWhoLeavesBeforeTheExchangeLeavesNoDeckBehind) {
    rooms::LocalHub hub(10); // slow delivery: the blue player is gone before its deck is acknowledged
    MatchClient red(&hub, "alice", 5), blue(&hub, "bob", 6);
    Launcher& l = red.openMatching(4000);
    ASSERT_TRUE(runAll(
        {&red, &blue}, [&] { return l.inRoom; }, 2));
    blue.openMatching(4000, blueDeck);
    // Once blue knows its side it has joined the room, yet the slow hub has not completed the
    // exchange. That is the gap in which it has to leave.
    ASSERT_TRUE(runAll(
        {&red, &blue}, [&] { return blue.record()->wPlayer == kBlueSide; }, 3));
    EXPECT_FALSE(blue.launcher()->BackButton->activeSelf());
    blue.room().disconnect();

    // Only red is stepped from here on, so blue's world stands still. The bound allows a full
    // waiting time plus two seconds.
    ASSERT_TRUE(runAll(
        {&red}, [&] { return red.record()->blueTeamAI; }, l.waitingTime + 2.f));
    ToyMagazine* m = red.record();
    ASSERT_EQ(m->blueSlot.size(), 8u);
    ComputerLists lists = defaultComputerLists();
    EXPECT_NE(std::find(lists.fakeUser.begin(), lists.fakeUser.end(), m->nickEn), lists.fakeUser.end());
    // "Charlie" is the first toy of blueDeck, so a leftover of the departed player's deck would
    // show in this slot.
    EXPECT_NE(m->blueSlot[0].name, "Charlie");
    EXPECT_NE(m->Sground, "") << "the computer's race, not the departed player's";
}

// A room service that turns every connection away (down, or refusing the player's sign-in), counting
// the tries.
class TurnedAway : public rooms::Transport {
  public:
    // Keeps references only, so the list and the world must both be alive whenever open is called.
    explicit TurnedAway(std::vector<float>& tries, const eng::World& world) : tries_(tries), world_(world) {}
    // Notes the time and arms a refusal, which the caller learns of at its next poll and not
    // inside this call.
    void open(const std::string&, const rooms::RelayPass&) override {
        tries_.push_back(world_.time());
        refused_ = true;
    }
    void send(rooms::Message&&, std::string&&) override {}
    void poll(std::vector<rooms::Message>& out) override {
        // Reading the flag also clears it, so one open yields a single Closed message however
        // often poll runs.
        if (!std::exchange(refused_, false)) return;
        rooms::Message m;
        m.kind = rooms::Kind::Closed;
        m.text = "closed by the room service: refused: no ticket";
        out.push_back(std::move(m));
    }
    // A refusal that was not yet polled is cancelled along with the connection.
    void close() override { refused_ = false; }

  private:
    std::vector<float>& tries_;
    const eng::World& world_;
    bool refused_ = false;
};

TEST(Launcher, AServiceThatTurnsThePlayerAwayIsTriedAgainAfterAPauseAndTheComputerStepsIn) {
    MatchClient red(nullptr, "turned-away", 9);
    std::vector<float> tries;
    // The client was built without a hub, and this transport has to be in place before the search
    // opens its first connection.
    red.room().setTransport(std::make_unique<TurnedAway>(tries, red.world()));
    Launcher& l = red.openMatching(900);
    ToyMagazine* m = red.record();
    ASSERT_TRUE(m);
    ASSERT_TRUE(runAll(
        {&red}, [&] { return m->blueTeamAI; }, l.waitingTime + 1.f));
    // With fewer than two tries the loop below would have no gap to check and would pass without
    // testing anything.
    ASSERT_GE(tries.size(), 2u);
    for (std::size_t i = 1; i < tries.size(); ++i)
        EXPECT_GE(tries[i] - tries[i - 1], l.retrySeconds - 0.05f) << "try " << i;
    // Guards against giving up early: with a wait of 20 seconds and a retry of 5, at least 3 tries
    // are needed. The subtraction is unsigned, so the wait must last at least one retry.
    EXPECT_GE(tries.size(), static_cast<std::size_t>(l.waitingTime / l.retrySeconds) - 1);
    EXPECT_FALSE(red.room().isConnected());
}

// Leaving has to clear everything the search set up: the record, the launcher, the connection, and
// the room on the hub, which goes with its only player.
TEST(Launcher, BackButtonLeavesTheSearchAndDropsTheRecord) {
    rooms::LocalHub hub;
    MatchClient red(&hub, "alice", 8);
    Launcher& l = red.openMatching(100);
    ASSERT_TRUE(runAll(
        {&red}, [&] { return l.inRoom; }, 2));
    ASSERT_TRUE(red.record());
    l.BackButton->getComponent<eng::Button>()->press();
    stepAll({&red}, 0.1f);
    EXPECT_FALSE(red.record());
    EXPECT_FALSE(red.launcher());
    EXPECT_FALSE(red.room().isConnected());
    EXPECT_EQ(hub.roomCount(), 0u);
}

} // namespace
} // namespace tt
