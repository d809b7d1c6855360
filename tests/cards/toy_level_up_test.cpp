// The toy level-up against the embedded back end: one transaction spends copies and time chips and
// raises the level; a retry after a lost reply spends nothing twice; a refusal changes nothing.
#include <gtest/gtest.h>

#include "cards/toy_level_up.h"
#include "engine/world.h"
#include "lobby/lobby_sv.h"
#include "records/saver.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "services/losing_service.h"

namespace tt {
namespace {

using betest::LosingService;

// Puts one account on the embedded server and in the local save with equal figures, then runs
// writeLevelUp between the two. Calls go from the world's client through a LosingService to the
// fixture's service, so a test can count the writes or lose a reply. The tests then read both
// sides: server() asks the back end and file() loads the save again. Since both sides start alike,
// a figure that moved on one side alone shows up at once.
class ToyLevelUp : public betest::BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The wrapper has to exist before the client is attached, because the client is given the
        // wrapper and not the bare service.
        losing = std::make_unique<LosingService>(*service, backend::op::kLevelUp);
        backend::Client& c = backend::attach(world, *losing);
        ASSERT_TRUE(c.initialize().ok());
        backend::Reply up = c.customSignUp("id_levels", "pw_levels_secret");
        ASSERT_TRUE(up.ok()) << up.status;
        ASSERT_TRUE(c.storeTokens(up).ok());
        ASSERT_TRUE(c.createNickname("levels").ok());
        // The inDate of a new row is its handle in later updates. Both go into the record before
        // it is saved, so the phone and the operator's writes address the same rows.
        record.userInfoIndate = c.insertRow("userInfo", {}).json.value("inDate", "");
        record.toyIndate = c.insertRow("toy", {}).json.value("inDate", "");
        // On the server and the phone alike: Adam at level 3 with 40 copies, 3000 time chips, Adam in slot 2.
        ASSERT_TRUE(
            operatorWrite({backend::update("toy", record.toyIndate).set("AdamLv", 3).set("AdamCo", 40),
                           backend::update("userInfo", record.userInfoIndate).set("timeChip", 3000)})
                .ok());
        // Counting starts here, so a test's figure covers its own calls and not the setup.
        losing->writes = 0;
        record.AdamLevel = 3;
        record.AdamCo = 40;
        record.userT = 3000;
        // Adam sits in the deck as well, so the level is held twice locally: AdamLevel and
        // secondLV have to move together.
        record.secondSlot = "Adam";
        record.secondLV = 3;
        ASSERT_TRUE(Vaultmere::Saver::of(world).Save(record, "gameData"));
        // The lobby wakes after the save is written, since its record is filled from "gameData".
        lobby = &world.createObject(kLobbySvObject).addComponent<LobbySv>();
        lobby->LobbySvAwake();
    }
    void TearDown() override {
        // The lobby goes while the services still stand, and the world steps once before the base
        // fixture is torn down.
        world.destroy(lobby->object());
        world.step();
        BackendTest::TearDown();
    }
    std::int64_t server(const char* table, const char* column) {
        return own(backend::client(world), table, column);
    }
    // Loads afresh on each call, so it shows what was really saved and not what the lobby holds in
    // memory.
    Vaultmere::GameSd file() { return Vaultmere::Saver::of(world).Load<Vaultmere::GameSd>("gameData"); }

    // 3 -> 6 as the toy chart prices it (the server's price): count3 + count4 + count5 = 6 + 10 + 15
    // copies, 20 + 40 + 70 time chips.
    LevelUpQuote quote{3, 6, 31, 130, 30, 3};
    // Declared before the world on purpose: members are destroyed in reverse order, so the world
    // and its client go before the service they call.
    std::unique_ptr<LosingService> losing;
    eng::World world;
    Vaultmere::GameSd record;
    // Not owned here: the world owns the object, and the pointer is dead after TearDown.
    LobbySv* lobby = nullptr;
};

// The quote takes 31 of 40 copies and 130 of 3000 chips, which leaves 9 and 2870 at level 6.
TEST_F(ToyLevelUp, OneWriteSpendsBothAndRaisesTheLevelAndTheDeckSlot) {
    LevelUpOutcome o = writeLevelUp(backend::client(world), *lobby, "Adam", quote);
    ASSERT_EQ(o.kind, LevelUpOutcome::Kind::Done) << o.status;
    // Two tables change, yet one call is counted: copies, chips and level travel together and
    // cannot be half done.
    EXPECT_EQ(losing->writes, 1);
    EXPECT_EQ(server("toy", "AdamLv"), 6);
    EXPECT_EQ(server("toy", "AdamCo"), 9);
    EXPECT_EQ(server("userInfo", "timeChip"), 2870);
    const Vaultmere::GameSd f = file();
    EXPECT_EQ(f.AdamLevel, 6);
    EXPECT_EQ(f.AdamCo, 9);
    EXPECT_EQ(f.userT, 2870);
    EXPECT_EQ(f.secondLV, 6) << "the deck slot follows in the same save";
    // The record in memory has to agree with the file, or the lobby would go on showing level 3.
    EXPECT_EQ(lobby->record().AdamLevel, 6);
}

TEST_F(ToyLevelUp, BalancesComeFromTheServer) {
    // The server holds more chips than the phone knows (a grant the phone has not heard of yet).
    ASSERT_TRUE(
        operatorWrite({backend::update("userInfo", record.userInfoIndate).set("timeChip", 5000)}).ok());
    // 5000 - 130 = 4870 is saved. Taking the price off the phone's own 3000 would give 2870 and
    // wipe out the grant.
    ASSERT_EQ(writeLevelUp(backend::client(world), *lobby, "Adam", quote).kind, LevelUpOutcome::Kind::Done);
    EXPECT_EQ(file().userT, 4870);
}

TEST_F(ToyLevelUp, ARetryAfterALostReplySpendsOnce) {
    losing->lose = 2; // the call and its one retry
    LevelUpOutcome first = writeLevelUp(backend::client(world), *lobby, "Adam", quote);
    // Both sends end without an answer, so the caller learns neither success nor refusal and has
    // to leave the save alone.
    EXPECT_EQ(first.kind, LevelUpOutcome::Kind::Failed);
    EXPECT_EQ(file().AdamLevel, 3) << "nothing local before an answer";
    EXPECT_EQ(file().AdamCo, 40);
    // The write went through on the server; the player presses again.
    LevelUpOutcome again = writeLevelUp(backend::client(world), *lobby, "Adam", quote);
    // By now the server holds level 6 and 9 copies, too few for another 31. Done therefore means
    // that the earlier write was recognised as this same level-up.
    EXPECT_EQ(again.kind, LevelUpOutcome::Kind::Done);
    EXPECT_EQ(server("toy", "AdamCo"), 9);
    EXPECT_EQ(server("userInfo", "timeChip"), 2870);
    EXPECT_EQ(file().AdamLevel, 6);
    EXPECT_EQ(file().AdamCo, 9);
    EXPECT_EQ(file().userT, 2870);
}

// Each case changes the server behind the phone's back and then sends the quote made for the old
// figures.
TEST_F(ToyLevelUp, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        std::function<void()> serverSide;
    } cases[] = {
        {"fewer copies on the server than the phone shows",
         [&] {
             // 10 copies against the 31 of the quote.
             ASSERT_TRUE(operatorWrite({backend::update("toy", record.toyIndate).set("AdamCo", 10)}).ok());
         }},
        {"fewer time chips on the server",
         [&] {
             // 5 chips against the 130 of the quote, with copies enough.
             ASSERT_TRUE(
                 operatorWrite({backend::update("userInfo", record.userInfoIndate).set("timeChip", 5)}).ok());
         }},
        {"the level moved on elsewhere",
         [&] {
             // Copies and chips would do, but the quote starts from level 3 and the server is at
             // 4.
             ASSERT_TRUE(operatorWrite({backend::update("toy", record.toyIndate).set("AdamLv", 4)}).ok());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT inside the lambda leaves the lambda alone, so a failed operator write is
        // reported and the loop still goes on.
        c.serverSide();
        // Read after the case's change, so the comparison is with the altered figures, such as 10
        // copies, and not with those of SetUp.
        const std::int64_t lv = server("toy", "AdamLv"), co = server("toy", "AdamCo"),
                           chips = server("userInfo", "timeChip");
        LevelUpOutcome o = writeLevelUp(backend::client(world), *lobby, "Adam", quote);
        EXPECT_EQ(o.kind, LevelUpOutcome::Kind::Refused) << o.status;
        EXPECT_EQ(server("toy", "AdamLv"), lv);
        EXPECT_EQ(server("toy", "AdamCo"), co);
        EXPECT_EQ(server("userInfo", "timeChip"), chips);
        // The phone keeps its old figures even where the server's differ: a refusal does not copy
        // the server's balances into the save.
        const Vaultmere::GameSd f = file();
        EXPECT_EQ(f.AdamLevel, 3);
        EXPECT_EQ(f.AdamCo, 40);
        EXPECT_EQ(f.userT, 3000);
        EXPECT_EQ(f.secondLV, 3);
        // Back to the start for the next case.
        ASSERT_TRUE(
            operatorWrite({backend::update("toy", record.toyIndate).set("AdamLv", 3).set("AdamCo", 40),
                           backend::update("userInfo", record.userInfoIndate).set("timeChip", 3000)})
                .ok());
    }
}

TEST_F(ToyLevelUp, NamesOutsideTheToysAreRefusedWithoutAWrite) {
    // Toy names become parts of column names such as AdamLv, so the match is exact: a lower-case
    // name or one with quote marks in it is no toy.
    for (const char* name : {"Zeki", "Matthew", "adam", "Adam\"; --"}) {
        EXPECT_EQ(writeLevelUp(backend::client(world), *lobby, name, quote).kind,
                  LevelUpOutcome::Kind::Refused)
            << name;
    }
    // Zero writes show that the names are turned down before a level-up call leaves the client.
    EXPECT_EQ(losing->writes, 0);
}

} // namespace
} // namespace tt
