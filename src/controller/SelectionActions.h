#pragma once

#include <string_view>

#include "controller/BoothStateParts.h"

namespace qb {

class AudioController;

// Choosing the block and the line to record. Internal to the controller.
class SelectionActions final {
public:
    SelectionActions(SelectionState state, AudioController& audio);
    SelectionActions(const SelectionActions&) = delete;
    SelectionActions& operator=(const SelectionActions&) = delete;

    void selectBlock(std::string_view id);
    void selectSegment(std::string_view blockID, std::string_view lineID);

private:
    SelectionState changes_;
    const BoothState& state_;
    AudioController& audio_;
};

} // namespace qb
