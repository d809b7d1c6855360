// The room service's wire messages: what round-trips, and what the shape check refuses.

#include <gtest/gtest.h>

#include "services/rooms/protocol.h"
#include "services/rooms/room_core.h"

namespace {

using rooms::Kind;
using rooms::Message;

// Arguments compare as variants, whose equality looks at the held type before the value, so an int
// that came back as a float of the same size would fail here.
TEST(RoomProtocol, ACallKeepsItsArgumentTypesAndOrder) {
    Message m;
    m.kind = Kind::Call;
    m.text = "BattleHub";
    m.name = "MovingToy";
    m.target = rooms::Target::Others;
    // The values sit where a type is easiest to lose: "07" is text that reads as a number, 2.0f is
    // a float with no fraction, and both int limits appear. The lower limit is written as a
    // subtraction because 2147483648 does not fit an int.
    m.args = {std::string("07"), std::string("Adam"),         3, 2.0f, -0.1f, true, 2147483647,
              -2147483647 - 1,   std::string("레드 팀 \"q\"")};
    m.player = 2;
    std::string error;
    auto back = rooms::decode(rooms::encode(m), error);
    // An assert rather than an expect, since the lines below dereference the result and it is
    // empty when decoding fails.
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
    // The earlier result and error string are reused; assigning replaces the whole decoded
    // message, so nothing from the Create case can satisfy the checks below.
    back = rooms::decode(rooms::encode(j), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->room.players, (std::vector<int>{1, 2}));
    EXPECT_EQ(back->room.scene, "Zero");
    EXPECT_EQ(back->player, 2);
}

TEST(RoomProtocol, EveryKindOnTheWireRoundTrips) {
    using K = Kind;
    // The list is written by hand, so a new kind is covered here only once it is added.
    for (K k :
         {K::Hello,        K::JoinLobby,  K::JoinRandom,   K::Create,  K::Join,    K::Leave,      K::SetRoom,
          K::Call,         K::Scene,      K::Owner,        K::Anim,    K::Welcome, K::Lobby,      K::Joined,
          K::RandomFailed, K::JoinFailed, K::CreateFailed, K::Entered, K::Left,    K::RoomChanged}) {
        // One message fills the fields that different kinds need, so the loop has no set-up per
        // kind. Just the kind and the player number are compared afterwards; the other fields are
        // there to get past the shape check.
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
    // A hello names the player and carries its relay ticket, which is longer than any name.
    Message hello;
    hello.kind = K::Hello;
    hello.text = "1";
    hello.name = "gamer-7";
    // 400 characters lies between the two lengths refused in the next test: 65 for an id and 1025
    // for a ticket. A ticket held to the limit for names would fail here.
    hello.ticket = std::string(400, 'T');
    std::string error;
    auto back = rooms::decode(rooms::encode(hello), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->name, "gamer-7");
    EXPECT_EQ(back->ticket, hello.ticket);
}

TEST(RoomProtocol, TheShapeCheckRefusesBadMessages) {
    // A call that is well formed up to its open argument list, which the loop fills with 29 ones,
    // one more than the 28 allowed. The first goes in without a comma, giving 1,1,1 and so on.
    std::string many = R"({"k":"call","e":"v","n":"x","t":"all","a":[)";
    for (int i = 0; i < 29; ++i)
        many += (i ? ",1" : "1");
    many += "]}";
    // Each row pairs a text with a fragment its reason must contain. The 9000 spaces are not JSON
    // either, yet size is the reason expected, so length has to be judged before parsing. The
    // 5000-letter kind stays under 8192 bytes and so reaches the kind check, which quotes 32
    // letters and gives the full length. Doubled backslashes leave the escapes for the JSON
    // parser, so no real NUL cuts the literal short.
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
        {R"({"k":"hello","v":"1","pt":7})", "\"pt\" is not a text"},
        {R"({"k":"hello","v":"1","pt":")" + std::string(1025, 't') + R"("})", "\"pt\" is too long"},
        {R"({"k":"hello","v":"1","id":")" + std::string(65, 'p') + R"("})", "\"id\" is too long"},
        {std::string(9000, ' '), "over 8192 bytes"},
        // A client's word goes into the reason (and the server's log) escaped and cut short.
        {"{\"k\":\"bad\\nkind\\u0000\\u001b[2J\"}", "unknown message kind \"bad\\x0akind\\x00\\x1b[2J\""},
        {R"({"k":")" + std::string(5000, 'w') + R"("})", "\"" + std::string(32, 'w') + "\" (5000 bytes)"},
        {"{\"k\":\"call\",\"e\":\"v\",\"n\":\"x\",\"t\":\"al\\\"l\",\"a\":[]}",
         "unknown target \"al\\x22l\""},
    };
    for (const auto& [text, why] : cases) {
        // Fresh for each row, so a reason left by the row before cannot match this one.
        std::string error;
        EXPECT_FALSE(rooms::decode(text, error)) << text.substr(0, 80);
        EXPECT_NE(error.find(why), std::string::npos) << text.substr(0, 80) << " gave: " << error;
        // The bound applies to every row, so a reason that echoes a long input in full fails even
        // when it contains the expected words.
        EXPECT_LT(error.size(), 200u) << text.substr(0, 80);
    }
}

TEST(RoomProtocol, InvalidUtf8IsReplacedNotThrown) {
    Message m;
    m.kind = Kind::Call;
    m.text = "Chat";
    m.name = "FriendsBub";
    // The bytes 0xff and 0xfe cannot occur in valid UTF-8. The check below covers just the two
    // good letters before them, leaving open what takes the place of the bad bytes.
    m.args = {std::string("ok\xff\xfe")};
    std::string error;
    auto back = rooms::decode(rooms::encode(m), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(std::get<std::string>(back->args[0]).substr(0, 2), "ok");
}

// The core stamps every relayed message with the sender's player number, whatever the client wrote.
TEST(RoomCore, StampsTheSenderAndRefusesServiceKindsFromClients) {
    // One entry per recipient, not per message: a call sent to two clients adds two entries.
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
    // Drops the replies to the hellos, the create and the join, so that the count below is of the
    // call alone.
    out.clear();
    Message call;
    call.kind = Kind::Call;
    call.text = "BattleHub";
    call.name = "GiveUpShoot";
    call.args = {std::string("red")};
    call.player = 1; // blue pretending to be red
    core.handle(2, std::move(call));
    // The count is asserted first because the loop over an empty list would pass without checking
    // a single stamp.
    ASSERT_EQ(out.size(), 2u);
    for (const auto& [id, m] : out)
        EXPECT_EQ(m.player, 2);
    Message forged;
    forged.kind = Kind::Joined;
    // The result of handle matters here: false means the message was refused. Client 2 is still in
    // the room, so the refusal is about the kind and not about a client with no place.
    EXPECT_FALSE(core.handle(2, std::move(forged)));
    // A departure closes the room once nobody is left.
    core.removeClient(1);
    EXPECT_EQ(core.roomCount(), 1u);
    core.removeClient(2);
    EXPECT_EQ(core.roomCount(), 0u);
}

// A room of two whose members said hello: player 1 (the master, client 1) and player 2 (client 2).
struct TwoInARoom {
    // Declared before the core because members are built in order and destroyed in reverse, so the
    // list outlives the callback that fills it.
    std::vector<std::pair<rooms::ClientId, Message>> out;
    // The callback holds this object's address, so a copied or moved fixture would go on writing
    // to the old one. Tests keep it as a local and use it in place.
    rooms::RoomCore core{[this](std::span<const rooms::ClientId> to, const Message& m) {
        for (auto id : to)
            out.emplace_back(id, m);
    }};
    // The order gives the numbers: client 1 creates and becomes player 1 and master, then client 2
    // joins by the room's name and becomes player 2.
    TwoInARoom() {
        for (rooms::ClientId id : {1u, 2u}) {
            core.addClient(id);
            Message h;
            h.kind = Kind::Hello;
            h.text = "1";
            core.handle(id, std::move(h));
        }
        Message c;
        c.kind = Kind::Create;
        c.text = "pair";
        core.handle(1, std::move(c));
        Message j;
        j.kind = Kind::Join;
        j.text = "pair";
        core.handle(2, std::move(j));
        out.clear();
    }
    // Client `from` gives `endpoint` to `to`; true when the room heard of it.
    bool give(rooms::ClientId from, const std::string& endpoint, int to) {
        // Cleared first, so whatever is in the list afterwards comes from this gift. Callers rely
        // on that when they read the first entry.
        out.clear();
        Message o;
        o.kind = Kind::Owner;
        o.text = endpoint;
        // The receiver is named by player number, while the sender is known by client id. The two
        // happen to match in this fixture.
        o.code = to;
        core.handle(from, std::move(o));
        return !out.empty();
    }
};

TEST(RoomCore, AnEndpointChangesHandsOnlyWhenItsOwnerGivesIt) {
    TwoInARoom t;
    struct Step {
        rooms::ClientId from;
        const char* endpoint;
        int to;
        bool relayed;
        const char* why;
    };
    // The rows share one room and build on each other, so their order matters. Blue's thumb goes
    // from the master to player 2, back to player 1, then to player 2 again; the master's attempt
    // in the fourth row fails because of the gift in the third.
    const Step steps[] = {
        {2, "rThumbRed", 2, false, "nobody was given red's hand: it is the master's, not the peer's to take"},
        {2, "rThumbBlue", 2, false, "not even its own side's before the master gives it"},
        {1, "rThumbBlue", 2, true, "the master gives blue's hand to player 2"},
        {1, "rThumbBlue", 1, false, "once given, the master cannot take it back"},
        {2, "rThumbRed", 2, false, "still not red's"},
        {1, "rThumbRed", 7, false, "to a player who is not in the room"},
        {2, "rThumbBlue", 1, true, "the owner gives it back"},
        {1, "rThumbBlue", 2, true, "and the master, its owner again, gives it once more"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(t.give(s.from, s.endpoint, s.to), s.relayed) << s.why;
        if (s.relayed) {
            ASSERT_EQ(t.out.size(), 2u) << s.why; // both members, the giver too
            EXPECT_EQ(t.out[0].second.player, static_cast<int>(s.from)) << s.why;
            EXPECT_EQ(t.out[0].second.code, s.to) << s.why;
        }
    }
    // Endpoints nobody has been given yet are bounded per room.
    std::size_t given = 0;
    // Tries ten more names than the limit, each new to the room, and counts the gifts that were
    // relayed.
    for (std::size_t i = 0; i < rooms::RoomCore::kMaxOwnedEndpoints + 10; ++i)
        given += t.give(1, "v" + std::to_string(i), 2);
    EXPECT_LE(given, rooms::RoomCore::kMaxOwnedEndpoints);
    // The lower bound has slack because rThumbBlue, still held by player 2 after the steps, may
    // take one of the places.
    EXPECT_GT(given, rooms::RoomCore::kMaxOwnedEndpoints - 10);
}

TEST(RoomCore, WhenTheOwnerLeavesItsEndpointsGoBackToTheMaster) {
    TwoInARoom t;
    // Asserted because, without this gift, the leaver would have owned nothing and the rest would
    // prove nothing.
    ASSERT_TRUE(t.give(1, "rThumbBlue", 2));
    // Client 1 stays, which keeps the room open under its name for client 3 to join.
    t.core.removeClient(2);
    t.core.addClient(3);
    Message h;
    h.kind = Kind::Hello;
    h.text = "1";
    t.core.handle(3, std::move(h));
    Message j;
    j.kind = Kind::Join;
    j.text = "pair";
    t.core.handle(3, std::move(j));
    EXPECT_FALSE(t.give(3, "rThumbBlue", 3)) << "the newcomer owns nothing, not what the leaver had";
    // This also relies on the newcomer being player 3: the leaver's number 2 is not handed out
    // again, and a gift to a number not in the room would be refused.
    EXPECT_TRUE(t.give(1, "rThumbBlue", 3)) << "the master has it back and gives it";
}

TEST(RoomCore, OnlyTheMasterHidesOrClosesTheRoom) {
    TwoInARoom t;
    auto set = [&](rooms::ClientId from, bool visible, bool open) {
        t.out.clear();
        Message m;
        m.kind = Kind::SetRoom;
        // Marks both settings as being changed, so each call states visible and open together.
        m.setVisible = m.setOpen = true;
        m.options.visible = visible;
        m.options.open = open;
        t.core.handle(from, std::move(m));
        return !t.out.empty();
    };
    EXPECT_FALSE(set(2, false, false));
    // A third client still finds the room closed only by its master.
    EXPECT_TRUE(set(1, true, false));
    // The expect above lets the test carry on after a failure, and reading the first entry of an
    // empty list would be undefined.
    ASSERT_FALSE(t.out.empty());
    EXPECT_EQ(t.out[0].second.kind, Kind::RoomChanged);
    EXPECT_FALSE(t.out[0].second.room.open);
    // The master sent visible true and open false, so differing values show that the two settings
    // are not mixed up.
    EXPECT_TRUE(t.out[0].second.room.visible);
}

} // namespace
