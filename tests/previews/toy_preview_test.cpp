// The toy previews in a small host popup driven by taps: each story's ordered steps over several loops
// (banners, blows with their values, falls, tombs, the rise, the replay time), a stable object and
// pending-call count from loop to loop, finite transforms every frame, a hide and show that starts
// the story over, and a close that leaves nothing behind.
#include "previews/preview_stage.h"
#include "previews/skill_preview.h"
#include "previews/support/preview_host.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using previewtest::expectRepeatingStory;
using previewtest::Host;
using previewtest::LoopCase;

struct HostPopup : ::testing::Test, Host {
    HostPopup() : Host("Gili") {}
    void SetUp() override { ASSERT_TRUE(preview.isOpen()); }
};

const std::vector<std::string> kOneLoop = {
    "banner blue 1",   "hit Gili1 -120", "death Gili1",    "banner red 2",  "hit Enemy1 -40",
    "tomb Gili1",      "banner blue 3",  "hit Gili2 -120", "death Gili2",   "banner red 4",
    "revive Gili1 70", "tomb Gili2",     "hit Enemy1 -40", "banner blue 5", "smash Tomb2",
    "banner red 6",    "hit Enemy1 -40", "death Enemy1",   "reset",
};

TEST(ToyPreviews, EachStoryRepeatsStepForStepWithTheSameCountsAndTime) {
    const LoopCase cases[] = {
        {"Gili", kOneLoop, 0.5f},
        {"Rania",
         {"banner red 1", "arrow Enemy1", "hit Enemy1 -30", "arrow Enemy1", "hit Enemy1 -30", "arrow Enemy2",
          "hit Enemy2 -30", "banner blue 2", "footprints Enemy2 3", "arrive Enemy2", "hit Rania -40",
          "banner red 3", "arrow Enemy2", "hit Enemy2 -30", "death Enemy2", "reset"},
         0.5f},
        {"Walter",
         {"banner red 1", "hit Enemy1 -40", "hit Enemy1 -40", "hit Enemy2 -40", "banner blue 2",
          "hit Walter -30", "banner red 3", "hit Enemy2 -40", "death Enemy2", "reset"},
         0.5f},
        {"Zaza",
         {"banner blue 1", "block Zaza", "banner red 2", "hit Enemy1 -30", "banner blue 3", "hit Zaza -40",
          "banner red 4", "hit Enemy1 -30", "death Enemy1", "reset"},
         0.f},
    };
    for (const LoopCase& c : cases)
        expectRepeatingStory(c);
}

TEST_F(HostPopup, ClosingWithATapLeavesNoObjectOrPendingCall) {
    // Mid-story: banners in the window, a tomb up, steps scheduled.
    w.runFor(9);
    ASSERT_GT(w.pendingCallCount(), baseCalls);
    eng::testkit::tapUi(w, "LobbyCanvas/Gili/Close");
    w.step();
    EXPECT_FALSE(preview.isOpen());
    EXPECT_EQ(w.objectCount(), baseObjects);
    EXPECT_EQ(w.pendingCallCount(), baseCalls);
    w.runFor(10);
    EXPECT_EQ(w.objectCount(), baseObjects);
    EXPECT_EQ(eng::testkit::errorCount(w), 0)
        << ::testing::PrintToString(eng::testkit::logMessages(w, eng::LogKind::Error));
}

TEST_F(HostPopup, HiddenAndShownAgainTheStoryStartsOver) {
    ASSERT_TRUE(w.runUntil([&] { return !story().empty() && story().back() == "death Gili1"; }, 10));
    eng::testkit::tapUi(w, "LobbyCanvas/Gili/Hide");
    const size_t hiddenAt = journal().size();
    w.runFor(10);
    EXPECT_EQ(journal().size(), hiddenAt); // nothing plays while hidden
    EXPECT_EQ(w.pendingCallCount(), baseCalls);
    eng::testkit::tapUi(w, "LobbyCanvas/Gili/Show");
    ASSERT_TRUE(w.runUntil([&] { return !story().empty() && story().back() == "death Enemy1"; }, 40));
    std::vector<std::string> s = story();
    // From the fresh start after the show: the whole story once more, from the first banner.
    auto start = std::find(s.begin(), s.end(), "reset");
    ASSERT_NE(start, s.end());
    std::vector<std::string> after(start + 1, s.end());
    std::vector<std::string> expected(kOneLoop.begin(), kOneLoop.end() - 1);
    EXPECT_EQ(after, expected);
}

TEST_F(HostPopup, ThePreviewCameraIsNeverTheLobbysMainCamera) {
    w.runFor(1);
    // The lobby here has no camera of its own: taps and lookups find none rather than the stage's.
    EXPECT_EQ(eng::Camera::main(w), nullptr);
    eng::Object& lobbyCam = w.createObject("Main Camera");
    eng::Camera& c = lobbyCam.addComponent<eng::Camera>();
    EXPECT_EQ(eng::Camera::main(w), &c);
}

TEST(SkillPreviews, AToyWithoutAPreviewOpensNothing) {
    eng::World w;
    eng::Object& canvas = w.createObject("LobbyCanvas");
    canvas.addComponent<eng::Canvas>();
    eng::Object& window = w.createObject("window", &canvas);
    window.addComponent<eng::RectTransform>();
    tt::SkillPreview p = tt::openSkillPreview(w, window, "Nobody");
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(window.childCount(), 0);
    p.close(); // harmless
}

} // namespace
