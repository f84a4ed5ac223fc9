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

std::size_t SearchKeys::make(const Booth& booth, std::size_t first, std::chrono::milliseconds budget)
{
    const std::vector<ScriptBlock>& blocks = booth.blocks();
    const std::size_t count = blocks.size();
    if (first == 0) {
        startPass(booth);
    }
    if (entries_.size() < first) {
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
            entry.offset = buffer_.size();
            appendSearchKey(buffer_, block.number, block.russian, block.english);
            entry.size = buffer_.size() - entry.offset;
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
    // Memory is reserved, not written, ahead of the keys: each page is first touched when a key is written to it,
    // in the idle turn that makes the key (a page first touched costs about as much as folding it on this
    // program's usual machines).
    const std::size_t count = booth.blocks().size();
    if (entries_.size() > count) {
        entries_.resize(count);
    }
    entries_.reserve(count);
    std::size_t current = 0;
    std::size_t missing = 0;
    for (std::size_t position = 0; position < count; ++position) {
        if (position < entries_.size() && entries_[position].revision == booth.blockRevision(position)) {
            current += entries_[position].size;
        } else {
            const ScriptBlock& block = booth.blocks()[position];
            missing += block.number.size() + block.russian.size() + block.english.size() + 3;
        }
    }
    // The keys of blocks that changed stay until they are most of the buffer; copying the current ones then costs
    // less than the stale ones did to make. With none current (another project) the buffer is emptied in place.
    if (buffer_.size() - current > current) {
        std::string kept;
        if (current > 0) {
            kept.reserve(current + missing + text::caseFoldKeyMargin);
        }
        for (std::size_t position = 0; position < entries_.size(); ++position) {
            Entry& entry = entries_[position];
            if (current > 0 && entry.revision == booth.blockRevision(position)) {
                const std::size_t offset = kept.size();
                kept.append(buffer_, entry.offset, entry.size);
                entry.offset = offset;
            } else {
                entry = Entry {};
            }
        }
        if (current > 0) {
            buffer_ = std::move(kept);
        } else {
            buffer_.clear();
        }
    }
    // Folding mostly keeps a text's length.
    buffer_.reserve(buffer_.size() + missing + text::caseFoldKeyMargin);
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
    const bool kept = std::string_view(buffer_).substr(entry.offset, entry.size).find(needle) != std::string_view::npos;
    QB_CHECK_CACHE("search keys", kept, folded());
    return kept;
}

} // namespace qb::ui
