// The toy previews in a small host popup driven by taps: each story's ordered steps over several loops
// (banners, blows with their values, falls, tombs, the rise, the replay time), a stable object and
// pending-call count from loop to loop, finite transforms every frame, a hide and show that starts
// the story over, and a close that leaves nothing behind.
#include "previews/support/preview_host.h"

#include "previews/preview_stage.h"
#include "previews/skill_preview.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The words these previews tell their stories with.
const std::vector<std::string> kToyWords = {"banner", "hit",    "death",   "tomb",  "revive", "smash",
                                            "block",  "arrow",  "arrive",  "reset", "heal",   "power",
                                            "root",   "notice", "convert", "arc"};

// The popup of the shared preview fixture, telling the stories of these previews with their own words.
struct ToyHost : previewtest::Host {
    // Hands kToyWords to Host, whose story() then keeps just the journal lines that open with one
    // of them. story() adds a line once for each word it matches, so no word may be the beginning
    // of another, or a line would be told twice. A new kind of line needs its word in kToyWords
    // before a table below can expect it.
    explicit ToyHost(const std::string& toy) : previewtest::Host(toy, kToyWords) {}
};
using previewtest::LoopCase;

// Deriving from ToyHost as well as the gtest fixture lets a test body use w, preview and story()
// directly and pass *this to the helpers that take a Host&. The constructor already opens the
// "Gili" preview, so each test begins with a new world and a story at its start.
struct HostPopup : ::testing::Test, ToyHost {
    HostPopup() : ToyHost("Gili") {}
    // The check sits here and not in the constructor because a fatal failure in SetUp makes gtest
    // skip the test body, which would otherwise run on a preview that isn't open.
    void SetUp() override { ASSERT_TRUE(preview.isOpen()); }
};

// One loop of "Gili", 19 lines compared word for word and in order. Gili1 falls to one blow of
// 120, leaves a tomb and is revived with 70; the tomb of Gili2 is smashed instead, so it stays
// down. Enemy1 falls at the third blow of 40. The closing "reset" is what runLoops counts loops
// by, so every loop in these tables must end with it, and hold it just once.
const std::vector<std::string> kOneLoop = {
    "banner blue 1",   "hit Gili1 -120", "death Gili1",    "banner red 2",  "hit Enemy1 -40",
    "tomb Gili1",      "banner blue 3",  "hit Gili2 -120", "death Gili2",   "banner red 4",
    "revive Gili1 70", "tomb Gili2",     "hit Enemy1 -40", "banner blue 5", "smash Tomb2",
    "banner red 6",    "hit Enemy1 -40", "death Enemy1",   "reset",
};

// One loop of every toy preview.
const std::vector<LoopCase>& loopCases() {
    // The last number of a case is how many seconds shorter the first loop is than the second,
    // held to within 0.05. With 0.5, a first reset at 20 s wants the second at 40.5 s. The values
    // in the lines follow the story: in "Poco" each fall doubles the power of those left, 120,
    // 240, 480, then 960, and the later blows of 480 and 960 match it.
    static const std::vector<LoopCase> cases = {
        {"Gili", kOneLoop, 0.5f},
        {"Rania",
         {"banner red 1", "arrow Enemy1", "hit Enemy1 -30", "arrow Enemy1", "hit Enemy1 -30", "arrow Enemy2",
          "hit Enemy2 -30", "banner blue 2", "arrive Enemy2", "hit Rania -40", "banner red 3", "arrow Enemy2",
          "hit Enemy2 -30", "death Enemy2", "reset"},
         0.5f},
        {"Walter",
         {"banner red 1", "hit Enemy1 -40", "hit Enemy1 -40", "hit Enemy2 -40", "banner blue 2",
          "hit Walter -30", "banner red 3", "hit Enemy2 -40", "death Enemy2", "reset"},
         0.5f},
        {"Zaza",
         {"banner blue 1", "block Zaza", "banner red 2", "hit Enemy1 -30", "banner blue 3", "hit Zaza -40",
          "banner red 4", "hit Enemy1 -30", "death Enemy1", "reset"},
         0.f},
        {"Vudoz",
         {"banner red 1", "arrive Vudoz1", "arrive Vudoz2", "arrive Vudoz3", "arrive Vudoz4", "arrive Vudoz5",
          "arrive Vudoz1", "arrive Vudoz2", "arrive Vudoz3", "hit Enemy1 -30", "hit Enemy1 -30",
          "hit Enemy1 -30", "hit Enemy1 -30", "hit Enemy1 -30", "death Enemy1", "reset"},
         0.5f},
        {"Adam",
         {"banner blue 1", "arrive Charlie", "hit AdamHouse -40", "banner red 2", "hit Charlie -35",
          "banner blue 3", "hit AdamHouse -40", "death AdamHouse", "banner red 4", "hit Charlie -35",
          "death Charlie", "reset"},
         1.f},
        {"Charlie",
         {"banner red 1", "hit Charlie -30", "notice counterattack", "hit Enemy1 -30", "banner red 2",
          "hit Enemy1 -30", "banner blue 3", "hit Charlie -30", "notice counterattack", "hit Enemy1 -30",
          "death Enemy1", "reset"},
         0.f},
        {"Poco",
         {"banner red 1",    "hit Enemy1 -60",
          "hit Enemy1 -60",  "hit Enemy1 -60",
          "banner blue 2",   "hit Poco1 -150",
          "death Poco1",     "power Poco2 120",
          "power Poco3 120", "power Poco4 120",
          "banner red 3",    "hit Enemy1 -120",
          "death Enemy1",    "banner blue 4",
          "hit Poco3 -150",  "death Poco3",
          "power Poco2 240", "power Poco4 240",
          "hit Poco4 -150",  "death Poco4",
          "power Poco2 480", "banner red 5",
          "hit Enemy3 -60",  "hit Enemy2 -480",
          "death Enemy2",    "banner blue 6",
          "hit Poco5 -150",  "death Poco5",
          "power Poco2 960", "banner red 7",
          "arrive Poco2",    "hit Enemy3 -960",
          "death Enemy3",    "reset"},
         0.f},
        {"Davod",
         {"banner red 1", "arrow Enemy1", "arrow Enemy1", "hit Enemy1 -25", "arrow Enemy1", "hit Enemy1 -25",
          "hit Enemy1 -25", "banner blue 2", "arrive Enemy1", "hit Davod2 -80", "death Davod2",
          "banner red 3", "arrow Enemy1", "hit Enemy1 -25", "death Enemy1", "reset"},
         0.5f},
        {"Eve",
         {"banner red 1",         "hit Enemy -10",        "root Enemy 1",        "notice MoveEnergyUp",
          "hit Enemy -10",        "root Enemy 2",         "notice MoveEnergyUp", "hit Enemy -10",
          "root Enemy 3",         "notice MoveEnergyUp",  "hit Enemy -10",       "root Enemy 4",
          "notice MoveEnergyUp",  "hit Enemy -10",        "root Enemy 5",        "notice MoveEnergyUp",
          "banner blue 2",        "hit Eve1 -30",         "hit Eve2 -30",        "hit Eve3 -30",
          "hit Eve4 -30",         "hit Eve5 -30",         "banner red 3",        "arrow Enemy",
          "arrow Enemy",          "hit Enemy -30",        "arrow Enemy",         "hit Enemy -30",
          "arrow Enemy",          "hit Enemy -30",        "hit Enemy -30",       "banner blue 4",
          "notice sortageEnergy", "notice sortageEnergy", "banner red 4",        "arrow Enemy",
          "arrow Enemy",          "hit Enemy -30",        "arrow Enemy",         "hit Enemy -30",
          "arrow Enemy",          "hit Enemy -30",        "death Enemy",         "reset"},
         0.f},
        {"Jerome",
         {"banner blue 1",     "hit Jerome1 -120", "death Jerome1",  "banner red 2",
          "arrow Enemy1",      "hit Enemy1 -40",   "banner blue 3",  "tomb Jerome1",
          "arrive Enemy1",     "hit Jerome2 -120", "death Jerome2",  "banner red 4",
          "revive Jerome1 70", "arrow Enemy1",     "hit Enemy1 -40", "tomb Jerome2",
          "banner blue 5",     "smash Tomb2",      "banner red 6",   "arrow Enemy1",
          "hit Enemy1 -40",    "death Enemy1",     "reset"},
         0.5f},
        {"Murphy",
         {"banner red 1", "hit Enemy0 -60", "hit Enemy1 -60", "death Enemy1", "hit Enemy2 -60",
          "hit Enemy3 -60", "death Enemy3", "hit Enemy4 -60", "hit Enemy5 -60", "reset"},
         0.5f},
        {"Rex",
         {"banner blue 1", "hit Vudoz4 -100", "hit Vudoz1 -100", "hit Vudoz3 -100", "hit Vudoz1 -100",
          "banner red 2", "arrive Vudoz2", "arrive Vudoz4", "hit Enemy1 -100", "hit Enemy2 -60",
          "hit Enemy3 -60", "hit Enemy4 -60", "banner blue 3", "heal Vudoz2 300", "heal Vudoz3 300",
          "heal Vudoz5 300", "reset"},
         0.5f},
        {"Umberto",
         {"banner red 1", "hit Enemy5 -30", "arc Enemy6 Enemy5", "hit Enemy6 -30", "arc Enemy4 Enemy5",
          "hit Enemy4 -30", "arc Enemy1 Enemy4", "hit Enemy1 -30", "arc Enemy3 Enemy1", "hit Enemy3 -30",
          "arc Enemy2 Enemy3", "hit Enemy2 -30", "banner blue 2", "hit Umberto -20", "banner red 3",
          "hit Enemy0 -30", "reset"},
         0.f},
        {"Waldo",
         {"banner red 1", "banner blue 2", "convert Enemy1", "convert Enemy2", "convert Enemy3",
          "hit Enemy2 -30", "banner red 3", "hit Enemy4 -30", "hit Enemy4 -30", "hit Enemy4 -30",
          "death Enemy4", "reset"},
         0.f},
    };
    // The table is static, so the reference that caseOf returns into it stays valid for the whole
    // test.
    return cases;
}

// The parameter is the toy's name, not its LoopCase; the test looks the case up again by that
// name.
class EachToyPreview : public ::testing::TestWithParam<std::string> {};

TEST_P(EachToyPreview, RepeatsStepForStepWithTheSameCountsAndTime) {
    // The name comes from this same table, so caseOf, which doesn't check for a miss, always finds
    // it. The words must be passed along: the default ones lack "heal", "power", "root", "convert"
    // and "arc", and without them lines such as "heal Vudoz2 300" would drop out of the story and
    // the comparison would fail. The default of four loops makes 76 expected lines for "Gili".
    previewtest::expectRepeatingStory(previewtest::caseOf(loopCases(), GetParam()), kToyWords);
}

// toyName turns the parameter into the test's suffix. gtest wants suffixes that are unique and
// made of letters, digits or underscores, so a toy can have just one row in the table.
INSTANTIATE_TEST_SUITE_P(ToyPreviews, EachToyPreview, ::testing::ValuesIn(previewtest::toysOf(loopCases())),
                         previewtest::toyName);

TEST_F(HostPopup, ClosingWithATapLeavesNoObjectOrPendingCall) {
    // Mid-story: banners in the window, a tomb up, steps scheduled.
    w.runFor(9);
    // Without this the check after the close would prove little, since a story with nothing
    // scheduled has the base call count anyway.
    ASSERT_GT(w.pendingCallCount(), baseCalls);
    // The base counts were taken after the popup and its buttons were made but before the preview
    // opened, so the popup may stay while all that the preview added must be gone.
    previewtest::expectClosedByATap(*this);
}

TEST_F(HostPopup, HiddenAndShownAgainTheStoryStartsOver) {
    // Stops at the third line of the loop. The test for an empty story comes first because back()
    // on an empty vector is undefined.
    ASSERT_TRUE(w.runUntil([&] { return !story().empty() && story().back() == "death Gili1"; }, 10));
    // The head passed below leaves out the closing "reset": expectStartsOver finds the reset that
    // follows the show and compares the 18 lines after it, which must all play within its 60
    // seconds.
    previewtest::expectHiddenQuiet(*this);
    // From the fresh start after the show: the whole story once more, from the first banner.
    previewtest::expectStartsOver(*this, {kOneLoop.begin(), kOneLoop.end() - 1});
}

TEST(ToyPreviews, EveryPreviewStartsOverWhenShownAgainAndClosesByATap) {
    // The stories of the scripted previews are pinned in story_preview_test.cpp (the rooks and the
    // first bishops) and scene_story_test.cpp (the queens, the other bishops and the knights).
    std::vector<std::string> covered = {"Baba",    "Dino",    "Farrell",   "James",   "Rudy",    "Vincent",
                                        "Wallace", "Baxter",  "Jefferson", "Ryan",    "Bianca",  "Edgar",
                                        "Grace",   "Sabrina", "Neal",      "Yaro",    "Rudolph", "Tailor",
                                        "Justin",  "Mattew",  "Nero",      "Esteban", "Hunter"};
    // The 15 toys of the table join the 23 names listed above.
    for (const LoopCase& c : loopCases())
        covered.emplace_back(c.toy);
    // Sorting both sides makes the order of registration irrelevant. Comparing whole vectors fails
    // for a preview that has no pinned story, for a pinned name that has no preview, and for a
    // name listed twice.
    std::vector<std::string> toys = tt::previewToys();
    std::sort(toys.begin(), toys.end());
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(toys, covered) << "every toy with a preview has its story pinned";

    for (const LoopCase& c : loopCases()) {
        SCOPED_TRACE(c.toy);
        // A new host for each toy gives it its own world, base counts and journal, so nothing
        // carries over from the toy before.
        ToyHost h(c.toy);
        // Into the story: a third of its telling lines have played.
        const size_t into = c.loop.size() / 3;
        // A third is rounded down: 19 lines give 6, 34 give 11. The test is "at least" because one
        // step may add several lines. A timeout here ends the whole test, so the toys after it
        // aren't tried.
        ASSERT_TRUE(h.w.runUntil([&] { return h.story().size() >= into; }, 60));
        previewtest::expectHiddenQuiet(h);
        previewtest::expectStartsOver(h, {c.loop.begin(), c.loop.begin() + long(into)});
        // Closing comes last because Host opens the preview just once, in its constructor; the
        // Show button can't open it again.
        previewtest::expectClosedByATap(h);
    }
}

TEST_F(HostPopup, ThePreviewCameraIsNeverTheLobbysMainCamera) {
    // Lets the open stage play for a second, so the lookup below happens with the preview running.
    w.runFor(1);
    // The lobby here has no camera of its own: taps and lookups find none rather than the stage's.
    EXPECT_EQ(eng::Camera::main(w), nullptr);
    // Added after the preview opened, so the lookup must pick the lobby's camera even though it is
    // the newer one.
    eng::Object& lobbyCam = w.createObject("Main Camera");
    eng::Camera& c = lobbyCam.addComponent<eng::Camera>();
    EXPECT_EQ(eng::Camera::main(w), &c);
}

// Goes without Host, as no popup buttons are needed. An unknown name gives a handle that isn't
// open and leaves the window without children, and close() can still be called on that handle.
TEST(SkillPreviews, AToyWithoutAPreviewOpensNothing) {
    eng::World w;
    eng::Object& window = previewtest::previewWindow(w);
    tt::SkillPreview p = tt::openSkillPreview(w, window, "Nobody");
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(window.childCount(), 0);
    p.close(); // harmless
}

} // namespace
