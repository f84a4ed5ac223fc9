#include "controller/BlockStatus.h"

#include <algorithm>

#include "model/VoiceStatusWords.h"
#include "platform/Text.h"

namespace qb {

bool operator==(const BlockStatus& a, const BlockStatus& b)
{
    return a.case_ == b.case_
        && (a.case_ != BlockStatus::Case::imported || text::canonicallyEqual(a.importedText_, b.importedText_));
}

bool countsAsVoiced(const BlockStatus& status)
{
    if (status.kind() == BlockStatus::Case::imported) {
        const VoiceStatusWord* word = findVoiceStatusWord(status.importedText());
        return word && word->countsAsVoiced;
    }
    return status == BlockStatus::approved;
}

bool needsRecording(const BlockStatus& status)
{
    if (status.kind() == BlockStatus::Case::imported) {
        const VoiceStatusWord* word = findVoiceStatusWord(status.importedText());
        return word && word->needsRecording;
    }
    return status == BlockStatus::notRecorded;
}

namespace {

// The status rules over a block's lines and whatever answers the two questions of each of its lines (by their
// place, `lines.lineKeys.size()` standing for the block's own id): the index asked by key or by number.
template <typename Answers>
BlockStatus statusOf(const ScriptBlock& block, const BlockLines& lines, const Answers& answers,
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
    const std::size_t count = keys.size();
    if (lines.marked) {
        bool all = true;
        bool any = false;
        for (std::size_t line = 0; line < count && all; ++line) {
            all = answers.hasSelectedTake(line);
        }
        if (all) {
            return BlockStatus::approved;
        }
        for (std::size_t line = 0; line < count && !any; ++line) {
            any = answers.hasTake(line);
        }
        if (any) {
            return BlockStatus::inProgress;
        }
    }
    // Takes under the block's own id count for a marked block too: they were recorded before it had markers.
    if (answers.hasSelectedTake(count)) {
        return BlockStatus::approved;
    }
    if (answers.hasTake(count)) {
        return BlockStatus::hasTakes;
    }
    if (block.voiceStatus && !block.voiceStatus->empty()) {
        return BlockStatus::imported(*block.voiceStatus);
    }
    return BlockStatus::notRecorded;
}

// Answers by the lines' canonical keys.
struct KeyedAnswers {
    const BlockLines& lines;
    const TakeIndex& takes;
    const std::string& key(std::size_t line) const
    {
        return line < lines.lineKeys.size() ? lines.lineKeys[line] : lines.idKey;
    }
    bool hasTake(std::size_t line) const { return takes.hasTakeKey(key(line)); }
    bool hasSelectedTake(std::size_t line) const { return takes.hasSelectedTakeKey(key(line)); }
};

// Answers by the numbers the index gave the lines.
struct NumberedAnswers {
    const BlockLines& lines;
    const TakeIndex& takes;
    std::uint32_t number(std::size_t line) const
    {
        return line < lines.lineNumbers.size() ? lines.lineNumbers[line] : lines.idNumber;
    }
    bool hasTake(std::size_t line) const { return takes.hasTakeNumber(number(line)); }
    bool hasSelectedTake(std::size_t line) const { return takes.hasSelectedTakeNumber(number(line)); }
};

} // namespace

BlockStatus blockStatus(const ScriptBlock& block, const BlockLines& lines, const TakeIndex& takes,
    const std::string& selectedRecordingKey, bool recording)
{
    if (lines.lineNumbers.empty() || lines.lineNumbers.size() != lines.lineKeys.size()) {
        return statusOf(block, lines, KeyedAnswers {lines, takes}, selectedRecordingKey, recording);
    }
    return statusOf(block, lines, NumberedAnswers {lines, takes}, selectedRecordingKey, recording);
}

} // namespace qb
