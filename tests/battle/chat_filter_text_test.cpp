// The in-battle word filter's masking and the safe form of a received chat line.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "battle/chat_line.h"
#include "engine/utf8.h"
#include "social/filter_text.h"

namespace tt {
namespace {

using eng::utf8::fromUtf16;
using eng::utf8::toUtf16;

// Checks the word filter on UTF-16 text and the plain form given to a received chat line. Sources
// and expected values are mostly UTF-8, so cases are converted on the way in through this helper
// and back with fromUtf16 for comparison. The last test runs the same splitting and masking over
// the shipped word list.
std::u16string u(std::string_view s) {
    return toUtf16(s);
}

TEST(ChatFilterText, MasksPerUtf16UnitInListOrder) {
    auto words = splitWordList("시발,bad,ab,b");
    struct Case {
        const char* in;
        const char* out;
    };
    // List order matters for "abc": "ab" is masked before "b" is tried, giving "**c", whereas "b"
    // first would leave "a*c". Matching respects case, so "Bad" stays.
    for (auto c : {Case{"시발 진짜", "** 진짜"}, Case{"bad bad bad", "*** *** ***"}, Case{"Bad", "Bad"},
                   Case{"abc", "**c"}, Case{"xbx", "x*x"}, Case{"", ""}, Case{"hello", "hello"},
                   Case{"** 진짜", "** 진짜"}})
        EXPECT_EQ(fromUtf16(maskWords(u(c.in), words)), c.out) << c.in;
}

TEST(ChatFilterText, SplitIgnoresLineBreaksAndEmptyEntries) {
    auto words = splitWordList("a,\nb,,c\r\n,");
    EXPECT_EQ(words, (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST(ChatFilterText, Utf8RoundTripAndMalformedBytes) {
    const std::string text = "한글 abc 😀";
    auto w = toUtf16(text);
    EXPECT_EQ(w.size(), 2u + 1 + 3 + 1 + 2); // the emoji is a surrogate pair
    EXPECT_EQ(fromUtf16(w), text);
    // The literal is split because a hex escape takes as many hex digits as follow, and "a" is
    // one.
    EXPECT_EQ(toUtf16("\xff"
                      "a"),
              u"\uFFFD"
              "a");
    // A lone surrogate has no valid UTF-8 form and comes out as U+FFFD, the three bytes EF BF BD.
    EXPECT_EQ(fromUtf16(u"\xD800"), "\xEF\xBF\xBD");
}

TEST(ChatFilterText, ReceivedLineIsPlainAndBounded) {
    EXPECT_EQ(plainChatLine(u"<b>hi</b>\n\x01", 100), u"\u2039b\u203Ahi\u2039/b\u203A");
    EXPECT_EQ(plainChatLine(u"abcdef", 4), u"abcd");
    // The emoji fills units 3 and 4, so a limit of 3 leaves two units rather than half a pair.
    EXPECT_EQ(plainChatLine(u"ab\xD83D\xDE00", 3), u"ab"); // never half a pair
}

TEST(ChatFilterText, ShippedWordListIsWellFormed) {
    std::ifstream in(std::string(TT_DATA_DIR) + "/chat/filter_words.txt");
    ASSERT_TRUE(in) << "data/chat/filter_words.txt";
    std::stringstream ss;
    ss << in.rdbuf();
    auto words = splitWordList(ss.str());
    EXPECT_GT(words.size(), 100u);
    std::set<std::u16string> seen;
    for (const auto& w : words) {
        // insert reports false for a word already seen, which is how a duplicate shows up.
        EXPECT_TRUE(seen.insert(w).second) << fromUtf16(w) << " listed twice";
        EXPECT_EQ(w.find(u' '), std::u16string::npos) << fromUtf16(w);
    }
    EXPECT_EQ(fromUtf16(maskWords(u("야 씨발 WTF"), words)), "야 ** ***");
}

} // namespace
} // namespace tt
