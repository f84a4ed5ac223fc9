// The window over a project: every row's height measured after the first paint, a search typed after a reopen and a
// second key typed into a search, and the window and controller freed; each beside its floor of the same run.
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ScaleFigures.h"
#include "ScaleProjects.h"
#include "ui/BoothWindow.h"
#include "ui/TextCells.h"

namespace qb::bench {
namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// --- every row's height ---

// A new window over the open project, from its first paint until the rows out of view are measured as well (the
// first turn after the paint may have measured one idle slice already: a few milliseconds).
void allRowHeights(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    for (auto _ : state) {
        ui::ScriptTextLineLimit lineLimit;
        auto view = std::make_unique<ui::BoothView>(*controller.booth, lineLimit);
        struct PaintWatch final : QObject {
            bool eventFilter(QObject*, QEvent* event) override
            {
                seen = seen || event->type() == QEvent::Paint;
                return false;
            }
            bool seen = false;
        } watch;
        view->table().viewport()->installEventFilter(&watch);
        view->resize(1320, 760);
        view->show();
        while (!watch.seen) {
            QApplication::processEvents();
        }
        const Clock::time_point painted = Clock::now();
        while (!view->table().rowHeights().complete()) {
            QApplication::processEvents();
        }
        state.SetIterationTime(seconds(Clock::now() - painted));
        view->table().viewport()->removeEventFilter(&watch);
    }
}

// The floor: the script texts' words measured once, in the table's fonts.
void scriptWordWidths(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    for (auto _ : state) {
        ui::TextCellMetrics metrics;
        const Clock::time_point start = Clock::now();
        for (const ScriptBlock& block : controller.booth->blocks()) {
            benchmark::DoNotOptimize(metrics.primary.measure(QString::fromStdString(block.english)));
            benchmark::DoNotOptimize(metrics.regular.measure(QString::fromStdString(block.russian)));
        }
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// --- search ---

// A text typed into the search field as one key, until the window has drawn what it filters.
double typeKey(ui::BoothView& view, QLineEdit& field, const QString& text)
{
    const Clock::time_point start = Clock::now();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(&field, &event);
    }
    view.repaint();
    QApplication::processEvents();
    return seconds(Clock::now() - start);
}

// The window's search field; without one the figure is skipped, and its loop never entered.
QLineEdit* searchField(benchmark::State& state, ui::BoothView& view)
{
    auto* field = view.findChild<QLineEdit*>(QStringLiteral("search"));
    if (field == nullptr) {
        state.SkipWithError("no search field");
    }
    return field;
}

// A search typed into a window whose project was opened again (every search key to be made anew), right after the
// window has painted it (before the idle turns have readied anything) or once the window is at rest.
void searchAfterReopen(benchmark::State& state, int size, const char* text, bool atRest)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    Window window(*controller.booth);
    QLineEdit* field = searchField(state, window.view);
    for (auto _ : state) {
        field->clear();
        controller.booth->open(project.store());
        window.view.repaint();
        // What the paint left to do, without the idle turns.
        QApplication::processEvents(QEventLoop::X11ExcludeTimers);
        if (atRest) {
            untilAtRest(window.view);
        }
        state.SetIterationTime(typeKey(window.view, *field, QString::fromUtf8(text)));
    }
}

// The second key of a search, typed once the window is at rest after the first: "s", then "c".
void secondKeystroke(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    Window window(*controller.booth);
    QLineEdit* field = searchField(state, window.view);
    for (auto _ : state) {
        field->clear();
        untilAtRest(window.view);
        typeKey(window.view, *field, QStringLiteral("s"));
        untilAtRest(window.view);
        state.SetIterationTime(typeKey(window.view, *field, QStringLiteral("c")));
    }
}

// The floor: the bytes of every block's three searched fields read once, for a text none of them holds.
void byteScan(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    constexpr std::string_view absent = "\x01q";
    for (auto _ : state) {
        std::size_t found = 0;
        for (const ScriptBlock& block : controller.booth->blocks()) {
            for (const std::string* field : {&block.number, &block.russian, &block.english}) {
                found += std::string_view(*field).find(absent) != std::string_view::npos;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

// --- teardown ---

// The main window at rest over the open project is closed, which asks the controller, and then the window and the
// controller are freed, as the tests do (the program leaves them to the system: the quit figures).
void teardown(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    for (auto _ : state) {
        auto controller = std::make_unique<Controller>(project.store(), project.scratch() / "data");
        ui::ScriptTextLineLimit lineLimit;
        auto window = std::make_unique<ui::BoothWindow>(*controller->booth, lineLimit);
        window->show();
        settle();
        untilAtRest(window->view());
        const Clock::time_point start = Clock::now();
        window->close();
        window.reset();
        controller.reset();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// The floor of the quit: the project's script and takes as one flat copy of their texts, freed.
void freeFlatCopy(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    for (auto _ : state) {
        auto flat = std::make_unique<std::string>();
        for (const ScriptBlock& block : controller.booth->blocks()) {
            for (const std::string* field : {&block.id, &block.number, &block.russian, &block.english}) {
                *flat += *field;
            }
        }
        for (const Take& take : controller.booth->takes()) {
            *flat += take.blockID;
            *flat += take.fileName;
        }
        const Clock::time_point start = Clock::now();
        flat.reset();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// The floor of the teardown: a copy of the project's script and takes freed.
void freeScriptAndTakes(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    for (auto _ : state) {
        auto blocks = std::make_unique<std::vector<ScriptBlock>>(controller.booth->blocks());
        auto takes = std::make_unique<std::vector<Take>>(controller.booth->takes());
        const Clock::time_point start = Clock::now();
        blocks.reset();
        takes.reset();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// A freed copy takes microseconds: left to the library, its rounds would run until the frees alone add up to half a
// second, building a copy of the whole project for each.
constexpr int floorIterations = 10;

// A figure that builds a window per round: at most a few rounds in one run, more at the small sizes.
void windowRounds(benchmark::internal::Benchmark* figure, int size)
{
    figure->Iterations(size >= 100000 ? 1 : 3)->Repetitions(rounds)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

void registerWindowFigures(int size)
{
    using benchmark::RegisterBenchmark;
    const std::string at = "/" + std::to_string(size);
    windowRounds(RegisterBenchmark(("all row heights after first paint" + at).c_str(), allRowHeights, size), size);
    RegisterBenchmark(("script word widths" + at).c_str(), scriptWordWidths, size)
        ->Repetitions(rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const auto& [text, which] : searchTexts) {
        for (const bool atRest : {false, true}) {
            windowRounds(RegisterBenchmark(
                             (searchFigure(which, atRest, false) + at).c_str(), searchAfterReopen, size, text, atRest),
                size);
        }
    }
    windowRounds(RegisterBenchmark(("second search keystroke" + at).c_str(), secondKeystroke, size), size);
    RegisterBenchmark(("byte scan of the three fields" + at).c_str(), byteScan, size)
        ->Repetitions(rounds)
        ->Unit(benchmark::kMillisecond);
    windowRounds(RegisterBenchmark(("teardown in process, every row measured" + at).c_str(), teardown, size), size);
    RegisterBenchmark(("free a flat copy of the script and takes" + at).c_str(), freeFlatCopy, size)
        ->Iterations(floorIterations)
        ->Repetitions(rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark(("free the script and takes" + at).c_str(), freeScriptAndTakes, size)
        ->Iterations(floorIterations)
        ->Repetitions(rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace qb::bench
