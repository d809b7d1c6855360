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

#include <algorithm>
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

// A bare window on the lobby's canvas, as the detail popup holds it, for a preview opened without the
// popup's buttons.
inline eng::Object& previewWindow(eng::World& w) {
    eng::Object& canvas = w.createObject("LobbyCanvas");
    canvas.addComponent<eng::Canvas>();
    eng::Object& window = w.createObject("window", &canvas);
    window.addComponent<eng::RectTransform>().sizeDelta = {800, 600};
    return window;
}

struct Host {
    eng::World w;
    eng::Object* window = nullptr;
    tt::SkillPreview preview;
    int baseObjects = 0, baseCalls = 0;

    std::string toy;

    // `words`: what the story's telling lines open with (defaultWords() when none are given).
    explicit Host(const std::string& toyName, std::vector<std::string> words = {}) : toy(toyName) {
        if (!words.empty()) storyWords = std::move(words);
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
    // The story's script on the stage.
    template <class Script> Script& script() { return *preview.stage()->getComponent<Script>(); }
    // The words that open the story's telling lines (banners, blows, falls, the toys' own moments,
    // resets); a test of other previews may tell its stories with other words.
    static std::vector<std::string> defaultWords() {
        return {"banner", "hit",    "death",  "tomb",       "revive", "smash",  "block",
                "arrow",  "arrive", "reset",  "footprints", "cage",   "notice", "rage",
                "shield", "dash",   "charge", "castle",     "deer"};
    }
    std::vector<std::string> storyWords = defaultWords();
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

inline int count(const std::vector<std::string>& s, const std::string& line) {
    return int(std::count(s.begin(), s.end(), line));
}

// A tap on one of the popup's buttons ("Hide", "Show", "Close").
inline void tap(Host& h, const std::string& button) {
    eng::testkit::tapUi(h.w, "LobbyCanvas/" + h.toy + "/" + button);
}

// Hidden by a tap: nothing plays for `watch` seconds and no step of the story stays scheduled.
inline void expectHiddenQuiet(Host& h, float watch = 10) {
    tap(h, "Hide");
    const size_t hiddenAt = h.journal().size();
    h.w.runFor(watch);
    EXPECT_EQ(h.journal().size(), hiddenAt) << "nothing plays while hidden";
    EXPECT_EQ(h.w.pendingCallCount(), h.baseCalls);
}

// Shown again by a tap: the story starts over, a reset (after whatever the story puts away as it
// resets) and then the lines of `head`, the top of its loop.
inline void expectStartsOver(Host& h, const std::vector<std::string>& head) {
    const size_t shownAt = h.story().size();
    tap(h, "Show");
    ASSERT_TRUE(h.w.runUntil(
        [&] {
            const std::vector<std::string> s = h.story();
            auto reset = std::find(s.begin() + long(shownAt), s.end(), "reset");
            return reset != s.end() && s.end() - reset > long(head.size());
        },
        60));
    const std::vector<std::string> s = h.story();
    auto reset = std::find(s.begin() + long(shownAt), s.end(), "reset");
    EXPECT_EQ(std::vector<std::string>(reset + 1, reset + 1 + long(head.size())), head);
}

// Closed by a tap: the stage, its view and every step it had scheduled go at once and stay gone for
// `watch` seconds, with no error logged.
inline void expectClosedByATap(Host& h, float watch = 10) {
    tap(h, "Close");
    h.w.step();
    EXPECT_FALSE(h.preview.isOpen());
    EXPECT_EQ(h.w.objectCount(), h.baseObjects);
    EXPECT_EQ(h.w.pendingCallCount(), h.baseCalls);
    h.w.runFor(watch);
    EXPECT_EQ(h.w.objectCount(), h.baseObjects);
    EXPECT_EQ(eng::testkit::errorCount(h.w), 0)
        << ::testing::PrintToString(eng::testkit::logMessages(h.w, eng::LogKind::Error));
}

struct LoopCase {
    const char* toy;
    std::vector<std::string> loop; // one loop's telling lines, ending in its reset
    float firstLoopShorter; // the first loop opens sooner after the showing than later ones after a reset
};

// The toys of a table of stories, one test each, so that their long runs go side by side; the tests
// are named for the toy.
inline std::vector<std::string> toysOf(const std::vector<LoopCase>& cases) {
    std::vector<std::string> toys;
    for (const LoopCase& c : cases)
        toys.emplace_back(c.toy);
    return toys;
}
inline const LoopCase& caseOf(const std::vector<LoopCase>& cases, const std::string& toy) {
    return *std::find_if(cases.begin(), cases.end(), [&](const LoopCase& c) { return c.toy == toy; });
}
inline std::string toyName(const ::testing::TestParamInfo<std::string>& p) {
    return p.param;
}

// What a number of loops of a story showed at 60 frames a second: its telling lines, and at each reset
// the object and pending-call counts and the time.
struct LoopRun {
    std::vector<std::string> story;
    int resets = 0;
    std::vector<int> objectsAtReset, callsAtReset;
    std::vector<float> resetTimes;
    bool finiteEveryFrame = true;
};

inline LoopRun runLoops(Host& h, int loops) {
    LoopRun r;
    int seen = 0;
    for (int frame = 0; frame < 60 * 60 * loops && h.resets() < loops; ++frame) {
        h.w.step(1.f / 60);
        r.finiteEveryFrame = r.finiteEveryFrame && allFinite(*h.preview.stage());
        if (h.resets() > seen) {
            seen = h.resets();
            r.objectsAtReset.push_back(h.w.objectCount());
            r.callsAtReset.push_back(h.w.pendingCallCount());
            r.resetTimes.push_back(h.journal().back().time);
        }
    }
    r.story = h.story();
    r.resets = h.resets();
    return r;
}

// Loop after loop the same object and pending-call counts at the reset, and every loop after the first
// as long as the second.
inline void expectSteadyLoops(const LoopRun& r) {
    for (size_t i = 1; i < r.objectsAtReset.size(); ++i) {
        EXPECT_EQ(r.objectsAtReset[i], r.objectsAtReset[0]) << "loop " << i;
        EXPECT_EQ(r.callsAtReset[i], r.callsAtReset[0]) << "loop " << i;
    }
    for (size_t i = 2; i < r.resetTimes.size(); ++i)
        EXPECT_NEAR(r.resetTimes[i] - r.resetTimes[i - 1], r.resetTimes[1] - r.resetTimes[0], 0.05f);
}

// Four loops of a story at 60 frames a second, told in `words`: the same lines in every loop, the same
// object and pending-call counts and the same length, finite transforms every frame, and no error logged.
inline void expectRepeatingStory(const LoopCase& c,
                                 const std::vector<std::string>& words = Host::defaultWords(),
                                 int loops = 4) {
    SCOPED_TRACE(c.toy);
    Host h(c.toy, words);
    ASSERT_TRUE(h.preview.isOpen());
    const LoopRun r = runLoops(h, loops);
    ASSERT_EQ(r.resets, loops) << ::testing::PrintToString(r.story);
    EXPECT_TRUE(r.finiteEveryFrame);
    std::vector<std::string> expected;
    for (int i = 0; i < loops; ++i)
        expected.insert(expected.end(), c.loop.begin(), c.loop.end());
    EXPECT_EQ(r.story, expected);
    expectSteadyLoops(r);
    EXPECT_NEAR(r.resetTimes[0] + c.firstLoopShorter, r.resetTimes[1] - r.resetTimes[0], 0.05f);
    EXPECT_EQ(eng::testkit::errorCount(h.w), 0)
        << ::testing::PrintToString(eng::testkit::logMessages(h.w, eng::LogKind::Error));
}

} // namespace previewtest
