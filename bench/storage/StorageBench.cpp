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

#include "model/Json.h"
#include "storage/ProjectStore.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

constexpr int blockCount = 10000;
constexpr int takeCount = 10000;

std::vector<ScriptBlock> largeScript()
{
    std::vector<ScriptBlock> blocks;
    for (int i = 0; i < blockCount; ++i) {
        ScriptBlock block;
        block.id = "block-" + std::to_string(i);
        block.number = std::to_string(i + 1);
        block.videoRussian = "Кадр " + std::to_string(i);
        if (i % 10 == 0) {
            const std::string a = "a" + std::to_string(i);
            const std::string b = "b" + std::to_string(i);
            block.russian = "[voice:" + a + "]\nПервая строка сцены.\n[voice:" + b + "]\nВторая строка.";
            block.english = "[voice:" + a + "]\nThe first line of the scene.\n[voice:" + b + "]\nThe second line.";
        } else {
            block.russian = "Обычная строка сценария номер " + std::to_string(i) + ", с запятой и точкой.";
            block.english = "An ordinary script line number " + std::to_string(i) + ", with a comma and a stop.";
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

std::vector<Take> manyTakes()
{
    std::vector<Take> takes;
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    for (int i = 0; i < takeCount; ++i) {
        Take take;
        take.id = Uuid::random();
        take.blockID = "block-" + std::to_string((i * 7 + 1) % blockCount);
        take.fileName = take.id.text() + ".wav";
        take.createdAt = now;
        take.selected = i % 3 == 0;
        takes.push_back(std::move(take));
    }
    return takes;
}

// A project folder under the temporary folder, with an (empty) audio file for every take.
class LargeProject {
public:
    LargeProject()
    {
        std::string pattern = (fs::temp_directory_path() / "qb-bench-XXXXXX").native();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        base_ = pattern;
        store_ = ProjectStore::create(base_, largeScript(), "Bench");
        takes_ = manyTakes();
        for (const Take& take : takes_) {
            std::ofstream(store_->root() / "Recordings" / take.fileName);
        }
        store_->saveTakes(takes_);
    }
    ~LargeProject() { fs::remove_all(base_); }

    const ProjectStore& store() const { return *store_; }
    const std::vector<Take>& takes() const { return takes_; }

private:
    fs::path base_;
    std::optional<ProjectStore> store_;
    std::vector<Take> takes_;
};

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
