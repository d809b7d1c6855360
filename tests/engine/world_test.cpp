// Look-ups, re-parenting, random source, services and side-by-side Worlds.
#include <gtest/gtest.h>

#include <filesystem>

#include "probe.h"

using namespace eng;

TEST(Find, FirstActiveInTreeOrderAndRenames) {
    World w;
    Object& a = w.createObject("A");
    Object& x1 = w.createObject("X", &a);
    Object& x2 = w.createObject("X");
    // x1 lies under A, which comes before x2 among the roots, so a depth-first walk meets it
    // first.
    EXPECT_EQ(w.find("X"), &x1);
    x1.setActive(false);
    EXPECT_EQ(w.find("X"), &x2);
    x2.setName("Y");
    // An X still exists, but it is inactive, and the former second match now answers only to its
    // new name.
    EXPECT_EQ(w.find("X"), nullptr);
    EXPECT_EQ(w.find("Y"), &x2);
}

TEST(Find, ChildPathsSeeInactiveChildren) {
    World w;
    Object& root = w.createObject("Canvas");
    // The last argument creates Panel inactive. Ok is active in itself but counts as inactive
    // through its parent, which is why World::find misses it until Panel is switched on.
    Object& panel = w.createObject("Panel", &root, false);
    Object& ok = w.createObject("Ok", &panel);
    EXPECT_EQ(root.findChild("Panel/Ok"), &ok);
    EXPECT_EQ(root.findChild("Panel/Nope"), nullptr);
    EXPECT_EQ(w.find("Canvas/Panel/Ok"), nullptr); // World::find wants it active
    panel.setActive(true);
    EXPECT_EQ(w.find("Canvas/Panel/Ok"), &ok);
    EXPECT_EQ(ok.path(), "Canvas/Panel/Ok");
}

TEST(Tree, SiblingOrderAndReparenting) {
    World w;
    Object& p = w.createObject("P");
    Object& a = w.createObject("a", &p);
    Object& b = w.createObject("b", &p);
    b.setAsFirstSibling();
    EXPECT_EQ(p.child(0), &b);
    EXPECT_EQ(a.siblingIndex(), 1);
    b.setAsLastSibling();
    EXPECT_EQ(p.child(1), &b);

    p.transform().localPosition = {5, 0, 0};
    p.transform().localScale = {2, 2, 2};
    Object& q = w.createObject("Q");
    q.transform().localPosition = {1, 0, 0};
    // Keeping the world position under a parent at 5 with scale 2 makes the local x (1 - 5) / 2 =
    // -2, so q still stands at 1.
    q.setParent(&p, true);
    EXPECT_TRUE(nearlyEqual(q.transform().position(), {1, 0, 0}));
    q.setParent(nullptr, true);
    // Detaching with true restored a local x of 1. Passing false keeps that local value under the
    // new parent, so the world x becomes 5 + 2 * 1 = 7.
    q.setParent(&p, false);
    EXPECT_TRUE(nearlyEqual(q.transform().position(), {7, 0, 0}));
    EXPECT_EQ(p.child(p.childCount() - 1), &q);
    // q is already a child of p, so p stays a root and the refusal leaves one error in the log.
    p.setParent(&q); // a cycle is refused
    EXPECT_EQ(p.parent(), nullptr);
    EXPECT_EQ(w.log().count(LogKind::Error), 1);
}

TEST(Tree, TagsAndComponentLookups) {
    World w;
    Object& body = w.createObject("body");
    Object& husk = w.createObject("h", &body);
    husk.setTag("Husk");
    Object& deep = w.createObject("d", &husk, false);
    deep.setTag("Husk");
    deep.addComponent<probe::Mute>();
    // The count takes in the grandchild, and does so although it is inactive. The component
    // look-ups below skip inactive objects unless passed true.
    EXPECT_EQ(body.childrenWithTag("Husk").size(), 2u);
    EXPECT_EQ(body.getComponentInChildren<probe::Mute>(), nullptr);
    EXPECT_NE(body.getComponentInChildren<probe::Mute>(true), nullptr);
    EXPECT_EQ(w.findComponent<probe::Mute>(), nullptr);
    deep.setActive(true);
    EXPECT_NE(w.findComponent<probe::Mute>(), nullptr);
    // The search upwards starts at the object itself, not at its parent.
    EXPECT_EQ(deep.getComponentInParent<probe::Mute>(), deep.getComponent<probe::Mute>());
}

TEST(Random, BoundsAndDeterminism) {
    Random a(42), b(42);
    bool sawLo = false, sawTop = false;
    for (int i = 0; i < 5000; ++i) {
        int v = a.range(0, 10);
        EXPECT_EQ(v, b.range(0, 10));
        ASSERT_GE(v, 0);
        // The integer range leaves out its upper bound, so 9 is the largest draw. The float range
        // below is allowed to reach its top.
        ASSERT_LT(v, 10);
        sawLo |= v == 0;
        sawTop |= v == 9;
        float f = a.range(1.5f, 3.2f);
        // The result is dropped on purpose: b must make the same draws as a, or the integers
        // compared in the next round would come from different places in the sequence.
        b.range(1.5f, 3.2f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 3.2f);
    }
    EXPECT_TRUE(sawLo && sawTop);
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(a.range(-5, -5), -5);
    EXPECT_EQ(a.range(3, 1), 3);
}

namespace {
struct Counter {
    int n = 0;
};
// Counts frames in a service of its own world, so a counter shared between worlds would show up as
// a nonzero count in the world without a Ticker.
struct Ticker : Component {
    void update() override { ++world().service<Counter>().n; }
};
} // namespace

TEST(Worlds, TwoWorldsShareNothing) {
    // The process id keeps test runs going on at the same time out of each other's folders; the
    // removal that follows clears leftovers under the same name.
    auto dir = std::filesystem::temp_directory_path() / ("tt_engine_worlds_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    World a(WorldOptions().withSeed(7).withDataDir(dir / "a"));
    World b(WorldOptions().withSeed(7).withDataDir(dir / "b"));
    a.createObject("T").addComponent<Ticker>();
    a.runFrames(3);
    b.runFrames(1);
    EXPECT_EQ(a.service<Counter>().n, 3);
    EXPECT_EQ(b.service<Counter>().n, 0);
    EXPECT_EQ(b.find("T"), nullptr);
    EXPECT_EQ(a.frameCount(), 3);
    EXPECT_EQ(b.frameCount(), 1);
    a.device().settings().setInt("bgm", 0);
    EXPECT_FALSE(b.device().settings().has("bgm"));
    a.log().error("only in a");
    EXPECT_EQ(b.log().entries().size(), 0u);
    EXPECT_EQ(a.random().range(0, 1000), b.random().range(0, 1000)); // same seed, own sources
    // One extra draw puts a's source a step ahead of b's. The next values come from a range of
    // 2^30, so an accidental match is very unlikely, and fixed seeds make the outcome repeatable.
    a.random().range(0, 10);
    int nextA = a.random().range(0, 1 << 30), nextB = b.random().range(0, 1 << 30);
    EXPECT_NE(nextA, nextB);
    std::filesystem::remove_all(dir);
}

TEST(Device, SettingsPersistInTheDataFolder) {
    auto dir = std::filesystem::temp_directory_path() / ("tt_engine_settings_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        // The inner scope destroys this World before the next one opens the same folder, so the
        // values read there must have come from disk.
        World w(WorldOptions().withDataDir(dir));
        w.device().settings().setString("BlockedUserList", "a,b");
        w.device().settings().setFloat("volume", 0.5f);
    }
    {
        World w(WorldOptions().withDataDir(dir));
        EXPECT_EQ(w.device().settings().getString("BlockedUserList"), "a,b");
        EXPECT_FLOAT_EQ(w.device().settings().getFloat("volume"), 0.5f);
        EXPECT_EQ(w.device().settings().getInt("missing", 3), 3);
    }
    // It holds sign-in tokens: nobody but its owner may read it.
    namespace fs = std::filesystem;
    // The mask drops the set-id and sticky bits. Comparing for equality then demands exactly owner
    // read and write, so any extra permission fails.
    EXPECT_EQ(fs::status(dir / "settings.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::filesystem::remove_all(dir);
}

// Text that is not UTF-8 cannot go into the settings file: it is refused with a clear error, and
// neither the value in memory nor anything saved before or after is touched.
TEST(Device, SettingsRefuseInvalidUtf8AndKeepEverythingElse) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tt_engine_settings_utf8_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        World w(WorldOptions().withDataDir(dir));
        Settings& s = w.device().settings();
        s.setString("nick", "\xED\x95\x9C\xEA\xB8\x80"); // valid: two Hangul syllables
        // Four cases try to overwrite an existing valid value, and the last pairs a good value
        // with a bad key, showing that both arguments are checked.
        const struct {
            const char* what;
            std::string key, value;
        } bad[] = {{"stray continuation byte", "nick", "ab\x80"},
                   {"truncated sequence", "nick", "\xED\x95"},
                   {"overlong form", "nick", "\xC0\xAF"},
                   {"encoded surrogate", "nick", "\xED\xA0\x80"},
                   {"bad key", "k\xFF", "fine"}};
        for (const auto& b : bad) {
            SCOPED_TRACE(b.what);
            EXPECT_THROW(s.setString(b.key, b.value), std::invalid_argument);
            EXPECT_EQ(s.getString("nick"), "\xED\x95\x9C\xEA\xB8\x80");
            // "nick" is rightly present from the start, so this check bites only for the bad key,
            // which must not have been stored.
            EXPECT_FALSE(s.has(b.key) && b.key != "nick");
        }
        s.setInt("bgm", 2); // later saves still work
    }
    {
        World w(WorldOptions().withDataDir(dir));
        EXPECT_EQ(w.device().settings().getString("nick"), "\xED\x95\x9C\xEA\xB8\x80");
        EXPECT_EQ(w.device().settings().getInt("bgm"), 2);
    }
    std::filesystem::remove_all(dir);
}

TEST(Log, ReceiversGetKindAndStack) {
    World w;
    std::vector<LogKind> kinds;
    int id = w.log().addReceiver([&](const LogEntry& e) { kinds.push_back(e.kind); });
    w.log().warning("w");
    w.log().exception("boom", "at x");
    // Removed before the last error is logged, so the list must hold two kinds and not three.
    w.log().removeReceiver(id);
    w.log().error("e");
    EXPECT_EQ(kinds, (std::vector<LogKind>{LogKind::Warning, LogKind::Exception}));
    EXPECT_EQ(static_cast<int>(LogKind::Exception), 4);
}

namespace {
// Draws, schedules and walks; the journal of one run must repeat exactly for the same seed.
struct Busy : Component {
    std::vector<int>* out = nullptr;
    void enabled() override {
        // The method is found by name, so the string must match the TT_OP entry at the end of the
        // class.
        callRepeating("roll", 0.1f, 0.15f);
        startRoutine(walk());
    }
    void roll() {
        out->push_back(world().random().range(0, 100));
        // The size also counts what walk has written, so when a Puff is spawned depends on how the
        // two interleave, and a change in their order shows in more than the numbers drawn.
        if (out->size() % 3 == 0) world().destroy(*world().instantiate("Load/Puff"), 0.2f);
    }
    Routine walk() {
        for (;;) {
            co_await eng::wait(world().random().range(0.05f, 0.3f));
            // Writing the negated frame number records when the routine woke, so a shift in timing
            // changes the journal even if the draws agree.
            out->push_back(-static_cast<int>(world().frameCount()));
        }
    }
    TT_OPS(Busy, Component, TT_OP(roll))
};
std::vector<int> busyRun(uint64_t seed) {
    // Declared before the World so that it outlives it, as the component keeps a pointer to this
    // vector.
    std::vector<int> out;
    World w(WorldOptions().withSeed(seed));
    w.templates().add("Load/Puff", [](World&, Object&) {});
    // Created inactive so that enabled, which starts the work that writes through out, runs only
    // once the pointer is set.
    auto& b = w.createObject("b", nullptr, false).addComponent<Busy>();
    b.out = &out;
    b.object().setActive(true);
    w.runFor(5);
    return out;
}
} // namespace

TEST(Worlds, SameSeedSameRun) {
    auto a = busyRun(3);
    // At an interval of 0.15, five seconds hold about 33 rolls, so passing 40 entries needs the
    // routine to have run as well. It also keeps two empty journals from passing as equal.
    EXPECT_GT(a.size(), 40u);
    EXPECT_EQ(a, busyRun(3));
    EXPECT_NE(a, busyRun(4));
}
