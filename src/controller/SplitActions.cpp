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

std::optional<SplitActions::Prepared> SplitActions::prepare(std::string_view blockID)
{
    if (state_.locked() || !store_) {
        return std::nullopt;
    }
    const std::optional<std::size_t> found = state_.script().blockPosition(blockID);
    if (!found) {
        return std::nullopt;
    }
    const std::size_t position = *found;
    const ScriptBlock& block = state_.blocks()[position];
    if (state_.script().lines(position).problem) {
        changes_.setMessage(currentStrings().fixMarkupFirst(block.number));
        return std::nullopt;
    }
    // Views of the index's lines: the script does not change until the new one is made.
    const std::vector<std::string_view> existingLineIDs
        = lineIDsOfOtherBlocks(state_.script(), state_.blocks().size(), position);

    // The new script is made and checked before any take is touched: a block that cannot be split keeps its takes.
    Prepared prepared {position, state_.blocks(), takesOfBlock(position)};
    try {
        prepared.script[position] = SentenceSplitter::split(block, existingLineIDs);
        ScriptBlock::validate(prepared.script);
    } catch (const std::exception& error) {
        changes_.report(error);
        return std::nullopt;
    }
    return prepared;
}

void SplitActions::splitIntoSentences(std::string_view blockID)
{
    std::optional<Prepared> prepared = prepare(blockID);
    if (!prepared) {
        return;
    }
    if (prepared->blockTakes.empty()) {
        apply(std::move(*prepared));
        return;
    }
    if (!confirm_) {
        return;
    }
    // The answer comes later, as an action of its own: it finds the project and the block again, and goes ahead
    // only with the very takes the user was asked about.
    const ScriptBlock& block = state_.blocks()[prepared->position];
    const auto takeCount = static_cast<long long>(prepared->blockTakes.size());
    confirm_(block, takeCount,
        [this, alive = std::weak_ptr<bool>(alive_), project = store_->root(), blockID = block.id,
            asked = std::move(prepared->blockTakes)](bool agreed) {
            if (!alive.expired() && agreed) {
                splitAgreed(project, blockID, asked);
            }
        });
}

void SplitActions::splitAgreed(
    const std::filesystem::path& project, const std::string& blockID, const std::vector<Take>& asked)
{
    const BoothState::Action action = changes_.action();
    if (!store_ || store_->root() != project) {
        return;
    }
    std::optional<Prepared> prepared = prepare(blockID);
    // Takes recorded, marked or removed meanwhile are not those the user agreed to remove: a take marked meanwhile
    // would lose its file.
    if (!prepared || prepared->blockTakes != asked) {
        return;
    }
    try {
        removeTakes(prepared->blockTakes, *store_);
    } catch (const std::exception& error) {
        changes_.report(error);
        return;
    }
    apply(std::move(*prepared));
}

void SplitActions::apply(Prepared prepared)
{
    try {
        store_->saveBlocks(prepared.script);
    } catch (const std::exception& error) {
        changes_.report(error);
        return;
    }
    const std::string number = prepared.script[prepared.position].number;
    changes_.setBlocks(std::move(prepared.script));
    // The new lines as the index worked them out.
    const BlockLines& lines = state_.script().lines(prepared.position);
    changes_.setSelectedBlockID(state_.blocks()[prepared.position].id);
    changes_.setSelectedRecordingID(lines.lines.front().id);
    changes_.setMessage(currentStrings().blockSplit(number, static_cast<long long>(lines.lines.size())));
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
