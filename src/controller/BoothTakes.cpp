#include <QThread>

#include <algorithm>

#include "controller/BlockStatus.h"
#include "controller/Booth.h"
#include "localization/AppLanguage.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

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
    std::vector<Take> marked = takes_;
    for (Take& other : marked) {
        if (text::canonicallyEqual(other.blockID, lineID)) {
            other.selected = other.id == take.id;
        }
    }
    try {
        store_->saveTakes(marked);
    } catch (const std::exception& error) {
        report(error);
        return;
    }
    setTakes(std::move(marked));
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
    audio_->stopPlayback();

    std::vector<Take> remaining;
    remaining.reserve(takes_.size());
    std::copy_if(takes_.begin(), takes_.end(), std::back_inserter(remaining),
        [&](const Take& other) { return other.id != deleted.id; });
    // A line that keeps takes keeps a best take: the first one listed when none is marked.
    const auto ofLine = [&](const Take& other) { return text::canonicallyEqual(other.blockID, deleted.blockID); };
    if (std::none_of(
            remaining.begin(), remaining.end(), [&](const Take& other) { return other.selected && ofLine(other); })) {
        const auto first = std::find_if(remaining.begin(), remaining.end(), ofLine);
        if (first != remaining.end()) {
            first->selected = true;
        }
    }

    std::filesystem::path audioFile;
    try {
        audioFile = store_->audioURL(deleted);
        store_->saveTakes(remaining);
    } catch (const std::exception& error) {
        report(error);
        return;
    }
    // The manifest no longer lists the take before its file leaves: a failed move leaves an unlisted file behind,
    // never a listed take without its audio.
    setTakes(std::move(remaining));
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
    return blockStatus(block, takes_, selectedRecordingID_, audio_->recording());
}

bool Booth::hasTake(std::string_view lineID) const
{
    return qb::hasTake(takes_, lineID);
}

bool Booth::hasSelectedTake(std::string_view lineID) const
{
    return qb::hasSelectedTake(takes_, lineID);
}

std::optional<Take> Booth::selectedTake(std::string_view lineID) const
{
    return qb::selectedTake(takes_, lineID);
}

std::vector<Take> Booth::takes(std::string_view lineID) const
{
    return takesFor(takes_, lineID);
}

} // namespace qb
