#include <QThread>

#include <algorithm>

#include "audio/AudioController.h"
#include "controller/BoothActions.h"

namespace qb {

SelectionActions::SelectionActions(BoothState& state, AudioController& audio)
    : state_(state)
    , audio_(audio)
{
}

void SelectionActions::selectBlock(std::string_view id)
{
    Q_ASSERT(QThread::currentThread() == state_.thread());
    if (state_.locked()) {
        return;
    }
    // The table hands in "" when its selection is cleared; no block has that id, so the selection stays.
    const std::optional<std::size_t> position = state_.script().blockPosition(id);
    if (!position) {
        return;
    }
    // Copied: an observer of the first assignment may replace the script.
    const BlockLines lines = state_.script().lines(*position);
    state_.setSelectedBlockID(std::string(id));
    if (std::find(lines.lineKeys.begin(), lines.lineKeys.end(), state_.selectedRecordingKey())
        == lines.lineKeys.end()) {
        state_.setSelectedRecordingID(lines.lines.front().id);
    }
    audio_.stopPlayback();
}

void SelectionActions::selectSegment(std::string_view blockID, std::string_view lineID)
{
    Q_ASSERT(QThread::currentThread() == state_.thread());
    if (state_.locked()) {
        return;
    }
    // Copied first: the ids may live in state that an observer of the first assignment replaces.
    std::string block(blockID);
    std::string line(lineID);
    state_.setSelectedBlockID(std::move(block));
    state_.setSelectedRecordingID(std::move(line));
    audio_.stopPlayback();
}

} // namespace qb
