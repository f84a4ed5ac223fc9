// Loaded into a started program (LD_PRELOAD) to type a search into it: once its table has first painted (with
// QB_SEARCH_AT=rest, once the program is at rest too), the text of QB_SEARCH_TEXT goes into the search field as one
// key, and once the window has drawn what the search left, "searched" and the milliseconds since the key are written
// to the standard output and the process ends at once.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>

#include "PreloadedProbe.h"

namespace {

using namespace qb::test::probe;

void type()
{
    QLineEdit* field = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        field = field != nullptr ? field : widget->findChild<QLineEdit*>(QStringLiteral("search"));
    }
    if (field == nullptr) {
        std::_Exit(2);
    }
    const char* text = std::getenv("QB_SEARCH_TEXT");
    QElapsedTimer since;
    since.start();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(text != nullptr ? text : "s"));
    QApplication::sendEvent(field, &key);
    // What the key left to draw, and the idle turns already due.
    QApplication::processEvents();
    char line[64];
    const int size
        = std::snprintf(line, sizeof line, "searched %.3f\n", static_cast<double>(since.nsecsElapsed()) / 1e6);
    writeLine({line, static_cast<std::size_t>(size)});
    std::_Exit(0);
}

void watchPaints()
{
    afterFirstTablePaint(environmentIs("QB_SEARCH_AT", "rest"), type);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchPaints)
