// What recording costs: CPU time of the meter and the writer per second of audio (fed as fast as possible, and
// in real time from the test server), and the time from start(at:) to the first frame on disk.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>
#include <time.h>

#include "audio/AudioController.h"
#include "platform/audio/PulseAudioDevice.h"
#include "platform/audio/Recorder.h"

namespace {

using namespace std::chrono_literals;

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::filesystem::path scratchFile(const char* name)
{
    auto path = std::filesystem::temp_directory_path() / (std::string("qb-bench-") + name + ".wav");
    std::filesystem::remove(path);
    return path;
}

// A capture stream that the benchmark feeds by hand, with no pacing.
class HandFedStream final : public qb::platform::CaptureStream {
public:
    bool start(qb::platform::CaptureSink& sink) override
    {
        sink_ = &sink;
        return true;
    }
    void stop() override { sink_ = nullptr; }
    void feed(std::span<const std::int32_t> samples) { sink_->captured(samples); }

private:
    qb::platform::CaptureSink* sink_ = nullptr;
};

// One second of a loud signal per iteration, in the 20 ms chunks the server delivers, with the meter read at
// every 60 ms as the controller does. Time is the whole process's CPU time, sync thread included.
void BM_MeterAndWriterCpuPerSecondOfAudio(benchmark::State& state)
{
    const auto path = scratchFile("meter-writer");
    auto stream = std::make_unique<HandFedStream>();
    HandFedStream* feeder = stream.get();
    qb::platform::Recorder recorder(path, std::move(stream));
    recorder.record();
    std::vector<std::int32_t> chunk(960);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<std::int32_t>((i % 100) * 80000) - 4'000'000;
    }
    std::uint64_t fed = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        for (int i = 0; i < 50; ++i) {
            feeder->feed(chunk);
            fed += chunk.size();
            if (i % 3 == 2) {
                recorder.updateMeters();
                benchmark::DoNotOptimize(recorder.averagePower());
            }
        }
        while (recorder.framesWritten() < fed) {
            std::this_thread::yield();
        }
        state.SetIterationTime(processCpuSeconds() - before);
    }
    recorder.stop();
    std::filesystem::remove(path);
}
BENCHMARK(BM_MeterAndWriterCpuPerSecondOfAudio)->UseManualTime()->Unit(benchmark::kMicrosecond);

bool haveServer(benchmark::State& state)
{
    if (std::getenv("PULSE_SERVER") == nullptr) {
        state.SkipWithError("needs the test server: scripts/audio-test-server/with-server");
        return false;
    }
    return true;
}

// Real time: 2 s recorded from the test microphone with the meter timer running; CPU time of the process (client
// thread, writer, meter ticks on the event loop) per second recorded.
void BM_PulseRecordingCpuPerSecondOfAudio(benchmark::State& state)
{
    if (!haveServer(state)) {
        return;
    }
    const auto path = scratchFile("pulse-cpu");
    qb::AudioController audio(qb::platform::makePulseAudioDevice());
    for (auto _ : state) {
        std::filesystem::remove(path);
        const double before = processCpuSeconds();
        audio.start(path);
        QEventLoop loop;
        QTimer::singleShot(2s, &loop, &QEventLoop::quit);
        loop.exec();
        const double recorded = audio.recordingDuration();
        audio.stopRecording();
        state.SetIterationTime((processCpuSeconds() - before) / recorded);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PulseRecordingCpuPerSecondOfAudio)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// From start(at:) until the take file holds its first frame (the header's data size, kept current, says so).
void BM_PulseStartToFirstFrameWritten(benchmark::State& state)
{
    if (!haveServer(state)) {
        return;
    }
    const auto path = scratchFile("pulse-start");
    qb::AudioController audio(qb::platform::makePulseAudioDevice());
    for (auto _ : state) {
        std::filesystem::remove(path);
        const auto before = std::chrono::steady_clock::now();
        audio.start(path);
        std::error_code error;
        while (std::filesystem::file_size(path, error) <= 44) {
            std::this_thread::sleep_for(100us);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
        audio.stopRecording();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PulseStartToFirstFrameWritten)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
