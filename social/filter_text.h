#pragma once
// Text helpers of the in-battle word filter: masking listed words the way both phones do it. Lengths are
// counted in UTF-16 units, as the listed words are (a Hangul syllable is one unit, so "시발" masks as
// "**"); eng::utf8 converts to and from UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace tt {

// Splits a word list held as one text ("a,b,c"); line breaks around entries are ignored so the data
// file may wrap, and empty entries are dropped.
std::vector<std::u16string> splitWordList(std::string_view list);

// Every occurrence of every word, in list order, replaced by as many '*' as the word has UTF-16 units;
// each word is looked for in the text already masked by the words before it. Case-sensitive.
std::u16string maskWords(std::u16string text, const std::vector<std::u16string>& words);

} // namespace tt
