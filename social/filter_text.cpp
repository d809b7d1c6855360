/*
 * Splits a comma-separated word list into UTF-16 words and stars out each of those words in a
 * text.
 */
#include "social/filter_text.h"

#include "engine/utf8.h"

namespace tt {

std::vector<std::u16string> splitWordList(std::string_view list) {
    std::vector<std::u16string> words;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view w = list.substr(start, end - start);
        while (!w.empty() && (w.front() == '\n' || w.front() == '\r'))
            w.remove_prefix(1);
        while (!w.empty() && (w.back() == '\n' || w.back() == '\r'))
            w.remove_suffix(1);
        if (!w.empty()) words.push_back(eng::utf8::toUtf16(w));
        // When no comma is left, end is the size, so start passes it and the loop ends: "a,b"
        // gives starts 0, 2 and 4.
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
            // The search resumes behind the mask, so a listed word made of '*' cannot match its
            // own mask for ever.
            pos = text.find(w, pos + mask.size());
        }
    }
    return text;
}

} // namespace tt
