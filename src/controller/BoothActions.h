#pragma once

// The controller's actions, each kind handed only the parts of the controller it works on. Internal to the
// controller: the window and the tests reach them through `Booth`.

#include <QObject>
#include <QThreadPool>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controller/BoothState.h"
#include "controller/Panels.h"
#include "model/Models.h"
#include "platform/MicrophonePermission.h"
#include "platform/SettingsStore.h"
#include "platform/Trash.h"
#include "storage/ProjectLease.h"
#include "storage/ProjectStore.h"

namespace qb {

class AudioController;
class RecordingActions;

// Opening projects (by the folder chooser, at start-up, after an import) and the quit gate. Owns the open
// project's store and the lease on its folder; the other actions read the store it holds. Projects are made under
// `baseRoot`, and the one opened last is remembered in `defaults` for it.
class ProjectActions final {
public:
    using SampleScript = std::function<std::optional<std::string>()>;

    ProjectActions(BoothState& state, AudioController& audio, std::filesystem::path baseRoot,
        platform::SettingsStore& defaults, Panels& panels, platform::Trash& trash, const SampleScript& sampleScript);
    // Waits for an import's reader, which posts its result here.
    ~ProjectActions();
    ProjectActions(const ProjectActions&) = delete;
    ProjectActions& operator=(const ProjectActions&) = delete;

    // The open project; nothing until one has opened.
    const std::optional<ProjectStore>& store() const { return store_; }

    void open(const ProjectStore& requested);
    void openProject();
    void importScenario();
    bool prepareToQuit(RecordingActions& recording);
    void openInitialProject();

private:
    // The end of an import, back on the main thread: the blocks read, or the reader's error.
    void finishImport(
        const std::filesystem::path& file, const std::vector<ScriptBlock>& blocks, std::exception_ptr error);

    BoothState& state_;
    AudioController& audio_;
    const std::filesystem::path baseRoot_;
    platform::SettingsStore& defaults_;
    Panels& panels_;
    platform::Trash& trash_;
    const SampleScript& sampleScript_;
    std::optional<ProjectStore> store_;
    std::unique_ptr<ProjectLease> lease_;
    // Made on the main thread: the import's result is queued to it, and dropped should it go first.
    QObject mainThread_;
    // The import's background reader.
    QThreadPool readers_;
};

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
    // Where the take stands in the list, when an action on it may go ahead: nothing while locked, before a project
    // has opened, or for a take no longer listed.
    std::optional<std::size_t> actionablePosition(const Uuid& takeID) const;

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
