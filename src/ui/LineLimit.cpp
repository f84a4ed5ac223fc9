/*
 * Keeps the limit in the settings store alone, with no copy in the object.
 */
#include "ui/LineLimit.h"

#include <climits>

#include "platform/Services.h"

namespace qb::ui {

ScriptTextLineLimit::ScriptTextLineLimit(QObject* parent)
    : QObject(parent)
{
}

int ScriptTextLineLimit::value() const
{
    const std::optional<long long> stored = platform::settings().integer(settingsKey);
    // Checked before narrowing: a stored 3000000000 gives 0, not a wrapped int.
    if (!stored || *stored < INT_MIN || *stored > INT_MAX) {
        return 0;
    }
    return static_cast<int>(*stored);
}

void ScriptTextLineLimit::setValue(int lines)
{
    // Stored before the signal, so a slot that calls value() reads the new number.
    platform::settings().setValue(settingsKey, static_cast<long long>(lines));
    emit changed(lines);
}

std::optional<int> ScriptTextLineLimit::visibleLines(int value)
{
    if (value <= 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace qb::ui
