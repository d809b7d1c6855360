/*
 * Counts, cuts and trims UTF-8 text by code point: counting and cutting step forward through
 * seqLength, while utf8PopBack scans backwards from the end.
 */
#include "frontend/utf8.h"

namespace front {

namespace {
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length of the sequence starting at s[i], never running past the end or over a non-continuation.
std::size_t seqLength(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xEA >> 4 is 0xE, so 3; a stray continuation byte
    // falls through to 1.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    std::size_t k = 1;
    while (k < n && i + k < s.size() && continuation(s[i + k]))
        ++k;
    return k;
}
} // namespace

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += seqLength(s, i))
        ++n;
    return n;
}

std::string utf8Prefix(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < s.size(); ++k)
        i += seqLength(s, i);
    return std::string(s.substr(0, i));
}

void utf8PopBack(std::string& s) {
    if (s.empty()) return;
    std::size_t i = s.size() - 1;
    // Steps back over at most three continuation bytes, so one call removes four bytes at most.
    while (i > 0 && continuation(s[i]) && s.size() - i < 4)
        --i;
    s.resize(i);
}

} // namespace front
