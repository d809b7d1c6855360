/*
 * Pins a single rule for malformed UTF-8 by putting the same byte strings through decoding,
 * counting, validating, sanitising, UTF-16 conversion and trimming, so these functions cannot
 * disagree on where a character ends. A table gives each input its expected text and counts, and a
 * helper rebuilds that text one decoded unit at a time. Two shorter tests fix prefix cuts and
 * surrogate handling with literal values.
 */
#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace eng::utf8;

// The text as it reads once every invalid unit is U+FFFD, written with '?' for U+FFFD so a table stays
// readable.
std::string shown(std::string_view s) {
    std::string out;
    // The loop header has no step: it ends only because decode reports a length of at least one
    // byte, for invalid units too.
    for (std::size_t i = 0; i < s.size();) {
        const Unit u = decode(s, i);
        if (u.valid)
            append(out, u.codePoint);
        else
            out += '?';
        i += u.length;
    }
    return out;
}

TEST(Utf8, MalformedSequencesFollowOneRule) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;  // '?' = one invalid unit
        std::size_t length; // characters
        // Differs from length only above U+FFFF, where one character takes a surrogate pair: the
        // emoji is 1 character and 2 units. An invalid unit counts as 1 in both.
        std::size_t utf16;  // UTF-16 code units
    };
    // A broken sequence is one unit as far as it could still begin a valid character, so E2 82
    // gives one '?'. E0 80 AF gives three: 80 may not follow E0, so E0 stands alone and 80 and AF
    // are strays.
    const Case cases[] = {
        {"ascii", "abc", "abc", 3, 3},
        {"korean", "\xEA\xB0\x80\xEB\x82\x98", "\xEA\xB0\x80\xEB\x82\x98", 2, 2},
        {"four-byte emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 1, 2},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", 1, 2},
        {"stray continuation",
         "a\x80"
         "b",
         "a?b", 3, 3},
        {"two stray continuations", "\x80\xBF", "??", 2, 2},
        {"lead never valid", "\xC0\xC1\xF5\xFF", "????", 4, 4},
        {"overlong slash (C0 AF)", "\xC0\xAF", "??", 2, 2},
        {"overlong three-byte", "\xE0\x80\xAF", "???", 3, 3},
        {"overlong four-byte", "\xF0\x80\x80\xAF", "????", 4, 4},
        {"surrogate D800", "\xED\xA0\x80", "???", 3, 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????", 4, 4},
        {"truncated at the end", "ab\xE2\x82", "ab?", 3, 3},
        {"truncated four-byte at the end", "\xF0\x9F\x98", "?", 1, 1},
        {"truncated before ascii",
         "\xE2\x82"
         "a",
         "?a", 2, 2},
        {"truncated before a valid lead", "\xE2\xEA\xB0\x80", "?\xEA\xB0\x80", 2, 2},
        {"lead then stray", "\xC3\xC3\xA9", "?\xC3\xA9", 2, 2},
        {"valid then extra continuation", "\xC3\xA9\xA9", "\xC3\xA9?", 2, 2},
        {"empty", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(c.bytes), c.shown);
        EXPECT_EQ(length(c.bytes), c.length);
        EXPECT_EQ(utf16Units(c.bytes), c.utf16);
        EXPECT_EQ(toUtf16(c.bytes).size(), c.utf16);
        // Relies on no input holding a real question mark; such a case would be expected to be
        // invalid.
        const bool wellFormed = c.shown.find('?') == std::string::npos;
        EXPECT_EQ(isValid(c.bytes), wellFormed);
        // Sanitised text is well-formed, keeps the character count and reads back the same.
        const std::string clean = sanitize(c.bytes);
        EXPECT_TRUE(isValid(clean));
        EXPECT_EQ(length(clean), c.length);
        EXPECT_EQ(fromUtf16(toUtf16(c.bytes)), clean);
        // Removing the last character one at a time takes exactly `length` steps, and every step leaves
        // the prefix of one character less.
        std::string s = c.bytes;
        for (std::size_t n = c.length; n > 0; --n) {
            // Both sides keep the raw bytes, not U+FFFD. For "ab" followed by E2 82, the first
            // popBack must drop both trailing bytes together.
            EXPECT_EQ(s, prefix(c.bytes, n));
            popBack(s);
        }
        EXPECT_EQ(s, "");
    }
}

TEST(Utf8, PrefixCutsOnCharacterBoundaries) {
    // The literal is split before "b" because b is a hex digit and would be read as part of the
    // \x80 escape.
    const std::string text = "a\xEA\xB0\x80\xF0\x9F\x98\x80"
                             "b";
    EXPECT_EQ(prefix(text, 0), "");
    EXPECT_EQ(prefix(text, 1), "a");
    EXPECT_EQ(prefix(text, 2), "a\xEA\xB0\x80");
    EXPECT_EQ(prefix(text, 3), "a\xEA\xB0\x80\xF0\x9F\x98\x80");
    EXPECT_EQ(prefix(text, 10), text);
    // Three characters of 1, 3 and 4 bytes make 8.
    EXPECT_EQ(prefixBytes(text, 3), 8u);
}

TEST(Utf8, Utf16RoundTripAndLoneSurrogates) {
    EXPECT_EQ(toUtf16("\xF0\x9F\x98\x80"), u"\xD83D\xDE00");
    EXPECT_EQ(fromUtf16(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(fromUtf16(u"a\xD800"
                        "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(fromUtf16(u"\xDC00"), "\xEF\xBF\xBD");
    std::string out;
    // Neither value can be encoded in UTF-8, one being a surrogate and the other past the last
    // code point, so each is written as U+FFFD.
    append(out, 0xD800);
    append(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
