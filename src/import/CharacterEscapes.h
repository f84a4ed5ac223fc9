#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qb {

// Decodes the escapes with which workbooks write characters that XML cannot hold: "_xHHHH_", four hex
// digits of either case naming one UTF-16 code unit ("_x000D_" is a carriage return, "_x005F_" a
// literal "_", so "_x005F_x000D_" stands for the text "_x000D_"). Two escapes that make a surrogate pair
// give the one character they encode. A surrogate without its partner names no character, and U+0000 none
// that text may hold (XML itself cannot carry it): such an escape is kept as written.
std::string decodeCharacterEscapes(std::string_view text);
// The same, written over the escaped bytes; gives the size of the decoded text, which is never larger.
std::size_t decodeCharacterEscapesInPlace(std::span<char> bytes);

} // namespace qb
