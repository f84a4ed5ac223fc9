/*
 * Changes which block and line are selected and stops playback with each change, unless the state
 * is locked. Choosing a block looks it up in the script index and settles its line; choosing a
 * segment stores both ids as given.
 */
#include "controller/SelectionActions.h"

#include <algorithm>

#include "audio/AudioController.h"

namespace qb {

SelectionActions::SelectionActions(SelectionState state, AudioController& audio)
    : changes_(state)
    , state_(changes_.state())
    , audio_(audio)
{
}

void SelectionActions::selectBlock(std::string_view id)
{
    if (state_.locked()) {
        return;
    }
    // The table hands in "" when its selection is cleared; no block has that id, so the selection stays.
    const std::optional<std::size_t> position = state_.script().blockPosition(id);
    if (!position) {
        return;
    }
    const BlockLines& lines = state_.script().lines(*position);
    changes_.setSelectedBlockID(std::string(id));
    // A selected line that belongs to this block is kept; otherwise the first line is taken, which
    // relies on the block having one.
    if (std::find(lines.lineKeys.begin(), lines.lineKeys.end(), state_.selectedRecordingKey())
        == lines.lineKeys.end()) {
        changes_.setSelectedRecordingID(lines.lines.front().id);
    }
    audio_.stopPlayback();
}

void SelectionActions::selectSegment(std::string_view blockID, std::string_view lineID)
{
    if (state_.locked()) {
        return;
    }
    changes_.setSelectedBlockID(std::string(blockID));
    changes_.setSelectedRecordingID(std::string(lineID));
    audio_.stopPlayback();
}

} // namespace qb
