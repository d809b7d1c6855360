// The room service's wire messages: what round-trips, and what the shape check refuses.

#include <gtest/gtest.h>

#include "services/rooms/protocol.h"
#include "services/rooms/room_core.h"

namespace {

using rooms::Kind;
using rooms::Message;

TEST(RoomProtocol, ACallKeepsItsArgumentTypesAndOrder) {
    Message m;
    m.kind = Kind::Call;
    m.text = "BattleHub";
    m.name = "MovingToy";
    m.target = rooms::Target::Others;
    m.args = {std::string("07"), std::string("Adam"),         3, 2.0f, -0.1f, true, 2147483647,
              -2147483647 - 1,   std::string("레드 팀 \"q\"")};
    m.player = 2;
    std::string error;
    auto back = rooms::decode(rooms::encode(m), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->kind, Kind::Call);
    EXPECT_EQ(back->text, "BattleHub");
    EXPECT_EQ(back->name, "MovingToy");
    EXPECT_EQ(back->target, rooms::Target::Others);
    EXPECT_EQ(back->args, m.args); // 2.0f stays a float, ints stay ints, exact float bits
    EXPECT_EQ(back->player, 2);
}

TEST(RoomProtocol, RoomStatesAndRequestsRoundTrip) {
    Message c;
    c.kind = Kind::Create;
    c.text = "nick";
    c.options.maxPlayers = 2;
    c.options.visible = false;
    c.options.props = {{"roomgrade", "golden"}};
    c.options.lobbyProps = {"roomgrade"};
    std::string error;
    auto back = rooms::decode(rooms::encode(c), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->options.props, c.options.props);
    EXPECT_EQ(back->options.lobbyProps, c.options.lobbyProps);
    EXPECT_FALSE(back->options.visible);

    Message j;
    j.kind = Kind::Joined;
    j.player = 2;
    j.room.name = "nick";
    j.room.players = {1, 2};
    j.room.master = 1;
    j.room.scene = "Zero";
    back = rooms::decode(rooms::encode(j), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->room.players, (std::vector<int>{1, 2}));
    EXPECT_EQ(back->room.scene, "Zero");
    EXPECT_EQ(back->player, 2);
}

TEST(RoomProtocol, EveryKindOnTheWireRoundTrips) {
    using K = Kind;
    for (K k :
         {K::Hello,        K::JoinLobby,  K::JoinRandom,   K::Create,  K::Join,    K::Leave,      K::SetRoom,
          K::Call,         K::Scene,      K::Owner,        K::Anim,    K::Welcome, K::Lobby,      K::Joined,
          K::RandomFailed, K::JoinFailed, K::CreateFailed, K::Entered, K::Left,    K::RoomChanged}) {
        Message m;
        m.kind = k;
        m.text = "Zero";
        m.name = "Put";
        m.player = 2;
        m.code = 3;
        m.room.name = "r";
        m.params = {{"Fist", true}};
        std::string error;
        auto back = rooms::decode(rooms::encode(m), error);
        ASSERT_TRUE(back) << rooms::kindWord(k) << ": " << error;
        EXPECT_EQ(back->kind, k);
        EXPECT_EQ(back->player, 2) << rooms::kindWord(k);
    }
}

TEST(RoomProtocol, TheShapeCheckRefusesBadMessages) {
    std::string many = R"({"k":"call","e":"v","n":"x","t":"all","a":[)";
    for (int i = 0; i < 29; ++i)
        many += (i ? ",1" : "1");
    many += "]}";
    const std::pair<std::string, std::string> cases[] = {
        {"{not json", "malformed JSON"},
        {"[1,2]", "not an object"},
        {R"({"kind":"call"})", "missing \"k\""},
        {R"({"k":"launch"})", "unknown message kind"},
        {R"({"k":7})", "\"k\" is not a text"},
        {R"({"k":"call","e":"v","n":"x","t":"everyone","a":[]})", "unknown target"},
        {R"({"k":"call","e":"v","t":"all","a":[]})", "missing \"n\""},
        {R"({"k":"call","e":"v","n":"x","t":"all","a":[[1]]})", "not an int, float, bool or text"},
        {R"({"k":"call","e":"v","n":"x","t":"all","a":[{"a":1}]})", "not an int, float, bool or text"},
        {R"({"k":"call","e":"v","n":"x","t":"all","a":[null]})", "not an int, float, bool or text"},
        {R"({"k":"call","e":"v","n":"x","t":"all","a":[4294967296]})", "out of range"},
        {R"({"k":"call","e":"v","n":"x","t":"all","a":[1e300]})", "out of range"},
        {R"({"k":"call","e":"v","n":"x","t":"all","a":"1"})", "not a list"},
        {R"({"k":"call","e":")" + std::string(65, 'v') + R"(","n":"x","t":"all"})", "too long"},
        {many, "more than 28 arguments"},
        {R"({"k":"random","f":{"roomgrade":5}})", "not a text"},
        {R"({"k":"owner","e":"v"})", "missing \"o\""},
        {std::string(9000, ' '), "over 8192 bytes"},
    };
    for (const auto& [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(rooms::decode(text, error)) << text.substr(0, 80);
        EXPECT_NE(error.find(why), std::string::npos) << text.substr(0, 80) << " gave: " << error;
    }
}

TEST(RoomProtocol, InvalidUtf8IsReplacedNotThrown) {
    Message m;
    m.kind = Kind::Call;
    m.text = "Chat";
    m.name = "FriendsBub";
    m.args = {std::string("ok\xff\xfe")};
    std::string error;
    auto back = rooms::decode(rooms::encode(m), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(std::get<std::string>(back->args[0]).substr(0, 2), "ok");
}

// The core stamps every relayed message with the sender's player number, whatever the client wrote.
TEST(RoomCore, StampsTheSenderAndRefusesServiceKindsFromClients) {
    std::vector<std::pair<rooms::ClientId, Message>> out;
    rooms::RoomCore core([&](std::span<const rooms::ClientId> to, const Message& m) {
        for (auto id : to)
            out.emplace_back(id, m);
    });
    for (rooms::ClientId id : {1u, 2u}) {
        core.addClient(id);
        Message h;
        h.kind = Kind::Hello;
        h.text = "1";
        core.handle(id, std::move(h));
    }
    Message c;
    c.kind = Kind::Create;
    core.handle(1, std::move(c));
    Message j;
    j.kind = Kind::JoinRandom;
    core.handle(2, std::move(j));
    out.clear();
    Message call;
    call.kind = Kind::Call;
    call.text = "BattleHub";
    call.name = "GiveUpShoot";
    call.args = {std::string("red")};
    call.player = 1; // blue pretending to be red
    core.handle(2, std::move(call));
    ASSERT_EQ(out.size(), 2u);
    for (const auto& [id, m] : out)
        EXPECT_EQ(m.player, 2);
    Message forged;
    forged.kind = Kind::Joined;
    EXPECT_FALSE(core.handle(2, std::move(forged)));
    // A departure closes the room once nobody is left.
    core.removeClient(1);
    EXPECT_EQ(core.roomCount(), 1u);
    core.removeClient(2);
    EXPECT_EQ(core.roomCount(), 0u);
}

} // namespace
