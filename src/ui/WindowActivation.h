#pragma once

class QWidget;

namespace qb::ui {

// Gives the keys back to `window` once a window over it (a dialog, the settings) has closed. Which window has them
// then is the desktop's choice, and some choose none (a bare X server, the offscreen platform); and when a popup of
// the closed window was still open, Qt's widgets ignore the platform's activation of this one, which then has the
// keyboard while none of its widgets is active: Tab moves nothing and no focus reaches assistive technology.
void activateAgain(QWidget& window);

} // namespace qb::ui
