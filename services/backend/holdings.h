// The columns that hold value. A player never writes them through the generic row calls: they change
// only through the server's own operations (a purchase, a level-up, a match's settlement...), which
// take their prices and grants from the server's charts. Everything else in a player's rows is what
// the player may choose (the deck, the race shown, the island's name, settings).
#pragma once

#include <optional>
#include <string_view>

namespace backend {

// Why the column is the server's, or nullopt when the player may write it.
std::optional<std::string_view> heldBecause(std::string_view table, std::string_view column);

} // namespace backend
