/*
 * Reduces a chat line to plain text of bounded length in a single pass.
 */
#include "battle/chat_line.h"

#include <algorithm>

namespace tt {

std::u16string plainChatLine(std::u16string_view line, std::size_t maxUnits) {
    std::u16string out;
    out.reserve(std::min(line.size(), maxUnits));
    for (std::size_t i = 0; i < line.size(); ++i) {
        char16_t c = line[i];
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) continue;
        if (c == u'<') c = u'\u2039'; // ‹ : a bubble never reads markup tags
        if (c == u'>') c = u'\u203A'; // ›
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size();
        // A pair needs 2 units: with maxUnits 5 and 4 already written it is left out whole and the
        // line ends there.
        if (out.size() + (pair ? 2 : 1) > maxUnits) break;
        out.push_back(c);
        if (pair) out.push_back(line[++i]);
    }
    return out;
}

} // namespace tt
