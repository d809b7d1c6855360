// Each race's castle skill from aim to volley to damage on both clients of a relayed match: the press
// on the own castle aims through the engine's ray picker, the release fires, the price is paid once,
// and both boards end equal.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

int livesOf(BattleHub& hub, Side s) {
    int n = 0;
    for (auto& u : snapshot(hub))
        if (u.name.rfind(sideWord(s), 0) == 0) n += u.lives;
    return n;
}

class CastleSkillMatch : public ::testing::TestWithParam<const char*> {
  protected:
    CastleSkillMatch() : m(defaultDeck(GetParam()), defaultDeck("HUMAN")) {}
    TwoClientMatch m;
};

TEST_P(CastleSkillMatch, AimVolleyAndDamageOnBothClients) {
    const std::string race = GetParam();
    m.until([&] { return !m.red().hub().zoom().MainCameraMove; }, 10);
    m.red().hub().StartGame();
    m.frames(3);
    // Blue stands in red's castle zone; red has a unit on its own half for the Elf heal.
    m.tap(Side::Blue, 4, 7);
    m.tap(Side::Blue, 5, 7);
    m.tap(Side::Red, 3, 9);
    ASSERT_TRUE(m.untilBoth("red", 40));
    ASSERT_EQ(snapshot(m.red().hub()).size(), 3u);
    if (race == "ELF")
        for (auto* c : {&m.red(), &m.blue()})
            c->hub().team(Side::Red)->child(0)->getComponent<tt::toy>()->attacked(40, nullptr);
    m.frames(2);
    const int blueBefore = livesOf(m.red().hub(), Side::Blue);
    const int redBefore = livesOf(m.red().hub(), Side::Red);
    const int price = m.red().castle(Side::Red).arrowEnergy;
    ASSERT_GT(price, 0);
    EXPECT_FALSE(m.red().hub().aim.targetLinePot.empty());

    // Hold the own castle for a while, then let go.
    auto* point = m.red().tile(4, 14)->child(0);
    ASSERT_EQ(point->tag(), "redCastle");
    m.red().press(point->transform().position() + eng::Vec3{0, 0.9f, 0});
    m.seconds(race == "ELF" ? 0.8f : 2.6f);
    EXPECT_TRUE(m.red().hub().aim.ArrowReady);
    m.red().release();
    if (race == "UNDEAD") {
        // The lightning falls on cells drawn at random anywhere in the zone, and strikes only what stands
        // on them when it lands. Once the volley starts (on both clients at one tick), one of blue's
        // units stands on an aimed cell, alike on both clients, before the first strike lands.
        std::vector<std::string> aimed;
        ASSERT_TRUE(m.until(
            [&] {
                if (m.red().castle(Side::Red).shotUnderWay()) return true;
                aimed.clear();
                for (auto& t : m.red().hub().aim.arrowSpot)
                    if (t) aimed.push_back(t->name());
                return false;
            },
            2));
        ASSERT_TRUE(m.blue().castle(Side::Red).shotUnderWay()) << "the volley started at one tick";
        bool struck = false;
        for (const std::string& name : aimed) {
            auto cell = parseTileName(name, m.red().hub().CubeX, m.red().hub().CubeZ);
            ASSERT_TRUE(cell) << name;
            auto* there = m.red().tile(cell->x, cell->z);
            if (there->childCount() > 0 && there->child(0)->tag() != "blueTile") continue;
            if (there->childCount() == 0) m.standAlike(4, 7, cell->x, cell->z);
            struck = true;
            break;
        }
        ASSERT_TRUE(struck) << "no aimed cell free for one of blue's units";
    }
    m.seconds(4);

    for (auto* c : {&m.red(), &m.blue()}) {
        EXPECT_EQ(c->hub().state().energy, 24 - price) << race << " paid once";
        EXPECT_FALSE(c->hub().aim.ArrowShot);
        EXPECT_TRUE(c->hub().aim.arrowSpot.empty());
    }
    std::string why;
    EXPECT_TRUE(m.boardsEqual(&why)) << race << "\n" << why;
    if (race == "ELF") {
        EXPECT_GT(livesOf(m.red().hub(), Side::Red), redBefore) << "healed";
        EXPECT_EQ(livesOf(m.red().hub(), Side::Blue), blueBefore);
    } else {
        EXPECT_LT(livesOf(m.red().hub(), Side::Blue), blueBefore) << race << " struck nobody";
    }
    for (auto* c : {&m.red(), &m.blue()})
        EXPECT_EQ(c->world().log().count(eng::LogKind::Warning, "dropped"), 0);
}

INSTANTIATE_TEST_SUITE_P(Races, CastleSkillMatch, ::testing::Values("HUMAN", "ELF", "UNDEAD", "GOBLINE"));

} // namespace
} // namespace tt::testing
