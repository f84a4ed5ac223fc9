#include "ui/RecordClicks.h"

#include <QApplication>
#include <QElapsedTimer>

namespace qb::ui::recordClicks {

namespace {
QElapsedTimer& lastStart()
{
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void started(bool byMouse)
{
    if (byMouse) {
        lastStart().start();
    }
}

bool heldBack(bool byMouse)
{
    return byMouse && lastStart().isValid() && lastStart().elapsed() < QApplication::doubleClickInterval();
}

} // namespace qb::ui::recordClicks
