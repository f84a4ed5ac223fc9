#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/Models.h"

namespace qb {
class Booth;
} // namespace qb

namespace qb::ui {

// What one line's action area shows, the first that applies.
enum class ActionKind { strip, takeRow, onTimeline, checkInPremiere, recordButton };

ActionKind actionKind(bool isRecording, bool hasTakes, const std::optional<std::string>& voiceStatus);

// The take the take button shows (the line's best take, else its oldest) and its number in age order.
struct ShownTake {
    Take take;
    int number = 1;
    friend bool operator==(const ShownTake&, const ShownTake&) = default;
};
std::optional<ShownTake> shownTake(const std::vector<Take>& takes, const std::optional<Take>& best);

// Everything one line cell is drawn from, read from the controller once per drawing.
struct SegmentState {
    VoiceSegment segment;
    bool showLabel = false;
    bool isRecording = false;
    bool selected = false;
    std::vector<Take> takes; // oldest first
    std::optional<ShownTake> shown;
    bool playing = false; // the shown take is audible
    ActionKind action = ActionKind::recordButton;
    friend bool operator==(const SegmentState&, const SegmentState&) = default;
};

struct AudioCellState {
    std::string blockID;
    std::optional<QString> issue; // the block's markup problem: the cell shows only this
    std::vector<SegmentState> segments;
    bool locked = false;
    friend bool operator==(const AudioCellState&, const AudioCellState&) = default;
};

// The cell of the script's block at `position`.
AudioCellState audioCellState(const Booth& booth, std::size_t position);

} // namespace qb::ui
