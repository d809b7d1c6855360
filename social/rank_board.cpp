/*
 * Turns the server's rank replies into plain rows and then into the numbered lines of the board.
 * loadRankBoard() needs the first table's uuid before it can ask for the top rows and the player's
 * own; rankLines() then fills the places without a row.
 */
#include "social/rank_board.h"

namespace social {

namespace {
// Gives nothing for a missing column or an unreadable number, which makes readRankRows() skip the
// whole row instead of showing a zero.
std::optional<std::int64_t> number(const backend::Json& row, const char* column) {
    auto it = row.find(column);
    if (it == row.end()) return std::nullopt;
    auto v = backend::cellInt(*it);
    if (!v) return std::nullopt;
    return *v;
}
} // namespace

std::vector<RankRow> readRankRows(const backend::Reply& reply, bool own) {
    std::vector<RankRow> out;
    if (!reply.ok()) return out;
    for (const auto& row : backend::replyRows(reply)) {
        if (!row.is_object()) continue;
        auto nick = row.find("nickname");
        if (nick == row.end() || !nick->is_string() || nick->get<std::string>().empty()) continue;
        auto score = number(row, "score");
        auto rank = number(row, "rank");
        if (!score || !rank) continue;
        RankRow r;
        r.nickname = nick->get<std::string>();
        r.gamerInDate = row.value("gamerInDate", std::string());
        // The player's own row carries this id under "index", the top rows under "gamer_id".
        r.gamerId = row.value(own ? "index" : "gamer_id", std::string());
        r.score = *score;
        r.rank = *rank;
        out.push_back(std::move(r));
    }
    return out;
}

RankBoard loadRankBoard(backend::Client& client) {
    RankBoard board;
    backend::Reply tables = client.rankTables();
    const auto rows = backend::replyRows(tables);
    if (!tables.ok() || rows.empty()) return board;
    const std::string uuid = backend::columnText(rows.front(), "uuid");
    // Leaving here keeps loaded false, which tells a missing table from a table without rows.
    if (uuid.empty()) return board;
    board.loaded = true;
    board.top = readRankRows(client.rankTop(uuid, kRankTopCount, 0), false);
    if (board.top.size() > static_cast<std::size_t>(kRankTopCount)) board.top.resize(kRankTopCount);
    auto own = readRankRows(client.rankOwn(uuid, 0), true);
    if (!own.empty()) board.own = own.front();
    return board;
}

std::vector<RankLine> rankLines(const RankBoard& board, int places) {
    std::vector<RankLine> out;
    for (int i = 0; i < places; ++i) {
        RankLine line;
        line.place = i + 1;
        if (static_cast<std::size_t>(i) < board.top.size()) {
            line.row = board.top[i];
            // A filled line shows the server's rank, not its position: two rows that both carry
            // rank 3 both read 3.
            line.place = static_cast<int>(board.top[i].rank);
        }
        out.push_back(std::move(line));
    }
    return out;
}

} // namespace social
