#include "ui/RecordClicks.h"

#include <QApplication>
#include <QInputEvent>

namespace qb::ui::recordClicks {

namespace {
ClickTime& lastStart()
{
    static ClickTime time;
    return time;
}
} // namespace

ClickTime timeOf(const QInputEvent& press)
{
    return std::chrono::milliseconds(press.timestamp());
}

void started(ClickTime click)
{
    lastStart() = click;
}

bool heldBack(ClickTime click)
{
    if (!click || !lastStart()) {
        return false;
    }
    // A time before the start's (the server's 32-bit clock wrapped) is no double-click, as for Qt's own.
    const std::chrono::milliseconds apart = *click - *lastStart();
    return apart.count() >= 0 && apart < std::chrono::milliseconds(QApplication::doubleClickInterval());
}

} // namespace qb::ui::recordClicks
