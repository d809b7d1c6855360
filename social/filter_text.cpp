#include "social/filter_text.h"

#include "engine/utf8.h"

#include <algorithm>

namespace tt {

std::u16string utf8ToUtf16(std::string_view s) {
    return eng::utf8::toUtf16(s);
}

std::string utf16ToUtf8(std::u16string_view s) {
    return eng::utf8::fromUtf16(s);
}

std::vector<std::u16string> splitWordList(std::string_view list) {
    std::vector<std::u16string> words;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view w = list.substr(start, end - start);
        while (!w.empty() && (w.front() == '\n' || w.front() == '\r')) w.remove_prefix(1);
        while (!w.empty() && (w.back() == '\n' || w.back() == '\r')) w.remove_suffix(1);
        if (!w.empty()) words.push_back(utf8ToUtf16(w));
        start = end + 1;
    }
    return words;
}

std::u16string maskWords(std::u16string text, const std::vector<std::u16string>& words) {
    for (const auto& w : words) {
        if (w.empty()) continue;
        std::size_t pos = text.find(w);
        if (pos == std::u16string::npos) continue;
        const std::u16string mask(w.size(), u'*');
        while (pos != std::u16string::npos) {
            text.replace(pos, w.size(), mask);
            pos = text.find(w, pos + mask.size());
        }
    }
    return text;
}

std::u16string plainChatLine(std::u16string_view line, std::size_t maxUnits) {
    std::u16string out;
    out.reserve(std::min(line.size(), maxUnits));
    for (std::size_t i = 0; i < line.size(); ++i) {
        char16_t c = line[i];
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) continue;
        if (c == u'<') c = u'\u2039';  // ‹ : a bubble never reads markup tags
        if (c == u'>') c = u'\u203A';  // ›
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size();
        if (out.size() + (pair ? 2 : 1) > maxUnits) break;
        out.push_back(c);
        if (pair) out.push_back(line[++i]);
    }
    return out;
}

} // namespace tt
