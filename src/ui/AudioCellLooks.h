#pragma once

#include "ui/AudioCellState.h"
#include "ui/PaintedButton.h"

namespace qb {
struct Strings;
} // namespace qb

namespace qb::ui {

// The buttons' looks, shared by their size and their painting.
ButtonLook takeButtonLook(const SegmentState& segment, const Strings& s, bool locked);
ButtonLook takesMenuLook(const SegmentState& segment);
ButtonLook newTakeLook(bool locked);
ButtonLook recordLineLook(const Strings& s, bool locked);
ButtonLook stripCancelLook(const Strings& s);
ButtonLook stripSaveLook(const Strings& s);

} // namespace qb::ui
