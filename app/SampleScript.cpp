/*
 * Copies a Qt resource byte for byte into a string; an empty resource still gives a string,
 * nullopt only a failed open.
 */
#include "SampleScript.h"

#include <QByteArray>
#include <QFile>

namespace qb::app {

std::optional<std::string> builtInSampleScript()
{
    QFile file(QStringLiteral(":/scenario.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace qb::app
