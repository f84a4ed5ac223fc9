#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controller/BlockStatus.h"
#include "controller/BoothChange.h"
#include "controller/ScriptIndex.h"
#include "controller/TakeIndex.h"
#include "model/Models.h"

namespace qb {

class AudioController;

// How a new take list differs from the published one, so the take index follows it without being made again.
struct TakeChange {
    // appended: one take joined the end of the list.
    enum Kind { replaced, appended, marked, removed } kind = replaced;
    std::string_view lineID; // marked, removed: the line whose takes changed
    std::size_t position = 0; // removed: where the take stood
};

// The controller's published state and what is derived from it, kept current together: each block's lines, the
// take index, the voiced count. Everything reads it; only the parts of it handed to the actions (BoothStateParts.h)
// change it. What an action changed is gathered as it goes and announced once, when the outermost action ends, so
// no observer runs in the middle of one.
class BoothState {
public:
    // One action from its first change to its end; the outermost one announces what they all changed.
    class Action final {
    public:
        explicit Action(BoothState& state);
        ~Action();
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

    private:
        BoothState& state_;
    };

    BoothState(const BoothState&) = delete;
    BoothState& operator=(const BoothState&) = delete;

    // Published state.
    const std::vector<ScriptBlock>& blocks() const { return blocks_; }
    const std::vector<Take>& takes() const { return takes_; }
    const std::string& selectedBlockID() const { return selectedBlockID_; }
    const std::string& selectedRecordingID() const { return selectedRecordingID_; }
    const std::string& message() const { return message_; }
    bool busy() const { return busy_; }
    const std::optional<Take>& pendingTake() const { return pendingTake_; }
    const std::string& projectName() const { return projectName_; }
    // An operation is under way or a take is pending: every action that changes the project stays out.
    bool locked() const { return busy_ || pendingTake_.has_value(); }
    // The first block whose id is selectedBlockID.
    std::optional<ScriptBlock> selectedBlock() const;

    // Derived state, kept current with its sources: the views read it instead of working it out again. Positions
    // are those of `blocks()` and `takes()`.
    const ScriptIndex& script() const { return script_; }
    const TakeIndex& takeIndex() const { return takeIndex_; }
    const BlockLines& blockLines(std::size_t position) const { return script_.lines(position); }
    // Changes exactly when the block at the position is replaced by a different one.
    std::uint64_t blockRevision(std::size_t position) const { return script_.revision(position); }
    // The first block with the id, and the block holding the line, under canonical equivalence.
    std::optional<std::size_t> blockPosition(std::string_view id) const { return script_.blockPosition(id); }
    std::optional<std::size_t> lineBlockPosition(std::string_view lineID) const
    {
        return script_.lineBlockPosition(lineID);
    }
    // The key of the selected recording line under canonical equivalence.
    const std::string& selectedRecordingKey() const { return selectedRecordingKey_; }
    // The block's line at `line` is the selected recording line.
    bool isSelectedLine(std::size_t position, std::size_t line) const
    {
        return script_.lines(position).lineKeys[line] == selectedRecordingKey_;
    }
    // The status of the script's block at `position`.
    BlockStatus status(std::size_t position) const;
    // The script texts of the block at `position` are tinted as still to be recorded.
    bool needsRecording(std::size_t position) const { return qb::needsRecording(status(position)); }
    // The number of the script's blocks that count as voiced, kept current with every change of the blocks, the
    // takes, the selected line and the recorder.
    long long voicedCount() const { return voicedCount_; }
    // The audio object, which owns the recorder's running flag and the playing take: the state reads both there and
    // announces every assignment of them as a change of its own.
    virtual const AudioController& audio() const = 0;
    // The recorder runs.
    bool recording() const;
    // The take now audible; nothing while nothing plays or playback is paused.
    const std::optional<Uuid>& playingID() const;
    // The line is being recorded: the recorder runs and the line is the selected one.
    bool isRecording(std::string_view lineID) const;
    std::optional<Take> selectedTake(std::string_view lineID) const;
    // The line's takes, oldest first.
    std::vector<Take> takes(std::string_view lineID) const;
    // The blocks holding the line as a line or as their id: those whose status and cells its takes and its
    // selection count for. The same for the line of a listed take. Empty for a line no block has and a take that is
    // not listed.
    std::span<const std::uint32_t> blocksShowingLine(std::string_view lineID) const;
    std::span<const std::uint32_t> blocksShowingTake(const Uuid& takeID) const;

protected:
    BoothState(std::string message, std::string projectName);
    virtual ~BoothState() = default;

    // Called once at the end of each outermost action that changed something.
    virtual void announce(const BoothChange& change) = 0;

    // The audio object assigned its recording flag or its playing take, each assignment a change of the controller.
    void recorderChanged();
    void playbackChanged();
    void setMessage(std::string value);

private:
    friend class ProjectState;
    friend class RecordingState;
    friend class SelectionState;
    friend class TakeState;
    friend class SplitState;
    friend class BoothTestAccess;

    void setBlocks(std::vector<ScriptBlock> value);
    void setTakes(std::vector<Take> value, const TakeChange& change = {});
    // An opened project's script, which passed the whole-script check, and its take list: what is derived from
    // them is worked out once for both.
    void setProject(std::vector<ScriptBlock> blocks, std::vector<Take> takes);
    // A saved take joins the list; the best-take marks of the line's takes at `flipped` turn over, once saved. The
    // list changes in place, with its index, so a long list is not copied for it.
    void appendTake(Take take);
    void flipMarks(std::string_view lineID, std::span<const std::size_t> flipped);
    void setSelectedBlockID(std::string value);
    void setSelectedRecordingID(std::string value);
    void setBusy(bool value);
    void setPendingTake(std::optional<Take> value);
    void setProjectName(std::string value);
    // The error sink: "Error: " and the error's description into the status line, nothing else.
    void report(const std::exception& error);

    // Gathers what the running action changed.
    void changed(BoothChange::Value value);
    void touchBlocks(std::span<const std::uint32_t> blocks, std::vector<std::uint32_t>& into);
    void endAction();

    // Keep the voiced count current: every block, the blocks the last script update renewed, or the blocks whose
    // status the line's takes and selection count for.
    // Follows a change of takes_: the index, the voiced count, the rows.
    void followTakes(const TakeChange& change);
    void recountVoiced();
    void recountVoicedRenewed();
    void recountVoiced(std::string_view lineID);
    void recountVoiced(std::size_t position);
    // The voiced count of a plain scan: each block's status worked out afresh.
    long long scannedVoicedCount() const;

    std::vector<ScriptBlock> blocks_;
    std::vector<Take> takes_;
    std::string selectedBlockID_;
    std::string selectedRecordingID_;
    ScriptIndex script_;
    TakeIndex takeIndex_ = TakeIndex(std::vector<Take>());
    std::string selectedRecordingKey_;
    std::vector<bool> voiced_;
    long long voicedCount_ = 0;
    std::string message_;
    bool busy_ = false;
    std::optional<Take> pendingTake_;
    std::string projectName_;
    // The take whose rows were last drawn as playing.
    std::optional<Uuid> playingRows_;

    // The running actions, and what they changed so far.
    int actions_ = 0;
    BoothChange change_;
    long long voicedAtStart_ = 0;
};

} // namespace qb
