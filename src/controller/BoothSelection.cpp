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

void Booth::selectSegment(const ScriptBlock& block, const VoiceSegment& segment)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked()) {
        return;
    }
    // Copied first: an observer of the first assignment may replace the list `segment` belongs to.
    std::string lineID = segment.id;
    setSelectedBlockID(block.id);
    setSelectedRecordingID(std::move(lineID));
    audio_->stopPlayback();
}

} // namespace qb
