#pragma once

namespace qb::ui {

// A double-click on a record button lands its second click on whatever takes the button's place: a Cancel, which
// would delete the take just begun, or a Save, which would keep a take of a fraction of a second as the line's best.
// The click that starts a recording is noted here, and a click on a Cancel or a Save within the desktop's
// double-click interval of it is not taken. Keys press what has the focus and are neither noted nor held back.
// Main thread only.
namespace recordClicks {

// A record button was pressed, with the mouse or not.
void started(bool byMouse);
// Whether a press on a Cancel or a Save, with the mouse or not, is the second click of a double-click on a record
// button and is not taken.
bool heldBack(bool byMouse);

} // namespace recordClicks

} // namespace qb::ui
