#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controller/BoothStateParts.h"
#include "controller/Panels.h"
#include "model/Models.h"
#include "platform/Trash.h"
#include "storage/ProjectStore.h"

namespace qb {

class AudioController;

// Splitting a block into sentences, its takes removed once the confirmation agrees. Internal to the controller.
class SplitActions final {
public:
    // Asked with the block and the number of its takes before a split removes them; answered later, true = go ahead.
    using Confirm = std::function<void(const ScriptBlock& block, long long takeCount, Panels::Answered answered)>;

    SplitActions(SplitState state, const std::optional<ProjectStore>& store, AudioController& audio,
        platform::Trash& trash, Confirm confirm);
    SplitActions(const SplitActions&) = delete;
    SplitActions& operator=(const SplitActions&) = delete;

    const Confirm& confirm() const { return confirm_; }
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

    void splitIntoSentences(std::string_view blockID);

private:
    // A split worked out and checked, nothing changed yet: the block's position, the script with it split, and the
    // takes of its lines that must go first.
    struct Prepared {
        std::size_t position;
        std::vector<ScriptBlock> script;
        std::vector<Take> blockTakes;
    };

    // Nothing when a guard stops the split or it cannot be made (reported).
    std::optional<Prepared> prepare(std::string_view blockID);
    // The user agreed to remove `asked` from the block in the project at `project`.
    void splitAgreed(const std::filesystem::path& project, const std::string& blockID, const std::vector<Take>& asked);
    // Saves and publishes the split script.
    void apply(Prepared prepared);
    // The block's takes in manifest order.
    std::vector<Take> takesOfBlock(std::size_t position) const;
    // Removes takes from the project before a split; throws only a failed save of the take list.
    void removeTakes(const std::vector<Take>& removed, const ProjectStore& store);

    SplitState changes_;
    const BoothState& state_;
    const std::optional<ProjectStore>& store_;
    AudioController& audio_;
    platform::Trash& trash_;
    Confirm confirm_;
    // Gone with the actions: an answer that comes later is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace qb
