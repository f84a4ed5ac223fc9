#include <QThread>

#include <algorithm>

#include "controller/Booth.h"

namespace qb {

void Booth::selectBlock(std::string_view id)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked()) {
        return;
    }
    // The table hands in "" when its selection is cleared; no block has that id, so the selection stays.
    const std::optional<std::size_t> position = script_.blockPosition(id);
    if (!position) {
        return;
    }
    // Copied: an observer of the first assignment may replace the script.
    const BlockLines lines = script_.lines(*position);
    setSelectedBlockID(std::string(id));
    if (std::find(lines.lineKeys.begin(), lines.lineKeys.end(), selectedRecordingKey_) == lines.lineKeys.end()) {
        setSelectedRecordingID(lines.lines.front().id);
    }
    audio_->stopPlayback();
}

void Booth::selectSegment(std::string_view blockID, std::string_view lineID)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked()) {
        return;
    }
    // Copied first: the ids may live in state that an observer of the first assignment replaces.
    std::string block(blockID);
    std::string line(lineID);
    setSelectedBlockID(std::move(block));
    setSelectedRecordingID(std::move(line));
    audio_->stopPlayback();
}

} // namespace qb
