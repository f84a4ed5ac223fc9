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

// The one controller of the process: the open project's observable state, and every action on it. Lives on the
// main thread; its actions run there, and each reports its failures in `message` instead of throwing (only `open`
// throws, for its callers to report).
//
// Every published value announces each assignment (also of an equal value) after it is stored: its own signal,
// then changed(). changed() also follows every assignment of the audio object's `recording` and `playingID`.
class Booth final : public QObject {
    Q_OBJECT

public:
    // `defaults` must outlive the controller. With `loadInitial`, opens the project remembered for `baseRoot`,
    // else the project in `baseRoot` itself, else a new project made from the sample script. Throws
    // std::invalid_argument when a service is missing.
    Booth(std::filesystem::path baseRoot, platform::SettingsStore& defaults, bool loadInitial, BoothServices services);
    ~Booth() override;

    // The data folder: $QUILLMOOR_BOOTH_DATA_DIR when set (even empty), else "Movies/Quillmoor Booth" in the
    // home folder. Creates nothing.
    static std::filesystem::path defaultRoot();

    // Published state.
    const std::vector<ScriptBlock>& blocks() const { return state_->blocks(); }
    const std::vector<Take>& takes() const { return state_->takes(); }
    const std::string& selectedBlockID() const { return state_->selectedBlockID(); }
    const std::string& selectedRecordingID() const { return state_->selectedRecordingID(); }
    const std::string& message() const { return state_->message(); }
    bool busy() const { return state_->busy(); }
    const std::optional<Take>& pendingTake() const { return state_->pendingTake(); }
    const std::string& projectName() const { return state_->projectName(); }

    // Asked with the block and the number of its takes before a split removes them; true = go ahead. By default
    // a warning alert.
    std::function<bool(const ScriptBlock& block, long long takeCount)> confirmTakeRemoval;

    AudioController& audio() const { return *audio_; }
    // The open project; nothing until one has opened.
    const std::optional<ProjectStore>& store() const;

    // An operation is under way or a take is pending: every action that changes the project stays out.
    bool locked() const { return state_->locked(); }
    // The first block whose id is selectedBlockID.
    std::optional<ScriptBlock> selectedBlock() const { return state_->selectedBlock(); }

    // Opening projects, import, quit.

    // Makes `store`'s folder the open project: lock, load, publish, remember. All or nothing; throws a
    // BoothError while locked, or the lease's or the load's error.
    void open(const ProjectStore& store);
    // Asks for a project folder and opens it.
    void openProject();
    // Asks for a JSON or XLSX script, reads it in the background and opens it as a new project.
    void importScenario();
    // The answer to a request to quit: false while an operation runs or a take stays unsaved.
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

    // The status of the script's block at `position`.
    BlockStatus status(std::size_t position) const { return state_->status(position); }
    // The script texts of the block at `position` are tinted as still to be recorded.
    bool needsRecording(std::size_t position) const { return qb::needsRecording(status(position)); }
    // The number of the script's blocks that count as voiced, kept current with every change of the blocks, the
    // takes, the selected line and the recorder; voicedCountChanged announces each new value.
    long long voicedCount() const { return state_->voicedCount(); }
    // The line is being recorded: the recorder runs and the line is the selected one.
    bool isRecording(std::string_view lineID) const { return state_->isRecording(lineID); }
    std::optional<Take> selectedTake(std::string_view lineID) const { return state_->selectedTake(lineID); }
    // The line's takes, oldest first.
    std::vector<Take> takes(std::string_view lineID) const { return state_->takes(lineID); }

    // What is derived from the blocks and takes, kept current with them: the views read it instead of working
    // it out again. Positions are those of `blocks()` and `takes()`.
    const BlockLines& blockLines(std::size_t position) const { return state_->script().lines(position); }
    // Changes exactly when the block at the position is replaced by a different one.
    std::uint64_t blockRevision(std::size_t position) const { return state_->script().revision(position); }
    // The first block with the id, and the block holding the line, under canonical equivalence.
    std::optional<std::size_t> blockPosition(std::string_view id) const { return state_->script().blockPosition(id); }
    std::optional<std::size_t> lineBlockPosition(std::string_view lineID) const
    {
        return state_->script().lineBlockPosition(lineID);
    }
    const TakeIndex& takeIndex() const { return state_->takeIndex(); }
    // The blocks that show the line, or the take's line: their cells mark the line selected or being recorded, and
    // show its takes. Empty for a line no block has and a take that is not listed.
    std::span<const std::uint32_t> blocksShowingLine(std::string_view lineID) const
    {
        return state_->blocksShowingLine(lineID);
    }
    std::span<const std::uint32_t> blocksShowingTake(const Uuid& takeID) const
    {
        return state_->blocksShowingTake(takeID);
    }
    // The blocks whose status and lines' takes the last change of the take list touched, while takesChanged is
    // announced; nothing when any block may have changed (another list).
    std::optional<std::span<const std::uint32_t>> blocksOfLastTakeChange() const
    {
        return state_->blocksOfLastTakeChange();
    }

signals:
    void blocksChanged(const std::vector<qb::ScriptBlock>& blocks);
    void takesChanged(const std::vector<qb::Take>& takes);
    void selectedBlockIDChanged(const std::string& selectedBlockID);
    void selectedRecordingIDChanged(const std::string& selectedRecordingID);
    void messageChanged(const std::string& message);
    void busyChanged(bool busy);
    void pendingTakeChanged(const std::optional<qb::Take>& pendingTake);
    void projectNameChanged(const std::string& projectName);
    void voicedCountChanged(long long voicedCount);
    void changed();

private:
    Q_DISABLE_COPY_MOVE(Booth)
    friend class BoothTestAccess;

    void recordingFailed(const std::string& reason);

    std::unique_ptr<AudioController> audio_;
    // Made after the audio object, whose recorder it asks about.
    std::unique_ptr<BoothState> state_;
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
