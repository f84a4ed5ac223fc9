#include "controller/BoothState.h"

#include <utility>

#include "audio/AudioController.h"
#include "localization/AppLanguage.h"
#include "platform/CheckedCaches.h"
#include "platform/Text.h"

namespace qb {

namespace {
// Stores the value, then announces it through its own signal and changed(): on every assignment.
template <typename T, typename Signal> void publish(BoothState& state, T& field, T value, Signal signal)
{
    field = std::move(value);
    emit(state.*signal)(field);
    emit state.changed();
}
} // namespace

BoothState::BoothState(const AudioController& audio, std::string message, std::string projectName)
    : audio_(audio)
    , message_(std::move(message))
    , projectName_(std::move(projectName))
{
}

std::optional<ScriptBlock> BoothState::selectedBlock() const
{
    // The selection is matched under canonical equivalence, so the block it matched must be found the same way.
    const std::optional<std::size_t> position = script_.blockPosition(selectedBlockID_);
    if (!position) {
        return std::nullopt;
    }
    return blocks_[*position];
}

BlockStatus BoothState::status(std::size_t position) const
{
    return blockStatus(
        blocks_[position], script_.lines(position), takeIndex_, selectedRecordingKey_, audio_.recording());
}

bool BoothState::isRecording(std::string_view lineID) const
{
    return audio_.recording() && text::canonicallyEqual(selectedRecordingID_, lineID);
}

std::optional<Take> BoothState::selectedTake(std::string_view lineID) const
{
    return takeIndex_.selectedTake(takes_, lineID);
}

std::vector<Take> BoothState::takes(std::string_view lineID) const
{
    return takeIndex_.takesFor(takes_, lineID);
}

void BoothState::report(const std::exception& error)
{
    setMessage(currentStrings().error(error.what()));
}

void BoothState::setBlocks(std::vector<ScriptBlock> value)
{
    storeBlocks(std::move(value));
    announceBlocks();
}

void BoothState::storeBlocks(std::vector<ScriptBlock> value)
{
    voicedBefore_ = voicedCount_;
    const bool kept = script_.update(blocks_, value, takeIndex_);
    blocks_ = std::move(value);
    ++projectChanges_;
    if (kept) {
        recountVoicedRenewed();
    } else {
        recountVoiced();
    }
}

void BoothState::announceBlocks()
{
    announceVoicedCount(voicedBefore_);
    emit blocksChanged(blocks_);
    emit changed();
}

void BoothState::setTakes(std::vector<Take> value, const TakeChange& change)
{
    const std::size_t before = takes_.size();
    takes_ = std::move(value);
    followTakes(before, change);
}

void BoothState::appendTake(Take take)
{
    takes_.push_back(std::move(take));
    followTakes(takes_.size() - 1, {TakeChange::appended, {}, 0});
}

void BoothState::flipMarks(std::string_view lineID, std::span<const std::size_t> flipped)
{
    for (const std::size_t position : flipped) {
        takes_[position].selected = !takes_[position].selected;
    }
    followTakes(takes_.size(), {TakeChange::marked, std::string(lineID), 0});
}

void BoothState::followTakes(std::size_t before, const TakeChange& change)
{
    const long long voicedBefore = voicedCount_;
    ++projectChanges_;
    lastTakeChangeLine_.reset();
    switch (change.kind) {
    case TakeChange::appended:
        if (takes_.size() == before + 1) {
            takeIndex_.appended(takes_);
            recountVoiced(takes_.back().blockID);
            lastTakeChangeLine_ = takes_.back().blockID;
            break;
        }
        takeIndex_.rebuild(takes_);
        recountVoiced();
        break;
    case TakeChange::marked:
        takeIndex_.marksChanged(takes_, change.lineID);
        recountVoiced(change.lineID);
        lastTakeChangeLine_ = change.lineID;
        break;
    case TakeChange::removed:
        takeIndex_.removed(takes_, change.position, change.lineID);
        recountVoiced(change.lineID);
        lastTakeChangeLine_ = change.lineID;
        break;
    case TakeChange::replaced:
        // Rebuilt rather than made anew: the blocks' lines keep the numbers it gave them.
        takeIndex_.rebuild(takes_);
        recountVoiced();
        break;
    }
    announceVoicedCount(voicedBefore);
    emit takesChanged(takes_);
    emit changed();
}

void BoothState::setProject(std::vector<ScriptBlock> blocks, std::vector<Take> takes)
{
    const long long voicedBefore = voicedCount_;
    takes_ = std::move(takes);
    takeIndex_.rebuild(takes_);
    lastTakeChangeLine_.reset();
    script_.update(blocks_, blocks, takeIndex_, ScriptCheck::passed);
    blocks_ = std::move(blocks);
    projectChanges_ += 2;
    recountVoiced();
    announceVoicedCount(voicedBefore);
    emit blocksChanged(blocks_);
    emit changed();
    emit takesChanged(takes_);
    emit changed();
}

std::optional<std::span<const std::uint32_t>> BoothState::blocksOfLastTakeChange() const
{
    if (!lastTakeChangeLine_) {
        return std::nullopt;
    }
    // The same blocks whose voiced count the change was counted again for.
    return blocksShowingLine(*lastTakeChangeLine_);
}

std::span<const std::uint32_t> BoothState::blocksShowingLine(std::string_view lineID) const
{
    const std::optional<std::uint32_t> number = takeIndex_.numberOf(lineID);
    return number ? script_.blocksCounting(*number) : std::span<const std::uint32_t>();
}

std::span<const std::uint32_t> BoothState::blocksShowingTake(const Uuid& takeID) const
{
    const std::optional<std::size_t> position = takeIndex_.position(takeID);
    return position ? blocksShowingLine(takes_[*position].blockID) : std::span<const std::uint32_t>();
}

void BoothState::setSelectedBlockID(std::string value)
{
    publish(*this, selectedBlockID_, std::move(value), &BoothState::selectedBlockIDChanged);
}

void BoothState::setSelectedRecordingID(std::string value)
{
    const long long voicedBefore = voicedCount_;
    const std::string before = std::exchange(selectedRecordingID_, std::move(value));
    selectedRecordingKey_ = text::canonicalKey(selectedRecordingID_);
    // While the recorder runs, the block of the line it leaves and that of the line it takes change status.
    recountVoiced(before);
    recountVoiced(selectedRecordingID_);
    announceVoicedCount(voicedBefore);
    emit selectedRecordingIDChanged(selectedRecordingID_);
    emit changed();
}

void BoothState::recorderChanged()
{
    const long long before = voicedCount_;
    recountVoiced(selectedRecordingID_);
    announceVoicedCount(before);
    emit changed();
}

void BoothState::recountVoiced()
{
    voiced_.assign(blocks_.size(), false);
    voicedCount_ = 0;
    for (std::size_t position = 0; position < blocks_.size(); ++position) {
        recountVoiced(position);
    }
}

void BoothState::recountVoicedRenewed()
{
    for (const std::size_t position : script_.renewed()) {
        recountVoiced(position);
    }
}

void BoothState::recountVoiced(std::string_view lineID)
{
    for (const std::uint32_t position : blocksShowingLine(lineID)) {
        recountVoiced(position);
    }
}

void BoothState::recountVoiced(std::size_t position)
{
    const bool voiced = countsAsVoiced(status(position));
    if (voiced_[position] != voiced) {
        voiced_[position] = voiced;
        voicedCount_ += voiced ? 1 : -1;
    }
}

long long BoothState::scannedVoicedCount() const
{
    const TakeIndex takes(takes_);
    long long voiced = 0;
    for (const ScriptBlock& block : blocks_) {
        voiced += countsAsVoiced(
                      blockStatus(block, BlockLines::of(block), takes, selectedRecordingKey_, audio_.recording()))
            ? 1
            : 0;
    }
    return voiced;
}

void BoothState::announceVoicedCount(long long before)
{
    QB_CHECK_CACHE("voiced count", voicedCount_, scannedVoicedCount());
    if (voicedCount_ != before) {
        emit voicedCountChanged(voicedCount_);
    }
}

void BoothState::setMessage(std::string value)
{
    publish(*this, message_, std::move(value), &BoothState::messageChanged);
}

void BoothState::setBusy(bool value)
{
    publish(*this, busy_, value, &BoothState::busyChanged);
}

void BoothState::setPendingTake(std::optional<Take> value)
{
    publish(*this, pendingTake_, std::move(value), &BoothState::pendingTakeChanged);
}

void BoothState::setProjectName(std::string value)
{
    publish(*this, projectName_, std::move(value), &BoothState::projectNameChanged);
}

} // namespace qb
