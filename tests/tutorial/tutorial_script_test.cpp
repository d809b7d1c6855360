// The tutorial's script on its own: the walk through the lobby and Zero game steps, what each step waits
// for, and the save rules (the castle level parse, when the end may save, which deck comes back after a
// crash).
#include <gtest/gtest.h>

#include <set>

#include "records/captions.h"
#include "tutorial/support/step_take.h"
#include "tutorial/tutorial_script.h"

namespace {

using namespace tt::tutorial;
using Input = TutorialScript::Input;

Input scriptInputFor(Wait w) {
    return w == Wait::Pointer ? Input::PointerTap : w == Wait::Status ? Input::StatusMet : Input::BubbleTap;
}

// Every step of every stage, in stage order.
std::vector<Step> allSteps() {
    std::vector<Step> all = lobbySteps();
    all.insert(all.end(), zeroSteps().begin(), zeroSteps().end());
    all.insert(all.end(), battleSteps().begin(), battleSteps().end());
    return all;
}

TEST(TutorialScript, EveryStepLeadsToAKnownStepAndTheWalkEndsOnce) {
    std::set<std::string_view> seen;
    for (const Step& s : allSteps()) {
        EXPECT_TRUE(seen.insert(s.name).second) << "two steps named " << s.name;
        if (s.wait != Wait::Nothing) {
            EXPECT_NE(findStep(s.next), nullptr) << s.name << " leads nowhere";
        }
        if (s.wait == Wait::Pointer) {
            EXPECT_FALSE(s.target.empty()) << s.name << " points at nothing";
        }
    }
    TutorialScript walk;
    int taken = 0;
    while (!walk.over() && taken < 100) {
        ASSERT_NE(walk.take(scriptInputFor(walk.step().wait)), nullptr) << walk.step().name;
        ++taken;
    }
    EXPECT_TRUE(walk.over());
    EXPECT_EQ(walk.step().name, "EndTutroial");
    EXPECT_EQ(static_cast<std::size_t>(taken), allSteps().size() - 1); // every step once, none skipped
}

TEST(TutorialScript, OnlyTheAwaitedInputMovesOn) {
    struct Case {
        std::string_view at;
        Input in;
        std::string_view after; // empty: the input is ignored
    };
    const Case cases[] = {
        {"start", Input::BubbleTap, "speach1"},
        {"start", Input::PointerTap, {}},
        {"speach4", Input::BubbleTap, {}},
        {"speach4", Input::PointerTap, "speach5"},
        {"toyPlace", Input::BubbleTap, {}},
        {"toyPlace", Input::StatusMet, "speach13"},
        {"speach12", Input::StatusMet, {}},
        {"speach23", Input::PointerTap, "moveToZero"},
        {"speach23", Input::BubbleTap, {}},
        {"moveToZero", Input::BubbleTap, "speach25"},
        // A mission waits for its turn's end only; taps on the hidden bubble or the pointer do nothing.
        {"zeroOne", Input::BubbleTap, {}},
        {"zeroOne", Input::PointerTap, {}},
        {"zeroOne", Input::StatusMet, "missionOneMet"},
        {"speach31", Input::BubbleTap, {}},
        {"speach31", Input::PointerTap, "speach32"},
        {"zeroTwo", Input::StatusMet, "missionTwoMet"},
        {"zeroZet", Input::BubbleTap, {}},
        {"zeroZet", Input::StatusMet, "luckyPickMet"},
        {"speach39", Input::BubbleTap, "moveToBattle"},
        {"EndTutroial", Input::BubbleTap, {}},
        {"EndTutroial", Input::PointerTap, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.at));
        TutorialScript walk;
        while (walk.step().name != c.at)
            ASSERT_NE(walk.take(scriptInputFor(walk.step().wait)), nullptr);
        tutorialtest::expectTake(walk, c.at, c.in, c.after);
    }
}

TEST(TutorialScript, TheRefillIsTheOnlyWaitWithTheBackdropOffAndTheFightIsTheTutorialsOwn) {
    const Step* empty = findStep("speach12");
    const Step* refill = findStep("toyPlace");
    const Step* fight = findStep("speach23");
    ASSERT_TRUE(empty && refill && fight);
    EXPECT_EQ(empty->effect, Effect::EmptyDeck);
    EXPECT_EQ(refill->wait, Wait::Status);
    EXPECT_EQ(refill->effect, Effect::StartRefill);
    EXPECT_FALSE(refill->bubbleShown);
    // The fight button's own behaviour (deck checks, the room search) does not run under the pointer.
    EXPECT_EQ(fight->touch, Touch::Own);
    EXPECT_EQ(findStep("speach6")->touch, Touch::RosterPop);
    EXPECT_EQ(findStep("speach23")->next, "moveToZero");
}

TEST(TutorialScript, TheZeroStageHidesTheBubbleDuringEachMissionAndOpensTheBackdropOnlyForTheLuckyPick) {
    for (const Step& s : zeroSteps()) {
        SCOPED_TRACE(std::string(s.name));
        const bool mission = s.name == "zeroOne" || s.name == "zeroTwo" || s.name == "zeroZet";
        EXPECT_EQ(s.wait == Wait::Status, mission);
        if (mission) {
            EXPECT_FALSE(s.bubbleShown);
            // The backdrop is see-through while the player plays the turn.
            EXPECT_EQ(s.backdrop, Backdrop::Hide);
        }
    }
    // The only pointer of the stage lies on the guess 2 and shares its click, so the guess is made.
    const Step* guess = findStep("speach31");
    ASSERT_TRUE(guess);
    EXPECT_EQ(guess->wait, Wait::Pointer);
    EXPECT_EQ(guess->touch, Touch::Shares);
    EXPECT_EQ(guess->target, "Canvas/DashBoard/pawbSlotPot/SecondBack");
    EXPECT_EQ(findStep("zeroZet")->effect, Effect::ZeroZet);
    EXPECT_EQ(findStep("moveToBattle")->effect, Effect::MoveToBattle);
}

TEST(TutorialScript, EveryShownTextHasBothLanguages) {
    for (const Step& s : allSteps()) {
        if (s.text < 0) continue;
        const std::string key = textKey(s.text);
        for (auto lang : {Vaultmere::Language::English, Vaultmere::Language::Korean})
            EXPECT_FALSE(Vaultmere::caption(key, lang).empty()) << key;
    }
}

TEST(TutorialSaveRules, TheCastleLevelParsesSafelyWithAFallback) {
    struct Case {
        std::string_view text;
        int want;
    };
    for (const Case& c : {Case{"3", 3}, Case{"", 7}, Case{"abc", 7}, Case{"-2", 7}, Case{"99999999999999", 7},
                          Case{" 4", 7}, Case{"4x", 7}}) {
        EXPECT_EQ(castleLevelOr(c.text, 7), c.want) << "'" << c.text << "'";
    }
    EXPECT_TRUE(knownRace("GOBLINE"));
    EXPECT_FALSE(knownRace("GOBLIN"));
    EXPECT_FALSE(knownRace(""));
}

TEST(TutorialSaveRules, TheEndSavesOnlyARecordReallyRead) {
    using S = Vaultmere::LoadStatus;
    EXPECT_TRUE(mayMarkDone(S::Loaded));
    for (S s : {S::Missing, S::Empty, S::Damaged, S::Unreadable})
        EXPECT_FALSE(mayMarkDone(s)) << static_cast<int>(s);
}

TEST(TutorialSaveRules, AKeptDeckComesBackOnlyOverAHalfRefilledOne) {
    const DeckNames kept = {"Adam", "Bell", "Cody", "Dory", "Baba", "Dino", "Ryan", "Grace"};
    DeckNames half = kept;
    half[5] = "";
    DeckNames fresh = {"Adam", "Bell", "Cody", "Dory", "Neal", "Yaro", "Ryan", "Grace"};
    EXPECT_EQ(deckToRestore(half, kept), kept);
    EXPECT_EQ(deckToRestore(DeckNames{}, kept), kept);
    // A whole new deck is the player's choice; nothing kept, or a partial keep, restores nothing.
    EXPECT_EQ(deckToRestore(fresh, kept), std::nullopt);
    EXPECT_EQ(deckToRestore(half, DeckNames{}), std::nullopt);
    EXPECT_EQ(deckToRestore(half, half), std::nullopt);
}

} // namespace
