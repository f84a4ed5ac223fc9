// The status of every block of a 10,000-block script with 5,000 takes, as the header's count of voiced blocks
// needs it, through one index of the take list: each block's lines worked out on every question, against the
// lines kept and numbered from when the blocks changed (what the controller does).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "controller/BlockStatus.h"

namespace qb {
namespace {

struct Script {
    std::vector<ScriptBlock> blocks;
    std::vector<Take> takes;
};

// Every third block has two marked lines; every other block has a best take on its (first) line.
const Script& largeScript()
{
    static const Script script = [] {
        Script made;
        for (int i = 0; i < 10000; ++i) {
            ScriptBlock block;
            block.id = "block-" + std::to_string(i);
            block.number = std::to_string(i + 1);
            if (i % 3 == 0) {
                const std::string first = "[voice:" + block.id + "-1]\n";
                const std::string second = "[voice:" + block.id + "-2]\n";
                block.english = first + "The first sentence.\n" + second + "The second one.";
                block.russian = first + "Первое предложение.\n" + second + "Второе.";
            } else {
                block.english = "A line of the script, long enough to wrap in a narrow column.";
                block.russian = "Строка сценария, достаточно длинная для переноса.";
            }
            if (i % 2 == 0) {
                const std::string line = i % 3 == 0 ? "voice:" + block.id + "-1" : block.id;
                made.takes.push_back(Take {Uuid::random(), line, "", {}, true});
            }
            made.blocks.push_back(std::move(block));
        }
        return made;
    }();
    return script;
}

void statusOfEveryBlockWorkingOutLines(benchmark::State& state)
{
    const Script& script = largeScript();
    const TakeIndex index(script.takes);
    for (auto _ : state) {
        int approved = 0;
        for (const ScriptBlock& block : script.blocks) {
            approved += blockStatus(block, BlockLines::of(block), index, "", false) == BlockStatus::approved;
        }
        benchmark::DoNotOptimize(approved);
    }
}
BENCHMARK(statusOfEveryBlockWorkingOutLines)->Unit(benchmark::kMillisecond);

void statusOfEveryBlockFromKeptLines(benchmark::State& state)
{
    const Script& script = largeScript();
    TakeIndex index(script.takes);
    std::vector<BlockLines> lines;
    for (const ScriptBlock& block : script.blocks) {
        lines.push_back(BlockLines::of(block));
        index.number(lines.back());
    }
    for (auto _ : state) {
        int approved = 0;
        for (std::size_t i = 0; i < script.blocks.size(); ++i) {
            approved += blockStatus(script.blocks[i], lines[i], index, "", false) == BlockStatus::approved;
        }
        benchmark::DoNotOptimize(approved);
    }
}
BENCHMARK(statusOfEveryBlockFromKeptLines)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qb
