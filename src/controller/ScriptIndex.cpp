#include "controller/ScriptIndex.h"

#include "platform/Text.h"

namespace qb {

namespace {

// Byte for byte: what is worked out of a block (its lines' texts) follows its bytes, not only its meaning.
bool sameBytes(const ScriptBlock& a, const ScriptBlock& b)
{
    return a.id == b.id && a.number == b.number && a.videoRussian == b.videoRussian && a.videoEnglish == b.videoEnglish
        && a.russian == b.russian && a.english == b.english && a.voiceStatus == b.voiceStatus
        && a.voiceNote == b.voiceNote;
}

} // namespace

void ScriptIndex::update(
    const std::vector<ScriptBlock>& before, const std::vector<ScriptBlock>& after, TakeIndex& takes)
{
    std::vector<Block> blocks;
    blocks.reserve(after.size());
    const bool sameShape = before.size() == after.size() && blocks_.size() == before.size();
    for (std::size_t position = 0; position < after.size(); ++position) {
        if (sameShape && sameBytes(before[position], after[position])) {
            blocks.push_back(std::move(blocks_[position]));
        } else {
            BlockLines lines = BlockLines::of(after[position]);
            takes.number(lines);
            blocks.push_back({std::move(lines), nextRevision_++});
        }
    }
    blocks_ = std::move(blocks);

    blockPositions_.clear();
    linePositions_.clear();
    blockPositions_.reserve(blocks_.size());
    linePositions_.reserve(blocks_.size());
    for (std::size_t position = 0; position < blocks_.size(); ++position) {
        const BlockLines& lines = blocks_[position].lines;
        blockPositions_.emplace(lines.idKey, position);
        for (const std::string& key : lines.lineKeys) {
            linePositions_.emplace(key, position);
        }
    }
}

std::optional<std::size_t> ScriptIndex::blockPosition(std::string_view id) const
{
    const auto found = blockPositions_.find(text::canonicalKey(id));
    if (found == blockPositions_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::size_t> ScriptIndex::lineBlockPosition(std::string_view lineID) const
{
    const auto found = linePositions_.find(text::canonicalKey(lineID));
    if (found == linePositions_.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace qb
