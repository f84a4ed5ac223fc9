#pragma once

// What the probes loaded into a started program (LD_PRELOAD) share: when its table first painted, when it is at
// rest, and a line to whoever started it.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace qb::test::probe {

inline long long clockNs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Whether the environment variable `name` holds `value`.
inline bool environmentIs(const char* name, const char* value)
{
    const char* set = std::getenv(name);
    return set != nullptr && std::strcmp(set, value) == 0;
}

// Written at once, unbuffered: the process may end right after.
inline void writeLine(std::string_view line)
{
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
}

// Calls `then` once the table (the viewport of an item view) has first painted: queued, so it follows the paint
// this event starts.
inline void afterFirstTablePaint(std::function<void()> then)
{
    class PaintWatch final : public QObject {
    public:
        explicit PaintWatch(std::function<void()> then)
            : then_(std::move(then))
        {
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Paint || !then_) {
                return false;
            }
            const auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
            if (view == nullptr || view->viewport() != watched) {
                return false;
            }
            QTimer::singleShot(0, std::exchange(then_, nullptr));
            return false;
        }

    private:
        std::function<void()> then_;
    };
    QCoreApplication::instance()->installEventFilter(new PaintWatch(std::move(then)));
}

// Calls `then` once the program is at rest, its idle work done: the process used less than a tenth of a core for
// half a second.
inline void whenAtRest(std::function<void()> then)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout,
        [timer, then = std::move(then), cpu = clockNs(CLOCK_PROCESS_CPUTIME_ID), quietTurns = 0]() mutable {
            const long long now = clockNs(CLOCK_PROCESS_CPUTIME_ID);
            quietTurns = now - cpu < 10000000 ? quietTurns + 1 : 0;
            cpu = now;
            if (quietTurns == 5) {
                timer->stop();
                then();
            }
        });
    timer->start(100);
}

// Calls `then` right after the table's first paint, or once the program is at rest after it when `atRest`.
inline void afterFirstTablePaint(bool atRest, std::function<void()> then)
{
    if (atRest) {
        afterFirstTablePaint([then = std::move(then)] { whenAtRest(then); });
    } else {
        afterFirstTablePaint(std::move(then));
    }
}

} // namespace qb::test::probe
