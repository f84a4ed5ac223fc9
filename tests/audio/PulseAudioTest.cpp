// The real recorder and player against the private test server (see scripts/audio-test-server): its microphone
// hears a 480 Hz sine at half of full scale, and what is played goes to the null sink qb_out.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>

#include <unistd.h>

#include "AudioTestSupport.h"
#include "TestServices.h"
#include "audio/LevelMeter.h"
#include "model/BoothError.h"
#include "platform/audio/PulseAudioDevice.h"

namespace qb::test {
namespace {

using namespace std::chrono_literals;
using Access = AudioControllerTestAccess;
using Clock = std::chrono::steady_clock;

constexpr double toneRms = 0.5 / M_SQRT2; // the test microphone's sine

// Returns what the command printed, or an empty string when it could not be run or printed
// nothing. The tests rely on that to notice a module that failed to load. For a loaded one, pactl
// prints the index, which they pass on to unload it.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer {};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
            out += buffer.data();
        }
        ::pclose(pipe);
    }
    return out;
}

// Chooses the server only; the other options keep their defaults.
platform::PulseAudioOptions onServer(std::string server)
{
    platform::PulseAudioOptions options;
    options.server = std::move(server);
    return options;
}

platform::PulseAudioOptions fromSource(std::string source)
{
    platform::PulseAudioOptions options;
    options.source = std::move(source);
    return options;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Zero crossings upwards per second.
double frequency(const std::vector<std::int32_t>& samples)
{
    // Counts steps from below zero to zero or above, one per period of a clean tone. At 480 Hz a
    // period is 100 samples long, so one second gives about 480.
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    }
    return crossings / (double(samples.size()) / 48000);
}

class PulseAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test's body from running, so no test loads modules
        // into whatever server the desktop happens to use.
        ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through ctest: it starts the server";
    }

    ScopedTestServices services;
    TempFolder dir;
    std::vector<std::string> messages;

    // The hook writes into the fixture's list, so the controller must not outlive the fixture; the
    // tests keep it as a local.
    void collectErrors(AudioController& audio)
    {
        audio.onRecordingError = [this](const std::string& message) { messages.push_back(message); };
    }
};

TEST_F(PulseAudio, RecordsTheDefaultInputAsA24BitTakeAndMetersIt)
{
    AudioController audio(platform::makePulseAudioDevice());
    audio.start(dir / "take.wav");
    // Runs the event loop, without which the meter's timer would not tick.
    runEvents(1000ms);
    // Read before the stop, which sets the level and the duration back to 0.
    const float level = audio.level();
    const double duration = audio.recordingDuration();
    const auto history = audio.levelHistory();
    audio.stopRecording();

    EXPECT_NEAR(level, levelForPower(-9.03f), 0.01);
    // Well under the second that has passed, as the input takes a while to deliver its first
    // sound.
    EXPECT_GT(duration, 0.7);
    // The tone's level is about 0.476, well above 0.4. A second has room for some 16 ticks of 60
    // ms, so more than ten of them must have heard it.
    EXPECT_GT(std::count_if(history.begin(), history.end(), [](float l) { return l > 0.4f; }), 10);

    const WavFile wav = WavFile::read(dir / "take.wav");
    EXPECT_EQ(wav.formatTag, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 48000u);
    EXPECT_EQ(wav.bitsPerSample, 24);
    EXPECT_EQ(wav.dataSize, wav.samples.size() * 3);
    // The file holds at least what the meter had counted, since sound goes on arriving until the
    // stop.
    EXPECT_GE(wav.samples.size(), static_cast<std::size_t>(duration * 48000));
    EXPECT_NEAR(rms(wav.samples), toneRms, 0.01);
    EXPECT_NEAR(frequency(wav.samples), 480, 10);
}

// The capture loop lets the input gather and says when it has taken in all that arrived: the recorder writes what it
// held back then, and without the word would hold back sound until the next packets.
TEST_F(PulseAudio, TheCaptureLoopSaysItHasCaughtUpAfterDeliveringSound)
{
    // The stream calls the sink from its own thread while the test polls the count, hence the lock
    // around both numbers.
    class Sink final : public platform::CaptureSink {
    public:
        void captured(std::span<const std::int32_t> samples) override
        {
            const std::lock_guard lock(mutex_);
            frames_ += samples.size();
        }
        void captureCaughtUp() override
        {
            const std::lock_guard lock(mutex_);
            // Words that come before any sound prove nothing about delivery and are not counted.
            if (frames_ > 0) {
                ++caughtUpWithSound_;
            }
        }
        void captureEnded(platform::CaptureEnd) override { }
        int caughtUpWithSound() const
        {
            const std::lock_guard lock(mutex_);
            return caughtUpWithSound_;
        }

    private:
        mutable std::mutex mutex_;
        std::size_t frames_ = 0;
        int caughtUpWithSound_ = 0;
    } sink;
    // The handle to the device is a temporary that goes at the end of this statement; the stream
    // has to work without it.
    const std::unique_ptr<platform::CaptureStream> stream = platform::makePulseAudioDevice()->makeCaptureStream();
    ASSERT_TRUE(stream->start(sink));

    // Once is not enough: the first word may come before the first sound has gathered.
    EXPECT_TRUE(waitUntil([&] { return sink.caughtUpWithSound() >= 2; }, 5s));
    // Reached even when the wait fails, as that is an EXPECT, so the stream is stopped before the
    // sink goes.
    stream->stop();
}

TEST_F(PulseAudio, AnInputThatGoesAwayMidTakeStopsItOnceWithTheDevicesReason)
{
    // The process id keeps test processes that run at the same time on one server from taking each
    // other's source.
    const std::string source = "qb_gone_" + std::to_string(::getpid());
    // A second source fed from the test tone. Unloading it takes away the input alone, while the
    // server and the connection stay.
    const std::string module
        = run("pactl load-module module-remap-source source_name=" + source + " master=qb_tone.monitor");
    ASSERT_FALSE(module.empty());
    AudioController audio(platform::makePulseAudioDevice(fromSource(source)));
    collectErrors(audio);
    audio.start(dir / "take.wav");
    runEvents(300ms);

    run("pactl unload-module " + module);
    ASSERT_TRUE(waitUntil([&] { return !messages.empty(); }, 5s));
    // Leaves time for a second report, which the exact comparison below would show.
    runEvents(100ms);

    EXPECT_EQ(messages, std::vector<std::string> {"Recording was stopped by the device"});
    EXPECT_FALSE(audio.recording());
    const WavFile wav = WavFile::read(dir / "take.wav");
    EXPECT_TRUE(wav.readable);
    EXPECT_EQ(wav.dataSize, wav.samples.size() * 3);
}

TEST_F(PulseAudio, ALostConnectionInterruptsTheTake)
{
    // A second socket of the server, closed mid-take: the connection goes as if the server had gone.
    const auto socket = dir / "socket";
    // Anonymous access lets the client in through this extra socket without the server's cookie.
    const std::string module
        = run("pactl load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket.string());
    ASSERT_FALSE(module.empty());
    AudioController audio(platform::makePulseAudioDevice(onServer("unix:" + socket.string())));
    collectErrors(audio);
    audio.start(dir / "take.wav");
    runEvents(200ms);

    run("pactl unload-module " + module);
    ASSERT_TRUE(waitUntil([&] { return !messages.empty(); }, 5s));

    // A lost connection is told apart from a lost source: this is the message for an interrupted
    // capture, not the one for a stopped device.
    EXPECT_EQ(messages, std::vector<std::string> {"The device interrupted recording; check the saved audio"});
    EXPECT_FALSE(audio.recording());
    EXPECT_TRUE(WavFile::read(dir / "take.wav").readable);
}

TEST_F(PulseAudio, AnInputThatCannotBeReachedRefusesTheStartAndLeavesNoFile)
{
    // One fails at the connection, the other only at the stream, on a server that does answer. The
    // user reads the same message for both.
    const platform::PulseAudioOptions cases[] = {
        onServer("unix:" + (dir / "no-server").string()),
        fromSource("qb_no_such_source"),
    };
    for (const auto& options : cases) {
        SCOPED_TRACE(testing::Message() << "server " << options.server << ", source " << options.source);
        AudioController audio(platform::makePulseAudioDevice(options));
        try {
            audio.start(dir / "take.wav");
            FAIL() << "nothing thrown";
        } catch (const BoothError& error) {
            EXPECT_EQ(error.message(), "The microphone didn't start recording");
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "take.wav"));
        EXPECT_FALSE(audio.recording());
    }
}

TEST_F(PulseAudio, TheEndIsReportedOnceTheSoundHasPlayedOut)
{
    writeTone(dir / "tone.wav", 0.5);
    AudioController audio(platform::makePulseAudioDevice());
    const Take take = takeWithID(1);

    const auto started = Clock::now();
    audio.togglePlayback(take, dir / "tone.wav");
    EXPECT_EQ(audio.playingID(), take.id);
    ASSERT_TRUE(waitUntil([&] { return !audio.playingID(); }, 5s));

    // The tone lasts 0.5 s. An end reported when the last samples were handed over, rather than
    // heard, would come too early; the 0.05 s is slack for timing.
    EXPECT_GE(seconds(Clock::now() - started), 0.45);
    EXPECT_EQ(Access::player(audio), nullptr);
}

TEST_F(PulseAudio, PauseHoldsThePositionUntilResumed)
{
    writeTone(dir / "tone.wav", 0.6);
    AudioController audio(platform::makePulseAudioDevice());
    const Take take = takeWithID(1);

    audio.togglePlayback(take, dir / "tone.wav");
    runEvents(200ms);
    audio.togglePlayback(take, dir / "tone.wav");
    EXPECT_FALSE(audio.playingID());
    // Longer than the 0.4 s of sound that were left, so a stream that ran on in spite of the pause
    // would have ended by now.
    runEvents(700ms);
    ASSERT_NE(Access::player(audio), nullptr) << "a paused take must not end";

    const auto resumed = Clock::now();
    audio.togglePlayback(take, dir / "tone.wav");
    EXPECT_EQ(audio.playingID(), take.id);
    ASSERT_TRUE(waitUntil([&] { return !audio.playingID(); }, 5s));
    // About 0.4 s were left; far less would mean the position was lost, far more that it started over.
    EXPECT_GT(seconds(Clock::now() - resumed), 0.25);
    EXPECT_LT(seconds(Clock::now() - resumed), 0.9);
}

TEST_F(PulseAudio, WhatIsPlayedReachesTheOutputUnchanged)
{
    writeTone(dir / "tone.wav", 1.0, 0.25, 1000);
    // Records what arrives at the null sink, through the sink's monitor source, with a device of
    // its own beside the one that plays.
    AudioController listener(platform::makePulseAudioDevice(fromSource("qb_out.monitor")));
    AudioController audio(platform::makePulseAudioDevice());

    // Started before playback, so that the beginning of the tone is not missed.
    listener.start(dir / "heard.wav");
    audio.togglePlayback(takeWithID(1), dir / "tone.wav");
    ASSERT_TRUE(waitUntil([&] { return !audio.playingID(); }, 5s));
    listener.stopRecording();

    const WavFile heard = WavFile::read(dir / "heard.wav");
    // More than the tone's own second, since the listener was running before and after it.
    ASSERT_GT(heard.samples.size(), 48000u);
    // The loudest 0.1 s window lies within the tone.
    double loudest = 0;
    // Windows of 4800 samples, 0.1 s each, moved on by half their length. The silence around the
    // tone lowers the RMS of the windows it touches, so the largest value comes from one filled by
    // the tone: 0.25 / sqrt(2), about 0.177, if the volume was left alone.
    for (std::size_t at = 0; at + 4800 <= heard.samples.size(); at += 2400) {
        loudest = std::max(loudest, rms({heard.samples.begin() + at, heard.samples.begin() + at + 4800}));
    }
    EXPECT_NEAR(loudest, 0.25 / M_SQRT2, 0.005);
}

} // namespace
} // namespace qb::test
