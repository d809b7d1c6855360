// The ranking board's data: the top rows and the player's own row of the thumbs-up rank, read once per
// lobby visit, and the lines the board shows (a fixed number of places; the empty ones read "no data").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/backend/client.h"

namespace social {

inline constexpr int kRankTopCount = 100; // rows asked for
inline constexpr int kRankPlaces = 200;   // places the board lists (the rest read "no data")

struct RankRow {
    std::string nickname, gamerInDate, gamerId;
    std::int64_t score = 0, rank = 0;
};

// The rows of a rank reply ("rows", or the first of "row"); a row without a nickname or with numbers that
// do not read is skipped.
std::vector<RankRow> readRankRows(const backend::Reply& reply, bool own);

struct RankBoard {
    bool loaded = false; // the rank table was found
    std::vector<RankRow> top;
    std::optional<RankRow> own;
};
// Reads the first rank table's top rows and the player's own row.
RankBoard loadRankBoard(backend::Client& client);

// One shown place: with data, or empty (`row` unset) for the place `place`.
struct RankLine {
    int place = 0;
    std::optional<RankRow> row;
};
std::vector<RankLine> rankLines(const RankBoard& board, int places = kRankPlaces);

} // namespace social
