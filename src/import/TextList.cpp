/*
 * Keeps texts back to back in one buffer and records where each ends, so a text's start is
 * normally the end of the one before. A text that starts elsewhere gets an extra entry in a side
 * list, which lookup consults first.
 */
#include "import/TextList.h"

#include <algorithm>
#include <limits>
#include <span>
#include <stdexcept>

#include "import/CharacterEscapes.h"

namespace qb {

namespace {

constexpr std::size_t maxOffset = std::numeric_limits<std::uint32_t>::max();

} // namespace

std::string_view TextList::operator[](std::size_t number) const
{
    std::size_t start = number == 0 ? 0 : ends_[number - 1];
    if (!starts_.empty()) {
        // Numbers only grow in add, so the list is sorted. After "ab" and "cd", add(2, 4) stores
        // the pair (2, 2): text 2 then starts at 2 rather than 4 and reads "cd" again.
        const auto found = std::lower_bound(starts_.begin(), starts_.end(), number,
            [](const std::pair<std::uint32_t, std::uint32_t>& entry, std::size_t n) { return entry.first < n; });
        if (found != starts_.end() && found->first == number) {
            start = found->second;
        }
    }
    return std::string_view(bytes_).substr(start, ends_[number] - start);
}

void TextList::push_back(std::string_view text)
{
    dropOpen();
    const std::size_t from = end();
    append(text);
    add(from, end());
}

void TextList::append(std::string_view bytes)
{
    // Subtracting avoids a sum that could wrap; the bound keeps add's 32-bit casts lossless.
    if (bytes.size() > maxOffset - bytes_.size()) {
        throw std::length_error("texts too long");
    }
    bytes_.append(bytes);
}

void TextList::decodeEscapes(std::size_t from)
{
    const std::size_t size = decodeCharacterEscapesInPlace(std::span(bytes_).subspan(from));
    bytes_.resize(from + size);
}

std::string_view TextList::bytes(std::size_t from, std::size_t to) const
{
    return std::string_view(bytes_).substr(from, to - from);
}

std::uint32_t TextList::add(std::size_t from, std::size_t to)
{
    if (ends_.size() >= maxOffset) {
        throw std::length_error("too many texts");
    }
    const auto number = std::uint32_t(ends_.size());
    if (from != lastEnd()) {
        starts_.emplace_back(number, std::uint32_t(from));
    }
    ends_.push_back(std::uint32_t(to));
    return number;
}

} // namespace qb
