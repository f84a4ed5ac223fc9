// Opening a large project on the main thread (10,000 blocks, 10,000 takes with their audio files): the
// controller's open against the store's load alone, which it contains. The difference is publication, the
// name, the remembered path and one existence test per take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller/Booth.h"
#include "platform/SettingsStore.h"
#include "storage/ProjectStore.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

constexpr int blockCount = 10000;
constexpr int takeCount = 10000;

// Opening never records or plays.
class SilentDevice final : public platform::AudioDevice {
public:
    std::unique_ptr<platform::CaptureStream> makeCaptureStream() override { return nullptr; }
    std::unique_ptr<platform::PlaybackStream> makePlaybackStream(int, int) override { return nullptr; }
};

class LargeProject {
public:
    LargeProject()
    {
        std::string pattern = (fs::temp_directory_path() / "qb-bench-XXXXXX").native();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        base_ = pattern;
        std::vector<ScriptBlock> blocks;
        for (int i = 0; i < blockCount; ++i) {
            ScriptBlock block;
            block.id = "block-" + std::to_string(i);
            block.number = std::to_string(i + 1);
            block.russian = "Строка сценария номер " + std::to_string(i) + ".";
            block.english = "Script line number " + std::to_string(i) + ".";
            blocks.push_back(std::move(block));
        }
        store_ = ProjectStore::create(base_, blocks, "Bench");
        std::vector<Take> takes;
        const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        for (int i = 0; i < takeCount; ++i) {
            Take take {Uuid::random(), "block-" + std::to_string(i % blockCount), "", now, true};
            take.fileName = take.id.text() + ".wav";
            std::ofstream(store_->root() / "Recordings" / take.fileName);
            takes.push_back(std::move(take));
        }
        store_->saveTakes(takes);
    }
    ~LargeProject() { fs::remove_all(base_); }

    const fs::path& base() const { return base_; }
    const ProjectStore& store() const { return *store_; }

private:
    fs::path base_;
    std::optional<ProjectStore> store_;
};

void openLargeProject(benchmark::State& state)
{
    LargeProject project;
    platform::MemorySettingsStore defaults;
    BoothServices services;
    services.audioDevice = std::make_shared<SilentDevice>();
    Booth booth(project.base() / "data", defaults, false, services);
    for (auto _ : state) {
        booth.open(project.store());
    }
}
BENCHMARK(openLargeProject)->Unit(benchmark::kMillisecond);

void loadLargeProject(benchmark::State& state)
{
    LargeProject project;
    for (auto _ : state) {
        ProjectStore::Loaded loaded = project.store().load();
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(loadLargeProject)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qb

BENCHMARK_MAIN();
