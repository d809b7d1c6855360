// The lobby's balances against the embedded back end: after a credit and a spend in one showing the save
// file holds what the server holds, and won tickets are counted once however often they are announced.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/world.h"
#include "lobby/lobby_sv.h"
#include "lobby/lobby_time.h"
#include "records/saver.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"

namespace tt {
namespace {

using Vaultmere::GameSd;

class LobbyBackendTest : public betest::BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The client talks to the server through this wrapper, so a test can make one chosen
        // operation fail while the rows in the embedded service stay as they are.
        faults = std::make_unique<backend::FaultService>(*service);
        backend::Client& c = backend::attach(world, *faults);
        // The order matters: rows can be inserted only for a signed-in account, so sign-up and
        // token storage come first. A failed assert ends SetUp at once.
        ASSERT_TRUE(c.initialize().ok());
        backend::Reply up = c.customSignUp("id_lobby", "pw_lobby_secret");
        ASSERT_TRUE(up.ok()) << up.status << " " << up.message;
        ASSERT_TRUE(c.storeTokens(up).ok());
        ASSERT_TRUE(c.createNickname("lobby").ok());
        // A reply without "inDate" turns into an empty string, which the asserts below catch.
        // These ids address the rows in every later update.
        record.userInfoIndate = c.insertRow("userInfo", {}).json.value("inDate", "");
        record.userTicketIndate = c.insertRow("userTicket", {}).json.value("inDate", "");
        ASSERT_FALSE(record.userInfoIndate.empty());
        ASSERT_FALSE(record.userTicketIndate.empty());
        lobby = &world.createObject(kLobbySvObject).addComponent<LobbySv>();
    }
    void TearDown() override {
        // The lobby is destroyed, and a step lets that take effect, while the back end is still
        // up. The base TearDown comes last.
        world.destroy(lobby->object());
        world.step();
        BackendTest::TearDown();
    }

    backend::Client& be() { return backend::client(world); }
    // Changes the row as the operator, not through the lobby's client, so the lobby knows nothing
    // of it until it reads the server.
    backend::Reply write(backend::RowUpdate u) { return operatorWrite({std::move(u)}); }
    backend::RowUpdate info() { return backend::update("userInfo", record.userInfoIndate); }
    backend::RowUpdate ticket() { return backend::update("userTicket", record.userTicketIndate); }
    std::int64_t server(const char* table, const char* column) { return own(be(), table, column); }
    // Loads the save file anew on each call, so a check on it is separate from one on the record
    // LobbySv holds in memory.
    GameSd file() { return Vaultmere::Saver::of(world).Load<GameSd>("gameData"); }
    // The file is written first because LobbySvAwake takes its record from it; in the other order
    // the lobby would start from the earlier save.
    void start(const GameSd& g) {
        ASSERT_TRUE(Vaultmere::Saver::of(world).Save(g, "gameData"));
        lobby->LobbySvAwake();
    }
    // Empty in two cases, when the account has no ticket row and when fromRow refuses the row.
    std::optional<TicketNews> ticketRow() {
        auto rows = backend::replyRows(be().readOwnRows("userTicket"));
        if (rows.empty()) return std::nullopt;
        return TicketNews::fromRow(rows[0]);
    }

    std::unique_ptr<backend::FaultService> faults; // outlives the World's client
    eng::World world;
    GameSd record;
    LobbySv* lobby = nullptr;
};

TEST_F(LobbyBackendTest, CreditThenSpendInOneShowingLeavesTheFileEqualToTheServer) {
    // 30 chips won from a ticket are on the server already and still pending on the phone.
    ASSERT_TRUE(write(info().set("timeChip", 130).set("money", 500)).ok());
    // The phone's 100 and the pending 30 add up to the 130 the server already has.
    record.userT = 100;
    record.userNewTimeChip = 30;
    record.userPig = 500;
    start(record);

    // Crediting returns the amount added and brings the record from 100 to 130, level with the
    // server.
    EXPECT_EQ(lobby->updateTimechip(lobby->shownNewTimeChips()), 30);
    EXPECT_EQ(lobby->record().userT, 130);

    // A toy bought for 50 chips: the server first, then the lobby, with the reading the shop had.
    const int reading = lobby->record().userT;
    ASSERT_TRUE(write(info().add("timeChip", -50)).ok());
    lobby->spandTimeChip(reading, 50);
    EXPECT_EQ(file().userT, 80);
    // The file is already at 80, so settling must leave it there. A credit or spend applied twice
    // would show as a difference from the server.
    ASSERT_TRUE(lobby->settleFromServer());
    EXPECT_EQ(server("userInfo", "timeChip"), 80);
    EXPECT_EQ(file().userT, 80);
    EXPECT_EQ(lobby->record().userT, 80);
    EXPECT_EQ(file().userPig, 500);

    // Another device spends 20 meanwhile; a purchase here settles to the server's figure.
    ASSERT_TRUE(write(info().add("timeChip", -20)).ok());
    ASSERT_TRUE(write(info().add("money", -100)).ok());
    // This call touches the money alone. The chips fall from 80 to 60 only because settling takes
    // both balances from the server.
    lobby->spandMoney(lobby->record().userPig, 100);
    ASSERT_TRUE(lobby->settleFromServer());
    EXPECT_EQ(file().userT, server("userInfo", "timeChip"));
    EXPECT_EQ(file().userT, 60);
    EXPECT_EQ(file().userPig, server("userInfo", "money"));
    EXPECT_EQ(lobby->record().userPig, 400);
}

TEST_F(LobbyBackendTest, AFailedSettleChangesNothing) {
    ASSERT_TRUE(write(info().set("timeChip", 70)).ok());
    record.userT = 50;
    start(record);
    // The fault is used up by one read: the first settle fails and leaves 50 in both places, and
    // the second goes through and brings 70.
    faults->fail(backend::op::kTransactionRead, "500", "", "down");
    EXPECT_FALSE(lobby->settleFromServer());
    EXPECT_EQ(file().userT, 50);
    EXPECT_EQ(lobby->record().userT, 50);
    EXPECT_TRUE(lobby->settleFromServer());
    EXPECT_EQ(file().userT, 70);

    // A default record has empty row ids. Starting with it also replaces the save file, so this
    // case comes last.
    GameSd noIds;
    start(noIds);
    EXPECT_FALSE(lobby->settleFromServer()) << "no row ids: nothing to read";
}

// The server's count already holds the tickets won; the check column only says how many to announce.
TEST_F(LobbyBackendTest, AColdStartAndAFailedClearCountTheTicketsOnce) {
    // The server holds 5 gold with 2 of them unannounced. The true total is 5, not 7.
    ASSERT_TRUE(write(ticket().add("gold", 5).set("checkGold", 2).add("bronz", 1).set("checkBronz", 1)).ok());
    record.GTN = 5; // the loading scene copied the server's count, news included
    record.BTN = 1;
    start(record);

    // With the clear failing, each showing meets the same news again. If the check column were
    // added to the count, gold would go 7, 9, 11 instead of staying at 5.
    for (int showing = 0; showing < 3; ++showing) {
        auto row = ticketRow();
        ASSERT_TRUE(row);
        TicketNews news = lobby->ticketsFromServer(*row);
        EXPECT_EQ(news.checkGold, 2);
        EXPECT_EQ(news.checkBronz, 1);
        // Clearing the check columns fails every time.
        faults->fail(backend::op::kUpdateRow, "500", "", "down");
        const std::int64_t zero = 0;
        // This goes through the client, so the fault set just above hits it. It is set again on
        // each pass because one failure uses it up.
        EXPECT_FALSE(
            be().updateRow(ticket().set("checkGold", zero).set("checkSilver", zero).set("checkBronz", zero))
                .ok());
        EXPECT_EQ(file().GTN, 5) << "showing " << showing;
        EXPECT_EQ(file().BTN, 1) << "showing " << showing;
        EXPECT_EQ(lobby->record().GTN, 5);
        lobby->LobbySvAwake(); // the lobby shown again
    }

    // The operator's write does clear the columns, so the next reading has nothing to announce
    // while the total stays at 5.
    ASSERT_TRUE(
        operatorWrite({ticket().set("checkGold", std::int64_t{0}).set("checkBronz", std::int64_t{0})}).ok());
    TicketNews quiet = lobby->ticketsFromServer(*ticketRow());
    EXPECT_EQ(quiet.checkGold, 0);
    EXPECT_EQ(file().GTN, 5);
}

TEST_F(LobbyBackendTest, TicketRowsThatCannotBeReadAreRefused) {
    // One row is changed step by step, with gold and silver valid throughout, so each result
    // depends on the bronze cell alone: absent, then not a number, then 4.
    backend::Json row = {{"gold", backend::cellN(3)}, {"silver", backend::cellN(0)}};
    EXPECT_FALSE(TicketNews::fromRow(row)) << "no bronze count";
    row["bronz"] = backend::cellS("lots");
    EXPECT_FALSE(TicketNews::fromRow(row));
    row["bronz"] = backend::cellN(4);
    // Only the three counts are required. The check columns are still absent here and read as 0.
    auto n = TicketNews::fromRow(row);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->bronz, 4);
    EXPECT_EQ(n->checkGold, 0) << "an absent check column announces nothing";
}

TEST_F(LobbyBackendTest, TheLobbyClockStartsFromTheServerOrThePhone) {
    ClockStart s = startClock(be());
    EXPECT_TRUE(s.fromServer);
    // The embedded server's clock stands at a fixed time, which lets the test compare the whole
    // text.
    EXPECT_EQ(eng::formatDateTime(s.time), "2026-06-01 12:00:00");
    // Two failures are queued, so the third attempt succeeds and the time still counts as the
    // server's.
    faults->fail(backend::op::kServerTime, "500", "", "down", 2);
    s = startClock(be());
    EXPECT_TRUE(s.fromServer);
    EXPECT_EQ(s.attempts, 3);
    // With no attempt able to succeed, startClock has to give up and take the phone's time instead
    // of retrying forever.
    faults->fail(backend::op::kServerTime, "500", "", "down", backend::FaultService::kAlways);
    s = startClock(be());
    EXPECT_FALSE(s.fromServer);
    // The phone's clock is read a second time here, a moment after startClock read it, so a small
    // gap is allowed instead of equality.
    EXPECT_LE(std::abs((s.time - deviceNow()).count()), 5);
}

} // namespace
} // namespace tt
