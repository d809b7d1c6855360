#pragma once
// Small UTF-8 helpers for labels and text editing (Korean names are several bytes a letter).

#include <string>
#include <string_view>

namespace front {

// Number of code points (a malformed byte counts as one).
std::size_t utf8Length(std::string_view s);
// The first n code points.
std::string utf8Prefix(std::string_view s, std::size_t n);
// Removes the last code point; an empty string stays empty.
void utf8PopBack(std::string& s);

} // namespace front
