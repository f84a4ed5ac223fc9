// Loaded into a started program (LD_PRELOAD) to type a search into it: once its table has first painted (with
// QB_SEARCH_AT=rest, once the program is at rest too: the process used less than a tenth of a core for half a
// second), the text of QB_SEARCH_TEXT goes into the search field as one key, and once the window has drawn what the
// search left, "searched" and the milliseconds since the key are written to the standard output and the process
// ends at once.
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <utility>

namespace {

long long cpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class SearchWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        const auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
        if (view == nullptr || view->viewport() != watched) {
            return false;
        }
        if (!std::exchange(painted_, true)) {
            const char* at = std::getenv("QB_SEARCH_AT");
            QTimer::singleShot(0, this, [this, rest = at != nullptr && std::strcmp(at, "rest") == 0] {
                if (rest) {
                    waitForRest();
                } else {
                    type();
                }
            });
        }
        return false;
    }

private:
    void waitForRest()
    {
        auto* timer = new QTimer(this);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer, cpu = cpuNs(), quiet = 0]() mutable {
            const long long now = cpuNs();
            quiet = now - cpu < 10000000 ? quiet + 1 : 0;
            cpu = now;
            if (quiet == 5) {
                timer->stop();
                type();
            }
        });
        timer->start(100);
    }
    void type()
    {
        auto* field = qApp->findChild<QLineEdit*>(QStringLiteral("search"));
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            field = field != nullptr ? field : widget->findChild<QLineEdit*>(QStringLiteral("search"));
        }
        if (field == nullptr) {
            std::_Exit(2);
        }
        const char* text = std::getenv("QB_SEARCH_TEXT");
        QElapsedTimer since;
        since.start();
        QKeyEvent key(
            QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(text != nullptr ? text : "s"));
        QApplication::sendEvent(field, &key);
        // What the key left to draw, and the idle turns already due.
        QApplication::processEvents();
        char line[64];
        const int size
            = std::snprintf(line, sizeof line, "searched %.3f\n", static_cast<double>(since.nsecsElapsed()) / 1e6);
        [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line, static_cast<std::size_t>(size));
        std::_Exit(0);
    }

    bool painted_ = false;
};

void watchPaints()
{
    QCoreApplication::instance()->installEventFilter(new SearchWatch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchPaints)
