// The lobby chat, the ranking and the island over the embedded back end, with two or more players.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "records/saver.h"
#include "services/backend_fixture.h"
#include "social/chat_session.h"
#include "social/island.h"
#include "social/rank_board.h"

namespace {

using betest::BackendTest;
using betest::Player;

std::vector<std::string> texts(const social::ChatList& list) {
    std::vector<std::string> out;
    for (const auto& l : list.lines())
        out.push_back((l.info ? "(info) " : "") + l.name + ": " + l.text);
    return out;
}

struct Chatter {
    Player player;
    std::unique_ptr<eng::World> world = std::make_unique<eng::World>();
    std::unique_ptr<social::ChatSession> chat = {};
    void open() {
        chat = std::make_unique<social::ChatSession>(*world, *player.client);
        chat->start();
    }
    void poll() {
        player.client->pump();
        chat->poll();
    }
};

class SocialBackend : public BackendTest {
  protected:
    Chatter chatter(const std::string& nick) {
        Chatter c{makePlayer(nick)};
        c.open();
        return c;
    }
};

TEST_F(SocialBackend, TwoPlayersChatBlockAndWhisper) {
    Chatter amy = chatter("amy");
    Chatter ben = chatter("ben");
    ASSERT_TRUE(amy.chat->joined());
    ASSERT_TRUE(ben.chat->joined());
    EXPECT_EQ(amy.chat->alias(), ben.chat->alias()); // both took the first channel with a seat
    amy.poll();
    ben.poll();
    EXPECT_EQ(amy.chat->participants(), (std::vector<std::string>{"amy", "ben"}));

    ben.chat->submit("hello amy");
    amy.chat->submit("hi ben");
    ben.chat->submit("<b>bold?</b>");
    amy.poll();
    ben.poll();
    const std::vector<std::string> seen = {"ben: hello amy", "amy: hi ben", "ben: <b>bold?</b>"};
    EXPECT_EQ(texts(amy.chat->publicLines), seen);
    EXPECT_EQ(texts(ben.chat->publicLines), seen);
    EXPECT_TRUE(amy.chat->publicLines.lines()[1].own);
    EXPECT_FALSE(amy.chat->publicLines.lines()[0].own);

    // A whisper reaches its target only.
    Chatter cat = chatter("cat");
    cat.poll();
    amy.chat->submit("/w ben just you");
    amy.poll();
    ben.poll();
    cat.poll();
    EXPECT_EQ(texts(ben.chat->whisperLines), (std::vector<std::string>{"from amy: just you"}));
    EXPECT_EQ(texts(amy.chat->whisperLines), (std::vector<std::string>{"to ben: just you"}));
    EXPECT_TRUE(cat.chat->whisperLines.lines().empty());

    now += std::chrono::seconds(11); // out of the lines-per-window limit
    // Blocked: ben's lines vanish for amy only; unblocked, they show again.
    amy.chat->submit("/b ben");
    amy.poll();
    EXPECT_EQ(texts(amy.chat->whisperLines).back(), "(info) info: Block chat from ben.");
    ben.chat->submit("can you hear me");
    amy.poll();
    cat.poll();
    EXPECT_EQ(texts(amy.chat->publicLines).back(), "ben: <b>bold?</b>");
    EXPECT_EQ(texts(cat.chat->publicLines).back(), "ben: can you hear me");
    amy.chat->submit("/b nobody");
    amy.poll();
    EXPECT_EQ(texts(amy.chat->whisperLines).back(), "(info) info: This nickname does not exist.");
    amy.chat->submit("/ub ben");
    ben.chat->submit("back again");
    amy.poll();
    EXPECT_EQ(texts(amy.chat->whisperLines).back(), "(info) info: Unblock from ben.");
    EXPECT_EQ(texts(amy.chat->publicLines).back(), "ben: back again");

    // Leaving empties the leaver's lists; the others get the info line; joining again works.
    ben.chat->leave();
    ben.poll();
    amy.poll();
    EXPECT_FALSE(ben.chat->joined());
    EXPECT_TRUE(ben.chat->publicLines.lines().empty());
    EXPECT_EQ(texts(amy.chat->publicLines).back(), "(info) info: ben Left.");
    ben.chat->refreshChannels();
    EXPECT_TRUE(ben.chat->joined());
    ben.chat->submit("I'm back");
    amy.poll();
    EXPECT_EQ(texts(amy.chat->publicLines).back(), "ben: I'm back");
}

TEST_F(SocialBackend, TheSixthLineInTenSecondsIsRefusedByTheServer) {
    Chatter amy = chatter("amy");
    Chatter ben = chatter("ben");
    for (int i = 1; i <= 6; ++i)
        amy.chat->submit("line " + std::to_string(i));
    amy.poll();
    ben.poll();
    ASSERT_EQ(ben.chat->publicLines.size(), 5u);
    EXPECT_EQ(texts(ben.chat->publicLines).back(), "amy: line 5");
    EXPECT_EQ(texts(amy.chat->whisperLines).back(), "(info) info: The line was not sent.");
    now += std::chrono::seconds(11);
    amy.chat->submit("line 7");
    ben.poll();
    EXPECT_EQ(texts(ben.chat->publicLines).back(), "amy: line 7");
}

TEST_F(SocialBackend, RankingListsTheTopAndTheOwnPlace) {
    std::vector<Player> players;
    const std::int64_t scores[] = {30, 90, 60};
    const char* nicks[] = {"low", "top", "mid"};
    for (int i = 0; i < 3; ++i) {
        players.push_back(makePlayer(nicks[i]));
        backend::Client& c = *players.back().client;
        auto tables = backend::replyRows(c.rankTables());
        ASSERT_FALSE(tables.empty());
        EXPECT_EQ(c.updateRank("userInfo", "thumbUp", players.back().userInfo, scores[i]).status, "403")
            << "a player never sets a score";
        ASSERT_TRUE(
            operatorWrite({backend::update("userInfo", players.back().userInfo).set("thumbUp", scores[i])})
                .ok());
    }
    // Signed up, its rows not made yet: not on the ranking.
    std::unique_ptr<backend::Client> none = newClient();
    ASSERT_TRUE(none->initialize().ok());
    backend::Reply up = none->customSignUp("id_none", "pw_none_secret");
    ASSERT_TRUE(none->storeTokens(up).ok());
    social::RankBoard board = social::loadRankBoard(*players[0].client);
    ASSERT_TRUE(board.loaded);
    ASSERT_EQ(board.top.size(), 3u);
    EXPECT_EQ(board.top[0].nickname, "top");
    EXPECT_EQ(board.top[1].nickname, "mid");
    EXPECT_EQ(board.top[2].nickname, "low");
    EXPECT_EQ(board.top[0].score, 90);
    ASSERT_TRUE(board.own);
    EXPECT_EQ(board.own->rank, 3);
    const auto lines = social::rankLines(board);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_TRUE(lines[2].row);
    EXPECT_FALSE(lines[3].row);
    EXPECT_EQ(lines[3].place, 4);
    EXPECT_EQ(lines[199].place, 200);
    // A player without a rank has no own row, and an empty board reads "no data" without failing.
    EXPECT_FALSE(social::loadRankBoard(*none).own);
    EXPECT_FALSE(social::rankLines(social::RankBoard{})[0].row);
}

TEST_F(SocialBackend, IslandIsFoundedOnceProducesAndCollectsOnce) {
    Player amy = makePlayer("amy");
    eng::World world;
    social::Island island(world, *amy.client);
    island.load();
    EXPECT_FALSE(island.founded());
    EXPECT_FALSE(island.found("Isle", "")); // a tribe is needed
    EXPECT_FALSE(island.found("", "ELF"));
    EXPECT_FALSE(island.found("ElevenChars", "ELF"));
    int answers = 0;
    ASSERT_TRUE(island.found("Isle", "ELF", [&](bool ok) { answers += ok; }));
    EXPECT_TRUE(island.busy());
    EXPECT_FALSE(island.found("Isle", "ELF")); // a second tap while the first is under way
    for (int i = 0; i < 5; ++i)
        amy.client->pump();
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(island.founded());
    EXPECT_FALSE(island.found("Other", "HUMAN"));
    auto rows = backend::replyRows(amy.client->readOwnRows("guildPublic"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(backend::columnText(rows[0], "inDate"), island.record().islandIndate);
    EXPECT_EQ(backend::columnText(rows[0], "mySite"), "Isle");
    EXPECT_EQ(backend::columnText(rows[0], "islandTribe"), "ELF");
    EXPECT_EQ(backend::columnInt(rows[0], "castleLv"), 1);
    EXPECT_EQ(island.capacity(social::Resource::Mine), 12);

    // Twelve minutes later: two units of mine; collecting credits them once.
    const std::int64_t start = *island.serverNow();
    EXPECT_EQ(island.produced(social::Resource::Mine, start + 4 * 60000), 0);
    EXPECT_FALSE(island.collectMine(start + 4 * 60000));
    const std::int64_t later = start + 12 * 60000;
    EXPECT_EQ(island.produced(social::Resource::Mine, later), 2);
    EXPECT_EQ(island.produced(social::Resource::Gas, later), 16);
    // Another phone of the same player holding the old copy.
    eng::World other;
    social::Island stale(other, *amy.client);
    Vaultmere::Saver::of(other).Save(island.record(), "GuildData");
    stale.load();
    now += std::chrono::minutes(12); // the server's clock, which the collecting goes by
    ASSERT_TRUE(island.collectMine(later));
    EXPECT_EQ(island.stock(social::Resource::Mine), 2);
    EXPECT_EQ(island.produced(social::Resource::Mine, later), 0);
    EXPECT_FALSE(island.collectMine(later));           // nothing new
    EXPECT_FALSE(stale.collectMine(later));            // the same harvest from the old copy: refused
    EXPECT_EQ(stale.stock(social::Resource::Mine), 2); // and it took the server's row
    rows = backend::replyRows(amy.client->readOwnRows("guildPublic"));
    EXPECT_EQ(backend::columnInt(rows[0], "mine"), 2);
    // The stock stops at the capacity.
    now += std::chrono::minutes(300);
    ASSERT_TRUE(island.collectMine(later + 300 * 60000));
    EXPECT_EQ(island.stock(social::Resource::Mine), 12);

    // After a restart with a stale local save, the server's row wins.
    Vaultmere::GuildSd old = island.record();
    old.mine = 0;
    old.islandName = "Wrong";
    Vaultmere::Saver::of(world).Save(old, "GuildData");
    social::Island restarted(world, *amy.client);
    restarted.load();
    EXPECT_EQ(restarted.record().islandName, "Isle");
    EXPECT_EQ(restarted.stock(social::Resource::Mine), 12);

    // A phone without the save at all: the server's row is the island, so no second one is founded.
    eng::World fresh;
    social::Island phone(fresh, *amy.client);
    phone.load();
    ASSERT_TRUE(phone.founded());
    EXPECT_EQ(phone.record().islandName, "Isle");
    EXPECT_EQ(phone.stock(social::Resource::Mine), 12);
    EXPECT_TRUE(Vaultmere::Saver::of(fresh).Load<Vaultmere::GuildSd>("GuildData").islandInit);
    EXPECT_FALSE(phone.found("Second", "HUMAN"));
}

} // namespace
