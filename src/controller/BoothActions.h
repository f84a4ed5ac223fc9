#pragma once

// The controller's actions, each kind handed only the parts of the controller it works on. Internal to the
// controller: the window and the tests reach them through `Booth`.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "controller/BoothState.h"
#include "model/Models.h"
#include "platform/MicrophonePermission.h"
#include "platform/Trash.h"
#include "storage/ProjectStore.h"

namespace qb {

class AudioController;

// Recording a take of a line of the open project (`store`, nothing until one has opened): the microphone's
// permission, the journal, the recorder; then saving or discarding the take.
class RecordingActions final {
public:
    RecordingActions(BoothState& state, const std::optional<ProjectStore>& store, AudioController& audio,
        platform::MicrophonePermission& microphone);

    void record(std::string_view blockID);
    void record(std::string_view blockID, std::string_view lineID);
    void stopRecording();
    void cancelRecording();

private:
    // The steps of a recording start after the call that accepted it has returned: permission, journal, recorder.
    void startRecording(const ProjectStore& store, const Take& take);
    void askForMicrophone(const ProjectStore& store, const Take& take);
    void refuseMicrophone();
    void beginTake(const ProjectStore& store, const Take& take);

    BoothState& state_;
    const std::optional<ProjectStore>& store_;
    AudioController& audio_;
    platform::MicrophonePermission& microphone_;
};

// Choosing the block and the line to record.
class SelectionActions final {
public:
    SelectionActions(BoothState& state, AudioController& audio);

    void selectBlock(std::string_view id);
    void selectSegment(std::string_view blockID, std::string_view lineID);

private:
    BoothState& state_;
    AudioController& audio_;
};

// Playing, marking and deleting takes of the open project (`store`, nothing until one has opened).
class TakeActions final {
public:
    TakeActions(
        BoothState& state, const std::optional<ProjectStore>& store, AudioController& audio, platform::Trash& trash);

    void togglePlayback(const Uuid& takeID);
    void select(const Uuid& takeID);
    void deleteTake(const Uuid& takeID);

private:
    BoothState& state_;
    const std::optional<ProjectStore>& store_;
    AudioController& audio_;
    platform::Trash& trash_;
};

// Splitting a block into sentences, its takes removed once `confirm` agrees.
class SplitActions final {
public:
    using Confirm = std::function<bool(const ScriptBlock& block, long long takeCount)>;

    SplitActions(BoothState& state, const std::optional<ProjectStore>& store, AudioController& audio,
        platform::Trash& trash, const Confirm& confirm);

    void splitIntoSentences(std::string_view blockID);

private:
    // The block's takes in manifest order, and their removal once the user agreed (false: declined, stale or
    // failed, and the split goes no further).
    std::vector<Take> takesOfBlock(std::size_t position) const;
    bool confirmAndRemoveTakes(const ScriptBlock& block, const std::vector<Take>& blockTakes);
    // Removes takes from the project before a split; throws only a failed save of the take list.
    void removeTakes(const std::vector<Take>& removed, const ProjectStore& store);

    BoothState& state_;
    const std::optional<ProjectStore>& store_;
    AudioController& audio_;
    platform::Trash& trash_;
    const Confirm& confirm_;
};

} // namespace qb
