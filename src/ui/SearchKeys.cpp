/*
 * Folds a block's three fields into one searchable key, packs the keys into a shared buffer and
 * looks for needles in them. `make` goes through the script from a given position, first tidying
 * the store when it starts at 0, and has `keep` write either the whole key or its differences from
 * the unfolded fields. `matches` reads a current key, through `unpack` if it was kept as
 * differences, and otherwise folds the block on the spot. An entry's revision ties it to its
 * block's text, as differences make sense only over the fields they were taken from. `scratch_` is
 * shared working space that these steps overwrite.
 */
#include "ui/SearchKeys.h"

#include <QElapsedTimer>

#include <algorithm>

#include "controller/Booth.h"
#include "platform/CheckedCaches.h"
#include "platform/Text.h"

namespace qb::ui {

namespace {

// Never a byte of well-formed UTF-8.
constexpr char fieldStart = '\xFF';

} // namespace

void appendSearchKey(std::string& out, std::string_view number, std::string_view russian, std::string_view english)
{
    for (const std::string_view field : {number, russian, english}) {
        out += fieldStart;
        text::appendCaseFoldKey(out, field);
    }
}

void appendSearchFields(std::string& out, std::string_view number, std::string_view russian, std::string_view english)
{
    // The order and the separators must stay those of `appendSearchKey`: `keep` compares the two
    // strings byte by byte, and `unpack` rebuilds one from the other.
    for (const std::string_view field : {number, russian, english}) {
        out += fieldStart;
        out += field;
    }
}

namespace {

// Writes seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC
// 02 (300 & 7F is 2C, 80 is added, and 300 >> 7 is 2).
void putCount(std::string& out, std::size_t count)
{
    while (count >= 0x80) {
        out += static_cast<char>((count & 0x7F) | 0x80);
        count >>= 7;
    }
    out += static_cast<char>(count);
}

// Reads back what `putCount` wrote and leaves `p` after it: AC 02 gives 44 + (2 << 7) = 300. There
// is no end to check against, so `p` must stand at the start of a whole count.
std::size_t takeCount(const char*& p)
{
    std::size_t count = 0;
    for (int shift = 0;; shift += 7) {
        // A plain char may be signed, and a byte with its top bit set would then compare below
        // 0x80 and end the count early.
        const auto byte = static_cast<unsigned char>(*p++);
        count |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) {
            return count;
        }
    }
}

} // namespace

// The new bytes go to the end of `buffer_`; those the entry had before stay there unused until
// `startPass` copies the current keys out.
void SearchKeys::keep(Entry& entry, const ScriptBlock& block)
{
    // The key lies at the start of `scratch_`, the fields unfolded after it.
    const std::size_t keySize = scratch_.size();
    appendSearchFields(scratch_, block.number, block.russian, block.english);
    // The views are taken after the append, which may move the storage they point into.
    const std::string_view key = std::string_view(scratch_).substr(0, keySize);
    const std::string_view fields = std::string_view(scratch_).substr(keySize);
    entry.offset = buffer_.size();
    // Differences can be laid over the fields only if both have the same number of bytes.
    entry.whole = key.size() != fields.size();
    if (!entry.whole) {
        // Runs of the bytes that differ, each as the count of equal bytes before it, its length and its bytes.
        std::size_t at = 0;
        std::size_t last = 0;
        // Stops as soon as the runs take as much room as the key. If "Hi All" after four separator
        // and number bytes folds to "hi all", the runs are 4, 1, "h" and 2, 1, "a": six bytes for
        // ten.
        while (at < key.size() && buffer_.size() - entry.offset < key.size()) {
            if (key[at] == fields[at]) {
                ++at;
                continue;
            }
            const std::size_t start = at;
            while (at < key.size() && key[at] != fields[at]) {
                ++at;
            }
            putCount(buffer_, start - last);
            putCount(buffer_, at - start);
            buffer_.append(key.substr(start, at - start));
            last = at;
        }
        // A key that differs nearly everywhere is smaller kept whole.
        if (at < key.size() || buffer_.size() - entry.offset >= key.size()) {
            // Drops the runs written so far, so that the entry's range holds the key alone.
            buffer_.resize(entry.offset);
            entry.whole = true;
        }
    }
    if (entry.whole) {
        buffer_.append(key);
    }
    entry.size = static_cast<std::uint32_t>(buffer_.size() - entry.offset);
    scratch_.resize(keySize);
}

// The entry must be current and not whole. A key equal to its fields was kept as no runs at all,
// and the loop then leaves the fields as they are.
void SearchKeys::unpack(const Entry& entry, const ScriptBlock& block)
{
    scratch_.clear();
    appendSearchFields(scratch_, block.number, block.russian, block.english);
    const char* p = buffer_.data() + entry.offset;
    const char* const end = p + entry.size;
    std::size_t at = 0;
    while (p != end) {
        // A gap counts from the end of the run before it, so `at` has to move past both the gap
        // and the run.
        at += takeCount(p);
        const std::size_t length = takeCount(p);
        std::copy(p, p + length, scratch_.begin() + static_cast<std::ptrdiff_t>(at));
        p += length;
        at += length;
    }
}

std::size_t SearchKeys::make(const Booth& booth, std::size_t first, std::chrono::milliseconds budget)
{
    const std::vector<ScriptBlock>& blocks = booth.blocks();
    const std::size_t count = blocks.size();
    if (first == 0) {
        startPass(booth);
    }
    if (entries_.size() < first) {
        // Skipped positions get empty entries at revision 0, which a later call fills.
        entries_.resize(first);
    }
    QElapsedTimer spent;
    spent.start();
    std::size_t position = first;
    while (position < count) {
        if (position == entries_.size()) {
            entries_.emplace_back();
        }
        Entry& entry = entries_[position];
        const std::uint64_t revision = booth.blockRevision(position);
        if (entry.revision != revision) {
            const ScriptBlock& block = blocks[position];
            scratch_.clear();
            appendSearchKey(scratch_, block.number, block.russian, block.english);
            keep(entry, block);
            entry.revision = revision;
        }
        ++position;
        // The clock is read every few blocks only.
        if (budget.count() > 0 && position % 64 == 0 && spent.elapsed() >= budget.count()) {
            break;
        }
    }
    return position;
}

void SearchKeys::startPass(const Booth& booth)
{
    const std::size_t count = booth.blocks().size();
    if (entries_.size() > count) {
        entries_.resize(count);
    }
    entries_.reserve(count);
    std::size_t current = 0;
    for (std::size_t position = 0; position < count && position < entries_.size(); ++position) {
        if (entries_[position].revision == booth.blockRevision(position)) {
            current += entries_[position].size;
        }
    }
    // The keys of blocks that changed stay until they are most of the buffer; copying the current ones then costs
    // less than the stale ones did to make. With none current (another project) the buffer is emptied in place.
    if (buffer_.size() - current > current) {
        // With 100 bytes in the buffer and 40 of them current, 60 are stale and it is rewritten;
        // at 50 and 50 it is left alone.
        std::string kept;
        kept.reserve(current);
        for (std::size_t position = 0; position < entries_.size(); ++position) {
            Entry& entry = entries_[position];
            if (current > 0 && entry.revision == booth.blockRevision(position)) {
                const std::size_t offset = kept.size();
                kept.append(buffer_, entry.offset, entry.size);
                entry.offset = offset;
            } else {
                // Back to revision 0, so that the old offset is not used with the new buffer.
                entry = Entry {};
            }
        }
        if (current > 0) {
            buffer_ = std::move(kept);
        } else {
            buffer_.clear();
        }
    }
}

bool SearchKeys::current(const Booth& booth, std::size_t position) const
{
    return position < entries_.size() && entries_[position].revision == booth.blockRevision(position);
}

bool SearchKeys::matches(const Booth& booth, std::size_t position, std::string_view needle)
{
    const ScriptBlock& block = booth.blocks()[position];
    const auto folded = [&] {
        scratch_.clear();
        appendSearchKey(scratch_, block.number, block.russian, block.english);
        return scratch_.find(needle) != std::string::npos;
    };
    if (!current(booth, position)) {
        return folded();
    }
    const Entry& entry = entries_[position];
    bool kept = false;
    if (entry.whole) {
        // Cut to the entry's own range, or a needle could be found in a neighbour's bytes.
        kept = std::string_view(buffer_).substr(entry.offset, entry.size).find(needle) != std::string_view::npos;
    } else {
        unpack(entry, block);
        kept = scratch_.find(needle) != std::string::npos;
    }
    // `kept` is worked out before this, because `folded` writes over `scratch_`.
    QB_CHECK_CACHE("search keys", kept, folded());
    return kept;
}

} // namespace qb::ui
