// Loading and saving a large project: 10,000 blocks and 10,000 takes with their audio files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "LargeProject.h"
#include "model/Json.h"
#include "storage/ProjectStore.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using bench::LargeProject;

void loadLargeProject(benchmark::State& state)
{
    LargeProject project;
    for (auto _ : state) {
        ProjectStore::Loaded loaded = project.store().load();
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(loadLargeProject)->Unit(benchmark::kMillisecond);

void saveLargeManifest(benchmark::State& state)
{
    LargeProject project;
    for (auto _ : state) {
        project.store().saveTakes(project.takes());
    }
}
BENCHMARK(saveLargeManifest)->Unit(benchmark::kMillisecond);

// The share of a save that is the take-list check alone (no file written: the last take's name is refused).
void checkLargeTakeList(benchmark::State& state)
{
    LargeProject project;
    std::vector<Take> takes = project.takes();
    takes.back().fileName = "refused";
    for (auto _ : state) {
        try {
            project.store().saveTakes(takes);
        } catch (const BoothError&) {
        }
    }
}
BENCHMARK(checkLargeTakeList)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qb

BENCHMARK_MAIN();
