#pragma once
// The safe form of a chat line that comes from outside (the other player), shown in a bubble whether
// or not a word filter is installed.

#include <cstddef>
#include <string>
#include <string_view>

namespace tt {

// Control characters dropped, rich-text markup made inert ('<' and '>' shown as look-alike brackets),
// cut to maxUnits UTF-16 units without splitting a surrogate pair.
std::u16string plainChatLine(std::u16string_view line, std::size_t maxUnits);

} // namespace tt
