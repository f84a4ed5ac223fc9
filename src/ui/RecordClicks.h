#pragma once

namespace qb::ui {

// A double-click on a record button lands its second click on the Cancel that takes the button's place, which
// would delete the take just begun. The click that starts a recording is noted here, and a click on either Cancel
// within the desktop's double-click interval of it is not taken. Main thread only.
namespace recordClicks {

void started();
bool tooSoonToCancel();

} // namespace recordClicks

} // namespace qb::ui
