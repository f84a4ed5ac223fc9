#pragma once

#include <QString>

#include <string_view>

namespace qb::ui {

// Texts of the program (UTF-8: the text tables, script text, names) as Qt strings.
inline QString qs(std::string_view text)
{
    return QString::fromUtf8(text);
}

} // namespace qb::ui
