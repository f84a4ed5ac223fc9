// The main window over a 10,000-block script with takes: first paint, a page scroll, a change of the take list,
// and a column resize that wraps every row again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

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
