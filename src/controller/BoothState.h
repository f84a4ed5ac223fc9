#pragma once

#include <QObject>

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controller/BlockStatus.h"
#include "controller/ScriptIndex.h"
#include "controller/TakeIndex.h"
#include "model/Models.h"

namespace qb {

class AudioController;

// How a new take list differs from the published one, so the take index follows it without being made again.
struct TakeChange {
    enum Kind { replaced, appended, marked, removed } kind = replaced;
    std::string lineID; // marked, removed: the line whose takes changed
    std::size_t position = 0; // removed: where the take stood
};

// The controller's published state and what is derived from it, kept current together: each block's lines, the
// take index, the voiced count. Every assignment of a published value (also of an equal one) is announced after
// it is stored: its own signal, then changed(). The controller owns it and hands it to its actions.
class BoothState final : public QObject {
    Q_OBJECT

public:
    // `audio` tells whether the recorder runs, which the status of the line being recorded depends on.
    BoothState(const AudioController& audio, std::string message, std::string projectName);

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
    // Counts every assignment of the blocks or the takes, so a step that waited can tell they changed meanwhile.
    std::uint64_t projectChanges() const { return projectChanges_; }

    const ScriptIndex& script() const { return script_; }
    const TakeIndex& takeIndex() const { return takeIndex_; }
    // The key of the selected recording line under canonical equivalence.
    const std::string& selectedRecordingKey() const { return selectedRecordingKey_; }
    std::optional<ScriptBlock> selectedBlock() const;
    BlockStatus status(std::size_t position) const;
    long long voicedCount() const { return voicedCount_; }
    bool isRecording(std::string_view lineID) const;
    std::optional<Take> selectedTake(std::string_view lineID) const;
    std::vector<Take> takes(std::string_view lineID) const;
    // The blocks holding the line as a line or as their id: those whose status and cells its takes and its
    // selection count for. The same for the line of a listed take.
    std::span<const std::uint32_t> blocksShowingLine(std::string_view lineID) const;
    std::span<const std::uint32_t> blocksShowingTake(const Uuid& takeID) const;
    // The blocks whose status and lines' takes the last change of the take list touched, while takesChanged is
    // announced; nothing when any block may have changed (another list).
    std::optional<std::span<const std::uint32_t>> blocksOfLastTakeChange() const;

    void setBlocks(std::vector<ScriptBlock> value);
    // The two halves of setBlocks: the script and what is derived from it stored, then announced.
    void storeBlocks(std::vector<ScriptBlock> value);
    void announceBlocks();
    void setTakes(std::vector<Take> value, const TakeChange& change = {});
    // An opened project's script, which passed the whole-script check, and its take list: what is derived from
    // them is worked out once for both, then each is announced as setBlocks and setTakes announce it.
    void setProject(std::vector<ScriptBlock> blocks, std::vector<Take> takes);
    // A saved take joins the list; the best-take marks of the line's takes at `flipped` turn over, once saved. The
    // list changes in place, with its index, so a long list is not copied for it.
    void appendTake(Take take);
    void flipMarks(std::string_view lineID, std::span<const std::size_t> flipped);
    void setSelectedBlockID(std::string value);
    void setSelectedRecordingID(std::string value);
    void setMessage(std::string value);
    void setBusy(bool value);
    void setPendingTake(std::optional<Take> value);
    void setProjectName(std::string value);
    // The error sink: "Error: " and the error's description into the status line, nothing else.
    void report(const std::exception& error);
    // The recorder started or stopped: the status of the line being recorded changes.
    void recorderChanged();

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
    Q_DISABLE_COPY_MOVE(BoothState)

    // Keep the voiced count current: every block, the blocks the last script update renewed, or the blocks whose
    // status the line's takes and selection count for.
    // Follows a change of takes_, which held `before` takes: the index, the voiced count, the announcement.
    void followTakes(std::size_t before, const TakeChange& change);
    void recountVoiced();
    void recountVoicedRenewed();
    void recountVoiced(std::string_view lineID);
    void recountVoiced(std::size_t position);
    void announceVoicedCount(long long before);
    // The voiced count of a plain scan: each block's status worked out afresh.
    long long scannedVoicedCount() const;

    const AudioController& audio_;
    std::vector<ScriptBlock> blocks_;
    std::vector<Take> takes_;
    std::string selectedBlockID_;
    std::string selectedRecordingID_;
    ScriptIndex script_;
    TakeIndex takeIndex_ = TakeIndex(std::vector<Take>());
    std::string selectedRecordingKey_;
    std::vector<bool> voiced_;
    long long voicedCount_ = 0;
    long long voicedBefore_ = 0; // the count before storeBlocks, for announceBlocks
    // The line the last change of the take list was confined to; nothing when it changed as a whole.
    std::optional<std::string> lastTakeChangeLine_;
    std::uint64_t projectChanges_ = 0;
    std::string message_;
    bool busy_ = false;
    std::optional<Take> pendingTake_;
    std::string projectName_;
};

} // namespace qb
