#include "import/CharacterEscapes.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace qb {

namespace {

constexpr std::size_t escapeLength = 7; // "_x" HHHH "_"

std::optional<char32_t> hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return char32_t(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return char32_t(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return char32_t(c - 'a' + 10);
    }
    return std::nullopt;
}

// The code unit of the escape that `text` starts with, if it starts with one.
std::optional<char32_t> escapeAt(std::string_view text)
{
    if (text.size() < escapeLength || text[0] != '_' || text[1] != 'x' || text[6] != '_') {
        return std::nullopt;
    }
    char32_t unit = 0;
    for (std::size_t i = 2; i < 6; ++i) {
        const auto digit = hexDigit(text[i]);
        if (!digit) {
            return std::nullopt;
        }
        unit = unit << 4 | *digit;
    }
    return unit;
}

// Writes `c` as UTF-8 at `out` and gives the number of bytes written.
std::size_t writeUtf8(char* out, char32_t c)
{
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(out, length, static_cast<UChar32>(c));
    return static_cast<std::size_t>(length);
}

} // namespace

std::size_t decodeCharacterEscapesInPlace(std::span<char> bytes)
{
    // An escape is seven bytes and its character at most three, a pair of them fourteen and four: the
    // text written never overtakes the text still to be read.
    const std::string_view all(bytes.data(), bytes.size());
    char* const out = bytes.data();
    std::size_t read = 0;
    std::size_t written = 0;
    const auto copy = [&](std::size_t count) {
        std::memmove(out + written, out + read, count);
        written += count;
        read += count;
    };
    while (read < all.size()) {
        const auto underscore = all.find('_', read);
        if (underscore == std::string_view::npos) {
            copy(all.size() - read);
            break;
        }
        copy(underscore - read);

        const std::string_view text = all.substr(read);
        const auto unit = escapeAt(text);
        if (!unit) {
            copy(1);
        } else if (*unit != 0 && !U16_IS_SURROGATE(*unit)) {
            read += escapeLength;
            written += writeUtf8(out + written, *unit);
        } else if (const auto low = U16_IS_LEAD(*unit) ? escapeAt(text.substr(escapeLength)) : std::nullopt;
                   low && U16_IS_TRAIL(*low)) {
            read += 2 * escapeLength;
            written += writeUtf8(out + written, static_cast<char32_t>(U16_GET_SUPPLEMENTARY(*unit, *low)));
        } else {
            copy(escapeLength);
        }
    }
    return written;
}

std::string decodeCharacterEscapes(std::string_view text)
{
    std::string out(text);
    out.resize(decodeCharacterEscapesInPlace(out));
    return out;
}

} // namespace qb
