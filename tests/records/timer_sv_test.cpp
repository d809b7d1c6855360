// The counter service: grants by item id, each one load, add and save of "gameData".
#include <gtest/gtest.h>

#include <climits>

#include "engine/world.h"
#include "records/saver.h"
#include "records/timer_sv.h"

using namespace Vaultmere;

namespace {
// Grants items through the counter service and checks the outcome in the saved record. The
// service, its object and the store share one world, so a grant made through the component, the
// static call or an operation name ends up in the same "gameData". Tests that need a starting
// balance save it first, then grant, then load again. That fresh load matters, because the
// component's own copy does not follow the grants.
struct TimerSvTest : ::testing::Test {
    eng::World world;
    Saver& saver = Saver::of(world);
    eng::Object& obj = world.createObject("TimerSv");
    TimerSv& sv = obj.addComponent<TimerSv>();

    GameSd stored() { return saver.Load<GameSd>("gameData"); }
};
} // namespace

TEST_F(TimerSvTest, GrantsLandInTheFieldOfTheirId) {
    struct Case {
        const char* id;
        int count;
        const char* field;
    };
    const Case cases[] = {{"Mattew", 3, "MattewCo"},   {"ucastle1", 2, "uCastle1"},
                          {"gcastle5", 1, "gCastle5"}, {"Adam", 4, "AdamCo"},
                          {"Zeki", 1, "ZekiCo"},       {"hcastle9", 2, "hCastle9"},
                          {"ecastle3", 0, "eCastle3"}, {"Davod", 7, "DavodCo"}};
    for (const auto& c : cases) {
        // inToy and inCastle do not check the family of the id.
        EXPECT_TRUE(sv.inToy(c.count, c.id)) << c.id;
        EXPECT_TRUE(sv.inCastle(c.count, c.id)) << c.id;
        // The two calls above add the count twice, so 3 for "Mattew" gives 6. The fallback -999
        // makes an unknown field fail even where the expected sum is 0.
        EXPECT_EQ(getInt(stored(), c.field).valueOr(-999), 2 * c.count) << c.id;
    }
    EXPECT_EQ(TimerSv::grants().size(), 75u);
}

TEST_F(TimerSvTest, IdsOutsideTheTableGrantNothingAndTouchNoFile) {
    // Near misses: field names, method names, another spelling or case, numbers just outside 1 to
    // 9, and stray spaces. Ids have to match exactly.
    for (const char* id : {"Matthew", "hCastle1", "MattewCo", "inToy", "inCastle", "gold", "TimerSvAwake", "",
                           "adam", "hcastle0", "hcastle10", " Adam", "Adam "}) {
        EXPECT_FALSE(sv.inToy(1, id)) << id;
        EXPECT_FALSE(TimerSv::grantIn(world, id, 1)) << id;
    }
    EXPECT_FALSE(saver.fileText("gameData")) << "no record may be loaded or saved";
    // Thirteen ids refused by two calls each give 26 messages.
    EXPECT_EQ(world.log().count(eng::LogKind::Error, "is not an item id"), 26);
}

TEST_F(TimerSvTest, ZeroStillSavesAndNegativeIsRefused) {
    EXPECT_TRUE(sv.inToy(0, "Rex"));
    // Looked at before stored() is called, because loading a missing record would write the file
    // itself.
    EXPECT_TRUE(saver.fileText("gameData"));
    EXPECT_EQ(stored().RexCo, 0);
    EXPECT_FALSE(sv.inToy(-5, "Rex"));
    EXPECT_EQ(stored().RexCo, 0);
    GameSd g;
    // One more than this does not fit in an int, so the grant below succeeds but leaves the count
    // where it is.
    g.RexCo = INT_MAX;
    saver.Save(g, "gameData");
    EXPECT_TRUE(sv.inToy(1, "Rex"));
    EXPECT_EQ(stored().RexCo, INT_MAX); // held to the 32-bit range, never wrapped
}

TEST_F(TimerSvTest, GrantKeepsTheRestOfTheFileAndLeavesTheComponentCopy) {
    GameSd g;
    g.userName = "player";
    g.MattewCo = 1;
    saver.Save(g, "gameData");
    // Fills the component's copy from the file, which is 1 at this time.
    sv.TimerSvAwake();
    EXPECT_EQ(sv.gameSd.MattewCo, 1);
    EXPECT_TRUE(sv.inToy(3, "Mattew"));
    EXPECT_TRUE(sv.inToy(2, "Mattew"));
    // 1 + 3 + 2: the second grant builds on the saved result of the first, not on the component's
    // copy, which is still 1 below.
    EXPECT_EQ(stored().MattewCo, 6);
    EXPECT_EQ(stored().userName, "player");
    EXPECT_EQ(sv.gameSd.MattewCo, 1);
}

TEST_F(TimerSvTest, EveryIdIsAlsoAnOperationByName) {
    // The operation's name is the item id and its argument the count.
    EXPECT_EQ(obj.send("hcastle3", 2), 1);
    EXPECT_EQ(obj.send("Mattew", 1), 1);
    EXPECT_EQ(stored().hCastle3, 2);
    EXPECT_EQ(stored().MattewCo, 1);
    EXPECT_FALSE(sv.hasOp("Matthew"));
}

TEST_F(TimerSvTest, TicketGrantSpendsOneTicketAddsTimeChipsAndGrants) {
    GameSd g;
    g.GTN = 2;
    g.BTN = 1;
    saver.Save(g, "gameData");
    // Three fields change in one call: GTN goes from 2 to 1, userT from 0 to 30 and AdamCo from 0
    // to 2.
    EXPECT_TRUE(sv.gold("Adam", 2, 30));
    EXPECT_EQ(stored().GTN, 1);
    EXPECT_EQ(stored().userT, 30);
    EXPECT_EQ(stored().AdamCo, 2);
    // A bad id spends nothing: the ticket would be gone with no reward.
    EXPECT_FALSE(sv.bronze("Nobody", 1, 5));
    EXPECT_EQ(stored().BTN, 1);
    EXPECT_EQ(stored().userT, 30);
    // Negative amounts, or no ticket of the colour held, spend and grant nothing.
    EXPECT_FALSE(sv.bronze("Adam", -1, 5));
    EXPECT_FALSE(sv.bronze("Adam", 1, -5));
    // STN is 0 here while BTN is 1, so a ticket of another colour does not stand in.
    EXPECT_FALSE(sv.silver("Adam", 1, 5));
    EXPECT_EQ(stored().BTN, 1);
    EXPECT_EQ(stored().STN, 0);
    EXPECT_EQ(stored().userT, 30);
    EXPECT_EQ(stored().AdamCo, 2);
}
