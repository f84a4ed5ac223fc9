#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {
class Booth;
struct ScriptBlock;
} // namespace qb

namespace qb::ui {

// What a search looks at in each block of the controller's script: its number, Russian and English texts
// case-folded into one key, each field after a byte no folded text holds, so that no search matches across two of
// them. Keys are made while the program is idle, and again for a block that changed (its revision tells), all in
// one buffer, with no allocation per block. A key as long as the fields it folds (most are: folding mostly lowers a
// few capitals) is kept as the bytes where it differs from them, and a search lays those over the fields again; any
// other key is kept whole. A block whose key is not made yet is folded for the search at hand into a buffer that is
// reused: a key typed before the idle turns are through costs one fold of each such block and nothing else.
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
        std::uint32_t size = 0;
        bool whole = false; // the key itself, else where it differs from the fields
    };
    // Readies a pass over the whole script: drops the keys of blocks that are gone, and those of blocks that changed
    // when they are most of the buffer.
    void startPass(const Booth& booth);
    // Keeps the key of the block folded into `scratch_`.
    void keep(Entry& entry, const ScriptBlock& block);
    // The key of a block kept as where it differs from its fields, into `scratch_`.
    void unpack(const Entry& entry, const ScriptBlock& block);

    std::string buffer_;
    std::vector<Entry> entries_;
    std::string scratch_;
};

// Appends the search key of a block's three fields to `out`.
void appendSearchKey(std::string& out, std::string_view number, std::string_view russian, std::string_view english);
// Appends the three fields as the key holds them, unfolded.
void appendSearchFields(std::string& out, std::string_view number, std::string_view russian, std::string_view english);

} // namespace qb::ui
