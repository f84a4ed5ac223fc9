#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controller/Booth.h"
#include "controller/BoothState.h"

namespace qb {

// The tests' way to the controller's private parts: the setters and the error sink.
class BoothTestAccess {
public:
    static void setBusy(Booth& booth, bool busy) { booth.state_->setBusy(busy); }
    static void setPendingTake(Booth& booth, std::optional<Take> take)
    {
        booth.state_->setPendingTake(std::move(take));
    }
    static void setMessage(Booth& booth, std::string message) { booth.state_->setMessage(std::move(message)); }
    static void setBlocks(Booth& booth, std::vector<ScriptBlock> blocks) { booth.state_->setBlocks(std::move(blocks)); }
    static void setTakes(Booth& booth, std::vector<Take> takes) { booth.state_->setTakes(std::move(takes)); }
    static void setSelectedBlockID(Booth& booth, std::string id) { booth.state_->setSelectedBlockID(std::move(id)); }
    static void report(Booth& booth, const std::exception& error) { booth.state_->report(error); }
    // Appends the take to the controller's own list and publishes it, as a saved recording does once its save is
    // done.
    static void appendTake(Booth& booth, Take take) { booth.state_->appendTake(std::move(take)); }
};

} // namespace qb
