#pragma once

#include <vector>

#include "ui/AudioCellParts.h"
#include "ui/ContextMenu.h"

namespace qb {
class Booth;
struct Strings;
} // namespace qb

namespace qb::ui {

// The right-click menu of an audio cell: the take button's own menu over the take button, else the line's.
// None for a block whose markup has a problem.
std::vector<ContextMenuAction> audioCellMenu(Booth& booth, const AudioCellState& state, AudioHit hit, const Strings& s);

// The pull-down of a line with several takes: play and choose each, oldest first.
std::vector<ContextMenuAction> takesMenu(Booth& booth, const SegmentState& line, const Strings& s);

} // namespace qb::ui
