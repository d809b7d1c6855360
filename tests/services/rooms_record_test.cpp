// The relay's record of a room's pairing: who sat where and every call relayed meanwhile, in the room's
// order, sealed and handed over when the first player leaves; read back as written; cut off, not grown
// without bound, when a room says too much.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/net/match_seal.h"
#include "services/rooms/room_core.h"
#include "services/rooms/room_record.h"

namespace {

using rooms::ClientId;
using rooms::Kind;
using rooms::Message;

class RoomRecords : public ::testing::Test {
  protected:
    RoomRecords() : core([](std::span<const ClientId>, const Message&) {}) {
        core.keepRecords(key, "test", [this](rooms::SealedRecord r) { handed.push_back(std::move(r)); });
    }
    void hello(ClientId id, const std::string& player) {
        core.addClient(id);
        Message m;
        m.kind = Kind::Hello;
        m.text = "1";
        m.name = player;
        core.handle(id, std::move(m));
    }
    void send(ClientId id, Kind kind, const std::string& text = {}) {
        Message m;
        m.kind = kind;
        m.text = text;
        core.handle(id, std::move(m));
    }
    void call(ClientId id, const std::string& name, rooms::Args args) {
        Message m;
        m.kind = Kind::Call;
        m.text = "BattleHub";
        m.name = name;
        m.args = std::move(args);
        m.player = 7; // whatever the client says, the relay stamps its own number
        core.handle(id, std::move(m));
    }
    rooms::RoomRecord read(const rooms::SealedRecord& r) {
        EXPECT_TRUE(netbase::sealHolds(r.text, r.seal, key));
        std::string error;
        auto rec = rooms::readRecord(r.text, error);
        EXPECT_TRUE(rec) << error;
        return rec ? *rec : rooms::RoomRecord{};
    }
    netbase::SealKey key = netbase::newSealKey();
    rooms::RoomCore core;
    std::vector<rooms::SealedRecord> handed;
};

TEST_F(RoomRecords, APairingIsRecordedInTheRoomsOrderAndHandedOverAtTheFirstLeave) {
    hello(1, "gamer-a");
    hello(2, "gamer-b");
    send(1, Kind::Create, "r");
    call(1, "Alone", {1}); // before the pairing: not in its record
    send(2, Kind::Join, "r");
    call(1, "MovingToy", {240, std::string("x4 z3%"), 1.5f, true});
    call(2, "Heartbeat", {14});
    call(2, "Heartbeat", {17});
    call(1, "Heartbeat", {14});
    EXPECT_TRUE(handed.empty());
    send(2, Kind::Leave);
    call(1, "Heartbeat", {20}); // after it: not in it either
    ASSERT_EQ(handed.size(), 1u);
    const rooms::RoomRecord r = read(handed[0]);
    EXPECT_EQ(r.room, "r");
    EXPECT_EQ(r.id.rfind("test-", 0), 0u);
    ASSERT_EQ(r.seats.size(), 2u);
    EXPECT_EQ(r.seats[0], (std::pair<int, std::string>{1, "gamer-a"}));
    EXPECT_EQ(r.seats[1], (std::pair<int, std::string>{2, "gamer-b"}));
    // The heartbeats are each player's run, written when the run ends (here: at the leave).
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].player, 1);
    EXPECT_EQ(r.calls[0].endpoint, "BattleHub");
    EXPECT_EQ(r.calls[0].name, "MovingToy");
    EXPECT_EQ(r.calls[0].args, (rooms::Args{240, std::string("x4 z3%"), 1.5f, true}));
    EXPECT_EQ(r.calls[0].times, 1);
    EXPECT_EQ(r.calls[1].player, 1);
    EXPECT_EQ(r.calls[1].name, "Heartbeat");
    EXPECT_EQ(r.calls[1].args, rooms::Args{14});
    EXPECT_EQ(r.calls[1].times, 1);
    EXPECT_EQ(r.calls[2].player, 2);
    EXPECT_EQ(r.calls[2].endpoint, "BattleHub");
    EXPECT_EQ(r.calls[2].args, rooms::Args{17});
    EXPECT_EQ(r.calls[2].times, 2);
    EXPECT_EQ(r.left, 2);
    EXPECT_FALSE(r.full);

    // A new opponent is a new pairing with a record of its own.
    hello(3, "gamer-c");
    send(3, Kind::Join, "r");
    core.removeClient(1);
    ASSERT_EQ(handed.size(), 2u);
    const rooms::RoomRecord next = read(handed[1]);
    EXPECT_NE(next.id, r.id);
    EXPECT_EQ(next.seats[1], (std::pair<int, std::string>{3, "gamer-c"}));
    EXPECT_EQ(next.left, 1);
}

TEST_F(RoomRecords, HeartbeatsAreOneLineARunEndedByThePlayersOwnNextCall) {
    hello(1, "a");
    hello(2, "b");
    send(1, Kind::Create, "r");
    send(2, Kind::Join, "r");
    // A long match's worth of heartbeats from both sides, a move now and then.
    for (int tick = 0; tick < 60 * 60 * 20; tick += 3) {
        call(1, "Heartbeat", {tick});
        call(2, "Heartbeat", {tick});
        if (tick % 3000 == 0) call(1, "MovingToy", {tick, std::string("x1z1")});
    }
    send(2, Kind::Leave);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_LT(handed[0].text.size(), 8u * 1024);
    const rooms::RoomRecord r = read(handed[0]);
    EXPECT_FALSE(r.full);
    int beats[3] = {}, moves = 0;
    for (const auto& c : r.calls) {
        if (c.name == "Heartbeat")
            beats[c.player] += c.times;
        else
            ++moves;
    }
    EXPECT_EQ(beats[1], 24000);
    EXPECT_EQ(beats[2], 24000);
    EXPECT_EQ(moves, 24);
    // Player 1's run is cut by its move and comes before it; player 2's run goes on across it.
    ASSERT_GE(r.calls.size(), 4u);
    EXPECT_EQ(r.calls[0].name, "Heartbeat");
    EXPECT_EQ(r.calls[0].times, 1);
    EXPECT_EQ(r.calls[1].name, "MovingToy");
    EXPECT_EQ(r.calls[2].name, "Heartbeat");
    EXPECT_EQ(r.calls[2].player, 1);
    EXPECT_EQ(r.calls[2].args, rooms::Args{3000});
    EXPECT_EQ(r.calls[2].times, 1000);
    EXPECT_EQ(r.calls[3].name, "MovingToy");
    EXPECT_EQ(r.calls.back().player, 2);
    EXPECT_EQ(r.calls.back().args, rooms::Args{71997});
    EXPECT_EQ(r.calls.back().times, 24000);
}

TEST_F(RoomRecords, ARoomThatSaysTooMuchEndsItsRecordAsFull) {
    hello(1, "a");
    hello(2, "b");
    send(1, Kind::Create, "r");
    send(2, Kind::Join, "r");
    // Quotes grow when the record travels as a JSON string: the cap holds for that form.
    const std::string chat(1000, '"');
    for (int i = 0; i < 500; ++i)
        call(1 + i % 2, "Chat", {chat});
    send(1, Kind::Leave);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_LE(nlohmann::json(handed[0].text).dump().size(), rooms::kMaxRecordBytes);
    EXPECT_GT(nlohmann::json(handed[0].text).dump().size(), rooms::kMaxRecordBytes - 4 * 1024);
    const rooms::RoomRecord r = read(handed[0]);
    EXPECT_TRUE(r.full);
    EXPECT_EQ(r.left, 0); // the leave came after the cut
}

TEST(RoomRecordText, MalformedRecordsAreNotRead) {
    rooms::RecordWriter w("id", "room");
    w.seat(1, "a");
    w.call(1, "E", "N", {1});
    w.left(1);
    const std::string good = w.text();
    std::string error;
    ASSERT_TRUE(rooms::readRecord(good, error)) << error;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not JSON", "{record\n"},
        {"another version", "{\"record\":2,\"id\":\"i\",\"room\":\"r\"}\n"},
        {"a repeat with no call before it", "{\"record\":1,\"id\":\"i\",\"room\":\"r\"}\n[[1]]\n"},
        {"an unknown line", "{\"record\":1,\"id\":\"i\",\"room\":\"r\"}\n[\"joined\",1]\n"},
        {"an argument that is no value",
         "{\"record\":1,\"id\":\"i\",\"room\":\"r\"}\n[1,\"E\",\"N\",[{}]]\n"},
        {"a run of no calls",
         "{\"record\":1,\"id\":\"i\",\"room\":\"r\"}\n[\"run\",1,\"E\",\"Heartbeat\",0,[3]]\n"},
        {"a run with no arguments",
         "{\"record\":1,\"id\":\"i\",\"room\":\"r\"}\n[\"run\",1,\"E\",\"Heartbeat\",2]\n"},
        {"a line after the end", good + "[1,\"E\",\"N\",[2]]\n"},
    };
    for (const auto& [name, text] : cases)
        EXPECT_FALSE(rooms::readRecord(text, error)) << name;
}

TEST(MatchSeal, KeysComeFromHexAndASealHoldsOnlyForItsTextAndKey) {
    const netbase::SealKey k = netbase::sealKeyFromHex(std::string(64, 'a') + "\n");
    const std::string seal = netbase::sealOf("text", k);
    EXPECT_EQ(seal.size(), 64u);
    EXPECT_TRUE(netbase::sealHolds("text", seal, k));
    EXPECT_FALSE(netbase::sealHolds("texT", seal, k));
    EXPECT_FALSE(netbase::sealHolds("text", seal, netbase::newSealKey()));
    EXPECT_FALSE(netbase::sealHolds("text", seal.substr(2), k));
    EXPECT_FALSE(netbase::sealHolds("text", std::string(64, 'z'), k));
    EXPECT_THROW(netbase::sealKeyFromHex("abc"), std::runtime_error);
    try {
        netbase::sealKeyFromHex(std::string(63, 'b') + "g");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("bbbb"), std::string::npos) << "the key is never in the error";
    }
}

} // namespace
