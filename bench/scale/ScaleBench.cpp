// How the program scales with the length of a project: each figure beside a floor measured in the same run, for
// 1,000, 10,000 and 100,000 blocks (as many takes), summed up in one table at the end.
//
//   ./build/bench/scale/scale_bench [--sizes=1000,10000,100000] [Google Benchmark flags]
//
// The recording figures run on the private test server of the audio tests: the one PULSE_SERVER names
// (scripts/audio-test-server/with-server), else one this run starts and stops.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "BoothTestAccess.h"
#include "FakeServices.h"
#include "MemoryServices.h"
#include "ScaleFigures.h"
#include "ScaleProjects.h"
#include "ScaleSound.h"
#include "ScaleTable.h"
#include "controller/Booth.h"
#include "localization/AppLanguage.h"
#include "model/Json.h"
#include "platform/FileSystem.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/LineLimit.h"
#include "ui/Theme.h"

namespace qb::bench {
namespace {

namespace fs = std::filesystem;

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// --- open ---

// A first open, in the state a program opens its first project in: a controller that has shown no project yet
// (nothing reused, nothing freed on the way), and the heap's free memory handed back to the system. Without the
// latter a small project reused the memory of the run before and a large one (given back between runs) did not,
// and the growth compared the one state with the other. The floor is measured alike: its trees are freed untimed.
void openProject(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    std::unique_ptr<Controller> controller;
    for (auto _ : state) {
        state.PauseTiming();
        controller.reset();
        malloc_trim(0);
        controller = std::make_unique<Controller>(project.scratch() / "data");
        state.ResumeTiming();
        controller->booth->open(project.store());
    }
}

void parseBothFiles(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    std::vector<nlohmann::json> trees;
    for (auto _ : state) {
        state.PauseTiming();
        trees.clear();
        malloc_trim(0);
        state.ResumeTiming();
        for (const char* name : {"scenario.json", "manifest.json"}) {
            trees.push_back(nlohmann::json::parse(platform::readFile(project.store().root() / name)));
        }
    }
}

// --- save after one new take ---

Take newTake(const ScaleProject& project)
{
    Take take;
    take.id = Uuid::random();
    take.blockID = "block-1";
    take.fileName = take.id.text() + ".wav";
    take.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    std::ofstream(project.store().root() / "Recordings" / take.fileName);
    return take;
}

// Each round saves another new take whose audio file was just made, as a recording does: the folder of recordings
// has changed since the save before.
void saveAfterOneTake(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    const std::vector<Take> takes = project.takes();
    for (auto _ : state) {
        state.PauseTiming();
        const Take take = newTake(project);
        state.ResumeTiming();
        project.store().complete(take, takes);
        state.PauseTiming();
        fs::remove(project.store().root() / "Recordings" / take.fileName);
        state.ResumeTiming();
    }
    project.store().saveTakes(project.takes());
}

void encodeAndWrite(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    std::vector<Take> takes = project.takes();
    takes.push_back(newTake(project));
    const fs::path manifest = project.scratch() / "manifest-floor.json";
    for (auto _ : state) {
        platform::writeFileAtomically(manifest, json::writeManifest(takes));
    }
}

// --- statuses ---

void voicedCountAndStatuses(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    const Booth& booth = *controller.booth;
    for (auto _ : state) {
        benchmark::DoNotOptimize(booth.voicedCount());
        for (std::size_t position = 0; position < booth.blocks().size(); ++position) {
            benchmark::DoNotOptimize(booth.status(position));
        }
    }
}

void hashLookupPerBlock(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    std::unordered_map<std::string, std::size_t> positions;
    for (const ScriptBlock& block : controller.booth->blocks()) {
        positions.emplace(block.id, positions.size());
    }
    for (auto _ : state) {
        std::size_t found = 0;
        for (const ScriptBlock& block : controller.booth->blocks()) {
            found += positions.find(block.id)->second;
        }
        benchmark::DoNotOptimize(found);
    }
}

// The controller taking in one more saved take, as a recording's save ends, with the window shown: the take index,
// the voiced count and the statuses it recounts, and the window's count and rows it updates, painted. Each iteration
// adds another take to another block.
void oneAddedTake(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data");
    Booth& booth = *controller.booth;
    const Window window(booth);
    const Take model = newTake(project);
    fs::remove(project.store().root() / "Recordings" / model.fileName);
    for (auto _ : state) {
        Take take = model;
        take.id = Uuid::random();
        take.blockID = "block-" + std::to_string(booth.takes().size() % static_cast<std::size_t>(size));
        const auto start = std::chrono::steady_clock::now();
        BoothTestAccess::appendTake(booth, std::move(take));
        settle();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// --- recording ---

// The share of one core that `cpuSeconds` counts over three rounds of two seconds with the event loop running: the
// median and the least of the rounds, in percent.
template <typename Cpu> void measureCoreShare(benchmark::State& state, Cpu cpuSeconds)
{
    std::vector<double> shares;
    for (int round = 0; round < 3; ++round) {
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEvents(std::chrono::seconds(2));
        shares.push_back((cpuSeconds() - before) / (static_cast<double>(wall.nsecsElapsed()) / 1e9) * 100);
    }
    std::sort(shares.begin(), shares.end());
    state.counters["core_percent"] = shares[1];
    state.counters["core_percent_min"] = shares[0];
    state.counters["rounds"] = static_cast<double>(shares.size());
}

// Counts the paints while recording, a second at a time: the table's (the strip of the recorded line), the live
// level bar's, and those of every other widget, which a meter tick should not reach; and the window's paint passes,
// each of which the platform flushes to the screen once, whatever it paints.
struct PaintCensus final : QObject {
    PaintCensus(QObject* window, QObject* viewport, QObject* level)
        : window(window)
        , viewport(viewport)
        , level(level)
    {
        qApp->installEventFilter(this);
        wall.start();
    }
    ~PaintCensus() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++(object == viewport ? viewportPaints : object == level ? levelPaints : otherPaints);
        } else if (event->type() == QEvent::UpdateRequest && object == window) {
            ++passes;
        }
        return false;
    }
    void report(benchmark::State& state) const
    {
        const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        state.counters["viewport_paints_per_s"] = viewportPaints / seconds;
        state.counters["level_bar_paints_per_s"] = levelPaints / seconds;
        state.counters["other_paints_per_s"] = otherPaints / seconds;
        state.counters["paint_passes_per_s"] = passes / seconds;
    }
    QObject* window;
    QObject* viewport;
    QObject* level;
    QElapsedTimer wall;
    int viewportPaints = 0;
    int levelPaints = 0;
    int otherPaints = 0;
    int passes = 0;
};

// The share of one core the whole process takes while a take records at real-time pace from the test microphone,
// which hears a changing level.
void recordingCpu(benchmark::State& state, int size, bool withWindow)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(project.store(), project.scratch() / "data", ScaleSound::shared().device());
    Booth& booth = *controller.booth;
    std::unique_ptr<Window> window = withWindow ? std::make_unique<Window>(booth) : nullptr;
    const ScriptBlock block = booth.blocks()[1];
    booth.selectBlock(block.id);
    const ScaleSound::Voice voice;
    for (auto _ : state) {
        booth.record(block.id);
        while (!booth.audio().recording() && booth.busy()) {
            QApplication::processEvents();
        }
        if (!booth.audio().recording()) {
            state.SkipWithError("the recording did not start");
            return;
        }
        runEvents(std::chrono::milliseconds(500));
        std::optional<PaintCensus> census;
        if (window) {
            census.emplace(
                &window->view, window->view.table().viewport(), window->view.findChild<QWidget*>("liveLevel"));
        }
        measureCoreShare(state, processCpuSeconds);
        if (census) {
            census->report(state);
        }
        booth.cancelRecording();
        settle();
    }
}

// The floor of the recorder: the server's own recording tool on the same server and microphone, writing a WAV of
// the same format, measured by the time the system gave its threads.
void parecordCpu(benchmark::State& state)
{
    const BenchFolder folder;
    const ScaleSound::Voice voice;
    for (auto _ : state) {
        QProcess tool;
        tool.start(QStringLiteral("parecord"),
            {QStringLiteral("--device=qb_mic"), QStringLiteral("--format=s24le"), QStringLiteral("--rate=48000"),
                QStringLiteral("--channels=1"), QStringLiteral("--file-format=wav"),
                QString::fromStdString((folder.path() / "parecord.wav").string())});
        if (!tool.waitForStarted()) {
            state.SkipWithError("parecord did not start");
            return;
        }
        const fs::path tasks = "/proc/" + std::to_string(tool.processId()) + "/task";
        const auto toolCpuSeconds = [&tasks] {
            double seconds = 0;
            std::error_code error;
            for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
                double onCpu = 0; // nanoseconds, the first field
                std::ifstream(task.path() / "schedstat") >> onCpu;
                seconds += onCpu / 1e9;
            }
            return seconds;
        };
        runEvents(std::chrono::milliseconds(500));
        measureCoreShare(state, toolCpuSeconds);
        tool.terminate();
        tool.waitForFinished();
    }
}

// --- the window with the project shown ---

void clickRows(benchmark::State& state, int size, bool withTakes)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(withTakes ? project.store() : project.withoutTakes(), project.scratch() / "data");
    Window window(*controller.booth);
    ui::BlockTableView& table = window.view.table();
    int row = 1;
    for (auto _ : state) {
        row = row == 1 ? 2 : 1;
        const QPoint at = table.visualRect(table.blockModel().index(row, ui::BlockTableModel::numberColumn)).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, table.viewport()->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(table.viewport(), &event);
        }
        window.view.repaint();
        QApplication::processEvents();
    }
}

void scrollPages(benchmark::State& state, int size, bool withTakes)
{
    ScaleProject& project = ScaleProject::of(size);
    Controller controller(withTakes ? project.store() : project.withoutTakes(), project.scratch() / "data");
    Window window(*controller.booth);
    QScrollBar* bar = window.view.table().verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        window.view.table().viewport()->repaint();
    }
}

// The project with a second take of the first take's line, so that a mark moves between two takes.
struct TwoTakesOfOneLine {
    explicit TwoTakesOfOneLine(ScaleProject& project)
        : project(project)
        , second(newTake(project))
    {
        takes = project.takes();
        second.blockID = takes[0].blockID;
        second.selected = false;
        takes[0].selected = true;
        takes.push_back(second);
        project.store().saveTakes(takes);
    }
    ~TwoTakesOfOneLine()
    {
        project.store().saveTakes(project.takes());
        fs::remove(project.store().root() / "Recordings" / second.fileName);
    }
    ScaleProject& project;
    Take second;
    std::vector<Take> takes;
};

void markBestTake(benchmark::State& state, int size, bool withWindow)
{
    ScaleProject& project = ScaleProject::of(size);
    const TwoTakesOfOneLine two(project);
    Controller controller(project.store(), project.scratch() / "data");
    Booth& booth = *controller.booth;
    std::unique_ptr<Window> window = withWindow ? std::make_unique<Window>(booth) : nullptr;
    const Uuid pair[] = {two.takes.front().id, two.second.id};
    std::size_t next = 1;
    for (auto _ : state) {
        booth.select(pair[next++ % 2]);
        // What the mark made the window update is painted, and nothing more.
        if (window) {
            settle();
        }
    }
    if (booth.message() != currentStrings().bestTakeSelected.str()) {
        state.SkipWithError("the mark was not saved");
    }
}

// The save a mark causes: the whole list with the line's marks moved, checked and written.
void saveOfAMark(benchmark::State& state, int size)
{
    ScaleProject& project = ScaleProject::of(size);
    TwoTakesOfOneLine two(project);
    std::size_t next = 1;
    for (auto _ : state) {
        const bool toSecond = next++ % 2 == 1;
        two.takes.front().selected = !toSecond;
        two.takes.back().selected = toSecond;
        project.store().saveTakes(two.takes);
    }
}

// In-process figures are taken after a warm-up: a small size runs many iterations and a large one few, and only the
// first in a process pays for setting up what the later ones reuse.
void warmedUp(benchmark::internal::Benchmark* figure)
{
    figure->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->Repetitions(rounds);
}

void registerAll(const std::vector<int>& sizes)
{
    using benchmark::RegisterBenchmark;
    for (const int n : sizes) {
        const std::string at = "/" + std::to_string(n);
        RegisterBenchmark(("open" + at).c_str(), openProject, n)->Apply(warmedUp);
        RegisterBenchmark(("parse both files" + at).c_str(), parseBothFiles, n)->Apply(warmedUp);
        RegisterBenchmark(("save after one take" + at).c_str(), saveAfterOneTake, n)->Apply(warmedUp);
        RegisterBenchmark(("encode and atomic write" + at).c_str(), encodeAndWrite, n)->Apply(warmedUp);
        RegisterBenchmark(("voiced count and all statuses" + at).c_str(), voicedCountAndStatuses, n)->Apply(warmedUp);
        RegisterBenchmark(("hash lookup per block" + at).c_str(), hashLookupPerBlock, n)->Apply(warmedUp);
        RegisterBenchmark(("one added take" + at).c_str(), oneAddedTake, n)
            ->Iterations(200)
            ->Repetitions(rounds)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        const std::string sound = ScaleSound::shared().rowSuffix();
        RegisterBenchmark(("recording, window shown" + sound + at).c_str(), recordingCpu, n, true)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("recording, recorder alone" + sound + at).c_str(), recordingCpu, n, false)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        if (ScaleSound::shared().real()) {
            RegisterBenchmark(("parecord, same server" + at).c_str(), parecordCpu)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
        registerStartFigures(n);
        RegisterBenchmark(("row click" + at).c_str(), clickRows, n, true)->Apply(warmedUp);
        RegisterBenchmark(("row click, no takes" + at).c_str(), clickRows, n, false)->Apply(warmedUp);
        RegisterBenchmark(("page scroll" + at).c_str(), scrollPages, n, true)->Apply(warmedUp);
        RegisterBenchmark(("page scroll, no takes" + at).c_str(), scrollPages, n, false)->Apply(warmedUp);
        RegisterBenchmark(("mark best take, window shown" + at).c_str(), markBestTake, n, true)->Apply(warmedUp);
        RegisterBenchmark(("mark best take, no window" + at).c_str(), markBestTake, n, false)->Apply(warmedUp);
        RegisterBenchmark(("the save a mark causes" + at).c_str(), saveOfAMark, n)->Apply(warmedUp);
        registerWindowFigures(n);
    }
}

std::vector<int> parseSizes(std::string_view list)
{
    std::vector<int> sizes;
    std::stringstream in {std::string(list)};
    for (std::string item; std::getline(in, item, ',');) {
        sizes.push_back(std::stoi(item));
    }
    return sizes;
}

} // namespace
} // namespace qb::bench

int main(int argc, char** argv)
{
    using namespace qb::bench;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    std::vector<int> sizes {1000, 10000, 100000};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--sizes=")) {
            sizes = parseSizes(arg.substr(8));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    QApplication app(restCount, rest.data());
    // The windows measured here look as the program's: its style, and the icons its buttons draw.
    qb::ui::theme::useProgramLook();
    benchmark::Initialize(&restCount, rest.data());
    registerAll(sizes);
    ScaleTable table(ScaleSound::shared().rowSuffix());
    benchmark::RunSpecifiedBenchmarks(&table);
    table.print(std::cout, sizes);
    benchmark::Shutdown();
    return 0;
}
