#pragma once
// The whole board of a battle as one canonical text, and its digest: every unit (name, tile, lives,
// first lives, damage, move energy, shield, locks, tomb, tag), what stands on every tile (units,
// houses with their lives, castle tiles, obstacles), both castles, every deck slot's count and the
// burning tiles. Two clients that played the same match write the same text.

#include <cstdint>
#include <string>
#include <string_view>

namespace tt {

class BattleHub;

std::string boardText(const BattleHub& hub);
// The 64-bit FNV-1a hash of boardText followed by `more`, without writing the text out: taken every
// tick where the state's hash is kept.
std::uint64_t boardHash(const BattleHub& hub, std::string_view more);
// 16 hex digits of a 64-bit FNV-1a hash of boardText.
std::string boardDigest(const BattleHub& hub);
std::string digestOf(const std::string& text);

} // namespace tt
