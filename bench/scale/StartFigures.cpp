// The figures of the built program as a process: start to first paint against a bare window started the same way
// (each with a probe that reports the first paint of its table and ends the process there); the quit, from the
// window's close to the process gone, right after the first paint and once every row is measured, with the peak
// memory each had needed; and a search typed into a fresh process at its first paint and at rest.
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScaleFigures.h"
#include "ScaleProjects.h"

namespace qb::bench {
namespace {

namespace fs = std::filesystem;

// The program opens the project as its data folder, with settings of its own that remember nothing, and the sound
// server is not asked for until a recording.
QProcessEnvironment programEnvironment(ScaleProject& project, const char* probe)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(probe));
    environment.insert(
        QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((project.scratch() / "start-settings").string()));
    environment.insert(
        QStringLiteral("QUILLMOOR_BOOTH_DATA_DIR"), QString::fromStdString(project.store().root().string()));
    return environment;
}

void freshSettings(ScaleProject& project)
{
    const fs::path settings = project.scratch() / "start-settings";
    fs::remove_all(settings);
    fs::create_directories(settings);
}

long long monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The wall time from starting the process to its first paint.
void firstPaint(benchmark::State& state, int size, bool bare)
{
    ScaleProject& project = ScaleProject::of(size);
    const QProcessEnvironment environment = programEnvironment(project, QB_PAINT_PROBE);
    for (auto _ : state) {
        freshSettings(project);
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

// From the main window's close, asked right after the first paint or once the program is at rest (every row
// measured, the search keys made), until the process is gone; with the peak resident memory at the close.
void quitProcess(benchmark::State& state, int size, bool atRest, bool bare)
{
    ScaleProject& project = ScaleProject::of(size);
    QProcessEnvironment environment = programEnvironment(project, QB_QUIT_PROBE);
    environment.insert(QStringLiteral("QB_QUIT_PROBE"), QString::fromUtf8(atRest ? "rest" : "paint"));
    std::vector<double> peaks;
    for (auto _ : state) {
        freshSettings(project);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QString::fromUtf8(bare ? QB_BARE_WINDOW : QB_PROGRAM), QStringList());
        if (!child.waitForReadyRead(300000)) {
            state.SkipWithError("the child did not close its window");
            return;
        }
        const QList<QByteArray> closing = child.readAll().trimmed().split(' ');
        if (!child.waitForFinished(60000) || closing.size() != 3 || closing[0] != "closing") {
            state.SkipWithError("the child did not quit");
            return;
        }
        const long long gone = monotonicNs();
        state.SetIterationTime(static_cast<double>(gone - closing[1].toLongLong()) / 1e9);
        peaks.push_back(closing[2].toDouble() / 1024);
    }
    if (!peaks.empty()) {
        std::sort(peaks.begin(), peaks.end());
        state.counters["peak_mb"] = peaks[peaks.size() / 2];
    }
}

// A search typed into a fresh process of the program at its first paint, or once it is at rest, as one key
// carrying the whole text: until the table has painted what the search left.
void searchProcess(benchmark::State& state, int size, const char* text, bool atRest)
{
    ScaleProject& project = ScaleProject::of(size);
    QProcessEnvironment environment = programEnvironment(project, QB_SEARCH_PROBE);
    environment.insert(QStringLiteral("QB_SEARCH_TEXT"), QString::fromUtf8(text));
    environment.insert(QStringLiteral("QB_SEARCH_AT"), QString::fromUtf8(atRest ? "rest" : "paint"));
    for (auto _ : state) {
        freshSettings(project);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(QB_PROGRAM), QStringList());
        child.waitForFinished(300000);
        const QList<QByteArray> searched = child.readAll().trimmed().split(' ');
        if (searched.size() != 2 || searched[0] != "searched") {
            state.SkipWithError("the child did not search");
            return;
        }
        state.SetIterationTime(searched[1].toDouble() / 1000);
    }
}

void processRounds(benchmark::internal::Benchmark* figure)
{
    figure->Iterations(1)->Repetitions(rounds)->UseManualTime()->Unit(benchmark::kMillisecond);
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
    for (const bool atRest : {false, true}) {
        const std::string when = atRest ? "every row measured" : "at first paint";
        processRounds(benchmark::RegisterBenchmark(("quit, " + when + at).c_str(), quitProcess, size, atRest, false));
    }
    processRounds(benchmark::RegisterBenchmark(("quit, bare window" + at).c_str(), quitProcess, size, false, true));
    for (const auto& [text, which] : searchTexts) {
        for (const bool atRest : {false, true}) {
            processRounds(benchmark::RegisterBenchmark(
                (searchFigure(which, atRest, true) + at).c_str(), searchProcess, size, text, atRest));
        }
    }
}

std::string searchFigure(const std::string& which, bool atRest, bool freshProcess)
{
    return "search, " + which + (atRest ? ", at rest" : ", at first paint")
        + (freshProcess ? ", fresh process" : ", after a reopen");
}

} // namespace qb::bench
