// The controller's playback half with the fake device: toggling, pausing, replacing, and the end-of-file report.
#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

#include "AudioTestSupport.h"
#include "FakeAudioDevice.h"
#include "TestServices.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"

namespace qb::test {
namespace {

using Access = AudioControllerTestAccess;

// Expected playback values: a 24-bit sample divided by 2^23, so that 10 becomes 10 / 8388608 and
// -8388608 becomes -1. Dividing by a power of two loses nothing for 24-bit values in a float,
// which lets the tests compare with EXPECT_EQ instead of a tolerance.
std::vector<float> asFloats(std::vector<std::int32_t> samples)
{
    std::vector<float> out;
    for (auto s : samples) {
        out.push_back(static_cast<float>(s / 8388608.0));
    }
    return out;
}

// Declaration order matters here: `device` must exist before `audio` is built from it, and `dir`
// before the two paths. The files are written in the constructor's body, when the sample lists
// declared last are ready as well.
class AudioControllerPlayback : public ::testing::Test {
protected:
    AudioControllerPlayback()
    {
        writeSamples(pathA, samplesA);
        writeSamples(pathB, samplesB);
    }

    ScopedTestServices services;
    TempFolder dir;
    std::shared_ptr<FakeAudioDevice> device = std::make_shared<FakeAudioDevice>();
    AudioController audio {device};
    const Take a = takeWithID(0xA);
    const Take b = takeWithID(0xB);
    const std::filesystem::path pathA = dir / "a.wav";
    const std::filesystem::path pathB = dir / "b.wav";
    const std::vector<std::int32_t> samplesA {10, 20, 30, 40, 50, 60};
    const std::vector<std::int32_t> samplesB {-1, -2, -3};
};

TEST_F(AudioControllerPlayback, TogglePlaysPausesAndResumesWhereItPaused)
{
    audio.togglePlayback(a, pathA);
    EXPECT_EQ(audio.playingID(), a.id);
    // Takes two of the six samples, so that the resume below has a position to keep.
    EXPECT_EQ(device->pull(2), asFloats({10, 20}));

    audio.togglePlayback(a, pathA);
    EXPECT_FALSE(audio.playingID());
    EXPECT_EQ(Access::playerID(audio), a.id);
    EXPECT_TRUE(device->playbackPaused());

    audio.togglePlayback(a, pathB); // the held player goes on with its own file
    EXPECT_EQ(audio.playingID(), a.id);
    EXPECT_FALSE(device->playbackPaused());
    // Asks for more than is left: the pull gives the four remaining samples, from 30 on, which
    // shows that nothing was lost or repeated by the pause.
    EXPECT_EQ(device->pull(10), asFloats({30, 40, 50, 60}));
    // Still one stream: the resume continues the existing one and opens no second.
    EXPECT_EQ(device->playbackStreamsStarted(), 1);
}

TEST_F(AudioControllerPlayback, AnotherTakeReplacesTheFirstWhichThenStartsAgainFromItsBeginning)
{
    audio.togglePlayback(a, pathA);
    device->pull(3);
    audio.togglePlayback(a, pathA); // paused A
    // Attached only now, so the log holds just what the change of takes announces.
    Announcements announced(audio);

    audio.togglePlayback(b, pathB);
    // The stop of A is announced first, although its pause had already cleared `playingID`.
    EXPECT_EQ(announced.log, (std::vector<std::string> {"playingID=nil", "playingID=" + b.id.text()}));
    EXPECT_EQ(device->pull(10), asFloats(samplesB));

    // A had been paused after three samples. B's start dropped that player, so A begins at 10
    // again and not at 40.
    audio.togglePlayback(a, pathA);
    EXPECT_EQ(audio.playingID(), a.id);
    EXPECT_EQ(device->pull(2), asFloats({10, 20}));
}

TEST_F(AudioControllerPlayback, TheEndOfTheSoundEndsPlaybackAndTheNextToggleStartsAnew)
{
    // Both ways a stream can end, as member function pointers, must leave the controller in the
    // same state.
    const struct {
        const char* name;
        void (FakeAudioDevice::*end)();
    } cases[] = {{"played out", &FakeAudioDevice::playOut}, {"output broke", &FakeAudioDevice::failPlayback}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audio.togglePlayback(a, pathA);
        device->pull(10);
        // The end is raised on another thread, and the join makes sure it has happened before the
        // check. Its report then waits until `deliverReports` runs it on this thread.
        std::thread([&] { ((*device).*c.end)(); }).join();
        EXPECT_EQ(audio.playingID(), a.id) << "nothing changes before the report reaches the main thread";
        deliverReports(audio);

        EXPECT_FALSE(audio.playingID());
        EXPECT_EQ(Access::player(audio), nullptr);
        EXPECT_FALSE(Access::playerID(audio));
    }
    audio.togglePlayback(a, pathA);
    EXPECT_EQ(device->pull(1), asFloats({10}));
}

TEST_F(AudioControllerPlayback, AReportOfAStoppedOrReplacedPlayerChangesNothing)
{
    audio.togglePlayback(a, pathA);
    // The report is now on its way but not delivered; the toggle below overtakes it.
    device->playOut();
    audio.togglePlayback(b, pathB); // A replaced before its report arrived
    deliverReports(audio);
    EXPECT_EQ(audio.playingID(), b.id);

    // The harder case: the old and the new player belong to the same take, so comparing take ids
    // would not tell the late report from a current one.
    device->playOut();
    audio.stopPlayback();
    audio.togglePlayback(b, pathB); // the same take again, on a new player
    deliverReports(audio);
    EXPECT_EQ(audio.playingID(), b.id);
    EXPECT_TRUE(device->playbackRunning());
}

TEST_F(AudioControllerPlayback, AReportOfTheEndDoesNotStopTheSameTakeStartedAgainMeanwhile)
{
    audio.togglePlayback(a, pathA);
    device->pull(10);
    device->playOut();
    // `playingID` still names A here, so a toggle going by that alone would pause. The player's
    // own end has to count.
    audio.togglePlayback(a, pathA); // ended but not yet reported: starts again from the beginning
    deliverReports(audio);

    EXPECT_EQ(audio.playingID(), a.id);
    EXPECT_EQ(device->pull(1), asFloats({10}));
}

TEST_F(AudioControllerPlayback, ToggleWhileRecordingIsRefusedAndMakesNoPlayer)
{
    audio.start(dir / "take.wav");
    try {
        audio.togglePlayback(a, pathA);
        FAIL() << "nothing thrown";
    } catch (const BoothError& error) {
        EXPECT_EQ(error.message(), "Finish recording first");
    }
    // The refusal comes before the device is touched: no stream was started.
    EXPECT_EQ(device->playbackStreamsStarted(), 0);
    EXPECT_EQ(Access::player(audio), nullptr);
}

TEST_F(AudioControllerPlayback, AnUnplayableFileThrowsThePlatformsErrorAfterStoppingThePreviousTake)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened for playing.
    std::ofstream(dir / "noise.wav") << "not audio at all";
    ASSERT_EQ(::mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.wav");
    const struct {
        std::filesystem::path file;
        std::string error;
    } cases[] = {
        {dir / "missing.wav", "No such file or directory"},
        {dir / "noise.wav", "Format not recognised."},
        {dir / "pipe.wav", "Format not recognised."}, // opening it for reading must not wait for a writer
        {dir / "folder.wav", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each round starts A first, so the checks after the failure show that it was stopped by
        // the attempt to play B.
        audio.togglePlayback(a, pathA);
        try {
            audio.togglePlayback(b, c.file);
            ADD_FAILURE() << "nothing thrown for " << c.file;
        } catch (const BoothError&) {
            ADD_FAILURE() << "the platform's error is passed on, not wrapped";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        EXPECT_FALSE(audio.playingID());
        EXPECT_FALSE(device->playbackRunning());
        EXPECT_EQ(Access::player(audio), nullptr);
    }
}

TEST_F(AudioControllerPlayback, AnOutputThatDoesNotStartOrResumeIsReported)
{
    // Two toggles leave A paused, ready for the resume that the device will refuse.
    audio.togglePlayback(a, pathA);
    audio.togglePlayback(a, pathA);
    device->setResumeSucceeds(false);
    AppLanguage::setCurrent(AppLanguage::ru);
    const std::string errPlayback = AppLanguage(AppLanguage::ru).strings().errPlayback.str();

    try {
        audio.togglePlayback(a, pathA);
        FAIL() << "nothing thrown";
    } catch (const BoothError& error) {
        EXPECT_EQ(error.message(), errPlayback);
    }
    EXPECT_FALSE(audio.playingID());
    EXPECT_EQ(Access::playerID(audio), a.id) << "the paused take is still held";

    // Unlike the refused resume, a refused start leaves nothing held: B's attempt has already
    // replaced the paused A.
    device->playbackStarts = false;
    try {
        audio.togglePlayback(b, pathB);
        FAIL() << "nothing thrown";
    } catch (const BoothError& error) {
        EXPECT_EQ(error.message(), errPlayback);
    }
    EXPECT_EQ(Access::player(audio), nullptr);
    EXPECT_FALSE(Access::playerID(audio));
}

TEST_F(AudioControllerPlayback, StopPlaybackForgetsAPausedTakeAndAlwaysAnnounces)
{
    // Nothing has been played yet, and the stop announces all the same.
    Announcements announced(audio);
    audio.stopPlayback();
    EXPECT_EQ(announced.log, std::vector<std::string> {"playingID=nil"});

    audio.togglePlayback(a, pathA);
    device->pull(4);
    audio.togglePlayback(a, pathA);
    audio.stopPlayback();
    EXPECT_EQ(Access::player(audio), nullptr);
    // Four samples were played before the pause; after the stop the take starts at 10, not at 50.
    audio.togglePlayback(a, pathA);
    EXPECT_EQ(device->pull(1), asFloats({10}));
}

} // namespace
} // namespace qb::test
