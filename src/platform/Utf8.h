#pragma once

#include <cstddef>
#include <cstdint>

#include <unicode/utf8.h>

// UTF-8 checked and stepped in one place. ICU's U8_NEXT takes every form; the two-byte form, which Latin, Greek and
// Cyrillic letters take, is also read here at once, so hot loops need no decoder call for it.
namespace qb::utf8 {

// A code point that is no well-formed sequence.
inline constexpr std::int32_t illFormed = -1;

// The code point of the well-formed two-byte sequence (U+0080 to U+07FF) that starts at `p`, with `available` bytes
// from `p` on; illFormed for anything else (an overlong form C0 or C1 too). Costs no more than the test of its lead.
inline std::int32_t twoByte(const std::uint8_t* p, std::size_t available)
{
    if (available >= 2 && p[0] >= 0xC2 && p[0] < 0xE0 && (p[1] & 0xC0) == 0x80) {
        return (std::int32_t {p[0]} & 0x1F) << 6 | (p[1] & 0x3F);
    }
    return illFormed;
}

// The code point that starts at bytes[i] (i < length), with `i` moved past it; illFormed for an ill-formed
// sequence, with `i` past the bytes ICU takes as one (at least one).
inline std::int32_t next(const std::uint8_t* bytes, std::size_t& i, std::size_t length)
{
    if (const std::int32_t c = twoByte(bytes + i, length - i); c != illFormed) {
        i += 2;
        return c;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    return c < 0 ? illFormed : c;
}

} // namespace qb::utf8
