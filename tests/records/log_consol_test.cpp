// The debug console: only in debug builds.
#include <gtest/gtest.h>

#include "engine/testing.h"
#include "engine/world.h"
#include "records/log_consol.h"

#ifndef NDEBUG

using namespace Vaultmere;

namespace {
// Feeds messages through the world's log and checks what the console component keeps, filters and
// paints. The fixture puts one console on an object in its own world. Tests flip the window with a
// key press, then read either the component's lists or the window's object tree. The world has to
// step for a key to count, while a logged message is in the console's list at once.
struct LogConsolTest : ::testing::Test {
    eng::World world;
    LogConsol& console = world.createObject("Debug").addComponent<LogConsol>();

    // Releasing the key and stepping again leaves it up, so the next call counts as a new press.
    void pressToggle() {
        world.input().pressKey(eng::Key::Menu);
        world.step();
        world.input().releaseKey(eng::Key::Menu);
        world.step();
    }
    std::vector<std::string> shownMessages() const {
        std::vector<std::string> out;
        for (auto* e : console.shownLogs())
            out.push_back(e->message);
        return out;
    }
};
} // namespace

TEST_F(LogConsolTest, StartsHiddenAndTheKeyFlipsIt) {
    EXPECT_EQ(console.windowRect.x, 20);
    // A left edge of 20 and a width of the screen less 40 leave 20 on the right as well.
    EXPECT_EQ(console.windowRect.w, world.device().screenWidth - 40);
    world.runFrames(5);
    EXPECT_FALSE(console.show);
    EXPECT_EQ(console.window(), nullptr);
    pressToggle();
    EXPECT_TRUE(console.show);
    ASSERT_NE(console.window(), nullptr);
    pressToggle();
    EXPECT_FALSE(console.show);
    EXPECT_EQ(console.window(), nullptr);
}

TEST_F(LogConsolTest, CollapseHidesOnlyImmediateRepeats) {
    for (const char* m : {"A", "A", "B", "A"})
        world.log().info(m);
    EXPECT_EQ(shownMessages(), (std::vector<std::string>{"A", "A", "B", "A"}));
    console.collapse = true;
    // No message came in between, so collapsing filters on reading. The last A stays because its
    // neighbour is B, not A.
    EXPECT_EQ(shownMessages(), (std::vector<std::string>{"A", "B", "A"}));

    pressToggle();
    EXPECT_EQ(eng::testkit::textAt(world, "Debug/Console/Window/Scroll/Content/Row"), "A");
    EXPECT_TRUE(eng::testkit::pressButton(world, "Debug/Console/Window/Clear"));
    EXPECT_TRUE(console.logs.empty());
    // Clearing drops what was kept but does not stop the console from receiving.
    world.log().warning("later");
    ASSERT_EQ(console.logs.size(), 1u);
    EXPECT_EQ(console.logs[0].type, eng::LogKind::Warning);
}

TEST_F(LogConsolTest, ColoursFollowTheKind) {
    const eng::Color yellow{1, 0.92f, 0.016f, 1};
    struct Case {
        eng::LogKind kind;
        eng::Color colour;
    };
    // Assert shares white with plain messages; it does not count as an error here.
    for (Case c :
         {Case{eng::LogKind::Error, eng::Color::red()}, Case{eng::LogKind::Exception, eng::Color::red()},
          Case{eng::LogKind::Warning, yellow}, Case{eng::LogKind::Log, eng::Color::white()},
          Case{eng::LogKind::Assert, eng::Color::white()}})
        EXPECT_EQ(LogConsol::colourOf(c.kind), c.colour) << eng::logKindName(c.kind);
    world.log().error("bad");
    pressToggle();
    EXPECT_EQ(eng::testkit::colorAt(world, "Debug/Console/Window/Scroll/Content/Row"), eng::Color::red());
}

TEST_F(LogConsolTest, DisabledConsoleNoLongerReceives) {
    world.log().info("one");
    console.setEnabled(false);
    // This message is lost, not queued: it does not turn up once the console is enabled again.
    world.log().info("two");
    console.setEnabled(true);
    world.log().info("three");
    EXPECT_EQ(shownMessages(), (std::vector<std::string>{"one", "three"}));
}

#endif // NDEBUG
