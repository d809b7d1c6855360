// The queen, second bishop and knight previews in the host popup: each story's ordered steps over
// four loops; then every toy of the toy chart in its popup: a preview that loops alike, stays steady,
// starts over when shown again and closes by a tap. And the safeguards of these stories: a glow never
// lit puts nothing out, stray hit frames add no replay, leaps stay finite, changed damage comes back.
#include "previews/bishop_two_cams.h"
#include "previews/knight_cams.h"
#include "previews/preview_stage.h"
#include "previews/queen_cams.h"
#include "previews/skill_preview.h"
#include "previews/support/preview_host.h"

#include "cards/roster_hooks.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "previews/toy_preview_slot.h"
#include "records/toys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using previewtest::count;
using previewtest::Host;
using previewtest::LoopCase;

// The words these stories are told with: the frame's lines and the toys' own moments.
std::vector<std::string> words() {
    std::vector<std::string> w = Host::defaultWords();
    for (const char* extra : {"glow", "disguise", "heal", "poison", "leap", "home", "lunge", "image", "fire",
                              "bite", "pack", "dog"})
        w.emplace_back(extra);
    return w;
}

// One loop of each story, as its turns chain it. Among what they pin down: Bianca's pawns glow at the
// ends of walks with their damage doubled each time (Vudoz1 ends at four times), and the first glow goes
// as she sets off again; Edgar is disguised by every enemy blow, with the blue 7/8 and red 13/14 pairs;
// Grace's six shots leave together; Sabrina's arrow fells two and then three in its line; Neal's slash
// hits Enemy0 to Enemy4 only; Yaro's doses hurt 0, 60 and 120; Rudolph's tomb is shot and he rises with
// 56 of 80; Tailor heals in every turn from the second; Nero chains his turn-3 leap; Esteban's burning
// tiles hurt 20 only who stands on them; Hunter's pack meets three attacks with 3, 2 and 1 dogs.
const std::vector<LoopCase>& stories() {
    static const std::vector<LoopCase> cases = {
        {"Bianca",
         {"banner red 1",
          "hit Enemy1 -30",
          "hit Enemy2 -30",
          "banner blue 2",
          "hit Vudoz1 -20",
          "hit Vudoz2 -20",
          "banner red 3",
          "footprints Bianca 8",
          "arrive Bianca",
          "notice AttackPlus",
          "glow Vudoz1 60",
          "hit Enemy1 -60",
          "death Enemy1",
          "hit Enemy2 -30",
          "banner blue 4",
          "hit Vudoz2 -20",
          "banner red 5",
          "footprints Bianca 7",
          "glow off Vudoz1",
          "arrive Bianca",
          "notice AttackPlus",
          "glow Vudoz2 60",
          "footprints Vudoz1 3",
          "arrive Vudoz1",
          "notice AttackPlus",
          "glow Vudoz1 120",
          "hit Enemy2 -60",
          "death Enemy2",
          "glow off Vudoz1",
          "glow off Vudoz2",
          "reset"},
         -0.5f},
        {"Edgar",
         {"banner blue 1",  "hit Edgar -20",  "disguise on",    "banner red 2",   "hit Enemy1 -30",
          "banner blue 3",  "banner red 4",   "hit Enemy1 -30", "disguise off",   "banner blue 5",
          "hit Edgar -20",  "disguise on",    "banner red 6",   "hit Enemy1 -30", "banner blue 7",
          "hit Enemy1 -30", "death Enemy1",   "banner blue 8",  "disguise off",   "banner red 9",
          "hit Enemy2 -30", "banner blue 10", "hit Edgar -20",  "disguise on",    "banner red 11",
          "hit Enemy2 -30", "banner blue 12", "banner red 13",  "hit Enemy2 -30", "disguise off",
          "banner red 14",  "hit Enemy2 -30", "death Enemy2",   "reset"},
         0.0f},
        {"Grace",
         {"banner red 1",   "arrow Enemy1",        "arrow Enemy2",   "arrow Enemy3",   "arrow Enemy4",
          "arrow Enemy5",   "arrow Enemy6",        "hit Enemy1 -40", "hit Enemy2 -40", "hit Enemy3 -40",
          "hit Enemy4 -40", "hit Enemy5 -40",      "hit Enemy6 -40", "banner blue 2",  "footprints Enemy0 3",
          "arrive Enemy0",  "footprints Enemy0 3", "arrive Enemy0",  "banner red 3",   "arrow Enemy0",
          "hit Enemy0 -40", "death Enemy0",        "reset"},
         0.5f},
        {"Sabrina",
         {"banner red 1",    "hit Enemy4 -40",
          "death Enemy4",    "hit Enemy5 -40",
          "death Enemy5",    "banner blue 2",
          "arrow Sabrina",   "arrow Sabrina",
          "arrow Sabrina",   "hit Sabrina -15",
          "hit Sabrina -15", "hit Sabrina -15",
          "banner red 3",    "footprints Sabrina 8",
          "arrive Sabrina",  "hit Enemy1 -40",
          "death Enemy1",    "hit Enemy2 -40",
          "death Enemy2",    "hit Enemy3 -40",
          "death Enemy3",    "reset"},
         0.0f},
        {"Neal",
         {"banner red 1",   "hit Enemy5 -30", "banner blue 2",
          "hit Neal -25",   "hit Neal -25",   "notice AttackPlus",
          "rage Neal",      "banner red 3",   "footprints Neal 4",
          "arrive Neal",    "hit Enemy0 -60", "death Enemy0",
          "hit Enemy1 -60", "death Enemy1",   "hit Enemy2 -60",
          "death Enemy2",   "hit Enemy3 -60", "death Enemy3",
          "hit Enemy4 -60", "death Enemy4",   "reset"},
         0.2f},
        {"Yaro",
         {"banner blue 1",
          "hit Yaro -10",
          "hit Yaro -10",
          "hit Yaro -10",
          "hit Yaro -10",
          "banner red 2",
          "poison Enemy1 1",
          "poison Enemy2 1",
          "poison Enemy3 1",
          "poison Enemy4 1",
          "hit Enemy1 -30",
          "banner blue 3",
          "poison Enemy1 2",
          "poison Enemy2 2",
          "poison Enemy3 2",
          "poison Enemy4 2",
          "hit Enemy1 -60",
          "hit Enemy2 -60",
          "hit Enemy3 -60",
          "hit Enemy4 -60",
          "hit Yaro -10",
          "hit Yaro -10",
          "hit Yaro -10",
          "banner red 4",
          "poison Enemy1 3",
          "poison Enemy2 3",
          "poison Enemy3 3",
          "poison Enemy4 3",
          "hit Enemy1 -120",
          "death Enemy1",
          "hit Enemy2 -120",
          "death Enemy2",
          "hit Enemy3 -120",
          "death Enemy3",
          "hit Enemy4 -120",
          "death Enemy4",
          "reset"},
         0.5f},
        {"Rudolph",
         {"banner blue 1",       "arrow Rudolph",
          "arrow Rudolph",       "hit Rudolph -10",
          "arrow Rudolph",       "hit Rudolph -10",
          "arrow Rudolph",       "hit Rudolph -10",
          "arrow Rudolph",       "hit Rudolph -10",
          "arrow Rudolph",       "hit Rudolph -10",
          "arrow Rudolph",       "hit Rudolph -10",
          "hit Rudolph -10",     "banner red 2",
          "leap Rudolph Enemy2", "hit Enemy1 -60",
          "death Enemy1",        "hit Enemy2 -60",
          "death Enemy2",        "hit Enemy3 -60",
          "death Enemy3",        "hit Enemy4 -60",
          "death Enemy4",        "hit Enemy5 -60",
          "death Enemy5",        "hit Enemy6 -60",
          "death Enemy6",        "home Rudolph",
          "banner blue 3",       "arrow Rudolph",
          "hit Rudolph -10",     "death Rudolph",
          "banner red 4",        "tomb Rudolph",
          "banner blue 5",       "arrow tomb",
          "tomb shot",           "banner red 6",
          "revive Rudolph 56",   "leap Rudolph Enemy7",
          "hit Enemy7 -60",      "death Enemy7",
          "home Rudolph",        "reset"},
         0.0f},
        {"Tailor",
         {"banner blue 1", "hit Vudoz1 -20",      "hit Vudoz2 -20",  "hit Vudoz3 -20", "hit Vudoz4 -20",
          "banner red 2",  "arrow Vudoz3",        "heal Vudoz3 95",  "hit Enemy1 -30", "hit Enemy1 -30",
          "death Enemy1",  "hit Enemy4 -30",      "hit Enemy4 -30",  "death Enemy4",   "banner blue 3",
          "arrow Vudoz1",  "heal Vudoz1 95",      "hit Vudoz2 -20",  "hit Vudoz3 -20", "banner red 4",
          "arrow Vudoz3",  "footprints Vudoz1 3", "heal Vudoz3 90",  "arrive Vudoz1",  "footprints Vudoz4 3",
          "arrive Vudoz4", "hit Enemy2 -30",      "hit Enemy2 -30",  "death Enemy2",   "hit Enemy3 -30",
          "banner blue 5", "arrow Vudoz1",        "heal Vudoz1 100", "hit Vudoz4 -20", "banner red 6",
          "arrow Vudoz3",  "heal Vudoz3 100",     "hit Enemy3 -30",  "death Enemy3",   "reset"},
         0.0f},
        {"Justin",
         {"banner red 1", "hit Enemy0 -50", "death Enemy0", "hit Enemy1 -50", "death Enemy1",
          "hit Enemy2 -50", "death Enemy2", "reset"},
         0.5f},
        {"Mattew",
         {"banner red 1",
          "footprints Mattew 4",
          "arrive Mattew",
          "image MattewChild0",
          "footprints Mattew 7",
          "arrive Mattew",
          "image MattewChild1",
          "footprints Mattew 7",
          "arrive Mattew",
          "image MattewChild2",
          "lunge MattewChild0 Enemy0",
          "hit Enemy0 -40",
          "death Enemy0",
          "lunge MattewChild2 Enemy1",
          "hit Enemy1 -40",
          "death Enemy1",
          "lunge Mattew Enemy2",
          "hit Enemy2 -40",
          "death Enemy2",
          "banner blue 2",
          "reset"},
         0.5f},
        {"Nero",
         {"banner red 1",     "leap Nero Enemy0", "hit Enemy0 -40", "home Nero",        "banner blue 2",
          "arrow Nero",       "hit Nero -15",     "arrow Nero",     "banner red 3",     "hit Nero -15",
          "leap Nero Enemy0", "hit Enemy0 -40",   "death Enemy0",   "leap Nero Enemy1", "hit Enemy1 -40",
          "home Nero",        "banner blue 4",    "arrow Nero",     "hit Nero -15",     "banner red 5",
          "leap Nero Enemy1", "hit Enemy1 -40",   "death Enemy1",   "home Nero",        "reset"},
         0.2f},
        {"Esteban",
         {"banner red 1",
          "arrow Enemy1",
          "hit Enemy1 -30",
          "fire 4 3",
          "banner blue 2",
          "hit Enemy1 -20",
          "footprints Enemy1 3",
          "arrive Enemy1",
          "banner red 3",
          "arrow Enemy2",
          "hit Enemy2 -30",
          "fire 6 3",
          "banner blue 4",
          "hit Enemy2 -20",
          "footprints Enemy1 3",
          "arrive Enemy1",
          "hit Esteban -20",
          "banner red 5",
          "hit Enemy2 -20",
          "arrow Enemy1",
          "hit Enemy1 -30",
          "death Enemy1",
          "fire 4 5",
          "reset"},
         0.0f},
        {"Hunter",
         {"banner blue 1",  "arrow Hunter",     "pack 3 Enemy0",  "bite Dog1 Enemy0",
          "hit Enemy0 -20", "bite Dog2 Enemy0", "hit Enemy0 -20", "bite Dog3 Enemy0",
          "hit Enemy0 -20", "pack 2 Enemy1",    "arrow Hunter",   "bite Dog2 Enemy1",
          "hit Enemy1 -20", "bite Dog3 Enemy1", "hit Enemy1 -20", "pack 1 Enemy2",
          "dog falls Dog1", "bite Dog3 Enemy2", "hit Enemy2 -20", "dog falls Dog2",
          "banner red 2",   "dog falls Dog3",   "arrow Enemy2",   "hit Enemy2 -50",
          "banner blue 3",  "arrow Hunter",     "hit Hunter -20", "hit Hunter -20",
          "banner red 4",   "arrow Enemy1",     "hit Enemy1 -50", "death Enemy1",
          "reset"},
         0.5f},
    };
    return cases;
}

class EachSceneStory : public ::testing::TestWithParam<std::string> {};

TEST_P(EachSceneStory, RepeatsStepForStepWithTheSameCountsAndTime) {
    previewtest::expectRepeatingStory(previewtest::caseOf(stories(), GetParam()), words());
}

INSTANTIATE_TEST_SUITE_P(SceneStories, EachSceneStory, ::testing::ValuesIn(previewtest::toysOf(stories())),
                         previewtest::toyName);

std::vector<std::vector<std::string>> splitAtResets(const std::vector<std::string>& story) {
    std::vector<std::vector<std::string>> loops(1);
    for (const std::string& line : story) {
        loops.back().push_back(line);
        if (line == "reset") loops.emplace_back();
    }
    if (loops.back().empty()) loops.pop_back();
    return loops;
}

// Every toy of the toy chart, each a test of its own so that they run side by side.
std::vector<std::string> chartToys() {
    std::vector<std::string> names;
    for (const Vaultmere::ToyInfo& info : Vaultmere::toys())
        names.emplace_back(info.name);
    return names;
}

class EveryToyOfTheChart : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryToyOfTheChart, PlaysALoopingPreviewInItsDetailPopup) {
    const std::string toy = GetParam();
    // The detail popup's preview slot: the toy's stage seen through a view in the window.
    {
        eng::World w;
        eng::Object& window = previewtest::previewWindow(w);
        tt::installToyPreviewSlot(w);
        std::function<void()> close = tt::rosterHooks(w).openPreview(window, tt::PreviewSlot{toy, "Knight"});
        // The one toy without a skill story shows its figure and diagram instead.
        EXPECT_EQ(window.findChild("PreviewView") != nullptr, toy != "Zeki");
        ASSERT_TRUE(close);
        close();
        w.step();
        EXPECT_EQ(window.childCount(), 0);
    }
    if (toy == "Zeki") return;

    Host h(toy, words());
    ASSERT_TRUE(h.preview.isOpen());
    const previewtest::LoopRun r = previewtest::runLoops(h, 4);
    ASSERT_EQ(r.resets, 4) << ::testing::PrintToString(r.story);
    EXPECT_TRUE(r.finiteEveryFrame);
    // Four loops alike, each with its turn banners.
    const auto loops = splitAtResets(r.story);
    ASSERT_EQ(loops.size(), 4u);
    for (const auto& loop : loops)
        EXPECT_EQ(loop, loops[0]);
    EXPECT_TRUE(std::any_of(loops[0].begin(), loops[0].end(),
                            [](const std::string& l) { return l.rfind("banner", 0) == 0; }));
    previewtest::expectSteadyLoops(r);

    // Hidden a third into a loop and shown again, it starts over from its first line; closed by
    // a tap, it leaves nothing behind.
    const size_t into = loops[0].size() / 3, before = h.story().size();
    ASSERT_TRUE(h.w.runUntil([&] { return h.story().size() >= before + into; }, 60));
    previewtest::expectHiddenQuiet(h, 5);
    previewtest::expectStartsOver(h, {loops[0].begin(), loops[0].begin() + long(into)});
    previewtest::expectClosedByATap(h, 5);
}

INSTANTIATE_TEST_SUITE_P(SceneStories, EveryToyOfTheChart, ::testing::ValuesIn(chartToys()),
                         previewtest::toyName);

// From the first reset to the second: the second loop's lines.
std::vector<std::string> secondLoop(const std::vector<std::string>& s) {
    auto first = std::find(s.begin(), s.end(), "reset");
    return {first + 1, s.end()};
}

TEST(SceneStories, AnEnemyThatFallsBeforeAnyGlowLeavesBiancasReplayNothingToPutOut) {
    // With Enemy2 falling to the first blow, the replay comes before any pawn has glowed.
    Host h("Bianca", words());
    auto& bianca = h.script<tt::BiancaCam>();
    tt::ToyCam* enemy2 = bianca.Enemy2->getComponent<tt::ToyCam>();
    enemy2->firstLives = enemy2->lives = 10;
    ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == 1; }, 30));
    const std::vector<std::string> s = h.story();
    EXPECT_EQ(count(s, "death Enemy2"), 1);
    EXPECT_TRUE(
        std::none_of(s.begin(), s.end(), [](const std::string& l) { return l.rfind("glow", 0) == 0; }));
    EXPECT_EQ(eng::testkit::errorCount(h.w), 0);
}

TEST(SceneStories, ALateEnemyHitFrameAddsNoSecondReplayToSabrinasLoop) {
    Host h("Sabrina", words());
    ASSERT_TRUE(h.w.runUntil([&] { return count(h.story(), "banner red 3") == 1; }, 30));
    // An enemy's hit frame that comes after the turn has passed to her.
    auto& sabrina = h.script<tt::SabrinaCam>();
    sabrina.AttackTarget = "AttackEnemy2";
    h.preview.stage()->send("animAttack");
    ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == 2; }, 60));
    // The next loop plays whole: no second replay cut it short.
    const std::vector<std::string> next = secondLoop(h.story());
    EXPECT_EQ(next, previewtest::caseOf(stories(), "Sabrina").loop);
}

TEST(SceneStories, RudolphsOwnStrikeInTheEnemyTurnChangesNoTurnAndHeLandsOnHisHeading) {
    Host h("Rudolph", words());
    auto& rudolph = h.script<tt::RudolphCam>();
    const eng::Quat resting = rudolph.Rudolph->transform().localRotation;
    ASSERT_TRUE(h.w.runUntil([&] { return count(h.story(), "home Rudolph") == 1; }, 40));
    const eng::Quat home = rudolph.Rudolph->transform().localRotation;
    EXPECT_NEAR(std::abs(home.x * resting.x + home.y * resting.y + home.z * resting.z + home.w * resting.w),
                1, 1e-4);
    // A hit frame of his leap that comes after he is home, its word still the leap's.
    ASSERT_EQ(rudolph.AttackTarget, "Enemy2");
    ASSERT_EQ(rudolph.Turn, 3);
    h.preview.stage()->send("animAttack");
    EXPECT_EQ(rudolph.Turn, 3);
    ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == 1; }, 60));
    EXPECT_EQ(h.story(), previewtest::caseOf(stories(), "Rudolph").loop);
}

TEST(SceneStories, NealsRageDoublesAnOddDamageAndEveryReplayGivesItBack) {
    Host h("Neal", words());
    auto& neal = h.script<tt::NealCam>();
    tt::ToyCam* cam = neal.Neal->getComponent<tt::ToyCam>();
    cam->damage = 31;
    for (int loop = 1; loop <= 3; ++loop) {
        ASSERT_TRUE(
            h.w.runUntil([&] { return h.story().size() > 0 && h.story().back() == "rage Neal"; }, 60));
        EXPECT_EQ(cam->damage, 62);
        ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == loop; }, 60));
        EXPECT_EQ(cam->damage, 31) << "loop " << loop;
    }
}

TEST(SceneStories, HuntersPackIsWholeAgainInItsFirstOrderAfterEachReplay) {
    Host h("Hunter", words());
    auto& hunter = h.script<tt::HunterCam>();
    for (int loop = 1; loop <= 2; ++loop) {
        ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == loop; }, 60));
        eng::Object* pack = hunter.hunterDogs.get();
        ASSERT_NE(pack, nullptr);
        ASSERT_EQ(pack->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pack->child(i)->name(), "Dog" + std::to_string(i + 1));
            EXPECT_TRUE(pack->child(i)->activeSelf());
            EXPECT_FALSE(pack->child(i)->getComponent<tt::HunterDogsCam>()->deathd);
        }
    }
}

} // namespace
