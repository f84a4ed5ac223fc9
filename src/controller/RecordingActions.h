#pragma once

#include <QObject>

#include <optional>
#include <string_view>

#include "controller/BoothStateParts.h"
#include "model/Models.h"
#include "platform/MicrophonePermission.h"
#include "storage/ProjectStore.h"

namespace qb {

class AudioController;

// Recording a take of a line of the open project (`store`, nothing until one has opened): the microphone's
// permission, the journal, the recorder; then saving or discarding the take. Internal to the controller.
class RecordingActions final {
public:
    RecordingActions(RecordingState state, const std::optional<ProjectStore>& store, AudioController& audio,
        platform::MicrophonePermission& microphone);
    RecordingActions(const RecordingActions&) = delete;
    RecordingActions& operator=(const RecordingActions&) = delete;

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

    RecordingState changes_;
    const BoothState& state_;
    const std::optional<ProjectStore>& store_;
    AudioController& audio_;
    platform::MicrophonePermission& microphone_;
    // Made on the main thread: the steps of a start are queued to it, and dropped once it has gone.
    QObject mainThread_;
};

} // namespace qb
