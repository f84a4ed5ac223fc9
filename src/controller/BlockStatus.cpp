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

BlockStatus blockStatus(
    const ScriptBlock& block, const std::vector<Take>& takes, std::string_view selectedRecordingID, bool recording)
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
        if (std::all_of(lines.begin(), lines.end(),
                [&](const VoiceSegment& line) { return hasSelectedTake(takes, line.id); })) {
            return BlockStatus::approved;
        }
        if (std::any_of(
                lines.begin(), lines.end(), [&](const VoiceSegment& line) { return hasTake(takes, line.id); })) {
            return BlockStatus::inProgress;
        }
    }
    // Takes under the block's own id count for a marked block too: they were recorded before it had markers.
    if (hasSelectedTake(takes, block.id)) {
        return BlockStatus::approved;
    }
    if (hasTake(takes, block.id)) {
        return BlockStatus::hasTakes;
    }
    if (block.voiceStatus && !block.voiceStatus->empty()) {
        return BlockStatus::imported(*block.voiceStatus);
    }
    return BlockStatus::notRecorded;
}

} // namespace qb
