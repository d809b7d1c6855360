// The roster cards in a lobby World: what the first fill and a refresh show, the per-level lists, the
// rental countdown of a rented toy and its expiry, and the list's order.
#include <gtest/gtest.h>

#include "cards/toy_bench.h"
#include "rules/toy_table.h"

namespace tt {
namespace {

using toybench::at;

// Opens the toy panel in a lobby world and reads back what the roster cards show for a given
// account record. Each test edits the record g first, then calls open, which prepares the bench
// with it and builds the cards; later changes go through the lobby service and reach a card with a
// "reset" message. Time matters only to rentals, so those tests run the world forward before
// looking. The checks cover the card's look, its drag switch, the saved record and the order of
// the list.
class RosterCards : public ::testing::Test {
  protected:
    eng::World w;
    toybench::Bench bench{w};
    Vaultmere::GameSd g = toybench::newAccount();

    // Changes to g must come before this call, as prepare is what hands the record to the bench.
    void open() {
        bench.prepare(g);
        bench.open();
    }
    // Dereferences the component without a check, so it suits only cards that carry a RosterDrag,
    // enabled or not.
    RosterDrag& drag(const char* toy) { return *bench.card(toy).getComponent<RosterDrag>(); }
    bool shown(const char* toy, const char* child) { return bench.card(toy).findChild(child)->activeSelf(); }
};

TEST_F(RosterCards, NewAccountOwnsTheStarterToysOnly) {
    open();
    // A starter toy: level 1, one copy of count1 = 2.
    EXPECT_EQ(bench.text("Adam", "Level"), "Lv.1");
    EXPECT_EQ(bench.text("Adam", "countsize/CardCount"), "1 / 2");
    EXPECT_TRUE(shown("Adam", "countsize"));
    EXPECT_TRUE(drag("Adam").isEnabled());
    EXPECT_EQ(bench.sprite("Adam", "main"), "Common_Toy/SquarePic/Adam");
    // Every other toy: silhouette, dark ribbon of its grade, no level, no copies bar, no dragging; the
    // units still shown.
    eng::Object& baxter = bench.card("Baxter");
    EXPECT_EQ(bench.text("Baxter", "Level"), "");
    EXPECT_FALSE(shown("Baxter", "countsize"));
    EXPECT_FALSE(drag("Baxter").isEnabled());
    EXPECT_EQ(bench.sprite("Baxter", "main"), "Common_Toy/SquarePic_black/Baxter");
    EXPECT_EQ(bench.sprite("Baxter", "ribbon"), "Texture/Sub1/toy_slot/ch_board_" + baxter.tag() + "_slot_d");
    EXPECT_EQ(bench.text("Baxter", "Quantity"), "x" + std::to_string(drag("Baxter").quantity));
    // The copies the next level needs are kept for the reward ledger.
    EXPECT_EQ(bench.file().AdamRa, 2);
    EXPECT_EQ(bench.file().BaxterRa, 2);
    // Zeki's card fills nothing: his figures are the ones his card was made with, his unit's own.
    const auto* zeki = bench.card("Zeki").getComponent<CharacterStatus>();
    EXPECT_EQ(zeki->live, std::to_string(kZekiLives));
    EXPECT_EQ(zeki->damage, "0");
    EXPECT_EQ(zeki->moveEnergy, std::to_string(kZekiMoveEnergy));
    EXPECT_EQ(zeki->moveDistance, kZekiMoveDistance);
}

// The three toys cover the top level, a level-up that is exactly affordable, and a toy owned by
// its level with no copies left.
TEST_F(RosterCards, FillsByLevelAndCopies) {
    g.AdamLevel = 12;
    g.AdamCo = 30; // at least count12 = 24: the marker object shows, its arrow does not
    g.BabaLevel = 11;
    g.BabaCo = 22; // exactly count11
    g.BaxterLevel = 2;
    g.BaxterCo = 0; // level 2 owns it
    open();
    EXPECT_EQ(bench.text("Adam", "Level"), "Lv.12");
    EXPECT_EQ(bench.text("Adam", "countsize/CardCount"), "MAX");
    auto* gauge = bench.card("Adam").findChild("countsize/Slider/gauge");
    // At level 12 the gauge is full and the count reads MAX instead of a fraction.
    EXPECT_FLOAT_EQ(gauge->getComponent<eng::Image>()->fillAmount(), 1);
    EXPECT_EQ(gauge->getComponent<eng::Image>()->color, eng::Color::rgb8(255, 68, 68, 255));
    EXPECT_TRUE(shown("Adam", "arrowUp"));
    EXPECT_FALSE(bench.card("Adam").findChild("arrowUp/Arrow")->activeSelf());

    EXPECT_EQ(bench.text("Baba", "Level"), "Lv.11");
    EXPECT_TRUE(shown("Baba", "arrowUp"));
    EXPECT_TRUE(bench.card("Baba").findChild("arrowUp/Arrow")->getComponent<ArrowBob>()->isEnabled());

    EXPECT_EQ(bench.text("Baxter", "Level"), "Lv.2");
    // Level 2 needs count2 = 4 copies, so zero copies give "0 / 4" and no marker.
    EXPECT_EQ(bench.text("Baxter", "countsize/CardCount"), "0 / 4");
    EXPECT_FALSE(shown("Baxter", "arrowUp"));
    EXPECT_EQ(drag("Baxter").LV, 2);
}

TEST_F(RosterCards, ARefreshTurnsAReceivedToyOwnedAndDragIsOnlyEverSwitched) {
    open();
    ASSERT_FALSE(drag("Gili").isEnabled());
    // "reset" of a toy still not owned switches the drag off again; it is never removed.
    bench.card("Gili").send("reset");
    // Checked before drag() is used again, because that helper would dereference a null pointer if
    // the component had been removed.
    ASSERT_NE(bench.card("Gili").getComponent<RosterDrag>(), nullptr);
    EXPECT_FALSE(drag("Gili").isEnabled());
    // Received in the lobby: the refresh brings the owned look back.
    bench.lobby->write([](Vaultmere::GameSd& d) { d.GiliCo = 3; });
    bench.card("Gili").send("reset");
    EXPECT_TRUE(drag("Gili").isEnabled());
    EXPECT_TRUE(shown("Gili", "countsize"));
    EXPECT_EQ(bench.sprite("Gili", "main"), "Common_Toy/SquarePic/Gili");
    EXPECT_EQ(bench.sprite("Gili", "ribbon"),
              "Texture/Sub1/toy_slot/ch_board_" + bench.card("Gili").tag() + "_slot_a");
    EXPECT_EQ(bench.text("Gili", "Level"), "Lv.1");
    // The copies are not capped at the need: 3 held against count1 = 2 reads "3 / 2".
    EXPECT_EQ(bench.text("Gili", "countsize/CardCount"), "3 / 2");
}

TEST_F(RosterCards, LevelListsAreBuiltOnce) {
    open();
    eng::Object& c = bench.card("Eve");
    c.send("transferInfo");
    c.send("transferInfo");
    auto* cs = c.getComponent<CharacterStatus>();
    // The second transferInfo must not append: twelve more entries would make 24. The assert also
    // guards the indexed reads below, where index n holds level n + 1.
    ASSERT_EQ(cs->needTimeList.size(), 12u);
    EXPECT_EQ(cs->countList.size(), 12u);
    EXPECT_EQ(cs->countList[2], 6);        // count3
    EXPECT_EQ(cs->needTimeList[11], 1200); // needTime12
}

TEST_F(RosterCards, ARentalCountsDownThenTheToyLeavesTheDeck) {
    g.RexCo = 1;
    g.RexTime = at(90);
    g.RexEvl = 0;
    // Rex has to sit in a deck slot, or the expiry would have nothing to clear and no warning to
    // open.
    g.sixthSlot = "Rex";
    g.sixthLV = 1;
    open();
    w.runFor(0.2f);
    eng::Object& rex = bench.card("Rex");
    ASSERT_TRUE(shown("Rex", "countTimer"));
    EXPECT_FALSE(shown("Rex", "leave"));
    const float left = rex.findChild("countTimer")->getComponent<RentalCountdown>()->timeLeft;
    EXPECT_NEAR(left, 90, 1);
    // Only hours and minutes are compared, since the seconds depend on the run so far: about 89.8
    // seconds left still begins "00 : 01 ".
    EXPECT_EQ(bench.text("Rex", "countTimer/Text").substr(0, 8), "00 : 01 ");
    EXPECT_EQ(bench.lobby->record().sixthSlot, "Rex");

    // Together with the 0.2 seconds already run this makes 91.2, past the 90 second end.
    w.runFor(91, 0.1f);
    EXPECT_FALSE(shown("Rex", "countTimer"));
    EXPECT_TRUE(shown("Rex", "leave"));
    EXPECT_EQ(bench.sprite("Rex", "main"), "Common_Toy/SquarePic_black/Rex");
    EXPECT_EQ(bench.sprite("Rex", "ribbon"), "Texture/Sub1/toy_slot/ch_board_" + rex.tag() + "_slot_d");
    EXPECT_FALSE(drag("Rex").isEnabled());
    // Out of the deck, in the record too, with the warning naming the toy.
    EXPECT_EQ(bench.lobby->record().sixthSlot, "");
    EXPECT_EQ(bench.file().sixthSlot, "");
    eng::Object* warning = w.find("LobbyCanvas")->findChild("warning(Clone)");
    ASSERT_NE(warning, nullptr);
    EXPECT_NE(warning->findDescendant("Text")->getComponent<eng::Text>()->text.find("Rex"),
              std::string::npos);
    // Nothing stored about the toy changed.
    EXPECT_EQ(bench.file().RexCo, 1);
    EXPECT_EQ(bench.file().RexTime, at(90));
    // The roster puts it with the toys not owned.
    auto* sort = bench.content().getComponent<SortScroll>();
    sort->CheckToy();
    // Rex still has his one copy in the record, so the sort has to go by the expired rental and
    // not by copies alone.
    EXPECT_GT(rex.siblingIndex(), bench.card("Adam").siblingIndex());
}

// Murphy is rented with a different end in each row. A keep of 1 overrules an end long past, while
// a zero, empty or unreadable end means no rental at all: no countdown, no expiry, and the drag
// stays on.
TEST_F(RosterCards, RentalEdges) {
    struct Case {
        const char* what;
        std::string end;
        int keep;
        bool counting, expired;
    } cases[] = {
        {"kept for good, end long past", at(-5000), 1, false, false},
        {"no rental end", "0000-00-00 00:00:00", 0, false, false},
        {"empty rental end", "", 0, false, false},
        {"end equal to the clock", at(0), 0, false, true},
        {"more than a day left", at(2 * 86400 + 30), 0, true, false},
        {"unreadable end", "tomorrow", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world and bench for each row, so no card or warning carries over from the row
        // before.
        eng::World world;
        toybench::Bench b(world);
        Vaultmere::GameSd d = toybench::newAccount();
        d.MurphyCo = 1;
        d.MurphyTime = c.end;
        d.MurphyEvl = c.keep;
        b.prepare(d);
        b.open();
        world.runFor(0.2f);
        eng::Object& m = b.card("Murphy");
        EXPECT_EQ(m.findChild("countTimer")->activeSelf(), c.counting);
        EXPECT_EQ(m.findChild("leave")->activeSelf(), c.expired);
        EXPECT_EQ(m.getComponent<RosterDrag>()->isEnabled(), !c.expired);
        EXPECT_EQ(world.find("LobbyCanvas")->findChild("warning(Clone)"), nullptr)
            << "not in the deck: no warning";
        if (c.counting) {
            // The end is 2 * 86400 + 30 seconds away; the spare 30 keep the text at "2d " after
            // the short run.
            EXPECT_NEAR(m.findChild("countTimer")->getComponent<RentalCountdown>()->timeLeft, 2 * 86400 + 30,
                        1);
            EXPECT_EQ(b.text("Murphy", "countTimer/Text").substr(0, 3), "2d ");
        }
    }
}

// The rental must first be seen to run out, so that the reset has a real change to undo: the leave
// mark goes, and the countdown, drag and coloured picture return.
TEST_F(RosterCards, ARentalExtendedAfterItRanOutCountsAgainOnRefresh) {
    g.WaldoCo = 1;
    g.WaldoTime = at(-10);
    open();
    w.runFor(0.2f);
    ASSERT_TRUE(shown("Waldo", "leave"));
    bench.lobby->saveToyTime("Waldo", at(3600));
    bench.card("Waldo").send("reset");
    w.runFor(0.2f);
    EXPECT_TRUE(shown("Waldo", "countTimer"));
    EXPECT_FALSE(shown("Waldo", "leave"));
    EXPECT_TRUE(drag("Waldo").isEnabled());
    EXPECT_EQ(bench.sprite("Waldo", "main"), "Common_Toy/SquarePic/Waldo");
}

TEST_F(RosterCards, TheListPutsOwnedToysFirstInEachSort) {
    // Level 5 with no copies still counts as owned, and it puts Gili above the level 1 starter
    // toys in the last check.
    g.GiliLevel = 5;
    g.GiliCo = 0;
    open();
    auto* sort = bench.content().getComponent<SortScroll>();
    for (const char* op : {"sortByCount", "sortByLevel", "sortByDamage", "sortByLive", "sortByMoveEnergy",
                           "sortByGradUp", "sortByGradDown"}) {
        bench.content().send(op);
        // Both start values lie outside the real indexes, so the first card of either group
        // replaces its own. The list is in order when the last owned card stands before the first
        // other one.
        int lastOwned = -1, firstOther = 1000;
        for (int i = 0; i < bench.content().childCount(); ++i) {
            eng::Object* c = bench.content().child(i);
            // A card without a countsize child counts as not owned, and the first test keeps the
            // second call from dereferencing null.
            const bool owned = c->findChild("countsize") && c->findChild("countsize")->activeSelf();
            if (owned)
                lastOwned = std::max(lastOwned, i);
            else
                firstOther = std::min(firstOther, i);
        }
        EXPECT_LT(lastOwned, firstOther) << op;
        // The sorter's own list must match the children after every sort, so no card is lost or
        // entered twice.
        EXPECT_EQ(static_cast<int>(sort->toyCard.size()), bench.content().childCount());
    }
    bench.content().send("sortByLevel");
    EXPECT_EQ(bench.content().child(0)->name(), "Gili");
}

} // namespace
} // namespace tt
