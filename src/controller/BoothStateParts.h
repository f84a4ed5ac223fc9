#pragma once

// The parts of the controller's state each kind of action may change: an action class is handed its own part and
// reads the rest of the state through it, so no action can make a change that is not its own.

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controller/BoothState.h"

namespace qb {

// What every part holds: the state to read, and the action its changes belong to.
class StatePart {
public:
    const BoothState& state() const { return state_; }
    // Opened by a step that runs on its own from the event loop (a queued call, a worker's result): its changes are
    // announced when it ends.
    [[nodiscard]] BoothState::Action action() const { return BoothState::Action(state_); }

protected:
    explicit StatePart(BoothState& state)
        : state_(state)
    {
    }

    BoothState& state_;
};

// Opening a project and importing one: the whole project, the selection, the name, the busy flag, the status line.
class ProjectState final : public StatePart {
public:
    explicit ProjectState(BoothState& state)
        : StatePart(state)
    {
    }

    void setProject(std::vector<ScriptBlock> blocks, std::vector<Take> takes)
    {
        state_.setProject(std::move(blocks), std::move(takes));
    }
    void setSelectedBlockID(std::string value) { state_.setSelectedBlockID(std::move(value)); }
    void setSelectedRecordingID(std::string value) { state_.setSelectedRecordingID(std::move(value)); }
    void setProjectName(std::string value) { state_.setProjectName(std::move(value)); }
    void setBusy(bool value) { state_.setBusy(value); }
    void setMessage(std::string value) { state_.setMessage(std::move(value)); }
    void report(const std::exception& error) { state_.report(error); }
};

// Recording a take: the line recorded, the busy flag, the pending take, the take list it joins once saved.
class RecordingState final : public StatePart {
public:
    explicit RecordingState(BoothState& state)
        : StatePart(state)
    {
    }

    void setSelectedRecordingID(std::string value) { state_.setSelectedRecordingID(std::move(value)); }
    void setBusy(bool value) { state_.setBusy(value); }
    void setPendingTake(std::optional<Take> value) { state_.setPendingTake(std::move(value)); }
    void appendTake(Take take) { state_.appendTake(std::move(take)); }
    void setMessage(std::string value) { state_.setMessage(std::move(value)); }
    void report(const std::exception& error) { state_.report(error); }
};

// Choosing the block and the line.
class SelectionState final : public StatePart {
public:
    explicit SelectionState(BoothState& state)
        : StatePart(state)
    {
    }

    void setSelectedBlockID(std::string value) { state_.setSelectedBlockID(std::move(value)); }
    void setSelectedRecordingID(std::string value) { state_.setSelectedRecordingID(std::move(value)); }
};

// Marking and deleting takes: the take list, one line's takes at a time.
class TakeState final : public StatePart {
public:
    explicit TakeState(BoothState& state)
        : StatePart(state)
    {
    }

    void flipMarks(std::string_view lineID, std::span<const std::size_t> flipped) { state_.flipMarks(lineID, flipped); }
    // The take of the line at `position` left the list.
    void setTakesRemoved(std::vector<Take> value, std::string_view lineID, std::size_t position)
    {
        state_.setTakes(std::move(value), {TakeChange::removed, lineID, position});
    }
    void setMessage(std::string value) { state_.setMessage(std::move(value)); }
    void report(const std::exception& error) { state_.report(error); }
};

// Splitting a block: the script, the takes it removes, the selection of the new lines.
class SplitState final : public StatePart {
public:
    explicit SplitState(BoothState& state)
        : StatePart(state)
    {
    }

    void setBlocks(std::vector<ScriptBlock> value) { state_.setBlocks(std::move(value)); }
    void setTakes(std::vector<Take> value) { state_.setTakes(std::move(value)); }
    void setSelectedBlockID(std::string value) { state_.setSelectedBlockID(std::move(value)); }
    void setSelectedRecordingID(std::string value) { state_.setSelectedRecordingID(std::move(value)); }
    void setMessage(std::string value) { state_.setMessage(std::move(value)); }
    void report(const std::exception& error) { state_.report(error); }
};

} // namespace qb
