// The parts of the Zero screen on one phone against the computer: the capsules, the lucky cards, the
// slot panel, the thumbs' touch zones, the quick chat and the start handshake.

#include "match/support/match_fixture.h"

#include <cmath>

#include "engine/testing.h"
#include "match/card_shuffle.h"
#include "match/lobby_deck.h"
#include "match/match_rules.h"
#include "match/match_ui.h"
#include "match/memory_of_t.h"
#include "match/poter.h"
#include "match/waiting_op.h"
#include "match/zero_chat.h"
#include "match/zero_hands.h"
#include "match/zero_m.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::MatchClient;
using testing::runAll;
using testing::stepAll;

// One phone in the Zero scene with a match record made by hand (red against the computer).
class ZeroParts : public ::testing::Test {
  protected:
    rooms::LocalHub hub;
    MatchClient c{&hub, "alice", 61};
    ToyMagazine* m = nullptr;

    // Call this before anything that uses m or zero(): m stays null until then, and zero()
    // dereferences the scene's ZeroM without a check. The record is complete before the scene
    // loads, so that components reading it at their start find both decks. The single step gives
    // them that first frame.
    void enter(bool tutorial = false) {
        m = &createToyMagazine(c.world());
        LobbyDeck d = starterLobbyDeck("alice");
        // Blue gets red's deck in reverse, so blue slot 2 holds d.slots[5]. A panel that took the
        // picture from the wrong side would then show another unit. The starter deck must have
        // eight entries in both slots and CO, because neither index is checked.
        for (int k = 0; k < 8; ++k) {
            m->redSlot.push_back({d.slots[k], 1, d.CO[k], 0});
            m->blueSlot.push_back({d.slots[7 - k], 1, d.CO[7 - k], 0});
        }
        m->wPlayer = kRedSide;
        m->blueTeamAI = true;
        m->Tutorial = tutorial;
        m->nickEn = "Pebble";
        m->ttabEn = "1240";
        c.world().loadScene("Zero");
        c.world().step(1.f / 60);
    }
    eng::World& w() { return c.world(); }
    ZeroM& zero() { return *w().findComponent<ZeroM>(); }
};

TEST_F(ZeroParts, ACapsuleSettlesOnceAndItsPendingCallsDieWithIt) {
    enter();
    eng::Object* capsule = w().instantiate("Load/Zero/Capsule", {0, 5, 0}, eng::Quat::identity());
    ASSERT_TRUE(capsule);
    capsule->setActive(true);
    w().step(1.f / 60);
    auto* spot = capsule->getComponent<ZeroRandomSpot>();
    ASSERT_TRUE(spot);
    eng::Object* pot = w().find("Pot/redPot/toyPot");
    eng::Object* ground = w().find("Ground");
    // Counts only puffs at the root of the scene, by their exact name; each match adds 1 because
    // the comparison converts to an int.
    auto puffs = [&] {
        int n = 0;
        for (eng::Object* r : w().roots())
            n += r->name() == "Puff(Clone)";
        return n;
    };
    // The collisions are fed in by hand, so their order is fixed: pot, bounce, ground. The second
    // pot contact must not add another puff.
    spot->collisionEnter(pot);
    spot->collisionEnter(pot); // a bounce
    EXPECT_EQ(puffs(), 1);
    spot->collisionEnter(ground); // settles at once
    // Three seconds let calls scheduled by the pot contact come due after the ground has already
    // settled the capsule. One that outlived its component would run in this stretch.
    stepAll({&c}, 3);
    EXPECT_FALSE(capsule->getComponent<ZeroRandomSpot>());
    EXPECT_FALSE(capsule->getComponent<eng::RigidBody>());
    EXPECT_EQ(capsule->tag(), "Pot");
    EXPECT_EQ(testing::errorsWith(w(), ""), 0);
}

TEST_F(ZeroParts, TheLuckyPickReportsTwoCardsOnceAndIgnoresRepeatsAndLateTouches) {
    enter();
    ZeroM& z = zero();
    auto* cs = w().findComponent<CardShuffle>(true);
    z.ZeroLuckyTimeAI();
    ASSERT_TRUE(cs->object().activeSelf());
    // Half a second in, the pick window is still closed, since timeStart has not been awaited yet.
    // If card 1 were accepted here, it would take the first place in checkOpenCard and the check
    // for 6 below would fail.
    stepAll({&c}, 0.5f);
    cs->openCard(cs->cards[1].get()); // before the pick window: ignored
    ASSERT_TRUE(runAll(
        {&c}, [&] { return cs->timeStart; }, 30));
    stepAll({&c}, 1);
    EXPECT_EQ(mui::textOf(cs->timer->findChild("Time")), "4") << "held at 5 while the last swaps settle";
    cs->openCard(cs->cards[6].get());
    cs->openCard(cs->cards[6].get()); // already open
    cs->openCard(cs->cards[0].get());
    cs->openCard(cs->cards[3].get()); // a third card
    // Picks are kept in the order of opening. Card 6 fills the first place and its repeat does not
    // take the second, so card 0 still fits; card 3 then finds both places taken.
    EXPECT_EQ(cs->checkOpenCard[0], 6);
    EXPECT_EQ(cs->checkOpenCard[1], 0);
    ASSERT_TRUE(runAll(
        {&c}, [&] { return !cs->object().activeSelf(); }, 10));
    // Card numbers are slot indexes: cards 6 and 0 grant slots 6 and 0 their own count, and the
    // other six slots stay at 0.
    const auto& red = m->redSlot;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(red[i].sumCount, (i == 6 || i == 0) ? red[i].count : 0) << i;
    // The computer's choice is random, so only its kind is checked: slots 0 to 3 are basic and 4
    // to 7 special. Picks of 2 and 5, for example, give one of each.
    int blueBasic = 0, blueSpecial = 0;
    for (int i = 0; i < 8; ++i)
        if (m->blueSlot[i].sumCount > 0) (i < 4 ? blueBasic : blueSpecial) += 1;
    EXPECT_EQ(blueBasic, 1) << "the computer opens one basic card";
    EXPECT_EQ(blueSpecial, 1) << "and one special card";
}

// The cards are touched where they are drawn: once the swaps settle, each lies on its own spot on the
// screen, not in the pile they were dealt from.
TEST_F(ZeroParts, TheShuffledCardsAreDrawnOnTheirSpotsApart) {
    enter();
    zero().ZeroLuckyTimeAI();
    auto* cs = w().findComponent<CardShuffle>(true);
    // Waiting for timeStart alone is not enough: the window opens while the last swaps are still
    // moving cards, and their rectangles would be read midway.
    ASSERT_TRUE(runAll(
        {&c}, [&] { return cs->timeStart && !cs->shuffling; }, 30));
    std::vector<eng::Vec2> at;
    for (int i = 0; i < 8; ++i) {
        // A card counts as placed when its rectangle contains the centre of some spot, so a small
        // offset is tolerated. Two cards on one spot would both pass this, which is why the
        // distance to the earlier cards is checked as well. With cards 100 wide, centres must be
        // more than 50 apart.
        const eng::Rect card = eng::screenRectOf(*cs->cards[i]);
        bool onASpot = false;
        for (int k = 0; k < 8; ++k)
            onASpot = onASpot || card.contains(eng::screenRectOf(*cs->spot[k]).center());
        EXPECT_TRUE(onASpot) << "card " << i << " is drawn off every spot";
        for (const eng::Vec2& other : at)
            EXPECT_GT(std::hypot(card.center().x - other.x, card.center().y - other.y), card.w / 2)
                << "card " << i << " is drawn over another";
        at.push_back(card.center());
    }
}

TEST_F(ZeroParts, NoCardOpenedGrantsNothing) {
    enter();
    zero().ZeroLuckyTimeAI();
    auto* cs = w().findComponent<CardShuffle>(true);
    ASSERT_TRUE(runAll(
        {&c}, [&] { return cs->timeStart; }, 30));
    // Nothing is touched after the window opens, so the cards can only disappear because the pick
    // ran out of time.
    ASSERT_TRUE(runAll(
        {&c}, [&] { return !cs->object().activeSelf(); }, 10));
    // Card 0 is a real pick that is stored as 0, so an empty place needs its own mark, kNoPick.
    EXPECT_EQ(cs->checkOpenCard[0], kNoPick);
    EXPECT_EQ(cs->checkOpenCard[1], kNoPick);
    for (const auto& p : m->redSlot)
        EXPECT_EQ(p.sumCount, 0);
}

TEST_F(ZeroParts, ThePanelShowsTheOpponentsSlotsOfTheSum) {
    enter();
    MemoryOfT& p = *w().findComponent<MemoryOfT>();
    w().step(1.f / 60);
    EXPECT_EQ(mui::textOf(p.nickEn.get()), "Pebble");
    EXPECT_EQ(mui::textOf(p.TurnNum.get()), "5");
    // Sum 3 selects the basic slot 3 - 1 = 2 and the special slot 2 + 4 = 6.
    p.ChangedStatue(3);
    EXPECT_FALSE(p.enPawnZeroBack->activeSelf());
    EXPECT_EQ(mui::spriteOf(p.EnPawnSlot.get()), "Common_Toy/SquarePic/" + m->blueSlot[2].name);
    EXPECT_EQ(mui::spriteOf(p.EnStarSlot.get()), "Common_Toy/SquarePic/" + m->blueSlot[6].name);
    EXPECT_EQ(mui::textOf(p.MStarSlotCount.get()), std::to_string(m->redSlot[6].count));
    EXPECT_EQ(mui::spriteOf(p.mnPawnMark.get()), "Texture/finger_count_3");
    // Sum 0 belongs to no slot: the cover comes up and the count reads 0, while the picture from
    // sum 3 remains.
    p.ChangedStatue(0);
    EXPECT_TRUE(p.enPawnZeroBack->activeSelf());
    EXPECT_EQ(mui::textOf(p.EnPawnSlotCount.get()), "0");
    EXPECT_EQ(mui::spriteOf(p.EnPawnSlot.get()), "Common_Toy/SquarePic/" + m->blueSlot[2].name)
        << "the picture stays beneath the cover";
    // TurnNum shows the turns that are left: 5 at the start, and 5 - 5 = 0 at turn five.
    p.checkTurn(5);
    EXPECT_EQ(mui::textOf(p.TurnNum.get()), "0");
}

TEST_F(ZeroParts, AFingerMovesTheThumbsOfItsZone) {
    enter();
    ZeroM& z = zero();
    // Reads the hand's animation flag, which is checked apart from the thumb value because the two
    // do not change at the same moment.
    auto fist = [&](eng::ObjectRef& t) { return mui::getBool(t.get(), "Fist"); };
    struct Case {
        float x;
        bool left, right;
    } cases[] = {{0.5f, true, true}, {0.2f, true, false}, {0.8f, false, true}};
    int id = 1;
    for (const Case& k : cases) {
        auto& in = w().input();
        in.beginTouch(id, {k.x * 1080, 300});
        // The thumb value changes only when the movement ends, so a much shorter wait would still
        // read the old one. A lowered thumb is 0 and a raised one 1.
        stepAll({&c}, 0.5f);
        EXPECT_EQ(fist(z.lThumbRed), k.left) << k.x;
        EXPECT_EQ(fist(z.rThumbRed), k.right) << k.x;
        EXPECT_EQ(z.leftThumbRed, k.left ? 0 : 1) << "the value follows at the end of the movement";
        EXPECT_EQ(z.rightThumbRed, k.right ? 0 : 1);
        // Lifting the finger and waiting again brings both thumbs back up, so each case starts
        // from the same pose, with a new finger id.
        in.endTouch(id++);
        stepAll({&c}, 0.5f);
        EXPECT_FALSE(fist(z.lThumbRed));
        EXPECT_FALSE(fist(z.rThumbRed));
    }
    // The computer moves the blue thumbs; touches leave them alone.
    EXPECT_TRUE(z.rThumbBlue->getComponent<RightHandMAI>()->movedByAi);
}

TEST_F(ZeroParts, ChatShowsOwnPopUpsAndKeepsTheMuteInTheRecord) {
    enter();
    ZeroChat& chat = *w().findComponent<ZeroChat>();
    chat.Imot(3);
    EXPECT_TRUE(chat.MyImot->activeSelf());
    EXPECT_EQ(mui::spriteOf(chat.MyImot.get()), emoteSprite(3));
    chat.ChatX();
    EXPECT_TRUE(m->ChatNo);
    EXPECT_TRUE(chat.ChatNoMark->activeSelf());
    chat.Bubbl(1);
    EXPECT_EQ(mui::textOf(chat.MyBubble->findChild("Image/Text")), chat.bubbleString[1])
        << "muted still sends";
    // The friend's calls are made directly with an invented sender, as if they had arrived from
    // the other phone.
    const rooms::Sender other{99};
    // ChatX is pressed again to undo the mute, so the next two calls are refused for their index
    // alone: one past the end, and one below zero.
    chat.ChatX();
    chat.FriendsImot(other, kEmoteCount); // out of range
    chat.FriendsBub(other, -1);
    EXPECT_FALSE(chat.FriendImot->activeSelf());
    EXPECT_EQ(testing::errorsWith(w(), "dropped"), 2);
    chat.FriendsBub(other, 2);
    EXPECT_TRUE(chat.FriendBubble->activeSelf());
}

TEST_F(ZeroParts, AgainstTheComputerTheGameStartsThreeSecondsAfterTheScene) {
    enter();
    ZeroM& z = zero();
    // With the step made in enter(), about 2.92 seconds have passed, just short of the start. The
    // next 1.3 bring it to about 4.2, enough for the first turn to be called.
    stepAll({&c}, 2.9f);
    EXPECT_FALSE(z.GameReady);
    EXPECT_EQ(z.turn, 0);
    stepAll({&c}, 1.3f);
    EXPECT_EQ(z.turn, 1);
    EXPECT_FALSE(w().findComponent<WaitingOp>());
}

TEST_F(ZeroParts, InTheTutorialTheHandshakeRemovesItselfAndStartsNothing) {
    enter(true);
    // Five seconds is well past the three after which a normal game against the computer starts,
    // so turn 0 here means that no start is coming.
    stepAll({&c}, 5);
    EXPECT_FALSE(w().findComponent<WaitingOp>());
    EXPECT_EQ(zero().turn, 0);
    EXPECT_FALSE(zero().lThumbRed->getComponent<LeftHandMAI>()->isEnabled()) << "the tutorial enables red";
    // The opponent's thumbs are the tutorial's: no touch control, so a finger lowers none of them.
    EXPECT_FALSE(zero().lThumbBlue->getComponent<LeftHandMAI>()->isEnabled());
    EXPECT_FALSE(zero().rThumbBlue->getComponent<RightHandMAI>()->isEnabled());
    // The test stands in for the tutorial and enables red's touch control; blue's stays disabled.
    zero().lThumbRed->getComponent<LeftHandMAI>()->setEnabled(true);
    zero().rThumbRed->getComponent<RightHandMAI>()->setEnabled(true);
    const float width = static_cast<float>(w().options().screenWidth);
    w().input().beginTouch(1, {0.5f * width, 400});
    stepAll({&c}, 1);
    // Each thumb is 0 or 1, so a sum of 0 means both are down, and blue's sum of 2 means both are
    // still up.
    EXPECT_EQ(zero().leftThumbRed + zero().rightThumbRed, 0) << "the finger lowers the player's thumbs";
    EXPECT_EQ(zero().leftThumbBlue + zero().rightThumbBlue, 2) << "the finger moved the opponent's thumbs";
    w().input().endTouch(1);
}

TEST_F(ZeroParts, InATutorialMatchWithoutItsTutorialTheZeroGameGoesOnAfterEachDrop) {
    enter(true);
    // Started by hand, because the handshake starts nothing in a tutorial match.
    zero().StartZero();
    // No tutorial takes the pot's hand-off: the game's own end of the turn follows, and the next turn.
    ASSERT_TRUE(w().runUntil([&] { return zero().turn == 2; }, 20));
    // Reaching turn 2 shows that the first turn ended; the warning shows that it ended through the
    // game's own fallback.
    bool warned = false;
    for (const std::string& line : eng::testkit::logMessages(w(), eng::LogKind::Warning))
        warned = warned || line.find("no tutorial takes the end of the drop") != std::string::npos;
    EXPECT_TRUE(warned);
}

} // namespace
} // namespace tt
