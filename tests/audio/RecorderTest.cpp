// The recorder and its take file, fed by the fake device: exact samples, the header while recording and after
// a crash, and the files a failed start leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AudioTestSupport.h"
#include "FakeAudioDevice.h"
#include "SystemCallLog.h"
#include "platform/FileSystem.h"
#include "platform/audio/Recorder.h"

namespace qb::test {
namespace {

using platform::Recorder;

ino_t inodeOf(const std::filesystem::path& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool waitForFrames(const Recorder& recorder, std::uint64_t frames)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.framesWritten() < frames) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(Recorder, WritesExactSamplesAsMono24BitWavClampingOutOfRangeValues)
{
    TempFolder dir;
    FakeAudioDevice device;
    const std::vector<std::int32_t> fed {0x123456, -1, 0, 8388607, -8388608, 1 << 30, -(1 << 30), 0x7fffffff};
    // Each sample's three bytes, least significant first.
    const std::vector<std::array<std::uint8_t, 3>> expectedFrames {{0x56, 0x34, 0x12}, {0xff, 0xff, 0xff},
        {0x00, 0x00, 0x00}, {0xff, 0xff, 0x7f}, {0x00, 0x00, 0x80}, {0xff, 0xff, 0x7f}, {0x00, 0x00, 0x80},
        {0xff, 0xff, 0x7f}};
    std::vector<std::uint8_t> expectedBytes;
    for (const auto& frame : expectedFrames) {
        expectedBytes.insert(expectedBytes.end(), frame.begin(), frame.end());
    }

    {
        Recorder recorder(dir / "take.wav", device.makeCaptureStream());
        ASSERT_TRUE(recorder.record());
        device.feed(fed);
        recorder.stop();
    }

    const WavFile wav = WavFile::read(dir / "take.wav");
    EXPECT_EQ(wav.formatTag, 1); // plain PCM
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 48000u);
    EXPECT_EQ(wav.byteRate, 144000u);
    EXPECT_EQ(wav.blockAlign, 3);
    EXPECT_EQ(wav.bitsPerSample, 24);
    EXPECT_EQ(wav.dataSize, 3 * fed.size());
    EXPECT_EQ(wav.riffSize, wav.fileSize - 8);
    EXPECT_EQ(wav.data, expectedBytes);
}

TEST(Recorder, KeepsTheHeaderValidWhileRecording)
{
    TempFolder dir;
    FakeAudioDevice device;
    Recorder recorder(dir / "take.wav", device.makeCaptureStream());
    ASSERT_TRUE(recorder.record());

    std::vector<std::int32_t> chunk(2880);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<std::int32_t>(i * 1000) - 1'000'000;
    }
    for (int i = 0; i < 5; ++i) {
        device.feed(chunk);
    }
    ASSERT_TRUE(waitForFrames(recorder, 5 * chunk.size()));

    const WavFile wav = WavFile::read(dir / "take.wav");
    EXPECT_EQ(wav.dataSize, 3 * 5 * chunk.size());
    EXPECT_EQ(wav.riffSize, wav.fileSize - 8);
    ASSERT_TRUE(wav.readable);
    ASSERT_EQ(wav.samples.size(), 5 * chunk.size());
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), wav.samples.end() - 2880));
}

// What a process killed mid-take leaves: read through a descriptor of its own between two packets, the take holds
// every frame captured up to 50 ms before, under a header that covers them.
TEST(Recorder, WhileRecordingTheFileHoldsEveryFrameCapturedUpTo50msBefore)
{
    const std::vector<double> readAfter {0.1, 0.3, 0.6, 1.1}; // seconds of capture
    constexpr std::size_t packetFrames = 320; // 6.7 ms, as the test server hands them over
    constexpr std::size_t mayLack = 2400; // 50 ms
    TempFolder dir;
    FakeAudioDevice device;
    Recorder recorder(dir / "take.wav", device.makeCaptureStream());
    ASSERT_TRUE(recorder.record());

    std::vector<std::int32_t> fed;
    for (const double seconds : readAfter) {
        while (fed.size() < static_cast<std::size_t>(seconds * 48000)) {
            std::vector<std::int32_t> packet(packetFrames);
            for (std::int32_t& sample : packet) {
                sample = static_cast<std::int32_t>(fed.size() % 65536) * 100 - 3'000'000;
                fed.push_back(sample);
            }
            device.feed(packet);
        }

        SCOPED_TRACE(seconds);
        const WavFile wav = WavFile::read(dir / "take.wav");
        ASSERT_TRUE(wav.readable);
        EXPECT_EQ(wav.riffSize, wav.fileSize - 8);
        EXPECT_EQ(wav.dataSize, wav.data.size());
        ASSERT_LE(wav.samples.size(), fed.size());
        EXPECT_GE(wav.samples.size(), fed.size() - mayLack);
        EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.end(), fed.begin()));
    }
}

// A stream that lets its input gather says when it has caught up: what the recorder held back to write in larger
// pieces is then in the file, not left to wait for the next packets.
TEST(Recorder, WhatIsHeldBackIsWrittenOnceTheStreamHasCaughtUp)
{
    TempFolder dir;
    FakeAudioDevice device;
    Recorder recorder(dir / "take.wav", device.makeCaptureStream());
    ASSERT_TRUE(recorder.record());
    const std::vector<std::int32_t> packet(320, 5000);
    device.feed(packet);
    device.feed(packet);
    EXPECT_EQ(recorder.framesWritten(), 0u) << "two packets are less than one write";

    device.catchUp();
    EXPECT_EQ(recorder.framesWritten(), 640u);
    const WavFile wav = WavFile::read(dir / "take.wav");
    ASSERT_TRUE(wav.readable);
    EXPECT_EQ(wav.samples, std::vector<std::int32_t>(640, 5000));

    device.catchUp();
    device.feed(packet);
    device.catchUp();
    EXPECT_EQ(recorder.framesWritten(), 960u);
}

// A process killed while the take file is made must not leave at the take's name a file that is no WAV: the name
// appears only once the header is written and on the disk.
TEST(Recorder, TheTakesNameOnlyEverHoldsAWholeHeader)
{
    TempFolder dir;
    FakeAudioDevice device;
    const auto path = dir / "take.wav";
    std::vector<std::string> namedAt;
    platform::testing::setFaultHook([&](std::string_view step, const std::filesystem::path& at) {
        if (at == path && std::filesystem::exists(std::filesystem::symlink_status(path))) {
            namedAt.emplace_back(step);
        }
    });
    Recorder recorder(path, device.makeCaptureStream());
    platform::testing::setFaultHook({});

    EXPECT_EQ(namedAt, std::vector<std::string> {});
    const WavFile wav = WavFile::read(path);
    EXPECT_TRUE(wav.readable);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.dataSize, 0u);
    EXPECT_EQ(wav.riffSize, wav.fileSize - 8);
}

// What the disk holds after a power cut: the take's header is flushed before the take gets its name, the folder
// once after it, so the name survives; and the take while it is still recording, so a cut costs half a second.
TEST(Recorder, FlushesTheHeaderBeforeNamingTheTakeTheFolderOnceAfterAndTheTakeWhileRecording)
{
    TempFolder dir;
    FakeAudioDevice device;
    const auto path = dir / "take.wav";
    const auto folder = std::filesystem::canonical(dir.path());
    const SystemCallLog log;
    Recorder recorder(path, device.makeCaptureStream());
    const ino_t inode = inodeOf(path);
    const off_t headerSize = static_cast<off_t>(std::filesystem::file_size(path));
    ASSERT_TRUE(recorder.record());
    device.feed(std::vector<std::int32_t>(4800, 1000));

    // Flushed with its first samples while the recorder still runs.
    const auto flushedWithSamples = [&] {
        const auto calls = log.calls();
        return std::any_of(calls.begin(), calls.end(), [&](const SystemCall& call) {
            return call.call == "fsync" && call.inode == inode && call.size > headerSize;
        });
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flushedWithSamples() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(flushedWithSamples()) << "not flushed while recording";
    recorder.stop();

    std::vector<std::string> calls;
    for (const SystemCall& call : log.calls()) {
        if (call.call == "fsync" && call.inode == inode && call.size == headerSize && calls.empty()) {
            calls.push_back("fsync header");
        } else if (call.call == "link" || call.call == "rename") {
            calls.push_back(call.call + (call.path == folder / "take.wav" ? " to take.wav" : " elsewhere"));
        } else if (call.call == "fsync" && call.path == folder) {
            calls.push_back("fsync folder");
        }
    }
    EXPECT_EQ(calls, (std::vector<std::string> {"fsync header", "link to take.wav", "fsync folder"}));
}

// After a failed write the take keeps a header that covers what it holds: nothing more may be appended behind a
// gap, even once the disk takes writes again.
TEST(Recorder, NothingMoreReachesTheTakeAfterAFailedWrite)
{
    struct Reports final : platform::RecorderDelegate {
        std::atomic_int encodeErrors {0};
        void recorderDidFinishRecording(Recorder&, bool) override { }
        void recorderEncodeErrorDidOccur(Recorder&, const std::optional<std::string>&) override { ++encodeErrors; }
    } reports;
    TempFolder dir;
    FakeAudioDevice device;
    const auto path = dir / "take.wav";
    Recorder recorder(path, device.makeCaptureStream());
    recorder.setDelegate(&reports);
    ASSERT_TRUE(recorder.record());
    device.feed(std::vector<std::int32_t>(960, 1000));
    ASSERT_TRUE(waitForFrames(recorder, 960));

    std::atomic_int failing {1};
    platform::testing::setFaultHook([&](std::string_view step, const std::filesystem::path& at) {
        if (step == "write" && at == path && failing.fetch_sub(1) > 0) {
            throw platform::FileError(ENOSPC, "test", at);
        }
    });
    device.feed(std::vector<std::int32_t>(960, 2000));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reports.encodeErrors == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(reports.encodeErrors, 1);
    device.feed(std::vector<std::int32_t>(960, 3000));
    recorder.stop();
    platform::testing::setFaultHook({});

    const WavFile wav = WavFile::read(path);
    EXPECT_EQ(wav.samples, std::vector<std::int32_t>(960, 1000));
    EXPECT_EQ(wav.dataSize, 3u * 960);
    EXPECT_EQ(reports.encodeErrors, 1);
}

// Run only as the child of the crash test: records with the path from the environment, then dies unannounced.
TEST(RecorderCrashChild, DISABLED_RecordsThenIsKilled)
{
    const char* path = std::getenv("QB_CRASH_TAKE");
    ASSERT_NE(path, nullptr);
    FakeAudioDevice device;
    Recorder recorder(path, device.makeCaptureStream());
    ASSERT_TRUE(recorder.record());
    for (int i = 0; i < 10; ++i) {
        device.feed(std::vector<std::int32_t>(2880, 1000 * (i + 1)));
    }
    ASSERT_TRUE(waitForFrames(recorder, 28800));
    std::raise(SIGKILL);
}

TEST(Recorder, ATakeCutShortByACrashIsPlayableUpToTheLastWrite)
{
    TempFolder dir;
    const auto path = dir / "take.wav";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("QB_CRASH_TAKE", path.c_str(), 1);
        execl("/proc/self/exe", "audio_tests", "--gtest_filter=RecorderCrashChild.*", "--gtest_also_run_disabled_tests",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    const WavFile wav = WavFile::read(path);
    EXPECT_EQ(wav.dataSize, 3u * 28800);
    EXPECT_EQ(wav.riffSize, wav.fileSize - 8);
    ASSERT_TRUE(wav.readable);
    ASSERT_EQ(wav.samples.size(), 28800u);
    EXPECT_EQ(wav.samples.front(), 1000);
    EXPECT_EQ(wav.samples.back(), 10000);
}

// A capture stream whose start fails by throwing, as one that cannot get a thread or memory would.
class ThrowingStream final : public platform::CaptureStream {
public:
    bool start(platform::CaptureSink&) override { throw std::runtime_error("no thread for the stream"); }
    void stop() override { }
};

TEST(Recorder, AStartThatFailsLeavesNoFile)
{
    TempFolder dir;
    FakeAudioDevice device;
    device.captureStarts = false;
    {
        Recorder refused(dir / "refused.wav", device.makeCaptureStream());
        EXPECT_FALSE(refused.record());
        EXPECT_FALSE(std::filesystem::exists(dir / "refused.wav"));

        Recorder throwing(dir / "throwing.wav", std::make_unique<ThrowingStream>());
        EXPECT_FALSE(throwing.record());
        EXPECT_FALSE(std::filesystem::exists(dir / "throwing.wav"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Recorder, ARecorderNeverStartedLeavesNoFile)
{
    TempFolder dir;
    FakeAudioDevice device;
    {
        Recorder recorder(dir / "take.wav", device.makeCaptureStream());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "take.wav"));
}

TEST(Recorder, NeverOverwritesAnExistingFile)
{
    TempFolder dir;
    FakeAudioDevice device;
    std::ofstream(dir / "take.wav") << "an earlier take";
    std::filesystem::create_symlink(dir / "elsewhere.wav", dir / "link.wav");

    EXPECT_THROW(Recorder(dir / "take.wav", device.makeCaptureStream()), std::system_error);
    EXPECT_THROW(Recorder(dir / "link.wav", device.makeCaptureStream()), std::system_error);

    std::ifstream in(dir / "take.wav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier take");
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.wav"));
}

TEST(Recorder, MetersTheAveragePowerOfTheSamplesSinceTheLastReading)
{
    TempFolder dir;
    FakeAudioDevice device;
    Recorder recorder(dir / "take.wav", device.makeCaptureStream());
    ASSERT_TRUE(recorder.record());
    EXPECT_FLOAT_EQ(recorder.averagePower(), -160.0f);

    device.feed(std::vector<std::int32_t>(480, 4194304)); // half scale: -6.02 dB
    recorder.updateMeters();
    EXPECT_NEAR(recorder.averagePower(), -6.0206, 1e-3);

    device.feed(std::vector<std::int32_t>(480, 0));
    recorder.updateMeters();
    EXPECT_FLOAT_EQ(recorder.averagePower(), -160.0f);

    device.feed(std::vector<std::int32_t>(240, 8388607));
    device.feed(std::vector<std::int32_t>(240, -(1 << 30))); // clamped to full scale
    recorder.updateMeters();
    EXPECT_NEAR(recorder.averagePower(), 0.0, 1e-3);

    recorder.updateMeters(); // nothing new: the last reading stands
    EXPECT_NEAR(recorder.averagePower(), 0.0, 1e-3);
    EXPECT_DOUBLE_EQ(recorder.currentTime(), 1440.0 / 48000);
}

} // namespace
} // namespace qb::test
