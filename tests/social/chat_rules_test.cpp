// What a typed line asks for, the shown text of other players' lines and the capped lists.
#include "social/chat_rules.h"

#include <gtest/gtest.h>

namespace {

using social::ChatAction;
using social::readChatLine;

// A line typed by "amy" and what readChatLine must return for it. In Info rows, text holds a
// message key instead of chat text.
struct LineCase {
    const char* line;
    const char* to; // whisper target of the field ("" for the public field)
    ChatAction action;
    const char* target;
    const char* text;
};

TEST(ChatRules, TypedLinesTurnIntoActions) {
    // After the nickname one space is dropped and the rest kept, so "ben  two  spaces" whispers "
    // two  spaces". Keywords are case-sensitive, and a block keyword wins over the field's whisper
    // target: "/ub cat" typed to ben unblocks cat.
    const LineCase cases[] = {
        {"hello", "", ChatAction::Send, "", "hello"},
        {"", "", ChatAction::None, "", ""},
        {"/w ben hi there", "", ChatAction::Whisper, "ben", "hi there"},
        {"/ㄱ ben  two  spaces", "", ChatAction::Whisper, "ben", " two  spaces"},
        {"/귓 ben x", "", ChatAction::Whisper, "ben", "x"},
        {"/w amy hi", "", ChatAction::Info, "", "chat.info.self"},
        {"/w ben", "", ChatAction::Info, "", "chat.info.noTarget"},
        {"/w ben ", "", ChatAction::Info, "", "chat.info.noTarget"},
        // an empty nickname (two spaces after the keyword) is no destination
        {"/w  ben hi", "", ChatAction::Info, "", "chat.info.noTarget"},
        {"/b ben", "", ChatAction::Block, "ben", ""},
        {"/차단 ben", "", ChatAction::Block, "ben", ""},
        {"/ub ben", "", ChatAction::Unblock, "ben", ""},
        {"/차단해제 ben", "", ChatAction::Unblock, "ben", ""},
        {"/b", "", ChatAction::Info, "", "chat.info.noTarget"},
        {"/ub", "", ChatAction::Info, "", "chat.info.noTarget"},
        {"/W ben hi", "", ChatAction::Info, "", "chat.info.badCommand"},
        {"/신고 ben", "", ChatAction::Info, "", "chat.info.badCommand"},
        {"/dance", "", ChatAction::Info, "", "chat.info.badCommand"},
        {"psst", "ben", ChatAction::Whisper, "ben", "psst"},
        {"psst", "amy", ChatAction::Info, "", "chat.info.self"},
        {"/ub cat", "ben", ChatAction::Unblock, "cat", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto got = readChatLine(c.line, "amy", c.to);
        EXPECT_EQ(got.action, c.action);
        EXPECT_EQ(got.target, c.target);
        EXPECT_EQ(got.text, c.text);
    }
}

// The limit is 112 units, and a longer line gives None rather than a cut text. The Hangul line is
// 336 bytes yet passes, which rules out counting bytes; the emoji line is 57 code points yet
// fails, which rules out counting those.
TEST(ChatRules, LengthIsCountedInUtf16Units) {
    EXPECT_EQ(readChatLine(std::string(112, 'a'), "amy").action, ChatAction::Send);
    EXPECT_EQ(readChatLine(std::string(113, 'a'), "amy").action, ChatAction::None);
    std::string hangul;
    for (int i = 0; i < 112; ++i)
        hangul += "가"; // three bytes, one unit
    EXPECT_EQ(readChatLine(hangul, "amy").action, ChatAction::Send);
    EXPECT_EQ(readChatLine(hangul + "가", "amy").action, ChatAction::None);
    std::string emoji;
    // 57 is the first count past the limit, since 56 emoji make exactly 112 units.
    for (int i = 0; i < 57; ++i)
        emoji += "\xF0\x9F\x98\x80"; // two units each: 114
    EXPECT_EQ(readChatLine(emoji, "amy").action, ChatAction::None);
}

TEST(ChatRules, WhisperPanelWithoutTargetTakesOnlyBareBlockKeywords) {
    // The target comes first here and the line second, unlike in readChatLine. Without a target, a
    // bare /b explains what is missing, while /b ben does nothing.
    EXPECT_EQ(social::readWhisperPanel("", "hello", "amy").action, ChatAction::None);
    EXPECT_EQ(social::readWhisperPanel("", "/b", "amy").text, "chat.info.noTarget");
    EXPECT_EQ(social::readWhisperPanel("", "/b ben", "amy").action, ChatAction::None);
    EXPECT_EQ(social::readWhisperPanel("ben", "hi", "amy").action, ChatAction::Whisper);
}

TEST(ChatRules, ShownTextIsMendedFlattenedAndCut) {
    EXPECT_EQ(social::shownText("<color=red>hi</color>"), "<color=red>hi</color>"); // kept literally
    // Each control character becomes one space, the escape byte included; the printable rest of
    // its sequence stays.
    EXPECT_EQ(social::shownText("a\nb\tc\x1b[2J"), "a b c [2J");
    // A byte that is not UTF-8 is replaced by U+FFFD, whose bytes are EF BF BD.
    EXPECT_EQ(social::shownText("ok\xff"), "ok\xEF\xBF\xBD");
    // size() counts bytes, which equal units here because x is ASCII.
    EXPECT_EQ(social::shownText(std::string(300, 'x')).size(), social::kMaxChatUnits);
    // Direction overrides, embeddings and isolates go; letters of either direction stay.
    EXPECT_EQ(social::shownText("gg \u202Egnp.exe\u202C ok"), "gg gnp.exe ok");
    EXPECT_EQ(social::shownText("\u2066a\u2067b\u2068c\u2069\u202Ad\u202Be\u202Df"), "abcdef");
    EXPECT_EQ(social::shownText("\u05E9\u05DC\u05D5\u05DD hi"), "\u05E9\u05DC\u05D5\u05DD hi");
}

TEST(ChatRules, ListsKeepTheNewestLines) {
    social::ChatList list(3);
    // Five adds into a list of three push out "0" and "1".
    for (int i = 0; i < 5; ++i)
        list.add({"ben", "ben", std::to_string(i)});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.lines().front().text, "2");
    EXPECT_EQ(list.lines().back().text, "4");
    list.clear();
    EXPECT_EQ(list.size(), 0u);
}

} // namespace
