/*
 * Turns one script block of the controller into a plain value for the rest of the cell code. For
 * each line it gathers the takes, picks the one to show with its number, and from recording, takes
 * and voice status decides what the action area offers. Because the result holds its own values
 * and can be compared, two readings of the same block show whether anything changed.
 */
#include "ui/AudioCellState.h"

#include <algorithm>

#include "controller/Booth.h"
#include "model/VoiceStatusWords.h"

namespace qb::ui {

// The order is the priority: recording hides the takes, and takes hide the imported voice status.
// A missing or unknown status ends as the record button.
ActionKind actionKind(bool isRecording, bool hasTakes, const std::optional<std::string>& voiceStatus)
{
    if (isRecording) {
        return ActionKind::strip;
    }
    if (hasTakes) {
        return ActionKind::takeRow;
    }
    const VoiceStatusWord* word = voiceStatus ? findVoiceStatusWord(*voiceStatus) : nullptr;
    switch (word ? word->action : ImportedAction::record) {
    case ImportedAction::onTimeline:
        return ActionKind::onTimeline;
    case ImportedAction::checkInPremiere:
        return ActionKind::checkInPremiere;
    case ImportedAction::record:
        break;
    }
    return ActionKind::recordButton;
}

std::optional<ShownTake> shownTake(const std::vector<Take>& takes, const std::optional<Take>& best)
{
    if (!best && takes.empty()) {
        return std::nullopt;
    }
    // The check above guarantees a first take whenever there is no best one. Number 1 also stays
    // when the best take is not found in the list.
    ShownTake shown {best ? *best : takes.front(), 1};
    const auto found = std::find(takes.begin(), takes.end(), shown.take);
    if (found != takes.end()) {
        // Positions count from 0 and take numbers from 1: a take found at position 2 becomes
        // number 3.
        shown.number = static_cast<int>(found - takes.begin()) + 1;
    }
    return shown;
}

AudioCellState audioCellState(const Booth& booth, std::size_t position)
{
    AudioCellState state;
    const ScriptBlock& block = booth.blocks()[position];
    // The ID and lock are set before the issue is tested, so a cell with an issue carries them
    // too, but has no segments.
    state.blockID = block.id;
    state.locked = booth.locked();
    const BlockLines& lines = booth.blockLines(position);
    if (const std::optional<std::string> issue = lines.issue()) {
        state.issue = QString::fromStdString(*issue);
        return state;
    }
    const std::optional<Uuid>& playingID = booth.playingID();
    for (std::size_t at = 0; at < lines.lines.size(); ++at) {
        const VoiceSegment& segment = lines.lines[at];
        SegmentState line;
        line.selected = booth.isSelectedLine(position, at);
        line.isRecording = booth.isRecording(segment.id);
        line.takes = booth.takes(segment.id);
        line.shown = shownTake(line.takes, booth.selectedTake(segment.id));
        // Needs the shown take from the step before. Playback of another take of this line does
        // not count as playing.
        line.playing = line.shown && playingID && *playingID == line.shown->take.id;
        line.action = actionKind(line.isRecording, !line.takes.empty(), block.voiceStatus);
        line.showLabel = lines.marked;
        line.segment = segment;
        state.segments.push_back(std::move(line));
    }
    return state;
}

} // namespace qb::ui
