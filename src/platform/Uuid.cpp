/*
 * Converts a UUID between its 16 bytes and its 36-character text, and makes new ones from the
 * kernel's random bytes. Parsing reads digits through two constant tables and gives nullopt for
 * text that departs from the fixed form. No state is kept between calls, and text() output parses
 * back to an equal value.
 */
#include "platform/Uuid.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

#include <sys/random.h>

namespace qb {
namespace {

// The value of each byte as a hexadecimal digit, -1 for any other byte.
constexpr std::array<std::int8_t, 256> hexValues = [] {
    std::array<std::int8_t, 256> values {};
    values.fill(-1);
    for (std::size_t digit = 0; digit < 10; ++digit) {
        values['0' + digit] = static_cast<std::int8_t>(digit);
    }
    for (std::size_t digit = 0; digit < 6; ++digit) {
        values['a' + digit] = values['A' + digit] = static_cast<std::int8_t>(10 + digit);
    }
    return values;
}();

// Where each byte's two digits start in the text form, and where its hyphens stand.
constexpr std::array<std::size_t, 16> byteStarts = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
constexpr std::array<std::size_t, 4> hyphens = {8, 13, 18, 23};

} // namespace

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    // Checked first because the fixed positions below reach index 35 (34 + 1) without further
    // bounds checks.
    if (text.size() != 36) {
        return std::nullopt;
    }
    for (const std::size_t at : hyphens) {
        if (text[at] != '-') {
            return std::nullopt;
        }
    }
    std::array<std::uint8_t, 16> bytes {};
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // The cast keeps bytes above 0x7F from becoming negative indexes where char is signed.
        const int high = hexValues[static_cast<unsigned char>(text[byteStarts[n]])];
        const int low = hexValues[static_cast<unsigned char>(text[byteStarts[n] + 1])];
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For example, "7f" gives 7 << 4 | 15 = 127.
        bytes[n] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return Uuid(bytes);
}

Uuid Uuid::random()
{
    std::array<std::uint8_t, 16> bytes {};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // May return fewer bytes than asked or be interrupted by a signal, so the loop asks only
        // for the rest.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
    // The high four bits hold version 4: 0xA7 becomes 0x47, so the third group starts with 4.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits become 10, the standard variant: 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

std::string Uuid::text() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Counted in bytes, two digits each: byte 4 follows eight digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 0x0F];
    }
    return out;
}

} // namespace qb
