// Opening and saving a large project, each beside its floor measured in the same run: the load against
// nlohmann::json::parse of the same two files alone, the save after one new take against encoding and
// atomically writing the same manifest. From 1,000 to 100,000 blocks (and as many takes) the ratios stay
// put when the cost grows linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LargeProject.h"
#include "model/Json.h"
#include "platform/FileSystem.h"
#include "storage/ProjectStore.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using bench::LargeProject;

// One project per size, made once and shared by the benchmarks of that size.
LargeProject& project(int count)
{
    static std::map<int, std::unique_ptr<LargeProject>> projects;
    auto& made = projects[count];
    if (!made) {
        made = std::make_unique<LargeProject>(count, count);
    }
    return *made;
}

// A take to save that the project does not list yet.
Take newTake(const LargeProject& project)
{
    Take take = project.takes().front();
    take.id = Uuid::random();
    take.fileName = take.id.text() + ".wav";
    take.selected = false;
    return take;
}

std::map<int, double> loadFloor;
std::map<int, double> saveFloor;

double secondsPerRun(std::chrono::steady_clock::time_point start, const benchmark::State& state)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
        / static_cast<double>(state.iterations());
}

void setRatio(benchmark::State& state, const std::map<int, double>& floors, double seconds)
{
    if (const auto floor = floors.find(static_cast<int>(state.range(0))); floor != floors.end()) {
        state.counters["x_floor"] = seconds / floor->second;
    }
}

void BM_floor_parse_script_and_manifest(benchmark::State& state)
{
    const LargeProject& large = project(static_cast<int>(state.range(0)));
    const std::string script = platform::readFile(large.store().root() / "scenario.json");
    const std::string manifest = platform::readFile(large.store().root() / "manifest.json");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(script));
        benchmark::DoNotOptimize(nlohmann::json::parse(manifest));
    }
    loadFloor[static_cast<int>(state.range(0))] = secondsPerRun(start, state);
}

void BM_ProjectStore_load(benchmark::State& state)
{
    const LargeProject& large = project(static_cast<int>(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ProjectStore::Loaded loaded = large.store().load();
        benchmark::DoNotOptimize(loaded);
    }
    setRatio(state, loadFloor, secondsPerRun(start, state));
}

void BM_floor_encode_and_write_manifest(benchmark::State& state)
{
    const LargeProject& large = project(static_cast<int>(state.range(0)));
    std::vector<Take> takes = large.takes();
    takes.push_back(newTake(large));
    const fs::path file = large.base() / "floor-manifest.json";
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        platform::writeFileAtomically(file, json::writeManifest(takes));
    }
    saveFloor[static_cast<int>(state.range(0))] = secondsPerRun(start, state);
}

// Saving a recorded take: the whole list checked and the manifest rewritten, the journal removed.
void BM_ProjectStore_complete(benchmark::State& state)
{
    const LargeProject& large = project(static_cast<int>(state.range(0)));
    const std::vector<Take> takes = large.takes();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Take take = newTake(large);
        large.store().begin(take);
        std::ofstream(large.store().root() / "Recordings" / take.fileName);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        large.store().complete(take, takes);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        fs::remove(large.store().root() / "Recordings" / take.fileName);
        state.ResumeTiming();
    }
    large.store().saveTakes(large.takes());
    setRatio(state, saveFloor, seconds / static_cast<double>(state.iterations()));
}

// The take-list check alone, for the share of a save that it is (no file is written: the last take's
// name is refused).
void BM_take_list_check(benchmark::State& state)
{
    const LargeProject& large = project(static_cast<int>(state.range(0)));
    std::vector<Take> takes = large.takes();
    takes.back().fileName = "refused";
    for (auto _ : state) {
        try {
            large.store().saveTakes(takes);
        } catch (const BoothError&) {
        }
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("blocks_and_takes")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_floor_parse_script_and_manifest)->Apply(sizes);
BENCHMARK(BM_ProjectStore_load)->Apply(sizes);
BENCHMARK(BM_floor_encode_and_write_manifest)->Apply(sizes);
BENCHMARK(BM_ProjectStore_complete)->Apply(sizes);
BENCHMARK(BM_take_list_check)->Apply(sizes);

} // namespace
} // namespace qb

BENCHMARK_MAIN();
