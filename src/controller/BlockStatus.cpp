#include "controller/BlockStatus.h"

#include <QHashFunctions>

#include <algorithm>

#include "platform/Text.h"

namespace qb {

namespace {

bool belongsTo(const Take& take, std::string_view lineID)
{
    return text::canonicallyEqual(take.blockID, lineID);
}

} // namespace

bool operator==(const BlockStatus& a, const BlockStatus& b)
{
    return a.case_ == b.case_
        && (a.case_ != BlockStatus::Case::imported || text::canonicallyEqual(a.importedText_, b.importedText_));
}

bool hasTake(const std::vector<Take>& takes, std::string_view lineID)
{
    return std::any_of(takes.begin(), takes.end(), [&](const Take& take) { return belongsTo(take, lineID); });
}

bool hasSelectedTake(const std::vector<Take>& takes, std::string_view lineID)
{
    return std::any_of(
        takes.begin(), takes.end(), [&](const Take& take) { return take.selected && belongsTo(take, lineID); });
}

std::optional<Take> selectedTake(const std::vector<Take>& takes, std::string_view lineID)
{
    const auto found = std::find_if(
        takes.begin(), takes.end(), [&](const Take& take) { return take.selected && belongsTo(take, lineID); });
    if (found == takes.end()) {
        return std::nullopt;
    }
    return *found;
}

std::vector<Take> takesFor(const std::vector<Take>& takes, std::string_view lineID)
{
    std::vector<Take> line;
    std::copy_if(takes.begin(), takes.end(), std::back_inserter(line),
        [&](const Take& take) { return belongsTo(take, lineID); });
    std::stable_sort(line.begin(), line.end(), [](const Take& a, const Take& b) { return a.createdAt < b.createdAt; });
    return line;
}

std::size_t TextKeyHash::operator()(std::string_view key) const noexcept
{
    return qHashBits(key.data(), key.size(), QHashSeed::globalSeed());
}

BlockLines BlockLines::of(const ScriptBlock& block)
{
    BlockLines made;
    made.problem = block.voiceMarkerProblem();
    made.lines = block.voiceSegments();
    made.lineKeys.reserve(made.lines.size());
    for (const VoiceSegment& line : made.lines) {
        made.lineKeys.push_back(text::canonicalKey(line.id));
    }
    made.idKey = text::canonicalKey(block.id);
    made.marked = isMarkedLineID(made.lines.front().id);
    return made;
}

std::optional<std::string> BlockLines::issue() const
{
    if (!problem) {
        return std::nullopt;
    }
    return ScriptBlock::markerProblemMessage(*problem);
}

namespace {

// The status rules over a block's lines and whatever answers the two questions of a canonical line id: a take
// list scanned, or its index.
template <typename Takes>
BlockStatus statusOf(const ScriptBlock& block, const BlockLines& lines, const Takes& takes,
    const std::string& selectedRecordingKey, bool recording)
{
    // The order of the rules is the meaning: a markup problem hides everything, a running recording hides the
    // takes, and the imported status shows only while no take counts for the block.
    if (lines.problem) {
        return BlockStatus::markerError;
    }
    const std::vector<std::string>& keys = lines.lineKeys;
    if (recording && std::find(keys.begin(), keys.end(), selectedRecordingKey) != keys.end()) {
        return BlockStatus::recording;
    }
    if (lines.marked) {
        if (std::all_of(
                keys.begin(), keys.end(), [&](const std::string& key) { return takes.hasSelectedTakeKey(key); })) {
            return BlockStatus::approved;
        }
        if (std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return takes.hasTakeKey(key); })) {
            return BlockStatus::inProgress;
        }
    }
    // Takes under the block's own id count for a marked block too: they were recorded before it had markers.
    if (takes.hasSelectedTakeKey(lines.idKey)) {
        return BlockStatus::approved;
    }
    if (takes.hasTakeKey(lines.idKey)) {
        return BlockStatus::hasTakes;
    }
    if (block.voiceStatus && !block.voiceStatus->empty()) {
        return BlockStatus::imported(*block.voiceStatus);
    }
    return BlockStatus::notRecorded;
}

struct ScannedTakes {
    const std::vector<Take>& takes;
    bool hasTakeKey(const std::string& key) const { return qb::hasTake(takes, key); }
    bool hasSelectedTakeKey(const std::string& key) const { return qb::hasSelectedTake(takes, key); }
};

} // namespace

BlockStatus blockStatus(
    const ScriptBlock& block, const std::vector<Take>& takes, std::string_view selectedRecordingID, bool recording)
{
    return statusOf(
        block, BlockLines::of(block), ScannedTakes {takes}, text::canonicalKey(selectedRecordingID), recording);
}

BlockStatus blockStatus(
    const ScriptBlock& block, const TakeIndex& takes, std::string_view selectedRecordingID, bool recording)
{
    return statusOf(block, BlockLines::of(block), takes, text::canonicalKey(selectedRecordingID), recording);
}

BlockStatus blockStatus(const ScriptBlock& block, const BlockLines& lines, const TakeIndex& takes,
    const std::string& selectedRecordingKey, bool recording)
{
    return statusOf(block, lines, takes, selectedRecordingKey, recording);
}

TakeIndex::TakeIndex(const std::vector<Take>& takes)
{
    lines_.reserve(takes.size());
    for (std::size_t position = 0; position < takes.size(); ++position) {
        Line& line = lines_[text::canonicalKey(takes[position].blockID)];
        line.positions.push_back(position);
        line.selected += takes[position].selected ? 1 : 0;
    }
}

void TakeIndex::appended(const std::vector<Take>& takes)
{
    const Take& take = takes.back();
    Line& line = lines_[text::canonicalKey(take.blockID)];
    line.positions.push_back(takes.size() - 1);
    line.selected += take.selected ? 1 : 0;
}

void TakeIndex::recount(const std::vector<Take>& takes, Line& line)
{
    line.selected = static_cast<std::size_t>(std::count_if(
        line.positions.begin(), line.positions.end(), [&](std::size_t position) { return takes[position].selected; }));
}

void TakeIndex::marksChanged(const std::vector<Take>& takes, std::string_view lineID)
{
    const auto found = lines_.find(text::canonicalKey(lineID));
    if (found != lines_.end()) {
        recount(takes, found->second);
    }
}

void TakeIndex::removed(const std::vector<Take>& takes, std::size_t position, std::string_view lineID)
{
    for (auto& [key, line] : lines_) {
        std::erase(line.positions, position);
        for (std::size_t& at : line.positions) {
            at -= at > position ? 1 : 0;
        }
    }
    const auto found = lines_.find(text::canonicalKey(lineID));
    if (found == lines_.end()) {
        return;
    }
    if (found->second.positions.empty()) {
        lines_.erase(found);
    } else {
        recount(takes, found->second);
    }
}

bool TakeIndex::hasTakeKey(const std::string& key) const
{
    return lines_.contains(key);
}

bool TakeIndex::hasSelectedTakeKey(const std::string& key) const
{
    const auto found = lines_.find(key);
    return found != lines_.end() && found->second.selected > 0;
}

bool TakeIndex::hasTake(std::string_view lineID) const
{
    return hasTakeKey(text::canonicalKey(lineID));
}

bool TakeIndex::hasSelectedTake(std::string_view lineID) const
{
    return hasSelectedTakeKey(text::canonicalKey(lineID));
}

const std::vector<std::size_t>& TakeIndex::positions(std::string_view lineID) const
{
    static const std::vector<std::size_t> none;
    const auto found = lines_.find(text::canonicalKey(lineID));
    return found == lines_.end() ? none : found->second.positions;
}

std::optional<Take> TakeIndex::selectedTake(const std::vector<Take>& takes, std::string_view lineID) const
{
    for (const std::size_t position : positions(lineID)) {
        if (takes[position].selected) {
            return takes[position];
        }
    }
    return std::nullopt;
}

std::vector<Take> TakeIndex::takesFor(const std::vector<Take>& takes, std::string_view lineID) const
{
    std::vector<Take> line;
    for (const std::size_t position : positions(lineID)) {
        line.push_back(takes[position]);
    }
    std::stable_sort(line.begin(), line.end(), [](const Take& a, const Take& b) { return a.createdAt < b.createdAt; });
    return line;
}

bool operator==(const TakeIndex& a, const TakeIndex& b)
{
    return a.lines_ == b.lines_;
}

} // namespace qb
