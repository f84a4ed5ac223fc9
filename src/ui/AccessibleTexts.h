#pragma once

#include <string_view>

#include "localization/AppLanguage.h"

namespace qb::ui {

// What assistive technology reads of the few controls that show no text of the program's tables: the takes menu,
// which shows only its count, the table itself and the search field's clear button. Kept apart from Strings, which
// holds the program's own texts.
struct AccessibleTexts {
    std::string_view takesMenu; // %1: the number of takes
    std::string_view table;
    std::string_view clearSearch;

    static const AccessibleTexts& of(AppLanguage language);
};

} // namespace qb::ui
