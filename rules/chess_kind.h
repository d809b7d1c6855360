#pragma once
// The six chess piece kinds a battle unit can move like. The values are stored (the computer opponent
// and the save of a unit's kind read them as integers), so they never change.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tt {

enum class CHESS_TYPE : std::int32_t { PAWN = 0, BISHOP = 1, ROOK = 2, KNIGHT = 3, QUEEN = 4, KING = 5 };

// "pawn", "bishop", ...; for logs and tables.
std::string_view chessKindName(CHESS_TYPE kind);

// The chess component's class name for a kind: "pawnTile", "bishopTile", ...
std::string_view chessComponentName(CHESS_TYPE kind);

} // namespace tt
