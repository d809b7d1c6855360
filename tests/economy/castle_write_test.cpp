// The castle upgrade and unlock against the embedded back end: one transaction spends pieces and time
// chips and sets the level; a retry after a lost reply spends once; a refusal changes nothing.
#include <gtest/gtest.h>

#include "economy/castle_write.h"
#include "engine/world.h"
#include "lobby/lobby_sv.h"
#include "records/field.h"
#include "records/saver.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "services/losing_service.h"

namespace tt {
namespace {

using betest::LosingService;

// Puts a Human castle ready to rise and an Elf castle ready to unlock on server and phone alike,
// then sends quotes through writeCastleLevel. The quotes come from the lobby's pieces and a local
// chart, and the tests compare the server's rows with the save afterwards. The members are public
// because the tests take pointers to upgrade and unlock, which the language does not allow through
// the base class name for protected members.
class CastleWrite : public betest::BackendTest {
  public:
    void SetUp() override {
        BackendTest::SetUp();
        // Upgrades and unlocks go out under this one operation, so the wrapper can lose the reply
        // to either.
        losing = std::make_unique<LosingService>(*service, backend::op::kCastleUpgrade);
        backend::Client& c = backend::attach(world, *losing);
        ASSERT_TRUE(c.initialize().ok());
        backend::Reply up = c.customSignUp("id_castles", "pw_castles_secret");
        ASSERT_TRUE(up.ok()) << up.status;
        ASSERT_TRUE(c.storeTokens(up).ok());
        ASSERT_TRUE(c.createNickname("castles").ok());
        record.userInfoIndate = c.insertRow("userInfo", {}).json.value("inDate", "");
        record.toyCastleIndate = c.insertRow("toyCastle", {}).json.value("inDate", "");
        // Server and phone alike: Human at 3 with 4 of each piece, Elf locked with 2 of each, 4100 chips
        // (the castle chart's 1100 for Human 3 -> 4 and 3000 for the Elf unlock).
        backend::RowUpdate castle = backend::update("toyCastle", record.toyCastleIndate);
        castle.set("Human", std::int64_t{3}).set("Elf", std::int64_t{0});
        // The server's columns are spelled hcastle1 and the record's fields hCastle1, so each
        // piece is set under both names, with the same count.
        for (int i = 1; i <= 9; ++i) {
            castle.set("hcastle" + std::to_string(i), std::int64_t{4})
                .set("ecastle" + std::to_string(i), std::int64_t{2});
            Vaultmere::setInt(record, "hCastle" + std::to_string(i), 4);
            Vaultmere::setInt(record, "eCastle" + std::to_string(i), 2);
        }
        // Pieces, levels and chips are set in one operator write, and SetUp stops if it fails.
        ASSERT_TRUE(operatorWrite({castle, backend::update("userInfo", record.userInfoIndate)
                                               .set("timeChip", std::int64_t{4100})})
                        .ok());
        losing->writes = 0;
        // ElfLv is left alone, and the tests rely on the lobby reading the Elf castle as level 0.
        record.HumanLv = 3;
        record.userT = 4100;
        ASSERT_TRUE(Vaultmere::Saver::of(world).Save(record, "gameData"));
        // The lobby comes after the save, because heldPieces reads the counts the lobby took from
        // it.
        lobby = &world.createObject(kLobbySvObject).addComponent<LobbySv>();
        lobby->LobbySvAwake();
        // The local prices differ from the server's on purpose: 500 here against 1100 for Human 3
        // to 4, and 2500 against 3000 for the Elf unlock. A balance after a purchase thus tells
        // which chart was charged.
        for (char r : {'H', 'E'})
            for (int n = 1; n <= 13; ++n)
                Vaultmere::setInt(chart, std::string(1, r) + "neTi" + std::to_string(n), 500);
        chart.EneTi0 = 2500;
    }
    void TearDown() override {
        // The lobby can still be null here: the test framework calls TearDown even when an ASSERT
        // ended SetUp before the lobby was made.
        if (lobby) world.destroy(lobby->object());
        // Cleared because one test runs TearDown and SetUp itself, and a second pass must not
        // destroy the same object.
        lobby = nullptr;
        world.step();
        BackendTest::TearDown();
    }
    std::int64_t server(const char* table, const std::string& column) {
        return own(backend::client(world), table, column.c_str());
    }
    Vaultmere::GameSd file() { return Vaultmere::Saver::of(world).Load<Vaultmere::GameSd>("gameData"); }
    // Reads through the optional unchecked, so it has to be called while the quote exists: four of
    // each piece cover the three needed. After an upgrade one of each is left, and level 3 would
    // get no quote.
    CastleQuote upgrade() { return *quoteUpgrade(Race::Human, 3, heldPieces(*lobby, Race::Human), chart); }
    // Needs one of each Elf piece; two are held.
    CastleQuote unlock() { return *quoteUnlock(Race::Elf, 0, heldPieces(*lobby, Race::Elf), chart); }

    std::unique_ptr<LosingService> losing;
    eng::World world;
    Vaultmere::GameSd record;
    Vaultmere::CastleSd chart;
    LobbySv* lobby = nullptr;
};

// Three of each piece are spent, so 4 - 3 = 1 stays, and the chips go from 4100 to 3000. The local
// price of 500 would have left 3600.
TEST_F(CastleWrite, AnUpgradeSpendsPiecesAndChipsInOneWrite) {
    CastleOutcome o = writeCastleLevel(backend::client(world), *lobby, upgrade());
    ASSERT_EQ(o.kind, CastleOutcome::Kind::Done) << o.status;
    EXPECT_EQ(losing->writes, 1);
    EXPECT_EQ(server("toyCastle", "Human"), 4);
    // The ninth piece stands for the end of the row: a write that stopped early would leave 4
    // here.
    EXPECT_EQ(server("toyCastle", "hcastle9"), 1);
    EXPECT_EQ(server("userInfo", "timeChip"), 3000) << "the castle chart's price of level 3";
    const Vaultmere::GameSd f = file();
    EXPECT_EQ(f.HumanLv, 4);
    EXPECT_EQ(f.hCastle1, 1);
    EXPECT_EQ(f.hCastle9, 1);
    EXPECT_EQ(f.userT, 3000);
    EXPECT_EQ(lobby->record().HumanLv, 4);
}

// An unlock takes one of each piece, 2 - 1 = 1, and the server's 3000 chips, so 1100 stay. The
// local 2500 would have left 1600.
TEST_F(CastleWrite, AnUnlockSetsLevelOneAndChargesTheRacePrice) {
    CastleOutcome o = writeCastleLevel(backend::client(world), *lobby, unlock());
    ASSERT_EQ(o.kind, CastleOutcome::Kind::Done) << o.status;
    EXPECT_EQ(server("toyCastle", "Elf"), 1);
    EXPECT_EQ(server("toyCastle", "ecastle5"), 1);
    EXPECT_EQ(server("userInfo", "timeChip"), 1100) << "the castle chart's price of the Elf unlock";
    EXPECT_EQ(file().ElfLv, 1);
    EXPECT_EQ(file().eCastle5, 1);
    EXPECT_EQ(file().userT, 1100);
}

TEST_F(CastleWrite, ARetryAfterALostReplySpendsOnce) {
    // Both actions run on one account, one after the other, so the second starts from the balance
    // the first one left.
    for (auto quote : {&CastleWrite::upgrade, &CastleWrite::unlock}) {
        // One quote serves both taps: the repeat has to be the same request for the server to know
        // it again.
        const CastleQuote q = (this->*quote)();
        losing->lose = 2; // the call and its one retry
        EXPECT_EQ(writeCastleLevel(backend::client(world), *lobby, q).kind, CastleOutcome::Kind::Failed);
        EXPECT_EQ(castleLevel(*lobby, q.race), q.from) << "nothing local before an answer";
        // The write went through on the server; the player taps again.
        EXPECT_EQ(writeCastleLevel(backend::client(world), *lobby, q).kind, CastleOutcome::Kind::Done);
        // The second answer is what moves the phone, though the server had moved at the first
        // call.
        EXPECT_EQ(castleLevel(*lobby, q.race), q.to());
    }
    EXPECT_EQ(server("toyCastle", "Human"), 4);
    EXPECT_EQ(server("toyCastle", "hcastle1"), 1);
    EXPECT_EQ(server("toyCastle", "Elf"), 1);
    EXPECT_EQ(server("toyCastle", "ecastle1"), 1);
    // 4100 is exactly 1100 + 3000, so nothing is left to pay for a second charge.
    EXPECT_EQ(server("userInfo", "timeChip"), 0);
    EXPECT_EQ(file().userT, 0);
    EXPECT_EQ(file().eCastle1, 1);
}

TEST_F(CastleWrite, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        // Returns the update instead of writing it, so that the row handles are read when the case
        // runs, after its own SetUp has made new rows.
        std::function<backend::RowUpdate()> serverSide;
        CastleQuote (CastleWrite::*quote)();
    } cases[] = {
        {"fewer elf pieces on the server than the phone shows",
         [&] {
             return backend::update("toyCastle", record.toyCastleIndate).set("ecastle4", std::int64_t{0});
         },
         &CastleWrite::unlock},
        {"fewer time chips on the server",
         [&] {
             return backend::update("userInfo", record.userInfoIndate).set("timeChip", std::int64_t{100});
         },
         &CastleWrite::upgrade},
        {"elf already unlocked elsewhere",
         [&] { return backend::update("toyCastle", record.toyCastleIndate).set("Elf", std::int64_t{2}); },
         &CastleWrite::unlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh account instead of being rolled back. The last one is torn down
        // by the framework as usual.
        TearDown();
        SetUp();
        ASSERT_TRUE(operatorWrite({c.serverSide()}).ok());
        // The quote is made after the operator's write, but from the phone's figures, so it still
        // believes in the old state.
        const CastleQuote q = (this->*c.quote)();
        const Vaultmere::GameSd before = file();
        // Piece 1 stands for those that were not short: in the first case piece 4 is missing, and
        // the others must not be spent either.
        const std::int64_t pieces = server("toyCastle", q.race == Race::Elf ? "ecastle1" : "hcastle1");
        CastleOutcome o = writeCastleLevel(backend::client(world), *lobby, q);
        EXPECT_EQ(o.kind, CastleOutcome::Kind::Refused) << o.status;
        EXPECT_EQ(server("toyCastle", q.race == Race::Elf ? "ecastle1" : "hcastle1"), pieces);
        const Vaultmere::GameSd after = file();
        EXPECT_EQ(after.userT, before.userT);
        EXPECT_EQ(after.ElfLv, before.ElfLv);
        EXPECT_EQ(after.HumanLv, before.HumanLv);
        EXPECT_EQ(after.eCastle1, before.eCastle1);
    }
}

} // namespace
} // namespace tt
