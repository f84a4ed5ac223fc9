#pragma once

#include <cstddef>
#include <optional>

#include "controller/BoothStateParts.h"
#include "platform/Trash.h"
#include "platform/Uuid.h"
#include "storage/ProjectStore.h"

namespace qb {

class AudioController;

// Playing, marking and deleting takes of the open project (`store`, nothing until one has opened). Internal to the
// controller.
class TakeActions final {
public:
    TakeActions(
        TakeState state, const std::optional<ProjectStore>& store, AudioController& audio, platform::Trash& trash);
    TakeActions(const TakeActions&) = delete;
    TakeActions& operator=(const TakeActions&) = delete;

    void togglePlayback(const Uuid& takeID);
    void select(const Uuid& takeID);
    void deleteTake(const Uuid& takeID);

private:
    // Where the take stands in the list, when an action on it may go ahead: nothing while locked, before a project
    // has opened, or for a take no longer listed.
    std::optional<std::size_t> actionablePosition(const Uuid& takeID) const;

    TakeState changes_;
    const BoothState& state_;
    const std::optional<ProjectStore>& store_;
    AudioController& audio_;
    platform::Trash& trash_;
};

} // namespace qb
