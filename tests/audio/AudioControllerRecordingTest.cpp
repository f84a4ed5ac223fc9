// The controller's recording half with the fake device: state, announcements, the meter, recorder failures.
#include <gtest/gtest.h>

#include <csignal>
#include <system_error>
#include <thread>

#include <sys/resource.h>

#include "AudioTestSupport.h"
#include "BoothErrorMessage.h"
#include "FakeAudioDevice.h"
#include "TestServices.h"
#include "audio/LevelMeter.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"

namespace qb::test {
namespace {

using Access = AudioControllerTestAccess;

// The test and the controller share the device, so a test can feed samples or end the capture
// behind the controller's back.
class AudioControllerRecording : public ::testing::Test {
protected:
    ScopedTestServices services;
    TempFolder dir;
    std::shared_ptr<FakeAudioDevice> device = std::make_shared<FakeAudioDevice>();
    AudioController audio {device};
};

// The expected levels follow 10^(power / 28), kept between 0.03 and 1: -14 dB gives 10^-0.5 =
// 0.3162 and -28 dB gives 0.1. At -42.7 dB the formula gives about 0.0299, so the lower bound
// takes over, while anything above 0 dB gives 1. A power that is not a number is expected to read
// as 1 too.
TEST(LevelMeter, MapsPowerToLevel)
{
    const struct {
        float power;
        float level;
    } cases[] = {
        {3.0f, 1.0f},
        {0.0f, 1.0f},
        {-6.0f, 0.6105f},
        {-14.0f, 0.3162f},
        {-20.0f, 0.1931f},
        {-28.0f, 0.1f},
        {-40.0f, 0.0373f},
        {-42.0f, 0.0316f},
        {-42.7f, 0.03f},
        {-160.0f, 0.03f},
        {std::nanf(""), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power);
        // Half a unit of the table's fourth decimal, fine enough to tell the bound 0.03 from the
        // 0.0299 the formula alone would give at -42.7 dB.
        EXPECT_NEAR(levelForPower(c.power), c.level, 5e-5);
    }
}

TEST_F(AudioControllerRecording, StartsWithAFreshHistoryAndNoLevelYet)
{
    Announcements announced(audio);
    audio.start(dir / "take.wav");

    EXPECT_TRUE(audio.recording());
    EXPECT_EQ(audio.recordingDuration(), 0);
    EXPECT_EQ(audio.level(), 0);
    // The history is filled with the lowest level from the start, so it has its full 52 entries
    // before the first tick. `level` itself stays 0 until then.
    EXPECT_EQ(audio.levelHistory(), std::vector<float>(52, 0.03f));
    EXPECT_TRUE(Access::meterRunning(audio));
    EXPECT_EQ(Access::meterIntervalMs(audio), 60);
    // A start stops playback before anything else, and that stop is announced even with nothing
    // playing.
    EXPECT_EQ(
        announced.log, (std::vector<std::string> {"playingID=nil", "recording", "recordingDuration", "levelHistory"}));
    EXPECT_EQ(announced.changes, 4);
}

TEST_F(AudioControllerRecording, RefusesASecondStartInTheLanguageOfTheMoment)
{
    audio.start(dir / "take.wav");
    Announcements announced(audio);

    EXPECT_EQ(boothError([&] { audio.start(dir / "second.wav"); }), "Already recording");
    // The language changes between two refusals of the same running take, so the text has to be
    // looked up at each refusal.
    AppLanguage::setCurrent(AppLanguage::ru);
    EXPECT_EQ(boothError([&] { audio.start(dir / "second.wav"); }),
        AppLanguage(AppLanguage::ru).strings().errAlreadyRecording.str());

    EXPECT_TRUE(announced.log.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "second.wav"));
    // The first take must go on unharmed: samples fed after both refusals still reach its file.
    device->feed({1, 2, 3});
    audio.stopRecording();
    EXPECT_EQ(WavFile::read(dir / "take.wav").samples, (std::vector<std::int32_t> {1, 2, 3}));
}

TEST_F(AudioControllerRecording, AFileThatCannotBeMadeThrowsTheSystemErrorAndStopsPlayback)
{
    writeTone(dir / "played.wav", 1);
    audio.togglePlayback(takeWithID(1), dir / "played.wav");
    // Without a take playing here, the check below that playback stopped would prove nothing.
    ASSERT_TRUE(audio.playingID());

    try {
        audio.start(dir / "missing-folder" / "take.wav");
        FAIL() << "nothing thrown";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    // Playback is stopped before the file is made and is not taken up again when that fails.
    EXPECT_FALSE(audio.playingID());
    EXPECT_FALSE(device->playbackRunning());
    EXPECT_FALSE(audio.recording());
    EXPECT_FALSE(Access::meterRunning(audio));
}

// However the input fails to start (refused, or its start throws a system's text), the user reads one message.
TEST_F(AudioControllerRecording, AMicrophoneThatDoesNotStartLeavesNoTakeFile)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "refuses");
        writeTone(dir / "played.wav", 1);
        // Played anew in each round, so that each failed start has a playback to stop.
        audio.togglePlayback(takeWithID(1), dir / "played.wav");
        device->captureStarts = false;
        device->captureThrows = throws;
        // Created after the toggle, to log only what the failed start announces.
        Announcements announced(audio);

        EXPECT_EQ(boothError([&] { audio.start(dir / "take.wav"); }), "The microphone didn't start recording");

        EXPECT_FALSE(std::filesystem::exists(dir / "take.wav"));
        EXPECT_FALSE(audio.recording());
        EXPECT_FALSE(Access::meterRunning(audio));
        // Only the stop of playback is announced. The recording never counted as begun, so none of
        // its properties change.
        EXPECT_EQ(announced.log, std::vector<std::string> {"playingID=nil"});
    }
}

// The level comes from the samples' RMS in decibels: at half scale 20 * log10(0.5) = -6.02 dB, and
// 10^(-6.02 / 28) = 0.6095. The cases share one take and their order matters, as the last feeds
// nothing and expects the 1.0 of the case before it.
TEST_F(AudioControllerRecording, EachTickShowsTheLevelOfTheSamplesSinceThePreviousTick)
{
    const struct {
        const char* name;
        std::vector<std::int32_t> samples;
        float level;
    } cases[] = {
        {"digital silence", std::vector<std::int32_t>(2880, 0), 0.03f},
        {"full-scale square", {8388607, -8388608, 8388607, -8388608}, 1.0f},
        {"half-scale square (-6.02 dB)", {4194304, -4194304}, 0.6095f},
        {"-28 dB", std::vector<std::int32_t>(100, static_cast<std::int32_t>(8388608 * std::pow(10.0, -28.0 / 20))),
            0.1f},
        {"beyond full scale, clamped", {1 << 30, -(1 << 30)}, 1.0f},
        {"nothing new: the previous reading stands", {}, 1.0f},
    };
    audio.start(dir / "take.wav");
    // Counts over all cases, because the duration is that of the whole take. It comes from the
    // frames and not from a clock: 2880 frames after the first case make exactly 0.06 s.
    std::size_t frames = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Announcements announced(audio);
        device->feed(c.samples);
        frames += c.samples.size();
        // Ticks by hand. The events are not run between the feed and the checks, so the meter's
        // own timer cannot slip in a tick.
        Access::tick(audio);

        EXPECT_NEAR(audio.level(), c.level, 1e-4);
        EXPECT_EQ(audio.levelHistory().size(), 52u);
        EXPECT_EQ(audio.levelHistory().back(), audio.level());
        EXPECT_DOUBLE_EQ(audio.recordingDuration(), double(frames) / 48000);
        // All three are announced on every tick, also on the last one, where neither the level nor
        // the duration has changed.
        EXPECT_EQ(announced.log, (std::vector<std::string> {"level", "recordingDuration", "levelHistory"}));
    }
}

TEST_F(AudioControllerRecording, TheHistoryKeepsTheLast52LevelsOldestFirst)
{
    audio.start(dir / "take.wav");
    std::vector<float> expected;
    for (int i = 0; i < 60; ++i) {
        // Alternating loud and silent ticks make each level's place visible.
        device->feed(std::vector<std::int32_t>(10, i % 2 ? -8388608 : 0));
        Access::tick(audio);
        expected.push_back(i % 2 ? 1.0f : 0.03f);
    }
    // Of the 60 levels the first eight fall out. The oldest one kept is then that of i = 8, a
    // silent 0.03, and the newest that of i = 59, a loud 1.0; a history in reverse order would not
    // match.
    expected.erase(expected.begin(), expected.end() - 52);
    EXPECT_EQ(audio.levelHistory(), expected);
}

TEST_F(AudioControllerRecording, StopAnnouncesItsThreeResetsEvenWhenIdle)
{
    Announcements announced(audio);
    audio.stopRecording();
    // The history is not among the resets: a stop leaves it as it is.
    EXPECT_EQ(announced.log, (std::vector<std::string> {"recording", "level", "recordingDuration"}));
    EXPECT_EQ(audio.levelHistory(), std::vector<float>(52, 0.03f));
}

TEST_F(AudioControllerRecording, StopClosesTheTakeKeepsTheHistoryAndLaterTicksChangeNothing)
{
    audio.start(dir / "take.wav");
    device->feed({100, 200, 300});
    Access::tick(audio);
    // Taken before the stop, to compare with what is left after it.
    const auto history = audio.levelHistory();
    std::string hook;
    audio.onRecordingError = [&](const std::string& message) { hook = message; };

    audio.stopRecording();
    // Attached after the stop, so the log shows only what the late tick and the late end of
    // capture cause, which must be nothing.
    Announcements announced(audio);
    Access::tick(audio);
    device->endCapture(platform::CaptureEnd::deviceStopped);
    deliverReports(audio);

    EXPECT_FALSE(audio.recording());
    EXPECT_EQ(audio.level(), 0);
    EXPECT_EQ(audio.recordingDuration(), 0);
    EXPECT_EQ(audio.levelHistory(), history);
    EXPECT_FALSE(Access::meterRunning(audio));
    EXPECT_FALSE(device->capturing());
    EXPECT_TRUE(announced.log.empty());
    EXPECT_EQ(hook, "");
    EXPECT_EQ(WavFile::read(dir / "take.wav").samples, (std::vector<std::int32_t> {100, 200, 300}));
}

TEST_F(AudioControllerRecording, TheMeterTimerTicksOnTheEventLoop)
{
    audio.start(dir / "take.wav");
    // Fed once only. Ticks without new samples keep the last reading, so it does not matter how
    // many have run by the time the level is checked.
    device->feed(std::vector<std::int32_t>(2880, 4194304));
    ASSERT_TRUE(waitUntil([&] { return audio.level() > 0; }, std::chrono::seconds(5)));
    EXPECT_NEAR(audio.level(), 0.6095f, 1e-4);
}

TEST(AudioControllerLifetime, ReleasingTheControllerMidTakeClosesTheFileAndDropsPendingReports)
{
    ScopedTestServices services;
    TempFolder dir;
    auto device = std::make_shared<FakeAudioDevice>();
    // Declared outside the controller's scope: the hook refers to it, and it is read after the
    // controller has gone.
    bool hookCalled = false;
    {
        AudioController audio(device);
        audio.onRecordingError = [&](const std::string&) { hookCalled = true; };
        audio.start(dir / "take.wav");
        device->feed({7, 8, 9});
        // The join makes sure that the end was raised while the controller still lived, and its
        // report has not been delivered when the scope closes.
        std::thread([&] { device->endCapture(platform::CaptureEnd::interrupted); }).join();
    }
    // Delivers whatever is still queued. A report that outlived its controller would call the hook
    // here.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(hookCalled);
    EXPECT_EQ(WavFile::read(dir / "take.wav").samples, (std::vector<std::int32_t> {7, 8, 9}));
}

// Recorder failures.

class RecorderFailure : public AudioControllerRecording {
protected:
    // The hook also checks the order of things: by the time it runs, the meter must be off and the
    // recorder gone. It notes the public state at that moment, because looking after the call
    // could not tell whether the reset came before or after the hook.
    void SetUp() override
    {
        audio.onRecordingError = [this](const std::string& message) {
            messages.push_back(message);
            stateAtHook = {audio.recording(), audio.level(), audio.recordingDuration()};
            EXPECT_FALSE(Access::meterRunning(audio));
            EXPECT_EQ(Access::recorder(audio), nullptr);
        };
    }

    std::vector<std::string> messages;
    // The starting values differ from those of a stopped controller in all three places, so a hook
    // that never ran cannot pass for one that saw the reset.
    std::tuple<bool, float, double> stateAtHook {true, -1, -1};
};

TEST_F(RecorderFailure, AnInputThatEndsByItselfStopsTheTakeAndCallsTheHookOnce)
{
    const Strings& ru = AppLanguage(AppLanguage::ru).strings();
    const struct {
        platform::CaptureEnd end;
        std::string message;
    } cases[] = {
        {platform::CaptureEnd::deviceStopped, ru.errStoppedByDevice.str()},
        {platform::CaptureEnd::interrupted, ru.errInterrupted.str()},
    };
    AppLanguage::setCurrent(AppLanguage::ru);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        messages.clear();
        // Each case gets its own file, named after the enumerator's number.
        const auto path = dir / ("take" + std::to_string(int(c.end)) + ".wav");
        audio.start(path);
        device->feed(std::vector<std::int32_t>(480, 4194304));
        Access::tick(audio);
        const auto history = audio.levelHistory();

        // Ends the capture off the main thread; the controller may act on it only once the report
        // is delivered here.
        std::thread([&] { device->endCapture(c.end); }).join();
        EXPECT_TRUE(audio.recording()) << "nothing changes before the report reaches the main thread";
        deliverReports(audio);

        EXPECT_EQ(messages, std::vector<std::string> {c.message});
        EXPECT_EQ(stateAtHook, std::make_tuple(false, 0.0f, 0.0));
        // As with a stop by the user, the history stays as the last tick left it.
        EXPECT_EQ(audio.levelHistory(), history);
        EXPECT_EQ(WavFile::read(path).samples.size(), 480u);
    }
}

TEST_F(RecorderFailure, AnEncodingErrorPassesItsOwnTextOrTheGenericOne)
{
    AppLanguage::setCurrent(AppLanguage::fr);
    audio.start(dir / "a.wav");
    Access::reportEncodeError(audio, "Disk quota exceeded");
    deliverReports(audio);
    // Accepted only because the first error has already ended its take; otherwise this would be
    // refused as a second recording.
    audio.start(dir / "b.wav");
    // With no text of its own, the error is given the generic message in the current language,
    // while the first one above passes untranslated.
    Access::reportEncodeError(audio, std::nullopt);
    deliverReports(audio);

    EXPECT_EQ(messages,
        (std::vector<std::string> {
            "Disk quota exceeded", AppLanguage(AppLanguage::fr).strings().errAudioEncode.str()}));
}

TEST_F(RecorderFailure, ADiskThatFillsUpMidTakeIsReportedWithTheSystemsTextAndKeepsWhatWasWritten)
{
    // The file size limit stands in for a full disk: writes past it fail with EFBIG, and the signal is ignored.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process, and the failing write would never return its error.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // 64 KiB hold fewer than 21846 samples of three bytes. Each feed below adds 8640 bytes of
    // sound, so the eighth passes the limit, and 20 feeds are more than enough. Only the soft
    // limit is lowered, which is why it can be raised again afterwards.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    audio.start(dir / "take.wav");
    for (int i = 0; i < 20 && messages.empty(); ++i) {
        device->feed(std::vector<std::int32_t>(2880, 1000));
        // Runs the events for a moment after each feed, so that the failure can be reported and
        // end the loop.
        waitUntil([&] { return !messages.empty(); }, std::chrono::milliseconds(50));
    }
    // The limit and the signal's handling belong to the whole process, so both are restored before
    // an ASSERT can leave the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "File too large");
    EXPECT_FALSE(audio.recording());
    const WavFile wav = WavFile::read(dir / "take.wav");
    EXPECT_TRUE(wav.readable);
    EXPECT_GT(wav.samples.size(), 10000u);
    // The size in the header must match the sound that is there, three bytes a sample, even though
    // the take ended in a failed write.
    EXPECT_EQ(wav.dataSize, 3 * wav.samples.size());
}

TEST_F(RecorderFailure, OnlyTheFirstOfSeveralReportsOfOneRecorderActs)
{
    audio.start(dir / "take.wav");
    // Three reports are queued before any is delivered. The first ends the take and gives the
    // message; the other two find their recorder gone.
    device->endCapture(platform::CaptureEnd::interrupted);
    Access::reportEncodeError(audio, "I/O error");
    device->endCapture(platform::CaptureEnd::deviceStopped);
    deliverReports(audio);

    EXPECT_EQ(messages, std::vector<std::string> {"The device interrupted recording; check the saved audio"});
}

TEST_F(RecorderFailure, AReportOfAnEarlierRecorderDoesNotStopTheNextTake)
{
    audio.start(dir / "first.wav");
    device->endCapture(platform::CaptureEnd::interrupted); // on its way while the user stops and starts again
    audio.stopRecording();
    audio.start(dir / "second.wav");
    deliverReports(audio);

    // A recording is running when the old report arrives, so checking that alone is not enough:
    // the report must belong to the current recorder.
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(audio.recording());
    EXPECT_TRUE(device->capturing());
}

TEST_F(RecorderFailure, WithoutAHookTheTakeIsStoppedAllTheSame)
{
    // An empty std::function throws when called, so the controller has to look before it calls.
    audio.onRecordingError = nullptr;
    audio.start(dir / "take.wav");
    device->endCapture(platform::CaptureEnd::deviceStopped);
    deliverReports(audio);
    EXPECT_FALSE(audio.recording());
    EXPECT_FALSE(device->capturing());
}

TEST_F(RecorderFailure, TheTextIsFixedWhenTheReportArrives)
{
    audio.start(dir / "take.wav");
    device->endCapture(platform::CaptureEnd::deviceStopped);
    // Switched between the end of the capture and the delivery of its report. The English text
    // below shows that the message was chosen when the capture ended.
    AppLanguage::setCurrent(AppLanguage::es);
    deliverReports(audio);
    EXPECT_EQ(messages, std::vector<std::string> {"Recording was stopped by the device"});
}

TEST_F(RecorderFailure, TheHookMayStopAgainAndStartANewTake)
{
    // Replaces the fixture's hook with one that calls back into the controller. The start is
    // accepted because the failed take is already cleared when the hook runs, and any reset made
    // after the hook returned would hit the new take.
    audio.onRecordingError = [this](const std::string& message) {
        messages.push_back(message);
        audio.stopRecording();
        audio.start(dir / "next.wav");
    };
    audio.start(dir / "take.wav");
    device->endCapture(platform::CaptureEnd::deviceStopped);
    deliverReports(audio);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(audio.recording());
    EXPECT_TRUE(std::filesystem::exists(dir / "next.wav"));
}

} // namespace
} // namespace qb::test
