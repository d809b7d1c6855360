/*
 * Decodes, counts, cuts and converts UTF-8, turning damaged bytes into replacement units instead
 * of failing. The functions that read UTF-8 step through decode(), which consumes at least one
 * byte per call, so their loops end on any input. Because they share its idea of a unit, counts
 * and cuts agree on damaged text as well. In the other direction append() encodes single code
 * points for sanitize and fromUtf16.
 */
#include "engine/utf8.h"

#include <algorithm>

namespace eng::utf8 {

namespace {

// Allowed range of the second byte after each lead; later continuation bytes are always 80..BF.
struct LeadRule {
    std::size_t length;
    unsigned char low, high;
};

// The narrowed ranges after E0 and F0, and the missing C0 and C1, reject overlong forms. ED has to
// be tested before the general E1..EF range, which contains it.
LeadRule ruleOf(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F}; // no surrogates
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F}; // nothing past U+10FFFF
    return {0, 0, 0};                      // 80..C1 and F5..FF never start a sequence
}

} // namespace

// Requires i < s.size(). The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2,
// 3 and 4. E2 82 AC goes 0x2, 0x82, 0x20AC.
Unit decode(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return {b, 1, true};
    const LeadRule rule = ruleOf(b);
    if (rule.length == 0) return {kReplacement, 1, false};
    char32_t cp = b & (0xFF >> (rule.length + 1));
    std::size_t k = 1;
    for (; k < rule.length && i + k < s.size(); ++k) {
        const unsigned char c = byte(i + k);
        const unsigned char low = k == 1 ? rule.low : 0x80, high = k == 1 ? rule.high : 0xBF;
        if (c < low || c > high) break;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The length covers only the bytes accepted so far, so the offending byte starts the next
    // unit: E2 82 41 gives one damaged unit of two bytes, then 'A'.
    if (k < rule.length) return {kReplacement, k, false};
    return {cp, k, true};
}

bool isValid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const Unit u = decode(s, i);
        if (!u.valid) return false;
        i += u.length;
    }
    return true;
}

std::size_t length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += decode(s, i).length)
        ++n;
    return n;
}

// Returns the full size when s has fewer than n units, so the result is a valid cut position for
// any n.
std::size_t prefixBytes(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < s.size(); ++k)
        i += decode(s, i).length;
    return i;
}

std::string prefix(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, prefixBytes(s, n)));
}

// Removes a truncated sequence as one unit too: a tail of E2 82 goes in one call. ASCII and stray
// bytes fall through to pop_back, and an empty string is left alone.
void popBack(std::string& s) {
    // The last unit is the longest tail (at most four bytes) that decodes as exactly one unit: a byte
    // inside a longer unit decodes as a one-byte stray, so it never matches a longer tail first.
    for (std::size_t k = std::min<std::size_t>(4, s.size()); k > 1; --k)
        if (decode(s, s.size() - k).length == k) {
            s.resize(s.size() - k);
            return;
        }
    if (!s.empty()) s.pop_back();
}

// Equals toUtf16(s).size() without building the string; a damaged unit counts as one.
std::size_t utf16Units(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        const Unit u = decode(s, i);
        units += u.codePoint >= 0x10000 ? 2 : 1;
        i += u.length;
    }
    return units;
}

void append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The reserve is only a first guess, since a one-byte stray grows when it is replaced.
std::string sanitize(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Unit u = decode(s, i);
        if (u.valid)
            out.append(s.substr(i, u.length));
        else
            append(out, kReplacement);
        i += u.length;
    }
    return out;
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Unit u = decode(s, i);
        i += u.length;
        if (u.codePoint >= 0x10000) {
            // U+1F600 leaves v = 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the
            // pair D83D DE00.
            const char32_t v = u.codePoint - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(u.codePoint));
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    // Enough without regrowth: a single UTF-16 unit needs at most three bytes, and a pair needs
    // four for two units.
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Undoes the split in toUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i then skips the low half, which would otherwise be read as a lone
            // surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        append(out, cp); // a lone surrogate appends U+FFFD
    }
    return out;
}

} // namespace eng::utf8
