#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "controller/BoothStateParts.h"
#include "model/Models.h"
#include "platform/Trash.h"
#include "storage/ProjectStore.h"

namespace qb {

class AudioController;

// Splitting a block into sentences, its takes removed once the confirmation agrees. Internal to the controller.
class SplitActions final {
public:
    // Asked with the block and the number of its takes before a split removes them; true = go ahead.
    using Confirm = std::function<bool(const ScriptBlock& block, long long takeCount)>;

    SplitActions(SplitState state, const std::optional<ProjectStore>& store, AudioController& audio,
        platform::Trash& trash, Confirm confirm);
    SplitActions(const SplitActions&) = delete;
    SplitActions& operator=(const SplitActions&) = delete;

    const Confirm& confirm() const { return confirm_; }
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

    void splitIntoSentences(std::string_view blockID);

private:
    // The block's takes in manifest order, and their removal once the user agreed (false: declined, stale or
    // failed, and the split goes no further).
    std::vector<Take> takesOfBlock(std::size_t position) const;
    bool confirmAndRemoveTakes(const ScriptBlock& block, const std::vector<Take>& blockTakes);
    // Removes takes from the project before a split; throws only a failed save of the take list.
    void removeTakes(const std::vector<Take>& removed, const ProjectStore& store);

    SplitState changes_;
    const BoothState& state_;
    const std::optional<ProjectStore>& store_;
    AudioController& audio_;
    platform::Trash& trash_;
    Confirm confirm_;
};

} // namespace qb
