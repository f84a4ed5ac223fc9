#include "ui/WindowActivation.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace qb::ui {

void activateAgain(QWidget& window)
{
    window.activateWindow();
    // The platform's focus moves on after the closed window is gone, so the check runs then.
    const auto settle = [window = QPointer<QWidget>(&window)] {
        if (window && QApplication::activeWindow() == nullptr
            && QGuiApplication::focusWindow() == window->windowHandle()) {
            QApplication::setActiveWindow(window);
        }
    };
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &window, settle, Qt::SingleShotConnection);
    QTimer::singleShot(0, &window, settle);
}

} // namespace qb::ui
