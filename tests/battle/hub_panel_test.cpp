// The battle panel: a deck slot's info window opens only for a press still held half a second later,
// and the opponent's nickname is drawn in the opponent's colours on each client.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/dash_board_hub.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

DashBoardHub& panel(MatchClient& c) {
    return *c.hub().DashBoardHub;
}
bool infoOpen(MatchClient& c) {
    return panel(c).SelectToy && panel(c).SelectToy->activeSelf();
}

TEST(HubPanel, ASlotPressOpensTheInfoWindowOnlyWhenHeldHalfASecond) {
    MatchClient c("panel", 8);
    c.enterBattle(11, true, defaultDeck(), defaultDeck());
    ASSERT_NE(c.hub().DashBoardHub.get(), nullptr);
    ASSERT_FALSE(infoOpen(c));
    const eng::Vec2 corner{2, 2}; // away from the board: only the panel reacts

    struct Hold {
        float seconds;
        bool opens;
    };
    for (Hold h : {Hold{0.3f, false}, Hold{0.45f, false}, Hold{0.7f, true}}) {
        SCOPED_TRACE(h.seconds);
        c.world().input().pressPointer(corner);
        c.world().step();
        panel(c).OnPointerSelected(1);
        EXPECT_TRUE(panel(c).openToyInfo);
        c.world().runFor(h.seconds);
        EXPECT_EQ(infoOpen(c), h.opens);
        c.world().input().releasePointer();
        c.world().runFor(0.5f); // a check still due finds no finger; the release closes an open window
        EXPECT_FALSE(infoOpen(c));
        panel(c).OnPointerSelectedOut();
        EXPECT_FALSE(infoOpen(c));
        EXPECT_FALSE(panel(c).openToyInfo);
        c.world().runFor(1);
    }
}

TEST(HubPanel, TheOpponentsNicknameWearsTheOpponentsColours) {
    TwoClientMatch m;
    struct Expect {
        Side client;
        eng::Color top, bottom;
    };
    const Expect cases[] = {
        {Side::Red, eng::Color::rgb8(0, 131, 255), eng::Color::rgb8(11, 45, 101)}, // facing blue
        {Side::Blue, eng::Color::rgb8(255, 30, 0), eng::Color::rgb8(111, 0, 16)},  // facing red
    };
    for (const Expect& e : cases) {
        MatchClient& c = m.client(e.client);
        auto* text = panel(c).nickEn->getComponent<eng::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "opponent");
        EXPECT_TRUE(text->gradient.on);
        EXPECT_EQ(text->gradient.top, e.top);
        EXPECT_EQ(text->gradient.bottom, e.bottom);
    }
}

} // namespace
} // namespace tt::testing
