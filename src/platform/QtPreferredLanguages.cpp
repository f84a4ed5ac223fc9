/*
 * Asks Qt for the system locale's interface languages on each call, keeping their order, as UTF-8
 * strings.
 */
#include "platform/QtPreferredLanguages.h"

#include <QLocale>

namespace qb::platform {

std::vector<std::string> QtPreferredLanguages::languages() const
{
    std::vector<std::string> result;
    for (const QString& tag : QLocale::system().uiLanguages()) {
        result.push_back(tag.toStdString());
    }
    return result;
}

} // namespace qb::platform
