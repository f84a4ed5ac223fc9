#pragma once

namespace qb::ui {

// A double-click on a record button lands its second click on whatever takes the button's place: a Cancel, which
// would delete the take just begun, or a Save, which would keep a take of a fraction of a second as the line's best.
// The click that starts a recording is noted here, and a click on a Cancel or a Save within the desktop's
// double-click interval of it is not taken. Keys press what has the focus and are not held back. Main thread only.
namespace recordClicks {

void started();
bool tooSoonAfterStart();

} // namespace recordClicks

} // namespace qb::ui
