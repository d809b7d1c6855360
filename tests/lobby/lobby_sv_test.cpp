// The lobby's state service on a World with its save files in memory: the mirror follows every save, a
// change is made to the record's current values (not to a balance read earlier), other writers go through
// it, and names built at run time reach only the fixed toy table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/world.h"
#include "lobby/lobby_sv.h"
#include "records/game_data.h"
#include "records/languge.h"
#include "records/saver.h"
#include "records/timer_sv.h"

namespace tt {
namespace {

using Vaultmere::GameSd;

class LobbySvTest : public ::testing::Test {
  protected:
    LobbySvTest() {
        eng::Object& lang = world.createObject("Languge");
        lang.addComponent<Vaultmere::Languge>().language = "Korean";
        eng::Object& o = world.createObject(kLobbySvObject);
        lobby = &o.addComponent<LobbySv>();
        money = &world.createObject("MoneyText").addComponent<eng::Text>();
        lobby->Money = money->ref().as<eng::Text>();
    }

    Vaultmere::Saver& saver() { return Vaultmere::Saver::of(world); }
    GameSd file() { return saver().Load<GameSd>("gameData"); }
    void put(const GameSd& g) { ASSERT_TRUE(saver().Save(g, "gameData")); }
    void awakeWith(const GameSd& g) {
        put(g);
        lobby->LobbySvAwake();
    }

    // The mirror fields other screens read, against the record as saved.
    void expectMirrorIsFile(const std::string& what) {
        const GameSd f = file();
        EXPECT_EQ(lobby->senduserPig, f.userPig) << what;
        EXPECT_EQ(lobby->senduserT, f.userT) << what;
        EXPECT_EQ(lobby->sendGTN, f.GTN) << what;
        EXPECT_EQ(lobby->sendSTN, f.STN) << what;
        EXPECT_EQ(lobby->sendBTN, f.BTN) << what;
        EXPECT_EQ(lobby->sendTTAN, f.TTAN) << what;
        EXPECT_EQ(lobby->senduserLv, f.userLv) << what;
        EXPECT_EQ(lobby->senduserExp, f.userExp) << what;
        EXPECT_EQ(lobby->senduserUpExp, f.userUpExp) << what;
        EXPECT_EQ(lobby->sendDavodCo, f.DavodCo) << what;
        EXPECT_EQ(lobby->sendZekiCo, f.ZekiCo) << what;
        EXPECT_EQ(lobby->sendMattewLevel, f.MattewLevel) << what;
        EXPECT_EQ(lobby->sendMattewCo, f.MattewCo) << what;
        EXPECT_EQ(lobby->sendWaldoEvl, f.WaldoEvl) << what;
        EXPECT_EQ(lobby->sendeCastle1, f.eCastle1) << what;
        EXPECT_EQ(lobby->sendeCastle9, f.eCastle9) << what;
        EXPECT_EQ(lobby->sendhCastle5, f.hCastle5) << what;
        EXPECT_EQ(lobby->sendHumanLv, f.HumanLv) << what;
        EXPECT_EQ(lobby->sendElfLv, f.ElfLv) << what;
        EXPECT_EQ(lobby->sendFirstLV, f.firstLV) << what;
        EXPECT_EQ(lobby->sendFirstSlot, f.firstSlot) << what;
        EXPECT_EQ(lobby->sendRexTime, f.RexTime) << what;
        EXPECT_EQ(money->text, std::to_string(f.userPig)) << what;
    }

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
        for (int i = 1; i <= 9; ++i) {
            Vaultmere::setInt(g, "hCastle" + std::to_string(i), 1);
            Vaultmere::setInt(g, "eCastle" + std::to_string(i), 5);
        }
        return g;
    }

    eng::World world;
    LobbySv* lobby = nullptr;
    eng::Text* money = nullptr;
};

TEST_F(LobbySvTest, AwakeOnAnEmptyDeviceCreatesTheFileAndFillsZerosAndEightTimedEntries) {
    lobby->LobbySvAwake();
    EXPECT_TRUE(saver().fileText("gameData").has_value());
    EXPECT_EQ(lobby->senduserPig, 0);
    EXPECT_EQ(lobby->sendFirstSlot, "");
    EXPECT_FALSE(lobby->Tutorial);
    EXPECT_EQ(lobby->toyTimer.size(), 8u);
    lobby->LobbySvAwake();
    EXPECT_EQ(lobby->toyTimer.size(), 8u) << "a second showing starts from eight entries again";
    EXPECT_EQ(lobby->toyEvl.size(), 8u);
}

TEST_F(LobbySvTest, TimedListsFollowTheRecordInGraceToMurphyOrder) {
    GameSd g;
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
    lobby->saveRexTime("2026-09-01 00:00:00");
    EXPECT_TRUE(lobby->toyTimer.empty()) << "a rental change does not touch the lists";
    lobby->LobbySvAwake();
    EXPECT_EQ(lobby->toyTimer.size(), 8u);
    EXPECT_EQ(lobby->toyTimer[4], "2026-09-01 00:00:00");
}

// Every balance operation: the record it must leave, starting from base(); the mirror and the money text
// must then read the file.
TEST_F(LobbySvTest, BalanceOperationsChangeTheCurrentRecordAndTheMirrorFollows) {
    struct Case {
        const char* what;
        std::function<void(LobbySv&)> act;
        std::function<void(GameSd&)> expect;
    };
    const Case cases[] = {
        {"spend more money than held", [](LobbySv& l) { l.spandMoney(l.senduserPig, 300); },
         [](GameSd& g) { g.userPig = -200; }},
        {"spend money with a stale reading", [](LobbySv& l) { l.spandMoney(50, 30); },
         [](GameSd& g) { g.userPig = 70; }},
        {"spend time chips", [](LobbySv& l) { l.spandTimeChip(l.senduserT, 15); },
         [](GameSd& g) { g.userT = 25; }},
        {"money bought", [](LobbySv& l) { l.moneyBuy(500, 0); }, [](GameSd& g) { g.userPig = 600; }},
        {"money from a coupon", [](LobbySv& l) { l.moneyc(5, 0); }, [](GameSd& g) { g.userPig = 105; }},
        {"money added", [](LobbySv& l) { l.plusMoney(50); }, [](GameSd& g) { g.userPig = 150; }},
        {"time chips added", [](LobbySv& l) { l.plustime(60); }, [](GameSd& g) { g.userT = 100; }},
        {"time chips from a coupon", [](LobbySv& l) { l.timechipBuy(300, 0, 500, 40); },
         [](GameSd& g) { g.userT = 340; }},
        {"time chips bought", [](LobbySv& l) { l.timec(100, 30, 0, 0); },
         [](GameSd& g) {
             g.userT = 140;
             g.userPig = 70;
         }},
        {"gold tickets bought", [](LobbySv& l) { l.goldad(2, 50, 0, 0); },
         [](GameSd& g) {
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
             g.GTN = 7;
             g.STN = 8;
             g.BTN = 9;
         }},
        {"empty envelope", [](LobbySv& l) { l.goldEnvelope(0); }, [](GameSd&) {}},
        {"envelopes",
         [](LobbySv& l) {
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
             g.userExp = 12;
             g.userNewExp = 0;
         }},
        {"player level-up cuts toward zero", [](LobbySv& l) { l.levelUpUser(12.9f, 99.5f); },
         [](GameSd& g) {
             g.userLv = 4;
             g.userExp = 12;
             g.userUpExp = 99;
         }},
        {"starter pack", [](LobbySv& l) { l.Spack(1000, 10000, 20, 20, 20, 10); },
         [](GameSd& g) {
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
             g.userPig = 1100;
             g.userT = 10040;
             for (int i = 1; i <= 9; ++i)
                 Vaultmere::setInt(g, "eCastle" + std::to_string(i), 7);
         }},
        {"Zeki pack", [](LobbySv& l) { l.Zpack(); },
         [](GameSd& g) {
             g.userPig = 5100;
             g.userT = 10040;
             g.GTN = 6;
             g.ZekiCo = 30;
         }},
        {"a grant past the 32-bit range holds at the top", [](LobbySv& l) { l.plusMoney(2147483647); },
         [](GameSd& g) { g.userPig = 2147483647; }},
    };
    for (const Case& c : cases) {
        awakeWith(base());
        c.act(*lobby);
        GameSd want = base();
        c.expect(want);
        EXPECT_EQ(file(), want) << c.what;
        expectMirrorIsFile(c.what);
    }
}

TEST_F(LobbySvTest, PendingTimeChipsAreCreditedOnceAndTheFlyInAmountStays) {
    awakeWith(base());
    EXPECT_EQ(lobby->updateTimechip(lobby->senduserNewTimeChip), 30);
    EXPECT_EQ(file().userT, 70);
    EXPECT_EQ(file().userNewTimeChip, 0);
    EXPECT_EQ(lobby->senduserT, 70) << "the credited chips are spendable at once";
    EXPECT_EQ(lobby->senduserNewTimeChip, 30) << "the fly-in shows what was credited";
    EXPECT_EQ(lobby->updateTimechip(30), 0) << "a second credit with the old reading adds nothing";
    EXPECT_EQ(file().userT, 70);
    EXPECT_EQ(lobby->senduserNewTimeChip, 0);
}

// The lost update: a grant saved by another writer, then a spend computed by the lobby.
TEST_F(LobbySvTest, AnotherWritersSaveIsNeverUndone) {
    awakeWith(base());
    // The counter service's grant goes through the lobby while it runs: the mirror follows at once.
    EXPECT_TRUE(Vaultmere::hasGameDataOwner(world));
    EXPECT_TRUE(Vaultmere::TimerSv::grantIn(world, "Davod", 3));
    EXPECT_EQ(lobby->sendDavodCo, 4);
    // A writer that goes straight to the file (the loading scene's kind) is picked up by the next change.
    GameSd other = file();
    other.userT += 10;
    put(other);
    lobby->spandTimeChip(40, 5); // 40: what the caller read before the other save
    EXPECT_EQ(file().userT, 45);
    EXPECT_EQ(file().DavodCo, 4);
    // A cached-kind setter reloads too: the deck change keeps both.
    lobby->firstSlot("Adam");
    EXPECT_EQ(file().userT, 45);
    EXPECT_EQ(file().DavodCo, 4);
    EXPECT_EQ(file().firstSlot, "Adam");
    expectMirrorIsFile("after the mixed writers");
}

TEST_F(LobbySvTest, TheOwnerStepsDownWhenTheLobbyGoes) {
    awakeWith(base());
    world.destroy(lobby->object());
    world.step();
    EXPECT_FALSE(Vaultmere::hasGameDataOwner(world));
    EXPECT_TRUE(Vaultmere::TimerSv::grantIn(world, "Davod", 2));
    EXPECT_EQ(file().DavodCo, 3);
}

// Names built at run time: the setters of the fixed table run, anything else is logged and changes
// nothing.
TEST_F(LobbySvTest, NamedOperationsReachOnlyTheFixedToyTable) {
    struct Case {
        const char* op;
        eng::Arg arg;
        bool runs;
        std::function<void(GameSd&)> expect;
    };
    const Case cases[] = {
        {"AdamLevel", 5, true, [](GameSd& g) { g.AdamLevel = 5; }},
        {"MattewCo", 3, true, [](GameSd& g) { g.MattewCo = 3; }},
        {"JustinRa", 7, true, [](GameSd& g) { g.JustinRa = 7; }},
        {"ZekiCo", 1, true, [](GameSd& g) { g.ZekiCo = 1; }},
        {"ElfLv", 3, true, [](GameSd& g) { g.ElfLv = 3; }},
        {"saveRexTime", std::string("2026-07-01 00:00:00"), true,
         [](GameSd& g) { g.RexTime = "2026-07-01 00:00:00"; }},
        {"saveGraceTime", std::string(""), true, [](GameSd& g) { g.GraceTime = ""; }},
        {"MatthewLevel", 5, false, [](GameSd&) {}},
        {"saveAdamTime", std::string("2026-07-01 00:00:00"), false, [](GameSd&) {}},
        {"saveZekiTime", std::string("2026-07-01 00:00:00"), false, [](GameSd&) {}},
        {"AdamEvl", 1, false, [](GameSd&) {}},
        {"userPig", 99999, false, [](GameSd&) {}},
        {"", 1, false, [](GameSd&) {}},
    };
    for (const Case& c : cases) {
        GameSd start = base();
        start.GraceTime = "2026-06-01 00:00:00";
        awakeWith(start);
        world.log().clear();
        EXPECT_EQ(sendLobbyOp(world, c.op, c.arg), c.runs) << c.op;
        GameSd want = start;
        c.expect(want);
        EXPECT_EQ(file(), want) << c.op;
        EXPECT_EQ(world.log().count(eng::LogKind::Error) > 0, !c.runs) << c.op;
    }
    EXPECT_EQ(lobby->sendRexEvl, 0);
}

TEST_F(LobbySvTest, CountersByToyNameTakeTheLobbySpellingOnly) {
    awakeWith(base());
    EXPECT_TRUE(lobby->setToyCounter("Mattew", "Level", 6));
    EXPECT_FALSE(lobby->setToyCounter("Matthew", "Level", 7));
    EXPECT_FALSE(lobby->setToyCounter("Adam", "Evl", 1));
    EXPECT_FALSE(lobby->setToyCounter("adam", "Co", 1));
    EXPECT_EQ(file().MattewLevel, 6);
    EXPECT_EQ(lobby->sendMattewLevel, 6);
}

TEST_F(LobbySvTest, ToyLevelUpWritesLevelCopiesChipsAndTheDeckSlotInOneSave) {
    awakeWith(base());
    int saves = 0;
    saver().OnSaved.push_back([&](std::string_view) { ++saves; });
    lobby->levelUpCharacter(120, 3, 5, "Mattew", 50);
    EXPECT_EQ(saves, 1);
    GameSd want = base();
    want.MattewLevel = 5;
    want.MattewCo = 3;
    want.userT = 120;
    want.firstLV = 5;
    EXPECT_EQ(file(), want);
    expectMirrorIsFile("level-up");

    world.log().clear();
    lobby->levelUpCharacter(1, 1, 12, "Matthew", 50);
    EXPECT_EQ(file(), want) << "the stat-record spelling is not a lobby toy";
    EXPECT_EQ(world.log().count(eng::LogKind::Error), 1);
}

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
        EXPECT_EQ(Vaultmere::getInt(f, c.levelField).valueOr(-1), c.level) << c.levelField << c.level;
        EXPECT_EQ(f.userT, c.race == 'h' ? 500 : 80);
        for (int i = 1; i <= 9; ++i) {
            const std::string piece = std::string(1, c.race) + "Castle" + std::to_string(i);
            EXPECT_EQ(Vaultmere::getInt(f, piece).valueOr(-99), c.piecesAfter) << piece << " at " << c.level;
            EXPECT_EQ(lobby->mirrorInt("send" + piece), c.piecesAfter) << piece;
        }
        expectMirrorIsFile(c.levelField);
    }
}

TEST_F(LobbySvTest, DatesAreStoredInFileAndMirror) {
    GameSd start = base();
    start.GoldenOpenDate = "2026-06-02 00:00:00";
    awakeWith(start);
    lobby->saveGoldenOpenDate("");
    EXPECT_EQ(file().GoldenOpenDate, "");
    EXPECT_EQ(lobby->GoldenOpenDate, "");
    lobby->saveBronzOpenDate("2026-06-03 00:00:00");
    lobby->saveSilverOpenDate("2026-06-04 00:00:00");
    lobby->shopUpdateDate("2026-06-05 00:00:00");
    EXPECT_EQ(file().BronzOpenDate, "2026-06-03 00:00:00");
    EXPECT_EQ(lobby->SilverOpenDate, "2026-06-04 00:00:00");
    EXPECT_EQ(file().shopChangedDate, "2026-06-05 00:00:00");
    EXPECT_EQ(lobby->shopChangedDate, "2026-06-05 00:00:00");
}

TEST_F(LobbySvTest, DeckSettersAndTheDeckForTheRoomSearch) {
    GameSd start = base();
    start.TTAN = 2600;
    start.MaxTTAN = 3000;
    start.userName = "alice";
    start.ChatNo = true;
    awakeWith(start);
    lobby->firstSlot("");
    EXPECT_EQ(file().firstSlot, "");
    EXPECT_EQ(lobby->sendFirstSlot, "");
    lobby->eighthSlot("Zaza");
    lobby->eighthTag("joker");
    lobby->eighthLV(7);
    lobby->eighthCO(2);
    lobby->ground("ELF");
    lobby->castle("3");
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
    EXPECT_EQ(d.offer().names[7], "Zaza");
}

TEST_F(LobbySvTest, SettingsAndFlags) {
    awakeWith(base());
    lobby->changeLanguage("English");
    EXPECT_EQ(Vaultmere::findLanguge(world)->language, "English");
    EXPECT_EQ(file().language, "English");
    lobby->changeLanguage("Klingon");
    EXPECT_EQ(Vaultmere::findLanguge(world)->language, "English");
    EXPECT_EQ(file().language, "English");

    lobby->checkComment = 3; // the user bar's own reading
    lobby->SetCheckComment(4);
    EXPECT_EQ(file().checkComment, 4);
    EXPECT_EQ(lobby->checkComment, 3) << "the user bar keeps this mirror itself";
    lobby->plusMoney(1);
    EXPECT_EQ(lobby->checkComment, 3) << "no other change overwrites it";

    lobby->SawTutorial();
    EXPECT_TRUE(file().Tutorial);
    lobby->thirdTimeGift(true);
    EXPECT_TRUE(file().thirdTimeGift);
    EXPECT_TRUE(lobby->sendthirdTimeGift);
    lobby->user("someone");
    EXPECT_EQ(file().user, "someone");
    lobby->userT(9);
    EXPECT_EQ(file().userT, 9);
    EXPECT_EQ(lobby->senduserT, 9);
}

} // namespace
} // namespace tt
