// UTF-8 text: the one decoder every layer uses (labels, input fields, nickname checks, chat filters, the
// back end's length limits), so the client and the server always agree on what a text holds.
//
// One rule for malformed input: each maximal ill-formed subsequence (a lead byte and as many following
// bytes as could still start a valid sequence, or else a single stray byte) is one invalid unit. It
// counts as one character, decodes as U+FFFD, and is removed as a whole by popBack(). Overlong forms,
// surrogates (U+D800..U+DFFF) and values past U+10FFFF are ill-formed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Unit {
    char32_t codePoint = kReplacement; // kReplacement when !valid
    std::size_t length = 0;            // bytes taken; at least 1 when i < s.size()
    bool valid = false;
};

// The unit starting at byte i (i < s.size()).
Unit decode(std::string_view s, std::size_t i);

// True when the whole text is well-formed.
bool isValid(std::string_view s);
// Number of units (characters).
std::size_t length(std::string_view s);
// Bytes taken by the first n units.
std::size_t prefixBytes(std::string_view s, std::size_t n);
// The first n units.
std::string prefix(std::string_view s, std::size_t n);
// Removes the last unit; an empty text stays empty.
void popBack(std::string& s);
// UTF-16 code units the text takes once decoded (an invalid unit takes one, as U+FFFD does).
std::size_t utf16Units(std::string_view s);

// Appends a code point; surrogates and values past U+10FFFF append U+FFFD.
void append(std::string& out, char32_t cp);
// The text with every invalid unit replaced by U+FFFD.
std::string sanitize(std::string_view s);
std::u16string toUtf16(std::string_view s);
// A lone surrogate becomes U+FFFD.
std::string fromUtf16(std::u16string_view s);

} // namespace eng::utf8
