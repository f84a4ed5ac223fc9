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

#include "controller/Booth.h"
#include "platform/SettingsStore.h"
#include "storage/ProjectStore.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/LineLimit.h"
#include "ui/StatusText.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

constexpr int blockCount = 10000;

std::vector<ScriptBlock> largeScript()
{
    std::vector<ScriptBlock> blocks;
    for (int i = 0; i < blockCount; ++i) {
        ScriptBlock block;
        block.id = "block-" + std::to_string(i);
        block.number = std::to_string(i + 1);
        block.videoEnglish = "Wide shot " + std::to_string(i);
        if (i % 10 == 0) {
            const std::string a = "a" + std::to_string(i);
            const std::string b = "b" + std::to_string(i);
            block.russian = "[voice:" + a + "]\nПервая строка сцены.\n[voice:" + b + "]\nВторая строка.";
            block.english = "[voice:" + a + "]\nThe first line of the scene.\n[voice:" + b + "]\nThe second line.";
        } else {
            block.russian = "Обычная строка сценария номер " + std::to_string(i)
                + ", с запятой и точкой. Каждое утро рыбаки выходят в море задолго до восхода солнца.";
            block.english = "An ordinary script line number " + std::to_string(i)
                + ", with a comma and a stop. Every morning the fishermen head out to sea long before sunrise.";
        }
        if (i % 7 == 0) {
            block.voiceStatus = "Озвучено";
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

class Fixture {
public:
    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "qb-ui-bench-XXXXXX").native();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        folder = pattern;
        const ProjectStore store = ProjectStore::create(folder / "projects", largeScript(), "Large");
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
        booth = std::make_unique<Booth>(folder / "data", defaults, false);
        booth->open(store);
    }
    ~Fixture()
    {
        booth.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    platform::MemorySettingsStore defaults;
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
        const Take take = f.booth->takes()[1];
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
        const Take take = f.booth->takes()[1];
        f.booth->select(take);
    }
}
BENCHMARK(BM_MarkBestTakeWithoutWindow)->Unit(benchmark::kMillisecond);

void BM_VoicedCount(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::voicedCount(*f.booth));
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
        view.table().updateRowHeights();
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
