#include "import/CharacterEscapes.h"

#include <cstdint>
#include <optional>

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

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t c)
{
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
    out.append(bytes, static_cast<std::size_t>(length));
}

} // namespace

std::string decodeCharacterEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto underscore = text.find('_');
        out.append(text.substr(0, underscore));
        if (underscore == std::string_view::npos) {
            break;
        }
        text.remove_prefix(underscore);

        const auto unit = escapeAt(text);
        if (!unit) {
            out += '_';
            text.remove_prefix(1);
        } else if (*unit != 0 && !isHighSurrogate(*unit) && !isLowSurrogate(*unit)) {
            appendUtf8(out, *unit);
            text.remove_prefix(escapeLength);
        } else if (const auto low = isHighSurrogate(*unit) ? escapeAt(text.substr(escapeLength)) : std::nullopt;
                   low && isLowSurrogate(*low)) {
            appendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
            text.remove_prefix(2 * escapeLength);
        } else {
            out.append(text.substr(0, escapeLength));
            text.remove_prefix(escapeLength);
        }
    }
    return out;
}

} // namespace qb
