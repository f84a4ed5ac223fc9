// Start to first paint: the built program started on a project, against a bare window started the same way. Both
// run with a probe that reports the first paint of their table and ends the process there.
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <string>

#include "ScaleFigures.h"
#include "ScaleProjects.h"

namespace qb::bench {
namespace {

namespace fs = std::filesystem;

// The wall time from starting the process to its first paint. The program opens the project as its data folder,
// with settings of its own that remember nothing, and the sound server is not asked for until a recording.
void firstPaint(benchmark::State& state, int size, bool bare)
{
    ScaleProject& project = ScaleProject::of(size);
    const fs::path settings = project.scratch() / "start-settings";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QB_PAINT_PROBE));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(settings.string()));
    environment.insert(
        QStringLiteral("QUILLMOOR_BOOTH_DATA_DIR"), QString::fromStdString(project.store().root().string()));
    for (auto _ : state) {
        fs::remove_all(settings);
        fs::create_directories(settings);
        QProcess child;
        child.setProcessEnvironment(environment);
        QElapsedTimer wall;
        wall.start();
        child.start(QStringLiteral("%1").arg(bare ? QB_BARE_WINDOW : QB_PROGRAM), QStringList());
        if (!child.waitForReadyRead(120000) || !child.readAll().startsWith("painted")) {
            state.SkipWithError("the child did not paint");
            return;
        }
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
        child.waitForFinished(60000);
    }
}

} // namespace

void registerStartFigures(int size)
{
    const std::string at = "/" + std::to_string(size);
    for (const bool bare : {false, true}) {
        benchmark::RegisterBenchmark(
            (std::string(bare ? "start to first paint, bare window" : "start to first paint") + at).c_str(), firstPaint,
            size, bare)
            ->Iterations(1)
            ->Repetitions(rounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace qb::bench
