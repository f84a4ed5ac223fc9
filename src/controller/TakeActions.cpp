#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "audio/AudioController.h"
#include "controller/TakeActions.h"
#include "localization/AppLanguage.h"
#include "platform/FileSystem.h"

namespace qb {

TakeActions::TakeActions(
    TakeState state, const std::optional<ProjectStore>& store, AudioController& audio, platform::Trash& trash)
    : changes_(state)
    , state_(changes_.state())
    , store_(store)
    , audio_(audio)
    , trash_(trash)
{
}

std::optional<std::size_t> TakeActions::actionablePosition(const Uuid& takeID) const
{
    if (state_.locked() || !store_) {
        return std::nullopt;
    }
    return state_.takeIndex().position(takeID);
}

void TakeActions::togglePlayback(const Uuid& takeID)
{
    const std::optional<std::size_t> position = actionablePosition(takeID);
    if (!position) {
        return;
    }
    const Take& played = state_.takes()[*position];
    try {
        audio_.togglePlayback(played, store_->audioURL(played));
    } catch (const std::exception& error) {
        changes_.report(error);
    }
}

void TakeActions::select(const Uuid& takeID)
{
    // A take that is no longer listed would leave its line without a best take while saying one was chosen.
    const std::optional<std::size_t> chosen = actionablePosition(takeID);
    if (!chosen) {
        return;
    }
    const std::string& lineID = state_.takes()[*chosen].blockID;
    // The marks that change are written over the list as it is and changed in it once saved: copying a long list
    // would cost more than the save's own work.
    std::vector<std::size_t> flipped;
    for (const std::size_t position : state_.takeIndex().positions(lineID)) {
        const Take& take = state_.takes()[position];
        if (take.selected != (take.id == takeID)) {
            flipped.push_back(position);
        }
    }
    try {
        store_->saveTakes(state_.takes(), {flipped});
    } catch (const std::exception& error) {
        changes_.report(error);
        return;
    }
    changes_.flipMarks(lineID, flipped);
    changes_.setMessage(currentStrings().bestTakeSelected.str());
}

void TakeActions::deleteTake(const Uuid& takeID)
{
    const std::optional<std::size_t> found = actionablePosition(takeID);
    if (!found) {
        return;
    }
    const Take deleted = state_.takes()[*found];
    const std::size_t deletedPosition = *found;
    audio_.stopPlayback();

    std::vector<Take> remaining;
    remaining.reserve(state_.takes().size());
    std::copy_if(state_.takes().begin(), state_.takes().end(), std::back_inserter(remaining),
        [&](const Take& other) { return other.id != deleted.id; });
    // A line that keeps takes keeps a best take: the first one listed when none is marked. The line's takes are
    // found through the index, at their places in the remaining list.
    std::vector<std::size_t> line;
    for (const std::size_t position : state_.takeIndex().positions(deleted.blockID)) {
        if (state_.takes()[position].id != deleted.id) {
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
        changes_.report(error);
        return;
    }
    // The manifest no longer lists the take before its file leaves: a failed move leaves an unlisted file behind,
    // never a listed take without its audio.
    changes_.setTakesRemoved(std::move(remaining), deleted.blockID, deletedPosition);
    try {
        if (platform::itemExists(audioFile, platform::FinalLink::follow)) {
            trash_.moveToTrash(audioFile);
        }
    } catch (const std::exception& error) {
        changes_.report(error);
        return;
    }
    changes_.setMessage(currentStrings().takeMovedToTrash.str());
}

} // namespace qb
