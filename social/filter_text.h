#pragma once
// Text helpers of the in-battle word filter: masking listed words the way both phones do it, and making
// a line from the other player safe to show. Lengths are counted in UTF-16 units, as the listed words
// are (a Hangul syllable is one unit, so "시발" masks as "**").

#include <string>
#include <string_view>
#include <vector>

namespace tt {

std::u16string utf8ToUtf16(std::string_view utf8);  // malformed bytes become U+FFFD
std::string utf16ToUtf8(std::u16string_view utf16);

// Splits a word list held as one text ("a,b,c"); line breaks around entries are ignored so the data
// file may wrap, and empty entries are dropped.
std::vector<std::u16string> splitWordList(std::string_view list);

// Every occurrence of every word, in list order, replaced by as many '*' as the word has UTF-16 units;
// each word is looked for in the text already masked by the words before it. Case-sensitive.
std::u16string maskWords(std::u16string text, const std::vector<std::u16string>& words);

// A chat line from outside (the other player): control characters dropped, rich-text markup made
// inert ('<' and '>' shown as look-alike brackets), cut to maxUnits UTF-16 units without splitting a
// surrogate pair.
std::u16string plainChatLine(std::u16string_view line, std::size_t maxUnits);

} // namespace tt
