#pragma once
// The toy detail popup as the lobby holds it, for the preview tests: a window for the preview and the
// Close, Hide and Show buttons that a test taps; the story's telling lines from the stage's journal.

#include "previews/preview_stage.h"
#include "previews/skill_preview.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace previewtest {

inline bool finite(const eng::Transform& t) {
    eng::Vec3 p = t.position();
    eng::Quat q = t.rotation();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
        if (!std::isfinite(f)) return false;
    return true;
}

inline bool allFinite(const eng::Object& o) {
    if (!finite(o.transform())) return false;
    for (int i = 0; i < o.childCount(); ++i)
        if (!allFinite(*o.child(i))) return false;
    return true;
}

struct Host {
    eng::World w;
    eng::Object* window = nullptr;
    tt::SkillPreview preview;
    int baseObjects = 0, baseCalls = 0;

    explicit Host(const std::string& toy) {
        eng::Object& canvas = w.createObject("LobbyCanvas");
        canvas.addComponent<eng::Canvas>();
        eng::Object& popup = w.createObject(toy, &canvas);
        popup.addComponent<eng::RectTransform>().sizeDelta = {900, 1100};
        popup.addComponent<eng::Image>().color = eng::Color::rgb8(40, 44, 60);
        window = &w.createObject("window", &popup);
        auto& wr = window->addComponent<eng::RectTransform>();
        wr.sizeDelta = {800, 600};
        wr.anchoredPosition = {0, 150};
        button(popup, "Close", {0, -450}, [this] { preview.close(); });
        button(popup, "Hide", {-300, -300}, [this] { preview.setShown(false); });
        button(popup, "Show", {300, -300}, [this] { preview.setShown(true); });
        tt::registerSkillPreviews(w); // templates are registered once per World, not per opening
        w.step();
        baseObjects = w.objectCount();
        baseCalls = w.pendingCallCount();
        preview = tt::openSkillPreview(w, *window, toy);
    }
    void button(eng::Object& parent, const char* name, eng::Vec2 at, std::function<void()> f) {
        eng::Object& b = w.createObject(name, &parent);
        auto& r = b.addComponent<eng::RectTransform>();
        r.sizeDelta = {240, 120};
        r.anchoredPosition = at;
        b.addComponent<eng::Image>();
        b.addComponent<eng::Button>().onClick->addListener(std::move(f));
    }
    const std::deque<tt::PreviewEvent>& journal() { return preview.board()->journal(); }
    // The words that open the story's telling lines (banners, blows, falls, the toys' own moments,
    // resets); a test of other previews may tell its stories with other words.
    std::vector<std::string> storyWords = {
        "banner",     "hit",  "death",  "tomb", "revive", "smash", "block",  "arrow",  "arrive", "reset",
        "footprints", "cage", "notice", "rage", "shield", "dash",  "charge", "castle", "deer"};
    // The story's telling lines, in order.
    std::vector<std::string> story() {
        std::vector<std::string> out;
        for (auto& e : journal())
            for (const std::string& k : storyWords)
                if (e.what.rfind(k, 0) == 0) out.push_back(e.what);
        return out;
    }
    int resets() {
        int n = 0;
        for (auto& e : journal())
            n += e.what == "reset";
        return n;
    }
};

struct LoopCase {
    const char* toy;
    std::vector<std::string> loop; // one loop's telling lines, ending in its reset
    float firstLoopShorter; // the first loop opens sooner after the showing than later ones after a reset
};

// Four loops of a story at 60 frames a second: the same lines in every loop, the same object and
// pending-call counts and the same length, finite transforms every frame, and no error logged.
inline void expectRepeatingStory(const LoopCase& c, int loops = 4) {
    SCOPED_TRACE(c.toy);
    Host h(c.toy);
    ASSERT_TRUE(h.preview.isOpen());
    std::vector<int> objectsAtReset, callsAtReset;
    std::vector<float> resetTimes;
    int seen = 0;
    bool finiteEveryFrame = true;
    for (int frame = 0; frame < 60 * 60 * loops && h.resets() < loops; ++frame) {
        h.w.step(1.f / 60);
        finiteEveryFrame = finiteEveryFrame && allFinite(*h.preview.stage());
        if (h.resets() > seen) {
            seen = h.resets();
            objectsAtReset.push_back(h.w.objectCount());
            callsAtReset.push_back(h.w.pendingCallCount());
            resetTimes.push_back(h.journal().back().time);
        }
    }
    std::vector<std::string> all = h.story();
    ASSERT_EQ(h.resets(), loops) << ::testing::PrintToString(all);
    EXPECT_TRUE(finiteEveryFrame);
    std::vector<std::string> expected;
    for (int i = 0; i < loops; ++i)
        expected.insert(expected.end(), c.loop.begin(), c.loop.end());
    EXPECT_EQ(all, expected);
    for (size_t i = 1; i < objectsAtReset.size(); ++i) {
        EXPECT_EQ(objectsAtReset[i], objectsAtReset[0]) << "loop " << i;
        EXPECT_EQ(callsAtReset[i], callsAtReset[0]) << "loop " << i;
    }
    // The replay time: every loop after the first takes the same time.
    for (size_t i = 2; i < resetTimes.size(); ++i)
        EXPECT_NEAR(resetTimes[i] - resetTimes[i - 1], resetTimes[1] - resetTimes[0], 0.05f);
    EXPECT_NEAR(resetTimes[0] + c.firstLoopShorter, resetTimes[1] - resetTimes[0], 0.05f);
    EXPECT_EQ(eng::testkit::errorCount(h.w), 0)
        << ::testing::PrintToString(eng::testkit::logMessages(h.w, eng::LogKind::Error));
}

} // namespace previewtest
