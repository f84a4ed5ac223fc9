// Loaded into a started program (LD_PRELOAD) to tell the scale benchmark when the program's table first painted:
// once that paint is done it writes "painted" to its standard output and ends the process at once, so the time to
// the line is the start alone.
#include <cstdlib>

#include "PreloadedProbe.h"

namespace {

void watchPaints()
{
    qb::test::probe::afterFirstTablePaint([] {
        qb::test::probe::writeLine("painted\n");
        std::_Exit(0);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchPaints)
