// The main window over a 10,000-block script with takes: first paint, a page scroll, a change of the take list,
// a column resize that wraps every row again, and a recording's start from the click to its strip.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeAudioDevice.h"
#include "FakeServices.h"
#include "LargeProject.h"
#include "MemoryServices.h"
#include "controller/Booth.h"
#include "platform/audio/PulseAudioDevice.h"
#include "storage/ProjectStore.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/LineLimit.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

constexpr int blockCount = 10000;

class Fixture {
public:
    Fixture()
    {
        const ProjectStore store = ProjectStore::create(folder / "projects", bench::largeScript(blockCount), "Large");
        std::vector<Take> takes;
        for (int i = 0; i < blockCount; i += 3) {
            Take take;
            take.id = Uuid::random();
            take.blockID = i % 10 == 0 ? "voice:a" + std::to_string(i) : "block-" + std::to_string(i);
            take.fileName = take.id.text() + ".wav";
            take.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
            take.selected = i % 2 == 0;
            takes.push_back(take);
        }
        store.saveTakes(takes);
        booth = std::make_unique<Booth>(
            folder / "data", defaults, false, test::standInServices(std::make_shared<test::FakeAudioDevice>()));
        booth->open(store);
    }
    ~Fixture() { booth.reset(); }

    bench::BenchFolder scratch;
    const fs::path& folder = scratch.path();
    test::MemorySettingsStore defaults;
    std::unique_ptr<Booth> booth;
    ui::ScriptTextLineLimit lineLimit;
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

void settle()
{
    QApplication::processEvents();
}

void BM_FirstPaint(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        ui::BoothView view(*f.booth, f.lineLimit);
        view.resize(1320, 760);
        view.show();
        settle();
        view.repaint();
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageScroll(benchmark::State& state)
{
    Fixture& f = fixture();
    ui::BoothView view(*f.booth, f.lineLimit);
    view.resize(1320, 760);
    view.show();
    settle();
    QScrollBar* bar = view.table().verticalScrollBar();
    for (auto _ : state) {
        bar->setValue((bar->value() + bar->pageStep()) % std::max(1, bar->maximum()));
        view.table().viewport()->repaint();
    }
}
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMillisecond);

void BM_MarkBestTake(benchmark::State& state)
{
    Fixture& f = fixture();
    ui::BoothView view(*f.booth, f.lineLimit);
    view.resize(1320, 760);
    view.show();
    settle();
    for (auto _ : state) {
        const Uuid take = f.booth->takes()[1].id;
        f.booth->select(take);
        view.repaint();
    }
}
BENCHMARK(BM_MarkBestTake)->Unit(benchmark::kMillisecond);

// The controller's own part of marking a take, without a window: the floor of the case above.
void BM_MarkBestTakeWithoutWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const Uuid take = f.booth->takes()[1].id;
        f.booth->select(take);
    }
}
BENCHMARK(BM_MarkBestTakeWithoutWindow)->Unit(benchmark::kMillisecond);

void BM_VoicedCount(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.booth->voicedCount());
    }
}
BENCHMARK(BM_VoicedCount)->Unit(benchmark::kMillisecond);

void BM_ColumnResize(benchmark::State& state)
{
    Fixture& f = fixture();
    ui::BoothView view(*f.booth, f.lineLimit);
    view.resize(1320, 760);
    view.show();
    settle();
    int width = 380;
    for (auto _ : state) {
        width = width == 380 ? 420 : 380;
        view.table().horizontalHeader()->resizeSection(ui::BlockTableModel::englishColumn, width);
        view.table().rowHeights().updateAll();
        view.table().viewport()->repaint();
    }
}
BENCHMARK(BM_ColumnResize)->Unit(benchmark::kMillisecond);

// A click on "Record next line" until the strip of the line it records is painted, all of it on the main thread: the
// journal written and flushed, the take's file made, the sound stream started, the rows followed and painted. With
// the platform's sound device when PULSE_SERVER names a server (the audio tests' one: scripts/audio-test-server),
// else with the fake one, which makes the file but starts no stream. Run it on a quiet disk and beside a disk writer:
// the counters split each start at the moment the recorder runs.
void BM_RecordClickToStrip(benchmark::State& state)
{
    bench::BenchFolder folder;
    const ProjectStore store = ProjectStore::create(folder.path() / "projects", bench::largeScript(blockCount), "Rec");
    test::MemorySettingsStore defaults;
    const bool real = std::getenv("PULSE_SERVER") != nullptr;
    std::shared_ptr<platform::AudioDevice> device
        = real ? platform::makePulseAudioDevice() : std::make_shared<test::FakeAudioDevice>();
    Booth booth(folder.path() / "data", defaults, false, test::standInServices(device));
    booth.open(store);
    ui::ScriptTextLineLimit lineLimit;
    ui::BoothView view(booth, lineLimit);
    view.resize(1320, 760);
    view.show();
    settle();
    booth.selectBlock(booth.blocks()[blockCount / 2].id);
    settle();
    QPushButton* record = view.findChild<QPushButton*>(QStringLiteral("recordNext"));
    bool painted = false;
    struct PaintWatch final : QObject {
        bool* painted;
        const Booth* booth;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && booth->recording()) {
                *painted = true;
            }
            return false;
        }
    } watch;
    watch.painted = &painted;
    watch.booth = &booth;
    view.table().viewport()->installEventFilter(&watch);
    QElapsedTimer clock;
    double toRecorder = 0;
    double toPaint = 0;
    double slowest = 0;
    for (auto _ : state) {
        painted = false;
        const QPoint at = record->rect().center();
        clock.start();
        QMouseEvent press(QEvent::MouseButtonPress, at, record->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(record, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, record->mapToGlobal(at), Qt::LeftButton, {}, {});
        QApplication::sendEvent(record, &release);
        while (!booth.recording()) {
            QApplication::processEvents();
        }
        toRecorder += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        while (!painted) {
            QApplication::processEvents();
        }
        toPaint += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        slowest = std::max(slowest, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        booth.cancelRecording();
        settle();
        state.ResumeTiming();
    }
    state.counters["to_recorder_ms"] = benchmark::Counter(toRecorder, benchmark::Counter::kAvgIterations);
    state.counters["to_strip_ms"] = benchmark::Counter(toPaint, benchmark::Counter::kAvgIterations);
    state.counters["slowest_ms"] = slowest;
    state.SetLabel(real ? "sound server" : "fake device");
}
BENCHMARK(BM_RecordClickToStrip)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace qb

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
