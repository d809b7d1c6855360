// Rank and chat: two or more clients on one back end see one ranking and one chat.

#include <map>

#include "services/backend_fixture.h"

using namespace betest;
using backend::ChannelType;
using backend::ChatError;
using backend::Participant;

namespace {

struct Heard {
    std::vector<std::string> lines;    // "sender: text"
    std::vector<std::string> whispers; // "from>to: text"
    std::vector<std::string> joins, leaves;
    std::vector<std::string> participants;
    std::vector<ChatError> errors;
};

void listen(backend::Chat& chat, Heard& h) {
    chat.onChat = [&h](const ChatError& e, const Participant& from, const std::string& text) {
        if (e.category != 0)
            h.errors.push_back(e);
        else
            h.lines.push_back(from.nickname + ": " + text);
    };
    chat.onWhisper = [&h](const ChatError& e, const Participant& from, const Participant& to,
                          const std::string& text) {
        if (e.category != 0)
            h.errors.push_back(e);
        else
            h.whispers.push_back(from.nickname + ">" + to.nickname + ": " + text);
    };
    chat.onJoin = [&h](const ChatError&, const Participant& p) { h.joins.push_back(p.nickname); };
    chat.onLeave = [&h](const ChatError&, const Participant& p) { h.leaves.push_back(p.nickname); };
    chat.onParticipantList = [&h](const std::vector<Participant>& list) {
        h.participants.clear();
        for (const auto& p : list)
            h.participants.push_back(p.nickname + (p.remote ? "" : "(me)"));
    };
}

std::string firstChannel(Client& c) {
    Reply r = c.chat().channelList(ChannelType::Public);
    return r.json["rows"][0]["uuid"];
}

} // namespace

TEST_P(StoreTest, RankOrdersByThumbsUpWithOwnPlace) {
    std::vector<Player> ps;
    const std::vector<std::pair<std::string, int>> scores = {
        {"wes", 120}, {"xia", 300}, {"yan", 120}, {"zoe", 50}};
    for (const auto& [nick, score] : scores) {
        ps.push_back(makePlayer(nick));
        Player& p = ps.back();
        ASSERT_TRUE(operatorWrite({backend::update("userInfo", p.userInfo).set("thumbUp", score)}).ok());
        now += std::chrono::seconds(1);
    }
    Player late = makePlayer("newcomer"); // on the ranking from sign-up, at 0
    Client& c = *late.client;
    Reply tables = c.rankTables();
    const std::string uuid = backend::columnText(tables.json["rows"][0], "uuid");
    Reply top = c.rankTop(uuid, 100, 0);
    ASSERT_TRUE(top.ok());
    std::vector<std::string> order;
    for (const auto& row : top.json["rows"]) {
        order.push_back(row["nickname"].get<std::string>() + "=" + backend::cellText(row["score"]) + "#" +
                        backend::cellText(row["rank"]));
        EXPECT_EQ(row["gamer_id"], row["gamerInDate"]);
    }
    // Equal scores: whoever reached it first ranks higher.
    EXPECT_EQ(order,
              (std::vector<std::string>{"xia=300#1", "wes=120#2", "yan=120#3", "zoe=50#4", "newcomer=0#5"}));
    // The rank reads the column itself: what the server writes there moves the player.
    ASSERT_TRUE(operatorWrite({backend::update("userInfo", ps[3].userInfo).add("thumbUp", 100)}).ok());
    Reply mine = ps[3].client->rankOwn(uuid, 0);
    ASSERT_EQ(mine.json["rows"].size(), 1u);
    EXPECT_EQ(backend::cellText(mine.json["rows"][0]["rank"]), "2");
    EXPECT_EQ(mine.json["rows"][0]["index"], "1");
    EXPECT_FALSE(mine.json["rows"][0].contains("gamer_id"));
    EXPECT_EQ(ps[1].client->rankOwn(uuid, 1).json["rows"].size(), 2u); // first place and the one below
    EXPECT_EQ(backend::cellText(c.rankOwn(uuid, 0).json["rows"][0]["rank"]), "5");
    EXPECT_EQ(c.rankTop(uuid, 1, 1).json["rows"][0]["nickname"], "zoe");
    EXPECT_EQ(c.rankTop(uuid, 101, 0).status, "400");
    // No player sets a rank entry, its own or another's.
    EXPECT_EQ(c.updateRank("userInfo", "thumbUp", ps[0].userInfo, 99999).status, "403");
    EXPECT_EQ(c.updateRank("userInfo", "thumbUp", late.userInfo, 99999).status, "403");
    EXPECT_EQ(c.updateRank("userInfo", "money", late.userInfo, 1).status, "404");
}

// Every move of a rating moves its player's place, whoever writes it; equal ratings keep the order
// in which the players entered; a new player starts at the bottom of the zeros. Each step checks the
// top list, every player's own place and the rows around it against one expected order.
TEST_P(StoreTest, RankPlacesFollowEveryMoveWithTiesInEntryOrder) {
    std::map<std::string, Player> ps;
    for (const char* nick : {"ann", "bob", "cat", "dan"}) {
        ps.emplace(nick, makePlayer(nick));
        now += std::chrono::seconds(1);
    }
    const std::string uuid = backend::columnText(ps.at("ann").client->rankTables().json["rows"][0], "uuid");
    struct Step {
        const char* name;
        std::vector<std::pair<std::string, int>> ratings; // set by the server's writes
        const char* joins;                                // a new player, or nullptr
        std::vector<std::string> order;
    };
    const std::vector<Step> steps = {
        {"all new at 0: entry order", {}, nullptr, {"ann", "bob", "cat", "dan"}},
        {"the last rises to the top", {{"dan", 30}}, nullptr, {"dan", "ann", "bob", "cat"}},
        {"a tie: who entered first leads", {{"bob", 30}}, nullptr, {"bob", "dan", "ann", "cat"}},
        {"three tied", {{"ann", 30}}, nullptr, {"ann", "bob", "dan", "cat"}},
        {"the first falls below zero", {{"ann", -5}}, nullptr, {"bob", "dan", "cat", "ann"}},
        {"a newcomer joins the zeros last", {}, "eve", {"bob", "dan", "cat", "eve", "ann"}},
        {"the newcomer climbs past everyone", {{"eve", 31}}, nullptr, {"eve", "bob", "dan", "cat", "ann"}},
        {"a rating written again as it was moves nothing",
         {{"eve", 31}, {"dan", 30}},
         nullptr,
         {"eve", "bob", "dan", "cat", "ann"}},
        {"a fall to a tie behind the earlier one",
         {{"bob", 0}},
         nullptr,
         {"eve", "dan", "bob", "cat", "ann"}},
    };
    bool viaAdjust = false;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.joins) {
            ps.emplace(step.joins, makePlayer(step.joins));
            now += std::chrono::seconds(1);
        }
        for (const auto& [nick, rating] : step.ratings) {
            // Both of the server's ways of writing a rating move the ranking.
            if ((viaAdjust = !viaAdjust))
                ASSERT_TRUE(service->adjustHolding(ps.at(nick).gamerId, "userInfo", "thumbUp", rating));
            else
                ASSERT_TRUE(
                    operatorWrite({backend::update("userInfo", ps.at(nick).userInfo).set("thumbUp", rating)})
                        .ok());
        }
        Client& c = *ps.at("ann").client;
        std::vector<std::string> top;
        const Reply all = c.rankTop(uuid, 100, 0);
        for (const auto& row : all.json["rows"])
            top.push_back(row["nickname"]);
        EXPECT_EQ(top, step.order);
        for (std::size_t i = 0; i < step.order.size(); ++i) {
            Reply own = ps.at(step.order[i]).client->rankOwn(uuid, 1);
            ASSERT_TRUE(own.ok());
            std::vector<std::string> around, expected;
            for (const auto& row : own.json["rows"]) {
                around.push_back(row["nickname"]);
                if (row["nickname"] == step.order[i]) {
                    EXPECT_EQ(backend::cellText(row["rank"]), std::to_string(i + 1)) << step.order[i];
                    EXPECT_EQ(row["index"], std::to_string(i));
                }
            }
            for (std::size_t k = i == 0 ? 0 : i - 1; k <= i + 1 && k < step.order.size(); ++k)
                expected.push_back(step.order[k]);
            EXPECT_EQ(around, expected) << step.order[i];
        }
        // A page from the middle starts at its place.
        Reply page = c.rankTop(uuid, 2, 1);
        ASSERT_EQ(page.json["rows"].size(), 2u);
        EXPECT_EQ(page.json["rows"][0]["nickname"], step.order[1]);
        EXPECT_EQ(backend::cellText(page.json["rows"][0]["rank"]), "2");
    }
    // The ranking comes back whole after a restart.
    reopen();
    Player late = makePlayer("fay");
    std::vector<std::string> top;
    const Reply all = late.client->rankTop(uuid, 100, 0);
    for (const auto& row : all.json["rows"])
        top.push_back(row["nickname"]);
    EXPECT_EQ(top, (std::vector<std::string>{"eve", "dan", "bob", "cat", "fay", "ann"}));
}

TEST_P(StoreTest, ChatChannelsCarryLinesBetweenClients) {
    Player a = makePlayer("amy");
    Player b = makePlayer("ben");
    Heard ha, hb;
    listen(a.client->chat(), ha);
    listen(b.client->chat(), hb);
    EXPECT_EQ(a.client->chat().status().json["chatServerStatus"]["chatServer"], "y");
    Reply list = a.client->chat().channelList(ChannelType::Public);
    ASSERT_EQ(list.json["rows"].size(), 3u);
    EXPECT_EQ(list.json["rows"][0]["joinedUserCount"], 0);
    EXPECT_EQ(list.json["rows"][0]["serverPort"], "0");
    const std::string ch = firstChannel(*a.client);

    EXPECT_EQ(a.client->chat().join(ChannelType::Public, "embedded", 0, ch).category, 0);
    a.client->chat().poll();
    EXPECT_EQ(ha.participants, (std::vector<std::string>{"amy(me)"}));
    EXPECT_EQ(ha.joins, (std::vector<std::string>{"amy"}));
    EXPECT_EQ(b.client->chat().join(ChannelType::Public, "embedded", 0, ch).category, 0);
    EXPECT_EQ(a.client->chat().channelList(ChannelType::Public).json["rows"][0]["joinedUserCount"], 2);
    b.client->chat().send(ChannelType::Public, "hello there");
    a.client->chat().send(ChannelType::Public, "hi ben");
    a.client->chat().poll();
    b.client->chat().poll();
    EXPECT_EQ(ha.joins, (std::vector<std::string>{"amy", "ben"}));
    EXPECT_EQ(ha.lines, (std::vector<std::string>{"ben: hello there", "amy: hi ben"}));
    EXPECT_EQ(hb.participants, (std::vector<std::string>{"amy", "ben(me)"}));
    EXPECT_EQ(hb.lines, ha.lines);

    // Whispers reach the two ends only; to someone not in the chat they fail back to the sender.
    Player c = makePlayer("cat");
    Heard hc;
    listen(c.client->chat(), hc);
    ASSERT_EQ(c.client->chat().join(ChannelType::Public, "embedded", 0, ch).category, 0);
    a.client->chat().whisper("ben", "psst");
    a.client->chat().whisper("nobody", "hello?");
    a.client->chat().poll();
    b.client->chat().poll();
    c.client->chat().poll();
    EXPECT_EQ(hb.whispers, (std::vector<std::string>{"amy>ben: psst"}));
    EXPECT_EQ(ha.whispers, (std::vector<std::string>{"amy>ben: psst"}));
    EXPECT_TRUE(hc.whispers.empty());
    ASSERT_EQ(ha.errors.size(), 1u);

    // Leaving: the others see it, the leaver hears its own leave and nothing more of the channel.
    b.client->chat().leave(ChannelType::Public);
    c.client->chat().send(ChannelType::Public, "bye ben");
    a.client->chat().poll();
    b.client->chat().poll();
    EXPECT_EQ(ha.leaves, (std::vector<std::string>{"ben"}));
    EXPECT_EQ(hb.leaves, (std::vector<std::string>{"ben"}));
    EXPECT_EQ(hb.lines.back(), "amy: hi ben");
    EXPECT_EQ(ha.lines.back(), "cat: bye ben");

    // A client that goes away (its World closed) leaves the channel too.
    EXPECT_EQ(a.client->chat().channelList(ChannelType::Public).json["rows"][0]["joinedUserCount"], 2);
    c.client.reset();
    a.client->chat().poll();
    EXPECT_EQ(ha.leaves, (std::vector<std::string>{"ben", "cat"}));
    EXPECT_EQ(a.client->chat().channelList(ChannelType::Public).json["rows"][0]["joinedUserCount"], 1);
}

TEST_P(StoreTest, ChatBlockingFilterAndRepeatMute) {
    Player a = makePlayer("dan");
    Player b = makePlayer("eva");
    Heard ha;
    listen(a.client->chat(), ha);
    const std::string ch = firstChannel(*a.client);
    ASSERT_EQ(a.client->chat().join(ChannelType::Public, "embedded", 0, ch).category, 0);
    ASSERT_EQ(b.client->chat().join(ChannelType::Public, "embedded", 0, ch).category, 0);

    // Block answers on a later frame; the device keeps a copy of the list.
    int answers = 0;
    bool blocked = false, missing = true;
    a.client->chat().block("eva", [&](bool ok) {
        ++answers;
        blocked = ok;
    });
    a.client->chat().block("ghost", [&](bool ok) {
        ++answers;
        missing = ok;
    });
    EXPECT_EQ(answers, 0);
    a.client->pump();
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(blocked);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(a.client->chat().isBlocked("eva"));
    EXPECT_EQ(a.client->chat().blockedList(), std::vector<std::string>{"eva"});
    b.client->chat().send(ChannelType::Public, "you cannot see me");
    a.client->chat().poll();
    EXPECT_TRUE(ha.lines.empty());
    EXPECT_TRUE(a.client->chat().unblock("eva"));
    EXPECT_FALSE(a.client->chat().unblock("eva"));

    // The word filter masks one character per letter when switched on.
    a.client->chat().setFilter(true, "*");
    b.client->chat().send(ChannelType::Public, "oh SHIT no");
    a.client->chat().poll();
    ASSERT_FALSE(ha.lines.empty());
    EXPECT_EQ(ha.lines.back(), "eva: oh **** no");

    // The same line over and over: muted with the repeat notice (chat ban, category 12).
    Heard hb;
    listen(b.client->chat(), hb);
    b.client->chat().setNotices("Do not plastering.", "Time out for not chat.");
    for (int i = 0; i < 4; ++i)
        b.client->chat().send(ChannelType::Public, "spam");
    b.client->chat().poll();
    ASSERT_EQ(hb.errors.size(), 1u);
    EXPECT_EQ(hb.errors[0].category, ChatError::kChatBan);
    EXPECT_EQ(hb.errors[0].reason, "Do not plastering.");
    now += std::chrono::seconds(31);
    b.client->chat().send(ChannelType::Public, "back again");
    a.client->chat().poll();
    EXPECT_EQ(ha.lines.back(), "eva: back again");
}

// A block holds the account, not the name: the blocked player renamed stays blocked (and is listed under
// the new name), a newcomer who takes the old name is heard, and unblocking goes by the name held now.
TEST_P(StoreTest, ChatBlocksFollowTheAccountThroughRenames) {
    Player a = makePlayer("gus");
    Player b = makePlayer("hal");
    Heard ha;
    listen(a.client->chat(), ha);
    const std::string ch = firstChannel(*a.client);
    ASSERT_EQ(a.client->chat().join(ChannelType::Public, "embedded", 0, ch).category, 0);
    ASSERT_EQ(b.client->chat().join(ChannelType::Public, "embedded", 0, ch).category, 0);
    bool blocked = false, self = true;
    a.client->chat().block("hal", [&](bool ok) { blocked = ok; });
    a.client->chat().block("gus", [&](bool ok) { self = ok; });
    a.client->pump();
    ASSERT_TRUE(blocked);
    EXPECT_FALSE(self);

    ASSERT_TRUE(b.client->createNickname("hal2").ok());
    Player c = makePlayer("ivy");
    ASSERT_TRUE(c.client->createNickname("hal").ok());
    ASSERT_EQ(c.client->chat().join(ChannelType::Public, "embedded", 0, ch).category, 0);
    b.client->chat().send(ChannelType::Public, "renamed, still here");
    b.client->chat().whisper("gus", "psst");
    c.client->chat().send(ChannelType::Public, "new hal says hi");
    c.client->chat().whisper("gus", "hello gus");
    a.client->chat().poll();
    EXPECT_EQ(ha.lines, (std::vector<std::string>{"hal: new hal says hi"}));
    EXPECT_EQ(ha.whispers, (std::vector<std::string>{"hal>gus: hello gus"}));

    // The device's copy follows the service: the blocked account under its name of now.
    EXPECT_TRUE(a.client->chat().isBlocked("hal")); // the copy made at the block, until refreshed
    ASSERT_TRUE(a.client->chat().refreshBlocked());
    EXPECT_EQ(a.client->chat().blockedList(), std::vector<std::string>{"hal2"});
    EXPECT_FALSE(a.client->chat().isBlocked("hal"));
    EXPECT_FALSE(a.client->chat().unblock("hal")); // the newcomer was never blocked
    EXPECT_TRUE(a.client->chat().unblock("hal2"));
    EXPECT_TRUE(a.client->chat().blockedList().empty());
    b.client->chat().send(ChannelType::Public, "heard again");
    a.client->chat().poll();
    EXPECT_EQ(ha.lines.back(), "hal2: heard again");

    // The block is the service's: a fresh device of the same player reads it back.
    bool again = false;
    a.client->chat().block("hal2", [&](bool ok) { again = ok; });
    a.client->pump();
    ASSERT_TRUE(again);
    backend::MemoryKeyValueStore fresh;
    backend::ClientOptions o;
    o.settings = &fresh;
    Client other(*service, o);
    ASSERT_TRUE(other.initialize().ok());
    Reply in = other.customLogin("id_gus", "pw_gus_secret");
    ASSERT_TRUE(in.ok()) << in.status;
    ASSERT_TRUE(other.storeTokens(in).ok());
    EXPECT_TRUE(other.chat().blockedList().empty());
    ASSERT_TRUE(other.chat().refreshBlocked());
    EXPECT_EQ(other.chat().blockedList(), std::vector<std::string>{"hal2"});
}

namespace {
std::vector<std::string> texts(const Reply& poll) {
    std::vector<std::string> out;
    for (const auto& e : poll.json["events"])
        out.push_back(e["kind"].get<std::string>() + ":" + e["text"].get<std::string>());
    return out;
}
} // namespace

// What a member sees of chat starts where it joined: a poll from the very first event shows nothing
// said before. Whispers belong to the gamer they were sent to, not to whoever holds that nickname
// later. Old events are not kept, and the filter's replacement text is bounded.
TEST_P(StoreTest, ChatShowsOnlyWhatCameAfterTheJoinAndWhispersFollowTheGamer) {
    RawPlayer a = rawPlayer("dora");
    RawPlayer b = rawPlayer("emil");
    ASSERT_TRUE(raw(backend::op::kChatJoin, a.session, {{"uuid", "channel-1"}}).ok());
    ASSERT_TRUE(raw(backend::op::kChatJoin, b.session, {{"uuid", "channel-1"}}).ok());
    ASSERT_TRUE(raw(backend::op::kChatSend, a.session, {{"text", "before you came"}}).ok());
    ASSERT_TRUE(
        raw(backend::op::kChatWhisper, a.session, {{"nickname", "emil"}, {"text", "for emil only"}}).ok());
    EXPECT_EQ(texts(raw(backend::op::kChatPoll, b.session, {{"cursor", 0}})),
              (std::vector<std::string>{"join:", "chat:before you came", "whisper:for emil only"}));

    // "emil" takes another nickname; a newcomer takes "emil" and joins.
    ASSERT_TRUE(raw(backend::op::kCreateNickname, b.session, {{"nickname", "emil2"}}).ok());
    RawPlayer c = rawPlayer("fynn");
    ASSERT_TRUE(raw(backend::op::kCreateNickname, c.session, {{"nickname", "emil"}}).ok());
    ASSERT_TRUE(raw(backend::op::kChatJoin, c.session, {{"uuid", "channel-1"}}).ok());
    ASSERT_TRUE(raw(backend::op::kChatSend, a.session, {{"text", "welcome"}}).ok());
    EXPECT_EQ(texts(raw(backend::op::kChatPoll, c.session, {{"cursor", 0}})),
              (std::vector<std::string>{"join:", "chat:welcome"}));
    EXPECT_EQ(texts(raw(backend::op::kChatPoll, b.session, {{"cursor", 0}})).at(2), "whisper:for emil only");

    // The replacement of filtered words multiplies with every masked character: a long one is refused.
    for (const std::string& r : {std::string(9, '*'), std::string(100 * 1024, '#')})
        EXPECT_EQ(
            raw(backend::op::kChatPoll, b.session, {{"cursor", 0}, {"filter", true}, {"replacement", r}})
                .status,
            "400");
    EXPECT_TRUE(raw(backend::op::kChatPoll, b.session,
                    {{"cursor", 0}, {"filter", true}, {"replacement", "\xE2\x99\xA5"}})
                    .ok());

    // Two hours on, one more line: the old ones are gone from the store.
    now += std::chrono::hours(2);
    ASSERT_TRUE(raw(backend::op::kChatSend, a.session, {{"text", "much later"}}).ok());
    std::string kept;
    auto db = otherConnection();
    auto st = db->prepare("SELECT text FROM chat_events WHERE text<>'' ORDER BY id");
    while (st.step())
        kept += (kept.empty() ? "" : "|") + st.text(0);
    EXPECT_EQ(kept, "much later");
}

TT_ON_BOTH_STORES(StoreTest);
