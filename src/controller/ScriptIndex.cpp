/*
 * Keeps each block's worked-out lines with a revision, and turns block and line ids into block
 * positions through the numbers a take index gives them. An update carries over the entries of
 * unchanged blocks, numbers the rest, then builds the position tables and the number-to-blocks
 * listing anew. Carried-over entries keep their old numbers, so successive updates need a take
 * index that still gives those keys the same numbers.
 */
#include "controller/ScriptIndex.h"

#include <algorithm>
#include <map>

#include "platform/CheckedCaches.h"

namespace qb {

bool ScriptIndex::update(
    const std::vector<ScriptBlock>& before, const std::vector<ScriptBlock>& after, TakeIndex& takes, ScriptCheck check)
{
    std::vector<Block> blocks;
    blocks.reserve(after.size());
    renewed_.clear();
    // Blocks are compared place by place, so a change in their count renews them all: going from 3
    // blocks to 4 works out all four, even those with equal bytes. The test on blocks_ covers an
    // index not yet made for `before`.
    const bool sameShape = before.size() == after.size() && blocks_.size() == before.size();
    for (std::size_t position = 0; position < after.size(); ++position) {
        // Byte for byte: what is worked out of a block (its lines' texts) follows its bytes, not only its meaning.
        if (sameShape && sameBytes(before[position], after[position])) {
            // Moving out is fine because blocks_ is replaced as a whole after the loop; the
            // revision travels along unchanged.
            blocks.push_back(std::move(blocks_[position]));
        } else {
            BlockLines lines = BlockLines::of(after[position], check);
            takes.number(lines);
            // The counter is not reset between updates, so a block that changes gets a revision no
            // earlier state of it had.
            blocks.push_back({std::move(lines), nextRevision_++});
            renewed_.push_back(position);
        }
    }
    blocks_ = std::move(blocks);
    numbers_ = &takes;

    // Sized only after the loop above, which may have handed out new numbers that index these
    // tables.
    blockPositions_.assign(takes.numberCount(), nowhere);
    linePositions_.assign(takes.numberCount(), nowhere);
    for (std::size_t position = 0; position < blocks_.size(); ++position) {
        const BlockLines& lines = blocks_[position].lines;
        const auto at = static_cast<std::uint32_t>(position);
        // Positions are walked upwards, so with a repeated id the first block keeps the entry.
        if (blockPositions_[lines.idNumber] == nowhere) {
            blockPositions_[lines.idNumber] = at;
        }
        for (const std::uint32_t line : lines.lineNumbers) {
            if (linePositions_[line] == nowhere) {
                linePositions_[line] = at;
            }
        }
    }
    fileCountingBlocks(takes.numberCount());
    QB_CHECK_CACHE("script index", differenceFromScan(after), std::string());
    return sameShape;
}

// A counting sort into one flat array. If block 0 counts for numbers 0 and 1, and block 1 for 1
// and 2, the tallies 0, 1, 2, 1 add up to the starts 0, 1, 3, 4 and counting_ becomes 0, 0, 1, 1:
// number 1 owns slots 1 and 2, holding blocks 0 and 1.
void ScriptIndex::fileCountingBlocks(std::size_t numberCount)
{
    // Each block under its id and each of its lines, once per number even when a line repeats the block's id.
    const auto eachNumber = [](const BlockLines& lines, const auto& use) {
        use(lines.idNumber);
        for (std::size_t line = 0; line < lines.lineNumbers.size(); ++line) {
            const std::uint32_t number = lines.lineNumbers[line];
            // Only earlier lines are searched, so a repeated line counts at its first occurrence.
            // Both passes share this rule; if they differed, a block would be written into another
            // number's slots.
            if (number != lines.idNumber
                && std::find(
                       lines.lineNumbers.begin(), lines.lineNumbers.begin() + static_cast<std::ptrdiff_t>(line), number)
                    == lines.lineNumbers.begin() + static_cast<std::ptrdiff_t>(line)) {
                use(number);
            }
        }
    };
    countingStarts_.assign(numberCount + 1, 0);
    for (const Block& block : blocks_) {
        eachNumber(block.lines, [this](std::uint32_t number) { ++countingStarts_[number + 1]; });
    }
    for (std::size_t number = 0; number < numberCount; ++number) {
        countingStarts_[number + 1] += countingStarts_[number];
    }
    counting_.resize(countingStarts_[numberCount]);
    // Write cursors, advanced in place of countingStarts_, which blocksCounting still needs as it
    // is.
    std::vector<std::uint32_t> filled(countingStarts_.begin(), countingStarts_.end() - 1);
    for (std::size_t position = 0; position < blocks_.size(); ++position) {
        eachNumber(blocks_[position].lines,
            [&](std::uint32_t number) { counting_[filled[number]++] = static_cast<std::uint32_t>(position); });
    }
}

std::string ScriptIndex::differenceFromScan(const std::vector<ScriptBlock>& blocks) const
{
    if (blocks.size() != blocks_.size()) {
        return "the number of blocks";
    }
    std::map<std::string, std::size_t> firstBlocks;
    std::map<std::string, std::size_t> firstLines;
    std::map<std::string, std::vector<std::uint32_t>> counting;
    const auto count = [&](const std::string& key, std::size_t position) {
        std::vector<std::uint32_t>& blocksOfKey = counting[key];
        // Positions arrive in ascending order, so looking at the last entry is enough to enter a
        // block once per key.
        if (blocksOfKey.empty() || blocksOfKey.back() != position) {
            blocksOfKey.push_back(static_cast<std::uint32_t>(position));
        }
    };
    for (std::size_t position = 0; position < blocks.size(); ++position) {
        const ScriptBlock& block = blocks[position];
        const BlockLines& kept = blocks_[position].lines;
        const BlockLines fresh = BlockLines::of(block);
        if (kept.lines != fresh.lines || kept.lineKeys != fresh.lineKeys || kept.idKey != fresh.idKey
            || kept.marked != fresh.marked || kept.fromRussian != fresh.fromRussian
            || kept.otherSide != fresh.otherSide) {
            return "the lines of block " + block.id;
        }
        // A script that passed the check was not looked at for problems, and has none.
        if (kept.problem != fresh.problem) {
            return "the problem of block " + block.id;
        }
        firstBlocks.try_emplace(fresh.idKey, position);
        count(fresh.idKey, position);
        for (const std::string& key : fresh.lineKeys) {
            firstLines.try_emplace(key, position);
            count(key, position);
        }
    }
    for (const auto& [key, position] : firstBlocks) {
        if (blockPosition(key) != position) {
            return "the position of block " + key;
        }
    }
    for (const auto& [key, position] : firstLines) {
        if (lineBlockPosition(key) != position) {
            return "the block of line " + key;
        }
    }
    std::size_t counted = 0;
    for (const auto& [key, positions] : counting) {
        const std::optional<std::uint32_t> number = numbers_->numberOf(key);
        const std::span<const std::uint32_t> kept = number ? blocksCounting(*number) : std::span<const std::uint32_t>();
        if (!std::equal(kept.begin(), kept.end(), positions.begin(), positions.end())) {
            return "the blocks counting " + key;
        }
        counted += positions.size();
    }
    // The loop above sees only keys the blocks have; a leftover entry under some other number
    // shows up in this total.
    if (counting_.size() != counted) {
        return "the number of blocks counting any id";
    }
    return {};
}

// The result is a view into counting_, so it must not be held across an update.
std::span<const std::uint32_t> ScriptIndex::blocksCounting(std::uint32_t number) const
{
    // A number given after the last update belongs to no block.
    if (number + 1 >= countingStarts_.size()) {
        return {};
    }
    return std::span<const std::uint32_t>(counting_).subspan(
        countingStarts_[number], countingStarts_[number + 1] - countingStarts_[number]);
}

std::optional<std::size_t> ScriptIndex::positionOf(
    const std::vector<std::uint32_t>& positions, std::string_view id) const
{
    if (numbers_ == nullptr) {
        return std::nullopt;
    }
    // A key numbered after the last update (a take of a line no block has) is in no block.
    const std::optional<std::uint32_t> number = numbers_->numberOf(id);
    if (!number || *number >= positions.size() || positions[*number] == nowhere) {
        return std::nullopt;
    }
    return positions[*number];
}

std::optional<std::size_t> ScriptIndex::blockPosition(std::string_view id) const
{
    return positionOf(blockPositions_, id);
}

std::optional<std::size_t> ScriptIndex::lineBlockPosition(std::string_view lineID) const
{
    return positionOf(linePositions_, lineID);
}

} // namespace qb
