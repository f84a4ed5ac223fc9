// Loading and saving a large script: parse, decode and check 10,000 blocks, against what parsing alone costs,
// the way a project loads it and through the value tree of the tests' reference; then write it back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "JsonValueTree.h"
#include "model/Json.h"

namespace qb {
namespace {

// The size of the script every benchmark here works on; ratios to the floor compare only at the
// same size.
constexpr int blockCount = 10'000;

// A script like the real ones: bilingual texts of a few sentences, every third block split into
// marked lines, notes and statuses on some blocks.
const std::string& scriptBytes()
{
    // Built once, on the first call, and shared by all benchmarks. Each of them calls this before
    // its timed loop, so the building is not measured.
    static const std::string bytes = [] {
        std::vector<ScriptBlock> blocks;
        blocks.reserve(blockCount);
        for (int i = 0; i < blockCount; ++i) {
            const std::string n = std::to_string(i + 1);
            ScriptBlock block;
            block.id = "row-" + n;
            block.number = n;
            // Starting at i = 0 this takes 3,334 of the 10,000 blocks, which gives 10,002 marked
            // lines.
            if (i % 3 == 0) {
                for (int line = 1; line <= 3; ++line) {
                    // The marker repeats the block's id with the line's number: the second line of
                    // the first block is [voice:row-1-2]. Both languages get the same marker.
                    const std::string marker = "[voice:row-" + n + "-" + std::to_string(line) + "]\n";
                    // A blank line separates the marked lines; the first one has nothing before
                    // it, so the text starts with its marker.
                    block.english += (line > 1 ? "\n\n" : "") + marker + "The narrator explains step "
                        + std::to_string(line) + " of the process, slowly and clearly.";
                    block.russian += (line > 1 ? "\n\n" : "") + marker + "Диктор объясняет шаг " + std::to_string(line)
                        + " процесса, медленно и чётко.";
                }
            } else {
                block.english = "Welcome back. In this part we look at the settings window and what each option does.";
                block.russian = "С возвращением. В этой части мы посмотрим на окно настроек и на то, что делает каждый "
                                "параметр.";
            }
            // The steps of 3, 4 and 5 overlap, so the blocks come in varied combinations: the
            // first has everything, the second only its two texts.
            if (i % 4 == 0) {
                block.videoRussian = "Показать окно настроек крупным планом";
                block.videoEnglish = "Close-up of the settings window";
            }
            if (i % 5 == 0) {
                block.voiceStatus = "Озвучено";
                block.voiceNote = "Speak a little slower / softer";
            }
            blocks.push_back(std::move(block));
        }
        // The program's own writer makes the bytes, so the reading benchmarks get the layout that
        // a save produces.
        return json::writeScript(blocks);
    }();
    return bytes;
}

// Builds the full JSON value and drops it, also counting the bytes so that the library reports
// throughput.
void parseOnly(benchmark::State& state)
{
    const std::string& bytes = scriptBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(parseOnly)->Name("nlohmann parse alone (floor)")->Unit(benchmark::kMillisecond);

// Goes from bytes to JSON tree to blocks and then validates them. Set beside readAndValidate,
// which ends with the same two results but builds no tree, it shows what the tree costs.
void decodeAndValidate(benchmark::State& state)
{
    const std::string& bytes = scriptBytes();
    for (auto _ : state) {
        std::vector<ScriptBlock> blocks = json::tree::decodeScript(json::tree::parse(bytes));
        ScriptBlock::validate(blocks);
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(decodeAndValidate)->Name("parse, decode and validate through the value tree")->Unit(benchmark::kMillisecond);

// Seconds for one plain parse, set by parseFloor and the divisor of each x_floor below. A filtered
// run has to include parseFloor for those ratios to mean anything.
double parseSeconds = 0;

// Takes the wall-clock average over the loop just finished; start has to be read immediately
// before the loop, after any setup.
double secondsPerRun(std::chrono::steady_clock::time_point start, const benchmark::State& state)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
        / static_cast<double>(state.iterations());
}

// Does the work of parseOnly again, but with its own clock, because the ratios need the time as a
// number inside the process.
void parseFloor(benchmark::State& state)
{
    const std::string& bytes = scriptBytes();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(bytes));
    }
    parseSeconds = secondsPerRun(start, state);
}
// Has to stay registered ahead of the benchmarks that divide by its time, as they run in order of
// registration by default.
BENCHMARK(parseFloor)->Name("nlohmann parse alone (floor of the ratios below)")->Unit(benchmark::kMillisecond);

// The script read from the parser's events straight into blocks, as a project loads it.
void readScript(benchmark::State& state)
{
    const std::string& bytes = scriptBytes();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(json::readScript(bytes));
    }
    // Below 1 means that reading into blocks is quicker than merely parsing: 30 ms over a floor of
    // 60 ms shows as 0.5.
    state.counters["x_floor"] = secondsPerRun(start, state) / parseSeconds;
}
BENCHMARK(readScript)->Name("read from the parser's events")->Unit(benchmark::kMillisecond);

// Adds the check to what readScript measures, so the gap between the two should be close to
// validateOnly.
void readAndValidate(benchmark::State& state)
{
    const std::string& bytes = scriptBytes();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<ScriptBlock> blocks = json::readScript(bytes);
        ScriptBlock::validate(blocks);
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["x_floor"] = secondsPerRun(start, state) / parseSeconds;
}
BENCHMARK(readAndValidate)->Name("read from the parser's events and validate")->Unit(benchmark::kMillisecond);

void validateOnly(benchmark::State& state)
{
    // Read once ahead of the clock; the blocks are const, so each pass checks the same unchanged
    // script.
    const std::vector<ScriptBlock> blocks = json::readScript(scriptBytes());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ScriptBlock::validate(blocks);
    }
    state.counters["x_floor"] = secondsPerRun(start, state) / parseSeconds;
}
BENCHMARK(validateOnly)->Name("validate alone")->Unit(benchmark::kMillisecond);

// The script written back as a project saves it.
void writeScript(benchmark::State& state)
{
    // Decoded before the clock starts, so that only turning blocks into bytes is timed, in memory
    // and without a file.
    const std::vector<ScriptBlock> blocks = json::readScript(scriptBytes());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(json::writeScript(blocks));
    }
    // The divisor is still the time of a parse, so this sets the cost of saving against that of
    // parsing the same script.
    state.counters["x_floor"] = secondsPerRun(start, state) / parseSeconds;
}
BENCHMARK(writeScript)->Name("write")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qb

BENCHMARK_MAIN();
