#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioController.h"
#include "controller/BlockStatus.h"
#include "controller/BoothState.h"
#include "controller/Panels.h"
#include "controller/ScriptIndex.h"
#include "model/Models.h"
#include "platform/MicrophonePermission.h"
#include "platform/SettingsStore.h"
#include "platform/Trash.h"
#include "platform/audio/AudioDevice.h"
#include "storage/ProjectStore.h"

namespace qb {

class ProjectActions;
class RecordingActions;
class SelectionActions;
class SplitActions;
class TakeActions;

// What the controller reaches of the desktop, every one handed in by its maker (the program's entry, or a test's
// fakes): a controller missing one is not made.
struct BoothServices {
    std::shared_ptr<platform::AudioDevice> audioDevice;
    std::shared_ptr<Panels> panels;
    std::shared_ptr<platform::Trash> trash;
    std::shared_ptr<platform::MicrophonePermission> microphone;
    // The sample script's bytes, nothing when the program carries none.
    std::function<std::optional<std::string>()> sampleScript;
};

// The one controller of the process: the open project's observable state (BoothState, whose reads it answers), and
// every action on it. Lives on the main thread; its actions run there, and each reports its failures in `message`
// instead of throwing (only `open` throws, for its callers to report).
//
// Each action, and each step that runs on its own later (a recording's start, an import's result, the recorder or
// the player changing), announces once at its end what it changed: changed(), after every change is stored. The
// audio object's meter ticks are no change of the controller.
class Booth final : public QObject, public BoothState {
    Q_OBJECT

public:
    using ConfirmTakeRemoval
        = std::function<void(const ScriptBlock& block, long long takeCount, Panels::Answered answered)>;

    // `defaults` must outlive the controller. With `loadInitial`, opens the project remembered for `baseRoot`,
    // else the project in `baseRoot` itself, else a new project made from the sample script. Throws
    // std::invalid_argument when a service is missing.
    Booth(std::filesystem::path baseRoot, platform::SettingsStore& defaults, bool loadInitial, BoothServices services);
    ~Booth() override;

    // The data folder: $QUILLMOOR_BOOTH_DATA_DIR when set (even empty), else "Movies/Quillmoor Booth" in the
    // home folder. Creates nothing.
    static std::filesystem::path defaultRoot();

    // Asked with the block and the number of its takes before a split removes them; the answer, true = go ahead,
    // comes later and goes on with the split as an action of its own. By default a warning alert.
    const ConfirmTakeRemoval& confirmTakeRemoval() const;
    void setConfirmTakeRemoval(ConfirmTakeRemoval confirm);

    // The recorder, the player and the level meter, to read and to observe for the meter's ticks; they change
    // only through the actions below.
    const AudioController& audio() const override { return *audio_; }
    // The open project's folder; nothing until one has opened.
    std::optional<std::filesystem::path> projectFolder() const;

    // Opening projects, import, quit.

    // Makes `store`'s folder the open project: lock, load, publish, remember. All or nothing; throws a
    // BoothError while locked, or the lease's or the load's error.
    void open(const ProjectStore& store);
    // Asks for a project folder; once one is chosen, opens it.
    void openProject();
    // Asks for a JSON or XLSX script; once one is chosen, reads it in the background and opens it as a new project.
    void importScenario();
    // The answer to a request to quit: false while an operation runs or a take stays unsaved (then with an alert
    // that says why, left open).
    bool prepareToQuit();

    // Takes and blocks, each named by its id; an id the project does not hold leaves the action without effect.

    // Records the block's first line without a best take (its first line when all have one).
    void record(std::string_view blockID);
    // Records the line of the block.
    void record(std::string_view blockID, std::string_view lineID);
    // Stops the recorder and saves the pending take; afterwards pendingTake is empty exactly when it was saved.
    void stopRecording();
    // Stops the recorder and discards the pending take.
    void cancelRecording();
    void togglePlayback(const Uuid& takeID);
    // Marks the take as the best of its line.
    void select(const Uuid& takeID);
    // Removes the take and moves its audio file to the Trash ("delete" is a keyword).
    void deleteTake(const Uuid& takeID);
    void splitIntoSentences(std::string_view blockID);
    void selectBlock(std::string_view id);
    // Selects the block and the line as given, neither looked up.
    void selectSegment(std::string_view blockID, std::string_view lineID);

signals:
    void changed(const qb::BoothChange& change);

private:
    Q_DISABLE_COPY_MOVE(Booth)
    friend class BoothTestAccess;

    void announce(const BoothChange& change) override;
    void recordingFailed(const std::string& reason);

    std::unique_ptr<AudioController> audio_;
    BoothServices services_;
    // Holds the open project, which the actions after it read: made before them, gone after them. Waits for an
    // import's reader as it goes.
    std::unique_ptr<ProjectActions> project_;
    std::unique_ptr<RecordingActions> recording_;
    std::unique_ptr<SelectionActions> selection_;
    std::unique_ptr<TakeActions> takeActions_;
    std::unique_ptr<SplitActions> split_;
};

} // namespace qb
