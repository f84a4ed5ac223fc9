#include <QThread>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "controller/BlockStatus.h"
#include "controller/Booth.h"
#include "localization/AppLanguage.h"
#include "platform/FileSystem.h"

namespace qb {

namespace {

// The listed take with the id of `take`; a value handed in may be older than the list.
std::vector<Take>::const_iterator listed(const std::vector<Take>& takes, const Take& take)
{
    return std::find_if(takes.begin(), takes.end(), [&](const Take& other) { return other.id == take.id; });
}

} // namespace

void Booth::togglePlayback(const Take& take)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked() || !store_) {
        return;
    }
    // A copy: the player reads the take after announcing that the previous one stopped, and an observer of that
    // may replace the list `take` belongs to.
    const Take played = take;
    try {
        audio_->togglePlayback(played, store_->audioURL(played));
    } catch (const std::exception& error) {
        report(error);
    }
}

void Booth::select(const Take& take)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked() || !store_) {
        return;
    }
    // A take that is no longer listed would leave its line without a best take while saying one was chosen.
    const auto chosen = listed(takes_, take);
    if (chosen == takes_.end()) {
        return;
    }
    const std::string lineID = chosen->blockID;
    const Uuid chosenID = chosen->id;
    // The marks change in the list itself and are put back if the save fails: copying a long list would cost
    // more than the save's own work. Nothing is published in between.
    std::vector<Take> marked = std::move(takes_);
    std::vector<std::pair<std::size_t, bool>> before;
    for (const std::size_t position : takeIndex_.positions(lineID)) {
        before.emplace_back(position, marked[position].selected);
        marked[position].selected = marked[position].id == chosenID;
    }
    try {
        store_->saveTakes(marked);
    } catch (const std::exception& error) {
        for (const auto& [position, selected] : before) {
            marked[position].selected = selected;
        }
        takes_ = std::move(marked);
        report(error);
        return;
    }
    setTakes(std::move(marked), {TakeChange::marked, lineID, 0});
    setMessage(currentStrings().bestTakeSelected.str());
}

void Booth::deleteTake(const Take& take)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked() || !store_) {
        return;
    }
    const auto found = listed(takes_, take);
    if (found == takes_.end()) {
        return;
    }
    // The line and the file come from the listed take, so a stale value cannot send another take's file away.
    const Take deleted = *found;
    const auto deletedPosition = static_cast<std::size_t>(found - takes_.begin());
    audio_->stopPlayback();

    std::vector<Take> remaining;
    remaining.reserve(takes_.size());
    std::copy_if(takes_.begin(), takes_.end(), std::back_inserter(remaining),
        [&](const Take& other) { return other.id != deleted.id; });
    // A line that keeps takes keeps a best take: the first one listed when none is marked. The line's takes are
    // found through the index, at their places in the remaining list.
    std::vector<std::size_t> line;
    for (const std::size_t position : takeIndex_.positions(deleted.blockID)) {
        if (takes_[position].id != deleted.id) {
            line.push_back(position - (position > deletedPosition ? 1 : 0));
        }
    }
    if (!line.empty()
        && std::none_of(line.begin(), line.end(), [&](std::size_t position) { return remaining[position].selected; })) {
        remaining[line.front()].selected = true;
    }

    std::filesystem::path audioFile;
    try {
        audioFile = store_->audioURL(deleted);
        // A journal of the take left behind by its save goes first: while the take is listed it is stale, and
        // should the removal fail nothing has changed yet.
        store_->settleJournal({deleted});
        store_->saveTakes(remaining);
    } catch (const std::exception& error) {
        report(error);
        return;
    }
    // The manifest no longer lists the take before its file leaves: a failed move leaves an unlisted file behind,
    // never a listed take without its audio.
    setTakes(std::move(remaining), {TakeChange::removed, deleted.blockID, deletedPosition});
    try {
        if (platform::itemExists(audioFile, platform::FinalLink::follow)) {
            trash().moveToTrash(audioFile);
        }
    } catch (const std::exception& error) {
        report(error);
        return;
    }
    setMessage(currentStrings().takeMovedToTrash.str());
}

BlockStatus Booth::status(const ScriptBlock& block) const
{
    // A block of the script has its lines worked out already; any other value is examined as it is.
    if (const std::optional<std::size_t> position = positionOf(block)) {
        return status(*position);
    }
    return blockStatus(block, BlockLines::of(block), takeIndex_, selectedRecordingKey_, audio_->recording());
}

std::optional<std::size_t> Booth::positionOf(const ScriptBlock& block) const
{
    const ScriptBlock* const first = blocks_.data();
    if (std::less_equal<const ScriptBlock*>()(first, &block)
        && std::less<const ScriptBlock*>()(&block, first + blocks_.size())) {
        return static_cast<std::size_t>(&block - first);
    }
    return std::nullopt;
}

BlockStatus Booth::status(std::size_t position) const
{
    return blockStatus(
        blocks_[position], script_.lines(position), takeIndex_, selectedRecordingKey_, audio_->recording());
}

long long Booth::voicedCount() const
{
    long long count = 0;
    for (std::size_t position = 0; position < blocks_.size(); ++position) {
        count += countsAsVoiced(status(position)) ? 1 : 0;
    }
    return count;
}

std::optional<Take> Booth::selectedTake(std::string_view lineID) const
{
    return takeIndex_.selectedTake(takes_, lineID);
}

std::vector<Take> Booth::takes(std::string_view lineID) const
{
    return takeIndex_.takesFor(takes_, lineID);
}

} // namespace qb
