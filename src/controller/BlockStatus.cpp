#include "controller/BlockStatus.h"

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

namespace {

// The status rules over whatever answers the two questions of a line id: a take list scanned, or its index.
template <typename Takes>
BlockStatus statusOf(const ScriptBlock& block, const Takes& takes, std::string_view selectedRecordingID, bool recording)
{
    // The order of the rules is the meaning: a markup problem hides everything, a running recording hides the
    // takes, and the imported status shows only while no take counts for the block.
    if (block.voiceMarkerIssue()) {
        return BlockStatus::markerError;
    }
    const std::vector<VoiceSegment> lines = block.voiceSegments();
    if (recording && std::any_of(lines.begin(), lines.end(), [&](const VoiceSegment& line) {
            return text::canonicallyEqual(line.id, selectedRecordingID);
        })) {
        return BlockStatus::recording;
    }
    if (isMarkedLineID(lines.front().id)) {
        if (std::all_of(
                lines.begin(), lines.end(), [&](const VoiceSegment& line) { return takes.hasSelectedTake(line.id); })) {
            return BlockStatus::approved;
        }
        if (std::any_of(lines.begin(), lines.end(), [&](const VoiceSegment& line) { return takes.hasTake(line.id); })) {
            return BlockStatus::inProgress;
        }
    }
    // Takes under the block's own id count for a marked block too: they were recorded before it had markers.
    if (takes.hasSelectedTake(block.id)) {
        return BlockStatus::approved;
    }
    if (takes.hasTake(block.id)) {
        return BlockStatus::hasTakes;
    }
    if (block.voiceStatus && !block.voiceStatus->empty()) {
        return BlockStatus::imported(*block.voiceStatus);
    }
    return BlockStatus::notRecorded;
}

struct ScannedTakes {
    const std::vector<Take>& takes;
    bool hasTake(std::string_view lineID) const { return qb::hasTake(takes, lineID); }
    bool hasSelectedTake(std::string_view lineID) const { return qb::hasSelectedTake(takes, lineID); }
};

} // namespace

BlockStatus blockStatus(
    const ScriptBlock& block, const std::vector<Take>& takes, std::string_view selectedRecordingID, bool recording)
{
    return statusOf(block, ScannedTakes {takes}, selectedRecordingID, recording);
}

TakeIndex::TakeIndex(const std::vector<Take>& takes)
{
    lines_.reserve(takes.size());
    for (const Take& take : takes) {
        lines_[text::canonicalKey(take.blockID)] |= take.selected;
    }
}

bool TakeIndex::hasTake(std::string_view lineID) const
{
    return lines_.contains(text::canonicalKey(lineID));
}

bool TakeIndex::hasSelectedTake(std::string_view lineID) const
{
    const auto found = lines_.find(text::canonicalKey(lineID));
    return found != lines_.end() && found->second;
}

BlockStatus blockStatus(
    const ScriptBlock& block, const TakeIndex& takes, std::string_view selectedRecordingID, bool recording)
{
    return statusOf(block, takes, selectedRecordingID, recording);
}

} // namespace qb
