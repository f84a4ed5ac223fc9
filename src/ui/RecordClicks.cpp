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

void started()
{
    lastStart().start();
}

bool tooSoonAfterStart()
{
    return lastStart().isValid() && lastStart().elapsed() < QApplication::doubleClickInterval();
}

} // namespace qb::ui::recordClicks
