#pragma once

#include <string_view>

#include "localization/AppLanguage.h"

namespace qb::ui {

// The few texts of the window that are not among the program's own (Strings): those the desktop would otherwise
// supply (the menu that opens the settings window and quits, the settings window's title), and what assistive
// technology reads of the controls that show no text of their own (the takes menu, which shows only its count, the
// table itself and the search field's clear button).
struct ShellTexts {
    std::string_view settingsMenu;
    std::string_view quitMenu;
    std::string_view settingsTitle;
    std::string_view takesMenu; // %1: the number of takes
    std::string_view table;
    std::string_view clearSearch;

    static const ShellTexts& of(AppLanguage language);
};

} // namespace qb::ui
