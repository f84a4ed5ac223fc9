#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controller/Booth.h"
#include "controller/BoothState.h"
#include "controller/ProjectActions.h"

namespace qb {

// The tests' way to the controller's private parts: the setters, the error sink and the audio object's controls.
// Each call is an action of its own, announced when it ends.
class BoothTestAccess {
public:
    static void setBusy(Booth& booth, bool busy)
    {
        const BoothState::Action action(booth);
        booth.setBusy(busy);
    }
    static void setPendingTake(Booth& booth, std::optional<Take> take)
    {
        const BoothState::Action action(booth);
        booth.setPendingTake(std::move(take));
    }
    static void setMessage(Booth& booth, std::string message)
    {
        const BoothState::Action action(booth);
        booth.setMessage(std::move(message));
    }
    static void setBlocks(Booth& booth, std::vector<ScriptBlock> blocks)
    {
        const BoothState::Action action(booth);
        booth.setBlocks(std::move(blocks));
    }
    static void setTakes(Booth& booth, std::vector<Take> takes)
    {
        const BoothState::Action action(booth);
        booth.setTakes(std::move(takes));
    }
    static void setSelectedBlockID(Booth& booth, std::string id)
    {
        const BoothState::Action action(booth);
        booth.setSelectedBlockID(std::move(id));
    }
    static void report(Booth& booth, const std::exception& error)
    {
        const BoothState::Action action(booth);
        booth.report(error);
    }
    // Appends the take to the controller's own list and publishes it, as a saved recording does once its save is
    // done.
    static void appendTake(Booth& booth, Take take)
    {
        const BoothState::Action action(booth);
        booth.appendTake(std::move(take));
    }
    // The recorder and the player themselves, which the window reaches only through the actions.
    static AudioController& audio(Booth& booth) { return *booth.audio_; }
    // The open project's store, which the window reaches only through the actions.
    static const std::optional<ProjectStore>& store(const Booth& booth) { return booth.project_->store(); }
};

} // namespace qb
