// The lobby's state service on a World with its save files in memory: what it shows is the record as
// saved after every change, a change is made to the record's current values (not to a balance read
// earlier), other writers go through it, toys named at run time reach only the fixed tables, and a save
// file written by an earlier build loads whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/world.h"
#include "lobby/lobby_sv.h"
#include "records/game_data.h"
#include "records/languge.h"
#include "records/saver.h"
#include "records/support/temp_folder.h"
#include "records/timer_sv.h"

namespace tt {
namespace {

using Vaultmere::GameSd;

// Gives each test a World, a language object and a counter text. The lobby is created but not
// woken: a test first decides what the save file holds, then calls awakeWith(), or LobbySvAwake()
// directly for an empty device. Checks compare the lobby's record with a fresh load of the file,
// so a change that reached only one of them fails.
class LobbySvTest : public ::testing::Test {
  protected:
    LobbySvTest() {
        eng::Object& lang = world.createObject("Languge");
        lang.addComponent<Vaultmere::Languge>().language = "Korean";
        eng::Object& o = world.createObject(kLobbySvObject);
        lobby = &o.addComponent<LobbySv>();
        money = &world.createObject("MoneyText").addComponent<eng::Text>();
        // The lobby writes its balance into this text, which expectRecordIsFile() reads back.
        lobby->Money = money->ref().as<eng::Text>();
    }

    Vaultmere::Saver& saver() { return Vaultmere::Saver::of(world); }
    // Loads the record anew through the saver on every call, so it can be held against the lobby's
    // own copy.
    GameSd file() { return saver().Load<GameSd>("gameData"); }
    void put(const GameSd& g) { ASSERT_TRUE(saver().Save(g, "gameData")); }
    // The save has to come first, since waking is what makes the lobby read the file.
    void awakeWith(const GameSd& g) {
        put(g);
        lobby->LobbySvAwake();
    }

    // What every screen reads is the record as saved, and the counter text shows it.
    void expectRecordIsFile(const std::string& what) {
        // Compares the whole record, so a field the lobby changed without saving it shows up even
        // when the test did not think of it.
        const GameSd f = file();
        EXPECT_EQ(lobby->record(), f) << what;
        EXPECT_EQ(money->text, std::to_string(f.userPig)) << what;
    }

    // The common starting record. Mattew stands in the first slot with firstLV equal to
    // MattewLevel, so a level-up has to move both. Human castle pieces start at 1 and elf pieces
    // at 5, while undead and goblin pieces stay at 0, which lets the castle tests tell the races
    // apart and go below zero.
    static GameSd base() {
        GameSd g;
        g.userPig = 100;
        g.userT = 40;
        g.GTN = 2;
        g.STN = 1;
        g.BTN = 5;
        g.userLv = 3;
        g.userExp = 7;
        g.userNewExp = 9;
        g.userNewTimeChip = 30;
        g.DavodCo = 1;
        g.WaldoCo = 2;
        g.firstSlot = "Mattew";
        g.firstLV = 4;
        g.MattewLevel = 4;
        g.MattewCo = 9;
        g.userInfoIndate = "info-1";
        g.userTicketIndate = "ticket-1";
        g.userWindowIndate = "window-1";
        for (std::size_t i = 0; i < 9; ++i) {
            // raceFields() gives pointers to members, so `g.*` reaches the nine piece counters
            // without naming them.
            g.*Vaultmere::raceFields('h')->pieces[i] = 1;
            g.*Vaultmere::raceFields('e')->pieces[i] = 5;
        }
        return g;
    }

    // Owns the lobby and the text. The two pointers below are borrowed, and `lobby` dangles once a
    // test destroys its object.
    eng::World world;
    LobbySv* lobby = nullptr;
    eng::Text* money = nullptr;
};

TEST_F(LobbySvTest, AwakeOnAnEmptyDeviceCreatesTheFileAndFillsZerosAndEightTimedEntries) {
    // Nothing was saved before, so the waking itself has to write the file. The timed lists get an
    // entry for each rental toy even when its date is empty, because readers go by position.
    lobby->LobbySvAwake();
    EXPECT_TRUE(saver().fileText("gameData").has_value());
    EXPECT_EQ(lobby->record().userPig, 0);
    EXPECT_EQ(lobby->record().firstSlot, "");
    EXPECT_FALSE(lobby->record().Tutorial);
    EXPECT_EQ(lobby->toyTimer.size(), 8u);
    // The lists must be rebuilt and not appended to: a second waking that only added would leave
    // 16 entries.
    lobby->LobbySvAwake();
    EXPECT_EQ(lobby->toyTimer.size(), 8u) << "a second showing starts from eight entries again";
    EXPECT_EQ(lobby->toyEvl.size(), 8u);
}

TEST_F(LobbySvTest, TimedListsFollowTheRecordInGraceToMurphyOrder) {
    GameSd g;
    // Waldo stands at index 3, Rex at 4 and Murphy at 7 in both lists. Code that reads them by
    // number depends on this order.
    g.WaldoTime = "2026-07-01 10:00:00";
    g.WaldoEvl = 1;
    g.MurphyTime = "2026-08-01 10:00:00";
    awakeWith(g);
    ASSERT_EQ(lobby->toyTimer.size(), 8u);
    EXPECT_EQ(lobby->toyTimer[3], g.WaldoTime);
    EXPECT_EQ(lobby->toyEvl[3], 1);
    EXPECT_EQ(lobby->toyTimer[7], g.MurphyTime);
    lobby->toyTimer.clear(); // the user bar empties them when it is hidden
    lobby->toyEvl.clear();
    // The new date goes to the record and the file only. The lists stay empty until the next
    // waking rebuilds them, which is when index 4 shows Rex's new end.
    EXPECT_TRUE(lobby->saveToyTime("Rex", "2026-09-01 00:00:00"));
    EXPECT_TRUE(lobby->toyTimer.empty()) << "a rental change does not touch the lists";
    lobby->LobbySvAwake();
    EXPECT_EQ(lobby->toyTimer.size(), 8u);
    EXPECT_EQ(lobby->toyTimer[4], "2026-09-01 00:00:00");
}

// Every balance operation: the record it must leave, starting from base(); what the lobby shows and the
// money text must then read the file.
TEST_F(LobbySvTest, BalanceOperationsChangeTheCurrentRecordAndTheLobbyShowsIt) {
    // `act` is the call under test and `expect` applies the same change by hand to a fresh base().
    // A case lists only the fields that should differ, and the rest must stay as they were.
    struct Case {
        const char* what;
        std::function<void(LobbySv&)> act;
        std::function<void(GameSd&)> expect;
    };
    // Balances passed in by the caller are not the basis of the sum. With 100 held, spandMoney(50,
    // 30) leaves 70 and not 20, and a purchase ignores the balances handed to it. Spending has no
    // floor, so 300 out of 100 leaves -200, but additions stop at the 32-bit top: 100 + 2147483647
    // gives 2147483647 and does not wrap to a negative balance.
    const Case cases[] = {
        {"spend more money than held", [](LobbySv& l) { l.spandMoney(l.record().userPig, 300); },
         [](GameSd& g) { g.userPig = -200; }},
        {"spend money with a stale reading", [](LobbySv& l) { l.spandMoney(50, 30); },
         [](GameSd& g) { g.userPig = 70; }},
        {"spend time chips", [](LobbySv& l) { l.spandTimeChip(l.record().userT, 15); },
         [](GameSd& g) { g.userT = 25; }},
        {"money bought", [](LobbySv& l) { l.moneyBuy(500, 0); }, [](GameSd& g) { g.userPig = 600; }},
        {"money from a coupon", [](LobbySv& l) { l.moneyc(5, 0); }, [](GameSd& g) { g.userPig = 105; }},
        {"money added", [](LobbySv& l) { l.plusMoney(50); }, [](GameSd& g) { g.userPig = 150; }},
        {"time chips added", [](LobbySv& l) { l.plustime(60); }, [](GameSd& g) { g.userT = 100; }},
        {"time chips from a coupon", [](LobbySv& l) { l.timechipBuy(300, 0, 500, 40); },
         [](GameSd& g) { g.userT = 340; }},
        {"time chips bought", [](LobbySv& l) { l.timec(100, 30, 0, 0); },
         [](GameSd& g) {
             // 100 chips are added to the 40 held and their price of 30 comes off the money, 100
             // to 70, in the same operation.
             g.userT = 140;
             g.userPig = 70;
         }},
        {"gold tickets bought", [](LobbySv& l) { l.goldad(2, 50, 0, 0); },
         [](GameSd& g) {
             // The count comes first and the price second: 2 + 2 tickets, 100 - 50 money.
             g.GTN = 4;
             g.userPig = 50;
         }},
        {"silver tickets bought", [](LobbySv& l) { l.silverad(3, 10, 0, 0); },
         [](GameSd& g) {
             g.STN = 4;
             g.userPig = 90;
         }},
        {"bronze tickets bought", [](LobbySv& l) { l.bronzad(1, 0, 0, 0); }, [](GameSd& g) { g.BTN = 6; }},
        {"daily gift", [](LobbySv& l) { l.dailyGift(3, 0); }, [](GameSd& g) { g.BTN = 8; }},
        {"tickets set", [](LobbySv& l) { l.matchT(7, 8, 9); },
         [](GameSd& g) {
             // These are set, not added: 2, 1 and 5 are replaced by the counts passed in.
             g.GTN = 7;
             g.STN = 8;
             g.BTN = 9;
         }},
        {"empty envelope", [](LobbySv& l) { l.goldEnvelope(0); }, [](GameSd&) {}},
        {"envelopes",
         [](LobbySv& l) {
             // Three changes in a row, each building on the one saved before it. A call that
             // started from an older copy would wipe out its predecessor's tickets.
             l.goldEnvelope(2);
             l.silverEnvelope(1);
             l.bronzEnvelope(3);
         },
         [](GameSd& g) {
             g.GTN = 4;
             g.STN = 2;
             g.BTN = 8;
         }},
        {"more gold tickets opened than held", [](LobbySv& l) { l.goldSubtraction(3); },
         [](GameSd& g) { g.GTN = -1; }},
        {"tickets opened",
         [](LobbySv& l) {
             // Silver goes from 1 to 0 and bronze from 5 to 3. As the gold case above shows, the
             // count is not held at zero.
             l.silverSubtraction(1);
             l.bronzSubtraction(2);
         },
         [](GameSd& g) {
             g.STN = 0;
             g.BTN = 3;
         }},
        {"rating from the server", [](LobbySv& l) { l.thumbCh(2600); }, [](GameSd& g) { g.TTAN = 2600; }},
        {"pending experience", [](LobbySv& l) { l.updateExp(5); },
         [](GameSd& g) {
             // The amount credited is the argument, 7 + 5 = 12, not the 9 pending in the record.
             // The pending amount is cleared in full all the same.
             g.userExp = 12;
             g.userNewExp = 0;
         }},
        {"player level-up cuts toward zero", [](LobbySv& l) { l.levelUpUser(12.9f, 99.5f); },
         [](GameSd& g) {
             // The level rises by one from 3, while the two floats replace the old values: 12.9 is
             // stored as 12 and 99.5 as 99.
             g.userLv = 4;
             g.userExp = 12;
             g.userUpExp = 99;
         }},
        {"starter pack", [](LobbySv& l) { l.Spack(1000, 10000, 20, 20, 20, 10); },
         [](GameSd& g) {
             // Copies are added to what is held: Davod 1 + 20, Waldo 2 + 10, and Vudoz and Justin
             // from 0. WaldoEvl is set by the pack itself and has no argument.
             g.userPig = 1100;
             g.userT = 10040;
             g.DavodCo = 21;
             g.VudozCo = 20;
             g.JustinCo = 20;
             g.WaldoCo = 12;
             g.WaldoEvl = 1;
         }},
        {"elf puzzle pack", [](LobbySv& l) { l.Epack(1000, 10000, 2); },
         [](GameSd& g) {
             // Two pieces for each of the nine elf counters, 5 + 2 = 7. The other races must not
             // move.
             g.userPig = 1100;
             g.userT = 10040;
             for (Vaultmere::Int GameSd::*piece : Vaultmere::raceFields('e')->pieces)
                 g.*piece = 7;
         }},
        {"Zeki pack", [](LobbySv& l) { l.Zpack(); },
         [](GameSd& g) {
             // This pack takes no arguments, so its contents are fixed in the lobby: 5000 money,
             // 10000 time chips, 4 gold tickets and 30 copies of Zeki.
             g.userPig = 5100;
             g.userT = 10040;
             g.GTN = 6;
             g.ZekiCo = 30;
         }},
        {"a grant past the 32-bit range holds at the top", [](LobbySv& l) { l.plusMoney(2147483647); },
         [](GameSd& g) { g.userPig = 2147483647; }},
    };
    // base() is saved and loaded again for every case, so no case builds on the one before and
    // their order does not matter.
    for (const Case& c : cases) {
        awakeWith(base());
        c.act(*lobby);
        GameSd want = base();
        c.expect(want);
        EXPECT_EQ(file(), want) << c.what;
        expectRecordIsFile(c.what);
    }
}

TEST_F(LobbySvTest, PendingTimeChipsAreCreditedOnceAndTheFlyInAmountStays) {
    awakeWith(base());
    // The record holds 40 chips and 30 pending, so the credit makes 70. The return value is what
    // was really added, which the caller needs because its own reading may be out of date.
    EXPECT_EQ(lobby->updateTimechip(lobby->shownNewTimeChips()), 30);
    EXPECT_EQ(file().userT, 70);
    EXPECT_EQ(file().userNewTimeChip, 0);
    EXPECT_EQ(lobby->record().userT, 70) << "the credited chips are spendable at once";
    EXPECT_EQ(lobby->shownNewTimeChips(), 30) << "the fly-in shows what was credited";
    // The pending amount in the record is 0 by now, and that decides, not the 30 passed in.
    // Otherwise showing the lobby twice would pay the chips twice. The fly-in amount follows and
    // drops to 0 as well.
    EXPECT_EQ(lobby->updateTimechip(30), 0) << "a second credit with the old reading adds nothing";
    EXPECT_EQ(file().userT, 70);
    EXPECT_EQ(lobby->shownNewTimeChips(), 0);
}

// The lost update: a grant saved by another writer, then a spend computed by the lobby.
TEST_F(LobbySvTest, AnotherWritersSaveIsNeverUndone) {
    awakeWith(base());
    // The counter service's grant goes through the lobby while it runs: the lobby shows it at once.
    EXPECT_TRUE(Vaultmere::hasGameDataOwner(world));
    // With a lobby registered as the owner the grant passes through it, so its record goes from 1
    // to 4 without a reload. A write behind its back would leave the old count on screen.
    EXPECT_TRUE(Vaultmere::TimerSv::grantIn(world, "Davod", 3));
    EXPECT_EQ(lobby->record().DavodCo, 4);
    // A writer that goes straight to the file (the loading scene's kind) is picked up by the next change.
    GameSd other = file();
    // Saved past the lobby, whose own copy still says 40 while the file now holds 50.
    other.userT += 10;
    put(other);
    // The change is made to the reloaded record: 50 - 5 = 45. Working from the caller's 40 would
    // give 35 and lose the ten chips of the other writer.
    lobby->spandTimeChip(40, 5); // 40: what the caller read before the other save
    EXPECT_EQ(file().userT, 45);
    EXPECT_EQ(file().DavodCo, 4);
    // A cached-kind setter reloads too: the deck change keeps both.
    lobby->setField(&GameSd::firstSlot, "Adam");
    EXPECT_EQ(file().userT, 45);
    EXPECT_EQ(file().DavodCo, 4);
    EXPECT_EQ(file().firstSlot, "Adam");
    expectRecordIsFile("after the mixed writers");
}

TEST_F(LobbySvTest, TheOwnerStepsDownWhenTheLobbyGoes) {
    awakeWith(base());
    // The step lets the destruction finish, after which the lobby may no longer be registered as
    // the owner. A registration left behind would send the next grant to a destroyed object.
    world.destroy(lobby->object());
    world.step();
    EXPECT_FALSE(Vaultmere::hasGameDataOwner(world));
    // Without an owner the grant goes straight to the file, 1 + 2 = 3, so nothing is lost between
    // two showings of the lobby.
    EXPECT_TRUE(Vaultmere::TimerSv::grantIn(world, "Davod", 2));
    EXPECT_EQ(file().DavodCo, 3);
}

// A toy named by outside data (a shop offer, a reward row) reaches only the fixed tables: the lobby
// spelling, the rented toys for a rental end; anything else is logged and changes nothing.
TEST_F(LobbySvTest, ToysNamedAtRunTimeReachOnlyTheFixedTables) {
    // `rented` is the expected return value as well as the expected silence of the log: a refused
    // name returns false and logs an error.
    struct Case {
        const char* toy;
        bool rented;
        std::function<void(GameSd&)> expect;
    };
    // Names must match exactly, including the case of the first letter. Zeki and Adam are toys of
    // the lobby and are still refused, because the rental table is narrower than the toy table.
    const Case cases[] = {
        {"Rex", true, [](GameSd& g) { g.RexTime = "2026-07-01 00:00:00"; }},
        {"Grace", true, [](GameSd& g) { g.GraceTime = "2026-07-01 00:00:00"; }},
        {"Murphy", true, [](GameSd& g) { g.MurphyTime = "2026-07-01 00:00:00"; }},
        {"Zeki", false, [](GameSd&) {}}, // only ever sold for good
        {"Adam", false, [](GameSd&) {}},
        {"rex", false, [](GameSd&) {}},
        {"", false, [](GameSd&) {}},
    };
    for (const Case& c : cases) {
        GameSd start = base();
        // Grace starts with a date, so her case proves that an end date is replaced, and the
        // refused names prove that an existing date is left alone.
        start.GraceTime = "2026-06-01 00:00:00";
        awakeWith(start);
        // Cleared after the waking, so that the count below covers saveToyTime() alone.
        world.log().clear();
        EXPECT_EQ(lobby->saveToyTime(c.toy, "2026-07-01 00:00:00"), c.rented) << c.toy;
        GameSd want = start;
        c.expect(want);
        EXPECT_EQ(file(), want) << c.toy;
        EXPECT_EQ(world.log().count(eng::LogKind::Error) > 0, !c.rented) << c.toy;
    }
    EXPECT_EQ(lobby->record().RexEvl, 0);
}

TEST_F(LobbySvTest, CountersByToyNameTakeTheLobbySpellingOnly) {
    GameSd start = base();
    // Zeki cannot be rented but does have counters: the two lookups use different tables.
    start.ZekiQt = 3;
    awakeWith(start);
    EXPECT_EQ(lobby->toyCounter("Mattew", &Vaultmere::ToyFields::level), 4);
    EXPECT_EQ(lobby->toyCounter("Mattew", &Vaultmere::ToyFields::co), 9);
    EXPECT_EQ(lobby->toyCounter("Davod", &Vaultmere::ToyFields::co), 1);
    EXPECT_EQ(lobby->toyCounter("Zeki", &Vaultmere::ToyFields::qt), 3);
    // An unknown name gives nullopt and not 0, so a caller can tell a toy that does not exist from
    // one with no copies. "Matthew" with an h is such a name here.
    EXPECT_EQ(lobby->toyCounter("Matthew", &Vaultmere::ToyFields::level), std::nullopt);
    EXPECT_EQ(lobby->toyCounter("adam", &Vaultmere::ToyFields::co), std::nullopt);
    EXPECT_EQ(lobby->toyCounter("", &Vaultmere::ToyFields::co), std::nullopt);
    // The table entry is a set of pointers to members. A write through it takes the same path as a
    // named field, so it is saved and shown in the same way.
    const Vaultmere::ToyFields* mattew = Vaultmere::toyFields("Mattew");
    ASSERT_NE(mattew, nullptr);
    EXPECT_TRUE(lobby->setField(mattew->level, 6));
    EXPECT_EQ(file().MattewLevel, 6);
    expectRecordIsFile("a counter set through the table");
}

TEST_F(LobbySvTest, ARentedToyLeavesTheFirstOfTheBackSlotsThatHoldsIt) {
    GameSd start = base();
    // Put there to prove that the search does not begin at the first slot: a match in slot 4 has
    // to be passed over.
    start.fourthSlot = "Rex"; // slots 1 to 4 never hold a rental
    start.sixthSlot = "Rex";
    start.eighthSlot = "Rex";
    awakeWith(start);
    // One call empties one slot. The sixth goes first, the second call reaches the eighth, and the
    // third finds nothing in the back slots and returns false, although slot 4 still holds the
    // name.
    EXPECT_TRUE(lobby->clearRentedSlot("Rex"));
    GameSd want = start;
    want.sixthSlot = "";
    EXPECT_EQ(file(), want);
    EXPECT_TRUE(lobby->clearRentedSlot("Rex"));
    want.eighthSlot = "";
    EXPECT_EQ(file(), want);
    EXPECT_FALSE(lobby->clearRentedSlot("Rex"));
    EXPECT_EQ(file().fourthSlot, "Rex");
}

TEST_F(LobbySvTest, ToyLevelUpWritesLevelCopiesChipsAndTheDeckSlotInOneSave) {
    awakeWith(base());
    int saves = 0;
    // Hooked in after awakeWith(), whose own save would otherwise be counted.
    saver().OnSaved.push_back([&](std::string_view) { ++saves; });
    // The chips, copies and level passed in are final values, not differences: the record goes
    // from 40 chips, 9 copies and level 4 to 120, 3 and 5. The deck slot's level follows because
    // the first slot holds Mattew.
    lobby->levelUpCharacter(120, 3, 5, "Mattew", 50);
    // One save means that the file cannot be left with the copies spent and the level not yet
    // raised.
    EXPECT_EQ(saves, 1);
    GameSd want = base();
    want.MattewLevel = 5;
    want.MattewCo = 3;
    want.userT = 120;
    want.firstLV = 5;
    EXPECT_EQ(file(), want);
    expectRecordIsFile("level-up");

    world.log().clear();
    // The name is checked before anything is written: the chips and copies passed along with it
    // must not reach the record either.
    lobby->levelUpCharacter(1, 1, 12, "Matthew", 50);
    EXPECT_EQ(file(), want) << "the stat-record spelling is not a lobby toy";
    EXPECT_EQ(world.log().count(eng::LogKind::Error), 1);
}

// A level takes one piece fewer than its number from each of the nine counters, but at least one:
// level 1 takes 1, level 2 takes 1, level 4 takes 3 (5 to 2) and level 12 takes 11. There is no
// floor, so undead pieces go from 0 to -11.
TEST_F(LobbySvTest, CastleLevelUpsTakePiecesByLevel) {
    struct Case {
        std::function<void(LobbySv&)> act;
        const char* levelField;
        char race;
        int level, piecesBefore, piecesAfter;
    };
    const Case cases[] = {
        {[](LobbySv& l) { l.levelUpHuman(500, 1, 0); }, "HumanLv", 'h', 1, 1, 0},
        {[](LobbySv& l) { l.levelUpElf(80, 1, 0); }, "ElfLv", 'e', 1, 5, 4},
        {[](LobbySv& l) { l.levelUpElf(80, 2, 50); }, "ElfLv", 'e', 2, 5, 4},
        {[](LobbySv& l) { l.levelUpElf(80, 4, 50); }, "ElfLv", 'e', 4, 5, 2},
        {[](LobbySv& l) { l.levelUpUndead(80, 12, 50); }, "UndeadLv", 'u', 12, 0, -11},
        {[](LobbySv& l) { l.levelUpGoblin(80, 3, 50); }, "GoblinLv", 'g', 3, 0, -2},
    };
    for (const Case& c : cases) {
        awakeWith(base());
        c.act(*lobby);
        const GameSd f = file();
        // The field is looked up by name. The fallback of -1 matches no level in the table, so a
        // misspelt field name fails here and does not pass by chance.
        EXPECT_EQ(Vaultmere::getInt(f, c.levelField).valueOr(-1), c.level) << c.levelField << c.level;
        // The chip balance is set to the first argument, 500 or 80, and not worked out from the 40
        // held.
        EXPECT_EQ(f.userT, c.race == 'h' ? 500 : 80);
        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_EQ(f.*Vaultmere::raceFields(c.race)->pieces[i], c.piecesAfter)
                << c.race << "Castle" << i + 1 << " at " << c.level;
        expectRecordIsFile(c.levelField);
    }
}

TEST_F(LobbySvTest, DatesAreStoredInTheFileAndShown) {
    GameSd start = base();
    // Starts with a date so that the empty string below has something to clear. An empty date is a
    // value to be stored, not a call to be skipped.
    start.GoldenOpenDate = "2026-06-02 00:00:00";
    awakeWith(start);
    lobby->saveGoldenOpenDate("");
    EXPECT_EQ(file().GoldenOpenDate, "");
    EXPECT_EQ(lobby->record().GoldenOpenDate, "");
    lobby->saveBronzOpenDate("2026-06-03 00:00:00");
    lobby->saveSilverOpenDate("2026-06-04 00:00:00");
    lobby->shopUpdateDate("2026-06-05 00:00:00");
    EXPECT_EQ(file().BronzOpenDate, "2026-06-03 00:00:00");
    EXPECT_EQ(lobby->record().SilverOpenDate, "2026-06-04 00:00:00");
    EXPECT_EQ(file().shopChangedDate, "2026-06-05 00:00:00");
    EXPECT_EQ(lobby->record().shopChangedDate, "2026-06-05 00:00:00");
}

TEST_F(LobbySvTest, DeckSettersAndTheDeckForTheRoomSearch) {
    GameSd start = base();
    start.TTAN = 2600;
    start.MaxTTAN = 3000;
    start.userName = "alice";
    start.ChatNo = true;
    awakeWith(start);
    // The table counts from 0, so entry 7 is the eighth slot, the same index that the deck's
    // arrays use further down.
    const Vaultmere::DeckSlotFields& eighth = Vaultmere::deckSlotFields()[7];
    // An empty name takes Mattew out of the first slot. It must be stored as it is, and the deck
    // below must show it as an empty entry.
    lobby->setField(&GameSd::firstSlot, "");
    EXPECT_EQ(file().firstSlot, "");
    EXPECT_EQ(lobby->record().firstSlot, "");
    lobby->setField(eighth.toy, "Zaza");
    lobby->setField(eighth.tag, "joker");
    lobby->setField(eighth.level, 7);
    lobby->setField(eighth.units, 2);
    lobby->ground("ELF");
    lobby->castle("3");
    // Taken after the setters, so it has to carry their values together with the ratings, the name
    // and the row keys that came from the file.
    const LobbyDeck d = lobby->lobbyDeck();
    EXPECT_EQ(d.slots[0], "");
    EXPECT_EQ(d.slots[7], "Zaza");
    EXPECT_EQ(d.tags[7], "joker");
    EXPECT_EQ(d.LV[7], 7);
    EXPECT_EQ(d.CO[7], 2);
    EXPECT_EQ(d.sendGround, "ELF");
    EXPECT_EQ(d.sendCastle, "3");
    EXPECT_EQ(d.sendTTAN, 2600);
    EXPECT_EQ(d.sendMaxTTAN, 3000);
    EXPECT_EQ(d.senduserName, "alice");
    EXPECT_TRUE(d.ChatNo);
    EXPECT_EQ(d.userInfoIndate, "info-1");
    EXPECT_EQ(d.userTicketIndate, "ticket-1");
    EXPECT_EQ(d.userWindowIndate, "window-1");
    // The offer is derived from the deck and keeps the slot order, so the eighth toy stays at
    // index 7.
    EXPECT_EQ(d.offer().names[7], "Zaza");
}

TEST_F(LobbySvTest, SettingsAndFlags) {
    awakeWith(base());
    lobby->changeLanguage("English");
    EXPECT_EQ(Vaultmere::findLanguge(world)->language, "English");
    EXPECT_EQ(file().language, "English");
    // An unknown language changes neither the language object nor the file. Were only one of them
    // to take it, the game would switch language at the next start.
    lobby->changeLanguage("Klingon");
    EXPECT_EQ(Vaultmere::findLanguge(world)->language, "English");
    EXPECT_EQ(file().language, "English");

    lobby->checkComment = 3; // the user bar's own reading
    // Writes the record and leaves the lobby's public member of the same name alone: 4 in the
    // file, 3 in the member. The two are kept apart on purpose, so a reader must choose the right
    // one.
    lobby->SetCheckComment(4);
    EXPECT_EQ(file().checkComment, 4);
    EXPECT_EQ(lobby->checkComment, 3) << "the user bar keeps this copy itself";
    lobby->plusMoney(1);
    EXPECT_EQ(lobby->checkComment, 3) << "no other change overwrites it";

    lobby->SawTutorial();
    EXPECT_TRUE(file().Tutorial);
    lobby->thirdTimeGift(true);
    EXPECT_TRUE(file().thirdTimeGift);
    EXPECT_TRUE(lobby->record().thirdTimeGift);
    lobby->user("someone");
    EXPECT_EQ(file().user, "someone");
    lobby->userT(9);
    // userT() sets the balance, 40 to 9, where plustime() would add to it.
    EXPECT_EQ(file().userT, 9);
    EXPECT_EQ(lobby->record().userT, 9);
}

// A "gameData" file written by the build before the lobby read the record through its own members
// (every field set to a value of its own, texts in Korean): every key keeps its spelling, so the file
// loads whole and is written back byte for byte.
TEST(LobbySvSaveFile, AFileWrittenBeforeLoadsWholeAndIsWrittenBackTheSame) {
    const std::filesystem::path file =
        std::filesystem::path(TT_DATA_DIR).parent_path() / "tests/lobby/saves/gameData_2026-12.json";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    // Kept as raw text, because the final check compares bytes and not parsed values.
    const std::string before = records_test::readFile(file);

    // The values the old build wrote: field i (from 1, in file order) holds i * 7919 - 1000000 * (i % 3),
    // true for odd i, or "<name> 장난감 <i>".
    GameSd want;
    int i = 0;
    // Walks the record's own field table, so the expected values follow the order of the fields.
    // For a number, i = 1 gives 7919 - 1000000 = -992081 and i = 3 gives 23757, so both signs
    // occur, and two fields read in each other's place would show up.
    for (const Vaultmere::FieldEntry& f : GameSd::info().fields) {
        ++i;
        if (f.kind == Vaultmere::FieldKind::Int)
            *static_cast<Vaultmere::Int*>(f.at(&want)) = i * 7919 - 1000000 * (i % 3);
        else if (f.kind == Vaultmere::FieldKind::Bool)
            *static_cast<bool*>(f.at(&want)) = i % 2 == 1;
        else
            *static_cast<Vaultmere::Text*>(f.at(&want)) =
                std::string(f.name) + " 장난감 " + std::to_string(i);
    }
    // Pins the number of fields. A field inserted in the middle shifts i for those behind it, and
    // the values computed here would no longer fit the stored file.
    ASSERT_EQ(i, 295);

    records_test::TempFolder dir;
    // The file must be in place before the lobby wakes, or the waking would create an empty record
    // instead. This World works on a real folder, unlike the fixture above.
    records_test::writeFile(dir / "gameData.json", before);
    eng::World world(eng::WorldOptions().withDataDir(dir.path()));
    Vaultmere::Saver& saver = Vaultmere::Saver::of(world);
    LobbySv& lobby = world.createObject(kLobbySvObject).addComponent<LobbySv>();
    lobby.LobbySvAwake();
    // The full comparison finds any key that no longer loads, since its field would keep the
    // default. The lines after it check that the lookups by toy name and the deck read the same
    // record.
    EXPECT_EQ(lobby.record(), want);
    EXPECT_EQ(lobby.record().MattewLevel, want.MattewLevel);
    EXPECT_EQ(lobby.toyCounter("Zeki", &Vaultmere::ToyFields::co), want.ZekiCo);
    EXPECT_EQ(lobby.lobbyDeck().slots[7], want.eighthSlot);

    lobby.plusMoney(0); // a save of the unchanged record
    // Equal bytes mean that spelling, order and formatting of the keys are unchanged, Korean text
    // included. A renamed field would break this even if loading still accepted the old key.
    EXPECT_EQ(saver.fileText("gameData"), before);
    EXPECT_EQ(world.log().count(eng::LogKind::Error), 0);
}

} // namespace
} // namespace tt
