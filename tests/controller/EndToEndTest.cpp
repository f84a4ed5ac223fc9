// The whole road of one take with nothing faked but the desktop: the controller records from the private test
// server's microphone (a 480 Hz sine at half of full scale, see scripts/audio-test-server), saves, plays the take
// to the server's null sink and moves it to a Trash in a scratch data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AudioTestSupport.h"
#include "BoothTestSupport.h"
#include "FileTestSupport.h"
#include "platform/MicrophonePermission.h"
#include "platform/Trash.h"
#include "platform/audio/PulseAudioDevice.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

TEST(EndToEnd, RecordSavePlayAndTrashATakeOnTheSoundServer)
{
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through ctest: it starts the server";
    BoothHarness harness;
    const fs::path dataHome = harness.folder / "data-home";
    ScopedDataHome scopedDataHome(dataHome);
    Booth booth(harness.dataFolder(), harness.defaults, false,
        BoothServices {platform::makePulseAudioDevice(), harness.panels, platform::makeSystemTrash(),
            platform::makeSystemMicrophonePermission(), harness.sampleScript});
    const ProjectStore store = harness.makeProject({block("b1", "1", "Hello there.", "Привет.")});
    booth.open(store);

    // Record about a second of the line.
    booth.record(booth.blocks().at(0).id);
    ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }, 5s)) << booth.message();
    const auto started = Clock::now();
    ASSERT_TRUE(booth.pendingTake());
    const Take take = *booth.pendingTake();
    waitFor([] { return false; }, 1000ms);
    const double recorded = seconds(Clock::now() - started);
    booth.stopRecording();

    EXPECT_EQ(booth.message(), "Take saved");
    EXPECT_FALSE(booth.pendingTake());
    EXPECT_EQ(booth.takes(), std::vector<Take> {take});
    const std::vector<Take> listed = json::readManifest(readBytes(store.root() / "manifest.json")).takes;
    ASSERT_EQ(listed, std::vector<Take> {take});
    EXPECT_EQ(listed[0].blockID, "b1");
    EXPECT_TRUE(listed[0].selected);
    EXPECT_EQ(listed[0].fileName, take.id.text() + ".wav");
    EXPECT_FALSE(fs::exists(store.root() / "pending-take.json"));

    const fs::path audioFile = store.root() / "Recordings" / take.fileName;
    const WavFile wav = WavFile::read(audioFile);
    ASSERT_TRUE(wav.readable);
    EXPECT_EQ(wav.formatTag, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 48000u);
    EXPECT_EQ(wav.bitsPerSample, 24);
    EXPECT_EQ(wav.dataSize, wav.samples.size() * 3);
    // The sound of the time the recorder ran: the server hands capture over in blocks of a few tens of ms.
    const double length = double(wav.samples.size()) / 48000;
    EXPECT_NEAR(length, recorded, 0.15);
    EXPECT_NEAR(rms(wav.samples), 0.5 / M_SQRT2, 0.02);

    // Play it to the end, listening to the server's output.
    platform::PulseAudioOptions output;
    output.source = "qb_out.monitor";
    AudioController listener(platform::makePulseAudioDevice(output));
    listener.start(harness.folder / "heard.wav");
    const auto playStarted = Clock::now();
    booth.togglePlayback(take.id);
    EXPECT_EQ(booth.audio().playingID(), take.id) << booth.message();
    ASSERT_TRUE(waitFor([&] { return !booth.audio().playingID(); }, 5s));
    EXPECT_GE(seconds(Clock::now() - playStarted), length - 0.1);
    listener.stopRecording();
    const WavFile heard = WavFile::read(harness.folder / "heard.wav");
    const auto loud = std::count_if(
        heard.samples.begin(), heard.samples.end(), [](std::int32_t s) { return std::abs(s) > (1 << 21); });
    // A sine is above half its peak two thirds of the time: the take's sine (peak 1/2) was heard about as long
    // as it was recorded.
    EXPECT_NEAR(double(loud) / 48000, length * 2 / 3, 0.15);

    // Delete it: off the list and the disk, into the Trash.
    booth.deleteTake(take.id);

    EXPECT_EQ(booth.message(), "Take moved to Trash");
    EXPECT_TRUE(booth.takes().empty());
    EXPECT_TRUE(json::readManifest(readBytes(store.root() / "manifest.json")).takes.empty());
    EXPECT_FALSE(fs::exists(audioFile));
    EXPECT_EQ(WavFile::read(dataHome / "Trash" / "files" / take.fileName).data, wav.data);
    EXPECT_TRUE(fs::exists(dataHome / "Trash" / "info" / (take.fileName + ".trashinfo")));
}

} // namespace
} // namespace qb::test
