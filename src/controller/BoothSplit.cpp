#include <QThread>

#include <algorithm>
#include <unordered_set>

#include "controller/Booth.h"
#include "localization/AppLanguage.h"
#include "model/SentenceSplitter.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace qb {

void Booth::splitIntoSentences(const ScriptBlock& block)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked() || !store_) {
        return;
    }
    const auto found = std::find_if(blocks_.begin(), blocks_.end(),
        [&](const ScriptBlock& stored) { return text::canonicallyEqual(stored.id, block.id); });
    if (found == blocks_.end()) {
        return;
    }
    const auto position = found - blocks_.begin();
    if (block.voiceMarkerIssue()) {
        setMessage(currentStrings().fixMarkupFirst(block.number));
        return;
    }

    std::unordered_set<std::string> lineIDs;
    for (const VoiceSegment& line : block.voiceSegments()) {
        lineIDs.insert(text::canonicalKey(line.id));
    }
    std::vector<Take> blockTakes;
    std::copy_if(takes_.begin(), takes_.end(), std::back_inserter(blockTakes),
        [&](const Take& take) { return lineIDs.contains(text::canonicalKey(take.blockID)); });

    std::unordered_set<std::string> existingLineIDs;
    for (const ScriptBlock& other : blocks_) {
        if (!text::canonicallyEqual(other.id, block.id)) {
            for (VoiceSegment& line : other.voiceSegments()) {
                existingLineIDs.insert(std::move(line.id));
            }
        }
    }

    // The new script is made and checked before any take is touched: a block that cannot be split keeps its takes.
    std::vector<ScriptBlock> script = blocks_;
    try {
        script[static_cast<std::size_t>(position)] = SentenceSplitter::split(block, existingLineIDs);
        ScriptBlock::validate(script);
    } catch (const std::exception& error) {
        report(error);
        return;
    }

    // `block` may be an element of the script, or of a view's copy of it, that the question's modal loop replaces:
    // what is needed of it afterwards is copied first.
    const std::string number = block.number;
    if (!blockTakes.empty()) {
        const ProjectStore store = *store_;
        const std::vector<ScriptBlock> blocksBefore = blocks_;
        const std::vector<Take> takesBefore = takes_;
        // A copy: the question may assign the field while it runs.
        const auto confirm = confirmTakeRemoval;
        if (!confirm || !confirm(block, static_cast<long long>(blockTakes.size()))) {
            return;
        }
        // The question runs a modal loop; should the project have changed meanwhile, the prepared script and the
        // takes counted for removal are stale (a take marked meanwhile would keep its listing and lose its file).
        if (locked() || store_ != store || blocks_ != blocksBefore || takes_ != takesBefore) {
            return;
        }
        try {
            removeTakes(blockTakes, store);
        } catch (const std::exception& error) {
            report(error);
            return;
        }
    }

    try {
        store_->saveBlocks(script);
    } catch (const std::exception& error) {
        report(error);
        return;
    }
    const ScriptBlock split = script[static_cast<std::size_t>(position)];
    const std::vector<VoiceSegment> lines = split.voiceSegments();
    setBlocks(std::move(script));
    setSelectedBlockID(split.id);
    setSelectedRecordingID(lines.front().id);
    setMessage(currentStrings().blockSplit(number, static_cast<long long>(lines.size())));
}

void Booth::removeTakes(const std::vector<Take>& removed, const ProjectStore& store)
{
    audio_->stopPlayback();
    std::vector<Take> remaining;
    std::vector<Take> gone;
    remaining.reserve(takes_.size());
    for (const Take& take : takes_) {
        (std::find(removed.begin(), removed.end(), take) == removed.end() ? remaining : gone).push_back(take);
    }
    store.saveTakes(remaining);
    setTakes(std::move(remaining));

    // Only files of takes that left the list go; the takes are already out of the project, and a file that cannot
    // go to the Trash only stays behind unlisted.
    for (const Take& take : gone) {
        try {
            const std::filesystem::path audioFile = store.audioURL(take);
            if (platform::itemExists(audioFile, platform::FinalLink::follow)) {
                trash().moveToTrash(audioFile);
            }
        } catch (const std::exception&) {
        }
    }
}

} // namespace qb
