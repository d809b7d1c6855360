// Chat blocks of the embedded service: a player blocks another player's account, found by the nickname
// it has now. The block follows the account: a rename does not lift it, and whoever takes the old name
// later is not blocked. The chat poll leaves out the lines and whispers of the accounts a player blocked.
#include "services/backend/sqlite_impl.h"

namespace backend {

namespace {
// Blocks one player may hold: far more than anyone needs, few enough that the list stays one short read.
constexpr std::int64_t kMaxBlocks = 100;
} // namespace

void SqliteService::Impl::createChatBlocks() {
    db.exec("CREATE TABLE IF NOT EXISTS chat_blocks(gamer_id TEXT NOT NULL, blocked_id TEXT NOT NULL, "
            "at BIGINT NOT NULL, PRIMARY KEY(gamer_id, blocked_id))");
}

Json SqliteService::Impl::blockedNicknames(const Caller& c) {
    auto st = db.prepare("SELECT a.nickname FROM chat_blocks b JOIN accounts a ON a.gamer_id=b.blocked_id "
                         "WHERE b.gamer_id=? AND a.nickname IS NOT NULL ORDER BY b.at, a.nickname");
    st.bind(1, c.gamerId);
    Json names = Json::array();
    while (st.step())
        names.push_back(st.text(0));
    return names;
}

Reply SqliteService::Impl::chatBlock(const Caller& c, const Json& a) {
    const std::string nick = argText(a, "nickname");
    sql::Transaction tx(db);
    std::string blocked;
    {
        auto st = db.prepare("SELECT gamer_id FROM accounts WHERE nickname=?");
        st.bind(1, nick);
        if (nick.empty() || !st.step()) refuse("404", "no such nickname");
        blocked = st.text(0);
    }
    if (blocked == c.gamerId) refuse("400", "bad nickname: cannot block oneself");
    {
        auto n = db.prepare("SELECT COUNT(*) FROM chat_blocks WHERE gamer_id=? AND blocked_id<>?");
        n.bind(1, c.gamerId).bind(2, blocked);
        n.step();
        if (n.integer(0) >= kMaxBlocks) refuse("400", "block list full");
    }
    db.prepare("INSERT INTO chat_blocks(gamer_id, blocked_id, at) VALUES(?, ?, ?) "
               "ON CONFLICT(gamer_id, blocked_id) DO NOTHING")
        .bind(1, c.gamerId)
        .bind(2, blocked)
        .bind(3, nowMs())
        .run();
    Json names = blockedNicknames(c);
    tx.commit();
    return Reply::okWith(withKey("blocked", std::move(names)));
}

Reply SqliteService::Impl::chatUnblock(const Caller& c, const Json& a) {
    const std::string nick = argText(a, "nickname");
    sql::Transaction tx(db);
    // Only the account that holds the name now: an old name of a blocked player unblocks nobody.
    auto st = db.prepare("SELECT b.blocked_id FROM chat_blocks b JOIN accounts a ON a.gamer_id=b.blocked_id "
                         "WHERE b.gamer_id=? AND a.nickname=?");
    st.bind(1, c.gamerId).bind(2, nick);
    const bool found = st.step();
    const std::string blocked = found ? st.text(0) : std::string();
    st.reset();
    if (found)
        db.prepare("DELETE FROM chat_blocks WHERE gamer_id=? AND blocked_id=?")
            .bind(1, c.gamerId)
            .bind(2, blocked)
            .run();
    Json body = {{"removed", found}, {"blocked", blockedNicknames(c)}};
    tx.commit();
    return Reply::okWith(std::move(body));
}

Reply SqliteService::Impl::chatBlocked(const Caller& c) {
    return Reply::okWith(withKey("blocked", blockedNicknames(c)));
}

} // namespace backend
