// The relay's record of a room's pairing: who sat where and every call relayed meanwhile, in the room's
// order, sealed and handed over when the first player leaves; read back as written; cut off, not grown
// without bound, when a room says too much.
#include <gtest/gtest.h>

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
    ASSERT_EQ(r.calls.size(), 4u);
    EXPECT_EQ(r.calls[0].player, 1);
    EXPECT_EQ(r.calls[0].endpoint, "BattleHub");
    EXPECT_EQ(r.calls[0].name, "MovingToy");
    EXPECT_EQ(r.calls[0].args, (rooms::Args{240, std::string("x4 z3%"), 1.5f, true}));
    EXPECT_EQ(r.calls[2].player, 2);
    EXPECT_EQ(r.calls[2].args, rooms::Args{17});
    EXPECT_EQ(r.calls[3].player, 1);
    EXPECT_EQ(r.calls[3].name, "Heartbeat");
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

TEST_F(RoomRecords, ARoomThatSaysTooMuchEndsItsRecordAsFull) {
    hello(1, "a");
    hello(2, "b");
    send(1, Kind::Create, "r");
    send(2, Kind::Join, "r");
    const std::string chat(1000, 'x');
    for (int i = 0; i < 500; ++i)
        call(1 + i % 2, "Chat", {chat});
    send(1, Kind::Leave);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_LE(handed[0].text.size(), rooms::kMaxRecordBytes);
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
