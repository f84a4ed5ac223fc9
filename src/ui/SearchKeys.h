#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {
class Booth;
}

namespace qb::ui {

// What a search looks at in each block of the controller's script: its number, Russian and English texts
// case-folded into one key, each field after a byte no folded text holds, so that no search matches across two of
// them. Keys are made while the program is idle, and again for a block that changed (its revision tells), all in
// one buffer, with no allocation per block. A block whose key is not made yet is folded for the search at hand into
// a buffer that is reused: a key typed before the idle turns are through costs one fold of each such block and
// nothing else.
class SearchKeys final {
public:
    // Makes the keys that are missing or older than their block, from `first` on and with a budget as many as it
    // allows; answers the position after the last one looked at.
    std::size_t make(const Booth& booth, std::size_t first, std::chrono::milliseconds budget = {});
    // Whether the block at the position holds the needle, a case-folded search text (well-formed UTF-8).
    bool matches(const Booth& booth, std::size_t position, std::string_view needle);
    // Whether the block's key is made and current: a search then reads it instead of folding the block.
    bool current(const Booth& booth, std::size_t position) const;

private:
    struct Entry {
        std::uint64_t revision = 0; // 0: none made
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    // Readies a pass over the whole script: drops the keys of blocks that are gone, and those of blocks that changed
    // when they are most of the buffer, and reserves room for the keys still to be made.
    void startPass(const Booth& booth);

    std::string buffer_;
    std::vector<Entry> entries_;
    std::string scratch_;
};

// Appends the search key of a block's three fields to `out`.
void appendSearchKey(std::string& out, std::string_view number, std::string_view russian, std::string_view english);

} // namespace qb::ui
