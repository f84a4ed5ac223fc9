#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::text {

// Exactly the character sets the program's rules are written in:
// whitespace = U+0009 and the space separators (Zs); newline = U+000A..U+000D, U+0085, U+2028, U+2029.
bool isWhitespace(char32_t c);
bool isNewline(char32_t c);

std::string_view trimWhitespace(std::string_view s); // whitespace only
std::string_view trimWhitespaceAndNewlines(std::string_view s); // both sets
bool isBlank(std::string_view s); // nothing left after trimming both sets

// Splits at every single newline character; "a\r\nb" gives "a", "", "b"; "" gives one empty line.
std::vector<std::string_view> lines(std::string_view s);

// Canonical equivalence (NFC/NFD), with a byte-equal fast path; stored text is never rewritten.
bool canonicallyEqual(std::string_view a, std::string_view b);
// A key for sets and maps under canonical equivalence (the NFC form).
std::string canonicalKey(std::string_view s);
// The key only when it differs from `s`: most texts (every ASCII one) are their own key and need no copy.
std::optional<std::string> changedCanonicalKey(std::string_view s);
// Calls `use` with the canonical key of `s`, copying only when the key differs from `s`.
template <class Use> auto withCanonicalKey(std::string_view s, const Use& use)
{
    if (const std::optional<std::string> changed = changedCanonicalKey(s)) {
        return use(std::string_view(*changed));
    }
    return use(s);
}
// The text with A to Z lowered and every other byte as it was: for names whose case rule is ASCII's alone (file
// endings), never for text people read.
std::string asciiLowered(std::string_view s);

// A key for comparing without letter case: Unicode's full case folding ("Straße" and "STRASSE" both give
// "strasse"), in canonical (NFC) form so that a letter and its accents stay one character.
std::string caseFoldKey(std::string_view s);
// Appends the same key to `out`, with no string of its own. The key is written in place with this much room past
// the text's own length: a string reserved with it is made once when the fold keeps the length, as most do.
void appendCaseFoldKey(std::string& out, std::string_view s);
constexpr std::size_t caseFoldKeyMargin = 16;

// Whether `s` begins with `prefix` as whole user-perceived characters: the bytes match and the first
// character after them does not join the prefix's last one (a combining mark, for instance).
bool startsWith(std::string_view s, std::string_view prefix);

// The text with every ill-formed UTF-8 byte replaced by U+FFFD, for diagnostics that quote raw input.
std::string withValidUtf8(std::string_view s);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view s);
// The byte offsets where user-perceived characters begin, then s.size(): "" gives {0}. Ill-formed bytes
// count as characters of their own.
std::vector<std::size_t> graphemeBoundaries(std::string_view s);

} // namespace qb::text
