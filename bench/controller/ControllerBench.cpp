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

#include "FakeServices.h"
#include "LargeProject.h"
#include "MemoryServices.h"
#include "controller/Booth.h"
#include "storage/ProjectStore.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Opening never records or plays.
class SilentDevice final : public platform::AudioDevice {
public:
    std::unique_ptr<platform::CaptureStream> makeCaptureStream() override { return nullptr; }
    std::unique_ptr<platform::PlaybackStream> makePlaybackStream(int, int) override { return nullptr; }
};

using bench::LargeProject;

void openLargeProject(benchmark::State& state)
{
    LargeProject project;
    test::MemorySettingsStore defaults;
    Booth booth(project.base() / "data", defaults, false, test::standInServices(std::make_shared<SilentDevice>()));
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
