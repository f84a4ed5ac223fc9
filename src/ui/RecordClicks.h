#pragma once

#include <chrono>
#include <optional>

class QInputEvent;

namespace qb::ui {

// A double-click on a record button lands its second click on whatever takes the button's place: a Cancel, which
// would delete the take just begun, or a Save, which would keep a take of a fraction of a second as the line's best.
// The click that starts a recording is noted here, and a click on a Cancel or a Save pressed within the desktop's
// double-click interval of it is not taken. Keys press what has the focus and are neither noted nor held back.
// Main thread only.
namespace recordClicks {

// When the mouse press of a click happened, by the input events' own clock; none for a key, which is never half of a
// double-click. The clicks' own times, not when they were handled: the recording's start waits for the journal and
// the take's new file to reach the disk, which beside a busy disk hands a double-click's second click on well past
// the interval.
using ClickTime = std::optional<std::chrono::milliseconds>;
ClickTime timeOf(const QInputEvent& press);

// A record button was pressed.
void started(ClickTime click);
// Whether a press on a Cancel or a Save is the second click of a double-click on a record button and is not taken.
bool heldBack(ClickTime click);

} // namespace recordClicks

} // namespace qb::ui
