#include "controller/ScriptIndex.h"

#include "platform/Text.h"

namespace qb {

void ScriptIndex::update(
    const std::vector<ScriptBlock>& before, const std::vector<ScriptBlock>& after, TakeIndex& takes)
{
    std::vector<Block> blocks;
    blocks.reserve(after.size());
    const bool sameShape = before.size() == after.size() && blocks_.size() == before.size();
    for (std::size_t position = 0; position < after.size(); ++position) {
        // Byte for byte: what is worked out of a block (its lines' texts) follows its bytes, not only its meaning.
        if (sameShape && sameBytes(before[position], after[position])) {
            blocks.push_back(std::move(blocks_[position]));
        } else {
            BlockLines lines = BlockLines::of(after[position]);
            takes.number(lines);
            blocks.push_back({std::move(lines), nextRevision_++});
        }
    }
    blocks_ = std::move(blocks);
    numbers_ = &takes;

    blockPositions_.assign(takes.numberCount(), nowhere);
    linePositions_.assign(takes.numberCount(), nowhere);
    for (std::size_t position = 0; position < blocks_.size(); ++position) {
        const BlockLines& lines = blocks_[position].lines;
        const auto at = static_cast<std::uint32_t>(position);
        if (blockPositions_[lines.idNumber] == nowhere) {
            blockPositions_[lines.idNumber] = at;
        }
        for (const std::uint32_t line : lines.lineNumbers) {
            if (linePositions_[line] == nowhere) {
                linePositions_[line] = at;
            }
        }
    }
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
