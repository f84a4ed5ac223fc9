#include <algorithm>

#include "audio/AudioController.h"
#include "controller/SplitActions.h"
#include "localization/AppLanguage.h"
#include "model/SentenceSplitter.h"
#include "platform/FileSystem.h"

namespace qb {

SplitActions::SplitActions(SplitState state, const std::optional<ProjectStore>& store, AudioController& audio,
    platform::Trash& trash, Confirm confirm)
    : changes_(state)
    , state_(changes_.state())
    , store_(store)
    , audio_(audio)
    , trash_(trash)
    , confirm_(std::move(confirm))
{
}

namespace {

// The line ids of every block but the one to split: the new lines must not take any of them.
std::vector<std::string_view> lineIDsOfOtherBlocks(const ScriptIndex& script, std::size_t blockCount, std::size_t split)
{
    std::vector<std::string_view> lineIDs;
    const std::string& blockKey = script.lines(split).idKey;
    for (std::size_t other = 0; other < blockCount; ++other) {
        if (script.lines(other).idKey != blockKey) {
            for (const VoiceSegment& line : script.lines(other).lines) {
                lineIDs.push_back(line.id);
            }
        }
    }
    return lineIDs;
}

} // namespace

void SplitActions::splitIntoSentences(std::string_view blockID)
{
    if (state_.locked() || !store_) {
        return;
    }
    const std::optional<std::size_t> found = state_.script().blockPosition(blockID);
    if (!found) {
        return;
    }
    const std::size_t position = *found;
    // A copy: the question's modal loop may replace the script, and what is needed of the block outlives it.
    const ScriptBlock block = state_.blocks()[position];
    if (state_.script().lines(position).problem) {
        changes_.setMessage(currentStrings().fixMarkupFirst(block.number));
        return;
    }
    const std::vector<Take> blockTakes = takesOfBlock(position);
    // Views of the index's lines: the script does not change until the new one is made.
    const std::vector<std::string_view> existingLineIDs
        = lineIDsOfOtherBlocks(state_.script(), state_.blocks().size(), position);

    // The new script is made and checked before any take is touched: a block that cannot be split keeps its takes.
    std::vector<ScriptBlock> script = state_.blocks();
    try {
        script[position] = SentenceSplitter::split(block, existingLineIDs);
        ScriptBlock::validate(script);
    } catch (const std::exception& error) {
        changes_.report(error);
        return;
    }

    if (!blockTakes.empty() && !confirmAndRemoveTakes(block, blockTakes)) {
        return;
    }

    try {
        store_->saveBlocks(script);
    } catch (const std::exception& error) {
        changes_.report(error);
        return;
    }
    changes_.setBlocks(std::move(script));
    // The new lines as the index worked them out.
    const BlockLines& lines = state_.script().lines(position);
    changes_.setSelectedBlockID(block.id);
    changes_.setSelectedRecordingID(lines.lines.front().id);
    changes_.setMessage(currentStrings().blockSplit(block.number, static_cast<long long>(lines.lines.size())));
}

std::vector<Take> SplitActions::takesOfBlock(std::size_t position) const
{
    // Those of each of its lines, found through the index, in manifest order; a line id repeated in the block
    // counts once.
    std::vector<std::size_t> takePositions;
    std::vector<std::uint32_t> lines = state_.script().lines(position).lineNumbers;
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (const std::uint32_t line : lines) {
        const std::vector<std::size_t>& positions = state_.takeIndex().positionsOfNumber(line);
        takePositions.insert(takePositions.end(), positions.begin(), positions.end());
    }
    std::sort(takePositions.begin(), takePositions.end());
    std::vector<Take> blockTakes;
    for (const std::size_t at : takePositions) {
        blockTakes.push_back(state_.takes()[at]);
    }
    return blockTakes;
}

bool SplitActions::confirmAndRemoveTakes(const ScriptBlock& block, const std::vector<Take>& blockTakes)
{
    const ProjectStore store = *store_;
    const std::uint64_t changesBefore = state_.projectChanges();
    // A copy: the question's modal loop may assign another one while it runs.
    const Confirm confirm = confirm_;
    if (!confirm) {
        return false;
    }
    {
        const BoothState::Question question = changes_.question();
        if (!confirm(block, static_cast<long long>(blockTakes.size()))) {
            return false;
        }
    }
    // The question runs a modal loop; should the project have changed meanwhile, the prepared script and the
    // takes counted for removal are stale (a take marked meanwhile would keep its listing and lose its file).
    if (state_.locked() || store_ != store || state_.projectChanges() != changesBefore) {
        return false;
    }
    try {
        removeTakes(blockTakes, store);
    } catch (const std::exception& error) {
        changes_.report(error);
        return false;
    }
    return true;
}

void SplitActions::removeTakes(const std::vector<Take>& removed, const ProjectStore& store)
{
    audio_.stopPlayback();
    std::vector<Take> remaining;
    std::vector<Take> gone;
    remaining.reserve(state_.takes().size());
    for (const Take& take : state_.takes()) {
        (std::find(removed.begin(), removed.end(), take) == removed.end() ? remaining : gone).push_back(take);
    }
    // As for a deleted take: a journal of one of them left behind by its save goes while they are still listed.
    store.settleJournal(gone);
    store.saveTakes(remaining);
    changes_.setTakes(std::move(remaining));

    // Only files of takes that left the list go; the takes are already out of the project, and a file that cannot
    // go to the Trash only stays behind unlisted.
    for (const Take& take : gone) {
        try {
            const std::filesystem::path audioFile = store.audioURL(take);
            if (platform::itemExists(audioFile, platform::FinalLink::follow)) {
                trash_.moveToTrash(audioFile);
            }
        } catch (const std::exception&) {
        }
    }
}

} // namespace qb
