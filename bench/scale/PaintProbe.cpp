// Loaded into a started program (LD_PRELOAD) to tell the scale benchmark when the program's table first painted:
// once that paint is done it writes "painted" to its standard output and ends the process at once, so the time to
// the line is the start alone.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class PaintWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || seen_) {
            return false;
        }
        const auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
        if (view == nullptr || view->viewport() != watched) {
            return false;
        }
        seen_ = true;
        // Queued: the line follows the paint this event starts.
        QTimer::singleShot(0, [] {
            static const char line[] = "painted\n";
            [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line, sizeof line - 1);
            std::_Exit(0);
        });
        return false;
    }

private:
    bool seen_ = false;
};

void watchPaints()
{
    QCoreApplication::instance()->installEventFilter(new PaintWatch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchPaints)
