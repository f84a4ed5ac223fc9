#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

// Many texts in one buffer, each found by its number: a workbook part can name millions of them, and a
// string of its own apiece would cost many times the part. Numbers, offsets and sizes fit 32 bits, since
// a part is bounded at 16 MiB and its entities may at most double it.
//
// Texts are written in place: bytes are appended after the last text, while they are "open", and then
// become the next text or are dropped.
class TextList final {
public:
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t number) const;

    // Adds `text` whole.
    void push_back(std::string_view text);

    // The end of the bytes written.
    std::size_t end() const { return bytes_.size(); }

    // Makes room for this many bytes and texts in all; only what is written costs memory.
    void reserve(std::size_t bytes, std::size_t texts)
    {
        bytes_.reserve(bytes);
        ends_.reserve(texts);
    }
    void append(std::string_view bytes);
    // Decodes the workbook character escapes of the bytes from `from` on, in place.
    void decodeEscapes(std::size_t from);
    // The bytes from `from` to `to`, which need not be a text.
    std::string_view bytes(std::size_t from, std::size_t to) const;
    // Drops the open bytes.
    void dropOpen() { bytes_.resize(lastEnd()); }
    // Makes the bytes from `from` to `to` the next text and gives its number. `to` may not lie before the last
    // text's end; `from` may, when a text repeats the end of the ones before it.
    std::uint32_t add(std::size_t from, std::size_t to);

private:
    std::size_t lastEnd() const { return ends_.empty() ? 0 : ends_.back(); }

    std::string bytes_;
    std::vector<std::uint32_t> ends_;
    // Number and start of each text that does not begin where the one before it ends, by number.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> starts_;
};

} // namespace qb
