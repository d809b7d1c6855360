// The rook and bishop previews in the host popup, driven by taps: each story's ordered steps over
// several loops, stable counts, a hide and show that starts over, a close that leaves nothing; and
// the loops' safeguards: one turn case per hit, one replay per loop, one fall per actor.
#include "previews/baba_dino_cams.h"
#include "previews/farrell_james_cams.h"
#include "previews/preview_stage.h"
#include "previews/rook_rider_cams.h"
#include "previews/script_frame.h"
#include "previews/skill_preview.h"
#include "previews/stage_kit.h"
#include "previews/support/preview_host.h"

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/captions.h"
#include "records/sound.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using previewtest::Host;
using previewtest::LoopCase;

// One loop of each story, as its turns chain it. Among what they pin down: Baba's cage goes on the
// enemy that hits him and breaks at his arrival or an enemy's fall; Dino's "dontMove" follows only a
// quiet blue turn; Farrell's blows double with the rage (and are plain again the next loop); James's
// broken shield costs the pawn nothing; Vincent falls once and the boar charges once; Wallace's rook
// footprints shrink from six tiles to one when the deer falls; Ryan's five turns each show one banner.
const std::vector<LoopCase>& storyPreviews() {
    static const std::vector<LoopCase> cases = {
        {"Baba",
         {"footprints Enemy1 3",
          "arrive Enemy1",
          "hit Baba -20",
          "cage Enemy1",
          "banner red 2",
          "hit Enemy1 -50",
          "banner blue 3",
          "banner red 4",
          "footprints Baba 9",
          "arrive Baba",
          "cage broken",
          "hit Enemy2 -50",
          "banner blue 5",
          "footprints Enemy1 3",
          "arrive Enemy1",
          "hit Baba -20",
          "cage Enemy2",
          "banner red 6",
          "hit Enemy2 -50",
          "death Enemy2",
          "cage broken",
          "banner blue 7",
          "footprints Enemy1 3",
          "arrive Enemy1",
          "hit Baba -20",
          "cage Enemy1",
          "banner red 8",
          "hit Enemy1 -50",
          "death Enemy1",
          "cage broken",
          "reset"},
         0},
        {"Dino",
         {"banner blue 1",
          "banner red 2",
          "notice dontMove",
          "banner blue 3",
          "footprints Enemy1 3",
          "arrive Enemy1",
          "notice canMove",
          "hit Dino -20",
          "banner red 4",
          "hit Enemy1 -100",
          "death Enemy1",
          "banner blue 5",
          "banner red 6",
          "notice dontMove",
          "banner blue 7",
          "footprints Enemy2 3",
          "arrive Enemy2",
          "notice canMove",
          "hit Dino -20",
          "banner red 8",
          "hit Enemy2 -100",
          "death Enemy2",
          "reset"},
         0},
        {"Farrell",
         {"banner red 1", "hit Enemy1 -30", "banner blue 2", "hit Farrell -25", "hit Farrell -25",
          "notice AttackPlus", "rage Farrell", "banner red 3", "hit Enemy2 -60", "death Enemy2",
          "banner blue 4", "hit Farrell -25", "banner red 5", "hit Enemy1 -60", "death Enemy1", "reset"},
         0},
        {"James",
         {"banner blue 1",  "hit Vudoz1 -60",
          "death Vudoz1",   "banner red 2",
          "hit Enemy1 -20", "hit Enemy1 -20",
          "banner blue 3",  "shields up",
          "hit Vudoz2 -60", "death Vudoz2",
          "banner red 4",   "footprints Vudoz4 2",
          "arrive Vudoz4",  "footprints Vudoz5 3",
          "arrive Vudoz5",  "footprints Vudoz5 2",
          "arrive Vudoz5",  "hit Enemy1 -20",
          "hit Enemy1 -20", "hit Enemy1 -20",
          "banner blue 5",  "shield broken Vudoz3",
          "banner red 6",   "hit Enemy1 -20",
          "death Enemy1",   "reset"},
         0.5f},
        {"Rudy",
         {"banner red 1",   "hit Enemy3 -50", "death Enemy3",        "dash Rudy 0",    "arrive Rudy",
          "hit Enemy4 -50", "death Enemy4",   "dash Rudy 1",         "arrive Rudy",    "hit Enemy5 -50",
          "death Enemy5",   "dash Rudy 2",    "arrive Rudy",         "hit Enemy6 -50", "death Enemy6",
          "dash Rudy 3",    "arrive Rudy",    "banner blue 2",       "hit Rudy -20",   "banner red 3",
          "hit Enemy1 -50", "banner blue 4",  "footprints Enemy2 3", "arrive Enemy2",  "hit Rudy -20",
          "banner red 5",   "hit Enemy2 -50", "death Enemy2",        "dash Rudy 5",    "arrive Rudy",
          "reset"},
         0},
        {"Vincent",
         {"banner red 1",     "footprints Vincent 8", "arrive Vincent",   "hit Enemy0 -60",
          "death Enemy0",     "banner blue 2",        "hit Vincent -100", "arrow Vincent",
          "hit Vincent -100", "hit Vincent -50",      "hit Vincent -100", "death Vincent",
          "charge 1",         "arrive VincentBoar",   "hit Crowd6 -60",   "death Crowd6",
          "charge 2",         "arrive VincentBoar",   "hit Crowd8 -60",   "death Crowd8",
          "charge 3",         "arrive VincentBoar",   "castle 700",       "reset"},
         0},
        {"Wallace",
         {"banner red 1",          "footprints Wallace 12", "arrive Wallace",
          "hit Enemy2 -30",        "banner blue 2",         "arrow Wallace",
          "arrow Wallace",         "hit Wallace -10",       "arrow Wallace",
          "banner red 3",          "hit Wallace -10",       "hit Enemy2 -30",
          "death Enemy2",          "banner blue 4",         "arrow Wallace",
          "arrow Wallace",         "hit Wallace -10",       "banner red 5",
          "footprints Wallace 13", "arrive Wallace",        "hit Enemy1 -30",
          "banner blue 6",         "arrow Wallace",         "arrow Wallace",
          "hit Wallace -10",       "notice AttackPlus",     "deer falls",
          "notice MoveNuff",       "banner red 7",          "hit Enemy1 -60",
          "death Enemy1",          "banner blue 8",         "arrow Wallace",
          "hit Wallace -10",       "banner red 9",          "footprints Wallace 4",
          "arrive Wallace",        "footprints Wallace 4",  "arrive Wallace",
          "hit Enemy3 -60",        "death Enemy3",          "reset"},
         0},
        {"Baxter",
         {"banner red 1", "arrow Enemy1", "hit Enemy1 -60", "death Enemy1", "hit Enemy2 -60", "death Enemy2",
          "hit Enemy3 -60", "death Enemy3", "hit Enemy4 -60", "death Enemy4", "reset"},
         0},
        {"Jefferson",
         {"banner red 1", "hit Enemy3 -50", "death Enemy3", "hit Enemy2 -50", "hit Enemy1 -50",
          "death Enemy1", "reset"},
         0},
        {"Ryan",
         {"banner red 1",   "hit Enemy1 -40", "death Enemy1",   "hit Enemy2 -40", "death Enemy2",
          "hit Enemy3 -40", "death Enemy3",   "banner blue 2",  "hit Ryan -15",   "hit Ryan -15",
          "hit Ryan -15",   "banner red 3",   "hit Enemy4 -40", "death Enemy4",   "hit Enemy5 -40",
          "death Enemy5",   "banner blue 4",  "hit Ryan -15",   "banner red 5",   "hit Enemy6 -40",
          "death Enemy6",   "reset"},
         0},
    };
    return cases;
}

class EachStoryPreview : public ::testing::TestWithParam<std::string> {};

TEST_P(EachStoryPreview, RepeatsStepForStepWithTheSameCountsAndTime) {
    previewtest::expectRepeatingStory(previewtest::caseOf(storyPreviews(), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(StoryPreviews, EachStoryPreview,
                         ::testing::ValuesIn(previewtest::toysOf(storyPreviews())), previewtest::toyName);

std::vector<std::string> between(const std::vector<std::string>& s, size_t from, size_t to) {
    return {s.begin() + long(from), s.begin() + long(to)};
}

TEST(StoryPreviews, HiddenAndShownAgainEachStoryStartsOverFromItsFirstStep) {
    for (const LoopCase& c : storyPreviews()) {
        SCOPED_TRACE(c.toy);
        Host h(c.toy);
        ASSERT_TRUE(h.preview.isOpen());
        h.w.runFor(6); // mid-story: walks, shots or blows under way
        previewtest::expectHiddenQuiet(h);
        previewtest::tap(h, "Show");
        const int shownResets = h.resets();
        ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == shownResets + 1; }, 60));
        // From the fresh start after the show: the whole loop, step for step.
        std::vector<std::string> s = h.story();
        auto start = std::find(s.begin(), s.end(), "reset");
        ASSERT_NE(start, s.end());
        EXPECT_EQ(between(s, size_t(start - s.begin()) + 1, s.size()), c.loop);
        EXPECT_EQ(eng::testkit::errorCount(h.w), 0);
    }
}

TEST(StoryPreviews, ClosingWithATapLeavesNoObjectOrPendingCall) {
    for (const LoopCase& c : storyPreviews()) {
        SCOPED_TRACE(c.toy);
        Host h(c.toy);
        h.w.runFor(6);
        // Mid-story, with steps still scheduled (not in the middle of a walk, which schedules none).
        ASSERT_TRUE(h.w.runUntil([&] { return h.w.pendingCallCount() > h.baseCalls; }, 5));
        previewtest::expectClosedByATap(h);
    }
}

using previewtest::count;

bool told(Host& h, const std::string& line) {
    return count(h.story(), line) > 0;
}

eng::Object* actor(Host& h, const std::string& path) {
    return h.preview.stage()->findChild(path);
}

TEST(StoryPreviews, AStrayHitFrameAfterTheLastStrikeAddsNoSecondReplay) {
    // Jefferson's replay follows his hit frame; a second hit frame of the same strike (an attack
    // clip that fires twice, or a blow still under way) must not start a second loop beside it.
    Host h("Jefferson");
    ASSERT_TRUE(h.w.runUntil([&] { return told(h, "hit Enemy3 -50"); }, 10));
    actor(h, "Jefferson")->getComponent<tt::ToyCam>()->animAttack();
    ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == 1; }, 10));
    h.w.runFor(4.5f);
    EXPECT_EQ(h.resets(), 1) << "one replay for the loop";
    // And the next loop plays as every loop does.
    ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == 2; }, 10));
    const std::vector<std::string> s = h.story();
    const size_t firstReset = size_t(std::find(s.begin(), s.end(), "reset") - s.begin()) + 1;
    EXPECT_EQ(between(s, firstReset, s.size()), previewtest::caseOf(storyPreviews(), "Jefferson").loop);
}

TEST(StoryPreviews, ABlowOnAFallenRiderNeitherFellsHimAgainNorSendsASecondCharge) {
    // Arrows and blows of the crowd still land after Vincent's fall.
    Host h("Vincent");
    ASSERT_TRUE(h.w.runUntil([&] { return told(h, "charge 1"); }, 20));
    eng::Object* vincent = actor(h, "Vincent");
    eng::Object* crowd = actor(h, "EnemyPot/Crowd3");
    ASSERT_TRUE(vincent && crowd);
    vincent->getComponent<tt::ToyCam>()->attacked(100, eng::ObjectRef(crowd));
    ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == 1; }, 20));
    const std::vector<std::string> s = h.story();
    EXPECT_EQ(count(s, "death Vincent"), 1);
    EXPECT_EQ(count(s, "charge 1"), 1);
    EXPECT_EQ(count(s, "castle 700"), 1);
}

// A story of two lines in one turn table: the line that raises the turn must not let the next line
// match within the same hit.
class TurnTableScript : public tt::SceneScript {
  public:
    void Start() {}
    void animAttack() override { turnCase({{3, 4, tt::kBlue, 1, {}, 0}, {4, 5, tt::kRed, 1, {}, 0}}); }
    void death(eng::ObjectRef) override {}
    void ReTurn() override {}
    TT_OPS(TurnTableScript, tt::SceneScript, TT_OP(Start))

  protected:
    std::string_view openingStep() const override { return ui::opName<&TurnTableScript::Start>(); }
    std::vector<eng::Object*> actors() const override { return {}; }
};

TEST(StoryPreviews, AHitRunsOnlyTheFirstMatchingLineOfItsTurnTable) {
    eng::World w;
    tt::registerStageTemplates(w);
    eng::Object& root = w.createObject("Stage");
    tt::ControllerCam& board = tt::buildStage(w, root);
    auto& script = root.addComponent<TurnTableScript>();
    w.step();
    script.Turn = 3;
    root.send(ui::opName<&tt::PreviewScript::animAttack>());
    EXPECT_EQ(script.Turn, 4);
    w.runFor(2);
    std::vector<std::string> banners;
    for (auto& e : board.journal())
        if (e.what.rfind("banner", 0) == 0) banners.push_back(e.what);
    EXPECT_EQ(banners, std::vector<std::string>{"banner blue 4"});
    // A turn no line names changes nothing.
    script.Turn = 9;
    root.send(ui::opName<&tt::PreviewScript::animAttack>());
    EXPECT_EQ(script.Turn, 9);
    EXPECT_EQ(w.pendingCallCount(), 0);
}

TEST(StoryPreviews, ReopenedAfterACloseEachStoryStartsFromItsFirstStep) {
    for (const LoopCase& c : storyPreviews()) {
        SCOPED_TRACE(c.toy);
        Host h(c.toy);
        h.w.runFor(7);
        eng::testkit::tapUi(h.w, std::string("LobbyCanvas/") + c.toy + "/Close");
        h.w.step();
        h.preview = tt::openSkillPreview(h.w, *h.window, c.toy);
        ASSERT_TRUE(h.preview.isOpen());
        ASSERT_TRUE(h.w.runUntil([&] { return h.resets() == 1; }, 60));
        EXPECT_EQ(h.story(), c.loop) << "nothing carries over from the closed one";
    }
}

// A walker, its spot off the grid and the stage: the two-part walk of every story.
class WalkScript : public tt::SceneScript {
  public:
    eng::ObjectRef Walker, Spot;
    void Start() {}
    void Go() {
        walkFrom(Walker.get(), &tt::ControllerCam::RookTile);
        walkTo(Spot.get());
    }
    void FinishRun() { ++arrivals; }
    void animAttack() override {}
    void death(eng::ObjectRef) override {}
    void ReTurn() override {}
    int arrivals = 0;
    TT_OPS(WalkScript, tt::SceneScript, TT_OP(Start), TT_OP(Go), TT_OP_FOR(tt::kFinishRun, FinishRun))

  protected:
    std::string_view openingStep() const override { return ui::opName<&WalkScript::Start>(); }
    std::vector<eng::Object*> actors() const override { return {Walker.get()}; }
};

TEST(StoryPreviews, AWalkCutsItsSpotToWholeTilesAndEndsExactlyOnItsMoveObject) {
    eng::World w;
    tt::registerStageTemplates(w);
    eng::Object& root = w.createObject("Stage");
    tt::buildStage(w, root);
    auto& script = root.addComponent<WalkScript>();
    script.Walker = tt::addActor(w, root, {"Walker", "Rudy", 1, 1, 1, 100, 10, 3});
    eng::Object& spot = w.createObject("Spot", &root);
    spot.transform().localPosition = {3.7f, 0, 5.2f};
    script.Spot = spot;
    w.step();
    script.Walker->setActive(true);
    tt::ToyCam* cam = script.Walker->getComponent<tt::ToyCam>();
    const float height = cam->move->transform().position().y;
    root.send("Go");
    EXPECT_TRUE(root.getComponent<tt::ControllerCam>()->footSign.empty())
        << "the footprints go as it sets off";
    const eng::Vec3 goal = cam->move->transform().position();
    EXPECT_EQ(goal.x, 3);
    EXPECT_EQ(goal.z, 5);
    EXPECT_FLOAT_EQ(goal.y, height);
    ASSERT_TRUE(w.runUntil([&] { return script.arrivals == 1; }, 10));
    const eng::Vec3 at = script.Walker->transform().position();
    EXPECT_EQ(at.x, goal.x);
    EXPECT_EQ(at.z, goal.z);
}

TEST(StoryPreviews, RudyDashesAtEightUnitsASecondToAStopCutTowardZero) {
    Host h("Rudy");
    auto* rudy = h.preview.stage()->getComponent<tt::RudyCam>();
    ASSERT_TRUE(rudy);
    // The first stop moved off the grid: x 3.7 and z -1.2 are cut to 3 and -1, not rounded.
    rudy->movingSpot[0]->transform().setPosition({3.7f, 0, -1.2f});
    ASSERT_TRUE(h.w.runUntil([&] { return told(h, "dash Rudy 0"); }, 10));
    tt::ToyCam* cam = rudy->Rudy->getComponent<tt::ToyCam>();
    const eng::Vec3 stop = cam->move->transform().position();
    EXPECT_EQ(stop.x, 3);
    EXPECT_EQ(stop.z, -1);
    EXPECT_FLOAT_EQ(stop.y, 0.02f);
    const eng::Vec3 from = rudy->Rudy->transform().position();
    const float setOff = h.w.time();
    ASSERT_TRUE(h.w.runUntil([&] { return told(h, "arrive Rudy"); }, 5));
    const float seconds = h.w.time() - setOff;
    EXPECT_NEAR(seconds, eng::distance(from, stop) / 8, 0.05f);
    const eng::Vec3 at = rudy->Rudy->transform().position();
    EXPECT_EQ(at.x, stop.x);
    EXPECT_EQ(at.z, stop.z);
}

TEST(StoryPreviews, TheSignsReadTheirCaptionInThePlayersLanguage) {
    for (auto [language, rage] : {std::pair{Vaultmere::Language::English, "hp 50% attack x2"},
                                  {Vaultmere::Language::Korean, "체력 50% 공격 x2"}}) {
        Host h("Farrell");
        Vaultmere::setLanguage(h.w, language);
        ASSERT_TRUE(h.w.runUntil([&] { return told(h, "rage Farrell"); }, 15));
        eng::Object* sign = h.window->findChild("AttackPlus(Clone)/CenterText");
        ASSERT_TRUE(sign);
        EXPECT_EQ(sign->getComponent<eng::Text>()->text, rage);
    }
}

TEST(StoryPreviews, SoundsPlayOnlyWhileTheEffectSwitchIsOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        eng::World w;
        eng::Object& sv = Vaultmere::buildSoundSv(w);
        if (!on) sv.getComponent<Vaultmere::Sound>()->TurnOffSfx();
        tt::SkillPreview p = tt::openSkillPreview(w, previewtest::previewWindow(w), "Dino");
        ASSERT_TRUE(p.isOpen());
        w.runFor(6); // Dino, then the pawns come into view; Dino crouches with his sound
        EXPECT_EQ(w.audio().plays("Sfx/ToyOpen"), on ? 2 : 0);
        EXPECT_EQ(w.audio().plays("Sfx/DinoStop"), on ? 1 : 0);
    }
}

TEST(StoryPreviews, ACageAlreadyOnOneEnemyStaysThereWhenAnotherHitsBaba) {
    Host h("Baba");
    ASSERT_TRUE(h.w.runUntil([&] { return told(h, "cage Enemy1"); }, 10));
    auto* baba = h.preview.stage()->getComponent<tt::BabaCam>();
    const eng::Vec3 caged = baba->BabaPrison->transform().position();
    // Enemy2's blow lands (its hit frame) while the cage holds Enemy1.
    baba->AttackTarget = "Baba2";
    baba->Enemy2->setActive(true);
    h.preview.stage()->send("animAttack");
    EXPECT_EQ(count(h.story(), "cage Enemy2"), 0);
    const eng::Vec3 now = baba->BabaPrison->transform().position();
    EXPECT_EQ(now.x, caged.x);
    EXPECT_EQ(now.z, caged.z);
}

} // namespace
