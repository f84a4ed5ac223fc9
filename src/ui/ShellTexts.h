#pragma once

#include <string_view>

#include "localization/AppLanguage.h"

namespace qb::ui {

// The few texts of the application shell that the desktop would otherwise supply: the menu that opens the
// settings window and quits, and the settings window's title. Kept apart from Strings, which holds the
// program's own texts.
struct ShellTexts {
    std::string_view settingsMenu;
    std::string_view quitMenu;
    std::string_view settingsTitle;

    static const ShellTexts& of(AppLanguage language);
};

} // namespace qb::ui
