// The four castle weapon previews in a host popup: each loop places its enemies and own units, aims,
// fires and starts over, with the same object and pending-call count at every restart, finite
// transforms every frame, and nothing left once the popup closes. Hidden and shown again, a preview
// starts over from a clean board.
#include "previews/castle_cam.h"
#include "previews/preview_stage.h"
#include "previews/skill_preview.h"
#include "previews/support/preview_host.h"

#include "engine/object.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using previewtest::allFinite;

// The button listeners capture this, so a CastlePopup must stay where it was built. Members are
// destroyed in reverse order, so the preview goes before the World it was opened in.
struct CastlePopup {
    eng::World w;
    eng::Object* window = nullptr;
    tt::SkillPreview preview;
    int baseObjects = 0, baseCalls = 0;

    explicit CastlePopup(const std::string& race) {
        eng::Object& canvas = w.createObject("LobbyCanvas");
        canvas.addComponent<eng::Canvas>();
        eng::Object& popup = w.createObject(race + "CastleInfo", &canvas);
        popup.addComponent<eng::RectTransform>().sizeDelta = {900, 1100};
        window = &w.createObject("window", &popup);
        window->addComponent<eng::RectTransform>().sizeDelta = {800, 600};
        // Tests tap these buttons by path, such as LobbyCanvas/HumanCastleInfo/Close, so the names
        // are part of the contract. Centres 300 apart with a width of 240 leave gaps of 60, and no
        // tap lands on a neighbour.
        auto button = [&](const char* name, eng::Vec2 at, std::function<void()> f) {
            eng::Object& b = w.createObject(name, &popup);
            auto& r = b.addComponent<eng::RectTransform>();
            r.sizeDelta = {240, 120};
            r.anchoredPosition = at;
            b.addComponent<eng::Image>();
            b.addComponent<eng::Button>().onClick->addListener(std::move(f));
        };
        button("Close", {0, -450}, [this] { preview.close(); });
        button("Hide", {-300, -450}, [this] { preview.setShown(false); });
        button("Show", {300, -450}, [this] { preview.setShown(true); });
        tt::registerSkillPreviews(w);
        w.step();
        // The baseline includes the popup and its buttons but not the preview, which opens
        // afterwards. Closing the preview must bring both counts back to exactly these numbers.
        baseObjects = w.objectCount();
        baseCalls = w.pendingCallCount();
        preview = tt::openCastlePreview(w, *window, race);
    }
    const std::deque<tt::PreviewEvent>& journal() { return preview.board()->journal(); }
    // Counts the journal entries in [from, to) that start with prefix; rfind at position 0 tests
    // only the beginning. The upper bound is clamped to the journal's size, so the default reads
    // to the end, and a from past the end gives 0.
    int count(const std::string& prefix, size_t from = 0, size_t to = SIZE_MAX) {
        int n = 0;
        const auto& j = journal();
        for (size_t i = from; i < std::min(to, j.size()); ++i)
            n += j[i].what.rfind(prefix, 0) == 0;
        return n;
    }
};

// The fire text is a journal prefix, counted once per loop against the inclusive range fireMin to
// fireMax. A minimum of 0 allows a loop that fires nothing.
struct RaceCase {
    const char* race;
    int own;          // own units placed each loop
    const char* fire; // what each loop fires
    int fireMin, fireMax;
};

TEST(CastlePreviews, EveryWeaponLoopsWithStableCounts) {
    const RaceCase cases[] = {
        {"Human", 5, "shot", 1, 14},
        {"Gobline", 5, "shot", 0, 1},
        {"Elf", 12, "heal 12", 1, 1},
        {"Undead", 12, "bolt ", 1, 5},
    };
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.race);
        CastlePopup p(c.race);
        ASSERT_TRUE(p.preview.isOpen());
        std::vector<int> objects, calls;
        // Holds the journal positions where loops end, starting with 0, so loop n covers ends[n -
        // 1] up to ends[n]. With resets seen at sizes 30 and 58, loop 2 is entries 30 to 57.
        std::vector<size_t> ends{0};
        bool finiteAll = true;
        // The frame limit is 90 seconds at 60 frames a second, so a preview that stops looping
        // fails the reset check below instead of hanging the test.
        for (int frame = 0; frame < 60 * 90 && p.count("reset") < 3; ++frame) {
            p.w.step(1.f / 60);
            finiteAll = finiteAll && allFinite(*p.preview.stage());
            // ends.size() - 1 is the number of resets already recorded. The counts are taken in
            // the frame where a new one appears, so every loop is measured at the same point.
            if (p.count("reset") > int(ends.size()) - 1) {
                ends.push_back(p.journal().size());
                objects.push_back(p.w.objectCount());
                calls.push_back(p.w.pendingCallCount());
            }
        }
        ASSERT_EQ(p.count("reset"), 3);
        EXPECT_TRUE(finiteAll);
        for (size_t loop = 1; loop < ends.size(); ++loop) {
            SCOPED_TRACE("loop " + std::to_string(loop));
            EXPECT_EQ(p.count("place enemy", ends[loop - 1], ends[loop]), tt::CastleCam::kEnemies);
            EXPECT_EQ(p.count("place own", ends[loop - 1], ends[loop]), c.own);
            const int fired = p.count(c.fire, ends[loop - 1], ends[loop]);
            EXPECT_GE(fired, c.fireMin);
            EXPECT_LE(fired, c.fireMax);
            // Each restart is compared with the first, so even one object left behind per loop
            // shows up at loop 2.
            EXPECT_EQ(objects[loop - 1], objects[0]);
            EXPECT_EQ(calls[loop - 1], calls[0]);
        }
        // Hits are counted over the whole run, not per loop, so a single loop without a hit is
        // accepted.
        if (std::string(c.race) == "Undead") {
            EXPECT_GT(p.count("hit En"), 0);
        }
        if (std::string(c.race) == "Human") {
            EXPECT_GT(p.count("hit "), 0);
        }
        eng::testkit::tapUi(p.w, "LobbyCanvas/" + std::string(c.race) + "CastleInfo/Close");
        p.w.step();
        EXPECT_EQ(p.w.objectCount(), p.baseObjects);
        EXPECT_EQ(p.w.pendingCallCount(), p.baseCalls);
        EXPECT_EQ(eng::testkit::errorCount(p.w), 0);
    }
}

TEST(CastlePreviews, HiddenMidVolleyAndShownAgainItStartsOverOnACleanBoard) {
    for (const char* race : {"Human", "Undead"}) {
        SCOPED_TRACE(race);
        CastlePopup p(race);
        const std::string popup = "LobbyCanvas/" + std::string(race) + "CastleInfo/";
        // The first aim plus 0.7 seconds puts the hide in the middle of a loop, with units placed
        // and the weapon at work.
        ASSERT_TRUE(p.w.runUntil([&] { return p.count("aim") == 1; }, 5));
        p.w.runFor(0.7f);
        eng::testkit::tapUi(p.w, popup + "Hide");
        // The journal's size after hiding. If it is unchanged eight seconds later, the hidden
        // preview placed, aimed and fired nothing; later it marks where the new loop's entries
        // begin.
        const size_t at = p.journal().size();
        p.w.runFor(8);
        EXPECT_EQ(p.journal().size(), at);
        eng::testkit::tapUi(p.w, popup + "Show");
        // A fresh loop: twelve enemies again on a board that holds only them and the own units.
        ASSERT_TRUE(p.w.runUntil([&] { return p.count("aim") == 2; }, 5));
        EXPECT_EQ(p.count("place enemy", at), tt::CastleCam::kEnemies);
        auto* script = p.preview.stage()->getComponent<tt::CastleCam>();
        ASSERT_TRUE(script);
        // The journal shows what was placed, while enemyPot shows what the script still holds.
        // Enemies left over from the interrupted loop would push it above kEnemies.
        EXPECT_EQ(int(script->enemyPot.size()), tt::CastleCam::kEnemies);
        // The restarted loop must also run through to its reset, not merely set up its board.
        ASSERT_TRUE(p.w.runUntil([&] { return p.count("reset") == 1; }, 20));
    }
}

TEST(CastlePreviews, AnUnknownRaceOpensNothing) {
    // The popup and its buttons are built for any name; only the preview stays closed.
    CastlePopup p("Dwarf");
    EXPECT_FALSE(p.preview.isOpen());
}

} // namespace
