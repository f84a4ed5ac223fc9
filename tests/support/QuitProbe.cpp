// Loaded into a started program (LD_PRELOAD) to quit it as a person would: once its table has first painted, it
// closes the main window, after writing "closing", the monotonic clock's time in nanoseconds and the process's peak
// resident memory in kB to the standard output, so that whoever started the program can tell how long the quit took
// to end the process, and how much memory it had needed. With QB_QUIT_PROBE=rest it first waits until the program
// is at rest.
#include <QApplication>
#include <QMainWindow>

#include <cstdio>

#include "PreloadedProbe.h"

namespace {

using namespace qb::test::probe;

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
            writeLine({line, static_cast<std::size_t>(size)});
            window->close();
            return;
        }
    }
}

void watchPaints()
{
    afterFirstTablePaint(environmentIs("QB_QUIT_PROBE", "rest"), closeMainWindow);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchPaints)
