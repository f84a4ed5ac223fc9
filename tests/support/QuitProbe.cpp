// Loaded into a started program (LD_PRELOAD) to quit it as a person would: once its table has first painted, it
// closes the main window, after writing "closing", the monotonic clock's time in nanoseconds and the process's peak
// resident memory in kB to the standard output, so that whoever started the program can tell how long the quit took
// to end the process, and how much memory it had needed. With
// QB_QUIT_PROBE=rest it first waits until the program is at rest (its idle work done: the process used less than a
// tenth of a core for half a second).
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

long long clockNs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long long peakResidentKb()
{
    long long peak = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "VmHWM: %lld kB", &peak) == 1) {
                break;
            }
        }
        std::fclose(status);
    }
    return peak;
}

void closeMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QMainWindow*>(widget); window != nullptr && window->isVisible()) {
            char line[96];
            const long long peak = peakResidentKb();
            const int size = std::snprintf(line, sizeof line, "closing %lld %lld\n", clockNs(CLOCK_MONOTONIC), peak);
            [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line, static_cast<std::size_t>(size));
            window->close();
            return;
        }
    }
}

void closeAtRest()
{
    struct Watch {
        long long cpu = clockNs(CLOCK_PROCESS_CPUTIME_ID);
        int quietTurns = 0;
    };
    auto* timer = new QTimer(QCoreApplication::instance());
    auto* watch = new Watch;
    QObject::connect(timer, &QTimer::timeout, [timer, watch] {
        const long long cpu = clockNs(CLOCK_PROCESS_CPUTIME_ID);
        watch->quietTurns = cpu - watch->cpu < 10000000 ? watch->quietTurns + 1 : 0;
        watch->cpu = cpu;
        if (watch->quietTurns == 5) {
            timer->stop();
            delete watch;
            closeMainWindow();
        }
    });
    timer->start(100);
}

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
        const char* mode = std::getenv("QB_QUIT_PROBE");
        // Queued: the close follows the paint this event starts.
        QTimer::singleShot(0, mode != nullptr && std::strcmp(mode, "rest") == 0 ? closeAtRest : closeMainWindow);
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
