#include <QThread>

#include <algorithm>

#include "controller/Booth.h"
#include "platform/Text.h"

namespace qb {

void Booth::selectBlock(std::string_view id)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked()) {
        return;
    }
    // The table hands in "" when its selection is cleared; no block has that id, so the selection stays.
    const auto found = std::find_if(
        blocks_.begin(), blocks_.end(), [&](const ScriptBlock& block) { return text::canonicallyEqual(block.id, id); });
    if (found == blocks_.end()) {
        return;
    }
    const std::vector<VoiceSegment> lines = found->voiceSegments();
    setSelectedBlockID(std::string(id));
    if (std::none_of(lines.begin(), lines.end(),
            [&](const VoiceSegment& line) { return text::canonicallyEqual(line.id, selectedRecordingID_); })) {
        setSelectedRecordingID(lines.front().id);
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
