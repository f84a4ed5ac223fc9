#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "AudioTestSupport.h"
#include "BoothTestSupport.h"
#include "SampleScript.h"
#include "controller/Booth.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"
#include "model/Json.h"
#include "platform/FileSystem.h"
#include "platform/audio/Recorder.h"

namespace qb::test {
namespace {

TEST(BoothState, StartsEmptyAndReadyWithoutLoading)
{
    BoothHarness harness;
    int sampleReads = 0;
    harness.sampleScript = [&] {
        ++sampleReads;
        return std::optional<std::string>();
    };
    harness.defaults.setValue("projectPath:" + harness.dataFolder().string(), "/nonexistent");
    const auto booth = harness.makeBooth();

    EXPECT_TRUE(booth->blocks().empty());
    EXPECT_TRUE(booth->takes().empty());
    EXPECT_EQ(booth->selectedBlockID(), "");
    EXPECT_EQ(booth->selectedRecordingID(), "");
    EXPECT_EQ(booth->message(), "Ready to record");
    EXPECT_FALSE(booth->busy());
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_EQ(booth->projectName(), "Quillmoor Booth");
    EXPECT_FALSE(booth->locked());
    EXPECT_FALSE(booth->selectedBlock());
    EXPECT_FALSE(BoothTestAccess::store(*booth));
    // Nothing consulted, nothing written.
    EXPECT_EQ(sampleReads, 0);
    EXPECT_FALSE(std::filesystem::exists(harness.dataFolder()));
    EXPECT_EQ(harness.defaults.string("projectPath:" + harness.dataFolder().string()), "/nonexistent");
}

// A controller is made with every service or not at all, so none can fall back on the desktop's own (the user's
// Trash above all).
TEST(BoothState, AControllerMissingAServiceIsNotMade)
{
    BoothHarness harness;
    const std::vector<std::pair<const char*, std::function<void(BoothServices&)>>> cases {
        {"audio device", [](BoothServices& services) { services.audioDevice = nullptr; }},
        {"panels", [](BoothServices& services) { services.panels = nullptr; }},
        {"trash", [](BoothServices& services) { services.trash = nullptr; }},
        {"microphone", [](BoothServices& services) { services.microphone = nullptr; }},
        {"sample script", [](BoothServices& services) { services.sampleScript = nullptr; }},
    };
    for (const auto& [name, drop] : cases) {
        SCOPED_TRACE(name);
        BoothServices services {harness.device, harness.panels, harness.trash, harness.microphone,
            [] { return std::optional<std::string>(); }};
        drop(services);
        EXPECT_THROW(Booth(harness.dataFolder(), harness.defaults, true, services), std::invalid_argument);
    }
    EXPECT_FALSE(std::filesystem::exists(harness.dataFolder()));
}

TEST(BoothState, TheReadyTextIsInTheLanguageOfTheMoment)
{
    BoothHarness harness;
    AppLanguage::setCurrent(AppLanguage::ru);
    EXPECT_EQ(harness.makeBooth()->message(), AppLanguage(AppLanguage::ru).strings().readyToRecord.view());
}

TEST(BoothState, LockedIsBusyOrAPendingTakeWhateverTheRecorderSays)
{
    BoothHarness harness;
    const auto booth = harness.makeBooth();
    const ProjectStore store = harness.makeProject({block("b1", "1", "One.")});
    booth->open(store);
    // A recorder running with neither flag set does not lock.
    BoothTestAccess::audio(*booth).start(store.root() / "Recordings" / "loose.wav");
    ASSERT_TRUE(booth->audio().recording());

    struct Case {
        bool busy;
        bool pending;
        bool locked;
    };
    for (const Case c :
        {Case {false, false, false}, Case {true, false, true}, Case {false, true, true}, Case {true, true, true}}) {
        BoothTestAccess::setBusy(*booth, c.busy);
        BoothTestAccess::setPendingTake(*booth, c.pending ? std::optional(takeOf(store, "b1", false)) : std::nullopt);
        EXPECT_EQ(booth->locked(), c.locked) << "busy " << c.busy << ", pending " << c.pending;
    }
}

TEST(BoothState, SelectedBlockIsTheBlockWithTheSelectedID)
{
    BoothHarness harness;
    const auto booth = harness.makeBooth();
    // The fourth id is a precomposed "й"; the table may hand it back as "и" and a combining breve.
    BoothTestAccess::setBlocks(*booth,
        {block("a", "1", "One."), block("b", "2", "Two."), block("c", "3", "Three."), block("\u0439", "4", "Four.")});

    EXPECT_FALSE(booth->selectedBlock());
    BoothTestAccess::setSelectedBlockID(*booth, "zzz");
    EXPECT_FALSE(booth->selectedBlock());
    BoothTestAccess::setSelectedBlockID(*booth, "c");
    ASSERT_TRUE(booth->selectedBlock());
    EXPECT_EQ(booth->selectedBlock()->number, "3");

    booth->selectBlock("\u0438\u0306");
    EXPECT_EQ(booth->selectedBlockID(), "\u0438\u0306");
    ASSERT_TRUE(booth->selectedBlock());
    EXPECT_EQ(booth->selectedBlock()->number, "4");
}

TEST(BoothState, ReportWrapsTheDescriptionInTheErrorTextOfTheMoment)
{
    BoothHarness harness;
    const auto booth = harness.makeBooth();
    const BoothError error(currentStrings().errNoFolderAccess.str());
    int announcements = 0;
    QObject::connect(booth.get(), &Booth::changed, [&] { ++announcements; });

    BoothTestAccess::report(*booth, error);
    EXPECT_EQ(booth->message(), "Error: No access to the project folder");
    EXPECT_EQ(announcements, 1); // the status line and nothing else

    // The error keeps the language it was made in; only the wrapper follows the language now.
    AppLanguage::setCurrent(AppLanguage::ru);
    BoothTestAccess::report(*booth, error);
    EXPECT_EQ(booth->message(), AppLanguage(AppLanguage::ru).strings().error("No access to the project folder"));
    EXPECT_NE(booth->message().find("No access to the project folder"), std::string::npos);

    BoothTestAccess::report(*booth, std::runtime_error("second"));
    EXPECT_EQ(booth->message(), AppLanguage(AppLanguage::ru).strings().error("second"));
}

TEST(BoothState, EveryPublishedAssignmentIsAnnouncedAfterItIsStored)
{
    BoothHarness harness;
    const auto booth = harness.makeBooth();
    std::vector<std::string> seen;
    QObject::connect(booth.get(), &Booth::changed,
        [&](const BoothChange& change) { seen.push_back(std::to_string(change.values) + "/" + booth->message()); });

    BoothTestAccess::setMessage(*booth, "same");
    BoothTestAccess::setMessage(*booth, "same");
    const std::string message = std::to_string(BoothChange::message) + "/same";
    EXPECT_EQ(seen, (std::vector<std::string> {message, message}));
}

class BoothRecorderFailure : public OneBlockProjectTest {
protected:
    // What an observer reads at each announcement from now on: the recorder, the pending take, the status line.
    void watchAnnouncements()
    {
        QObject::connect(booth.get(), &Booth::changed, booth.get(), [this] { announced.push_back(shown()); });
    }
    std::string shown() const
    {
        return std::string(booth->audio().recording() ? "recording" : "stopped")
            + (booth->pendingTake() ? ", pending, " : ", ") + booth->message();
    }

    std::vector<std::string> announced;
};

// The device's end of a take is one step: announced once, with the take saved and the reason in front.
TEST_F(BoothRecorderFailure, TheHookSavesTheTakeAndPutsTheReasonFirst)
{
    const Take take = makePending(*booth, "b1", true);
    harness.device->feed(std::vector<std::int32_t>(4800, 1000));
    watchAnnouncements();

    harness.device->endCapture(platform::CaptureEnd::deviceStopped);
    ASSERT_TRUE(waitFor([&] { return !booth->pendingTake(); }));

    EXPECT_EQ(announced, std::vector<std::string> {"stopped, Recording was stopped by the device. Take saved"});
    EXPECT_EQ(booth->message(), "Recording was stopped by the device. Take saved");
    EXPECT_FALSE(booth->audio().recording());
    ASSERT_EQ(booth->takes().size(), 1u);
    EXPECT_EQ(booth->takes().front().id, take.id);
    EXPECT_FALSE(std::filesystem::exists(store.root() / "pending-take.json"));
}

TEST_F(BoothRecorderFailure, AFailedSaveKeepsTheTakePendingBehindTheReason)
{
    const Take take = makePending(*booth, "b1", false); // no audio file was ever made

    booth->audio().onRecordingError("R");

    EXPECT_EQ(booth->message(), "R. Error: Audio file wasn't created. Cancel this take and check the microphone");
    EXPECT_EQ(booth->pendingTake(), take);
    EXPECT_TRUE(booth->takes().empty());
    EXPECT_TRUE(std::filesystem::exists(store.root() / "pending-take.json"));
}

// A volume that refuses a write to the take (as a FAT volume through FUSE refuses appends once the header has been
// rewritten): with sound already in the file the take is saved as far as it got; with none there is no take to list.
struct WriteErrorCase {
    const char* name;
    std::size_t framesBefore; // on disk before the failing write
    const char* message;
    bool listed;
};

void PrintTo(const WriteErrorCase& c, std::ostream* out)
{
    *out << c.name;
}

class BoothRecorderWriteError : public BoothRecorderFailure, public ::testing::WithParamInterface<WriteErrorCase> { };

TEST_P(BoothRecorderWriteError, OnlyATakeWithSoundOnDiskIsSaved)
{
    const WriteErrorCase& c = GetParam();
    const Take take = makePending(*booth, "b1", true);
    const std::filesystem::path audioFile = store.audioURL(take);
    const platform::Recorder& recorder = *AudioControllerTestAccess::recorder(BoothTestAccess::audio(*booth));
    if (c.framesBefore > 0) {
        harness.device->feed(std::vector<std::int32_t>(c.framesBefore, 1000));
        ASSERT_TRUE(waitFor([&] { return recorder.framesWritten() == BoothHarness::framesOnStart + c.framesBefore; }));
    }

    platform::testing::setFaultHook([&](std::string_view step, const std::filesystem::path& path) {
        if (step == "write" && path == audioFile) {
            throw platform::FileError(EPERM, "write", path);
        }
    });
    watchAnnouncements();
    harness.device->feed(std::vector<std::int32_t>(960, 2000));
    const bool stopped = waitFor([&] { return !booth->audio().recording(); });
    platform::testing::setFaultHook({});
    ASSERT_TRUE(stopped);

    EXPECT_EQ(
        announced, std::vector<std::string> {std::string(c.listed ? "stopped, " : "stopped, pending, ") + c.message});
    EXPECT_EQ(booth->message(), c.message);
    EXPECT_EQ(booth->takes().size(), c.listed ? 1u : 0u);
    EXPECT_EQ(booth->voicedCount(), c.listed ? 1 : 0);
    EXPECT_EQ(booth->pendingTake().has_value(), !c.listed);
    EXPECT_EQ(std::filesystem::exists(audioFile), c.listed);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoothRecorderWriteError,
    ::testing::Values(WriteErrorCase {"firstWrite", 0,
                          "Operation not permitted. Error: Audio file wasn't created. Cancel this take and check the "
                          "microphone",
                          false},
        WriteErrorCase {"laterWrite", 960, "Operation not permitted. Take saved", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoothRecorderFailure, WithNothingPendingTheReasonGoesBeforeTheEarlierText)
{
    booth->audio().onRecordingError("R");
    EXPECT_EQ(booth->message(), "R. Project opened");
}

TEST_F(BoothRecorderFailure, AHookCalledAfterTheControllerHasGoneDoesNothing)
{
    std::function<void(const std::string&)> hook = booth->audio().onRecordingError;
    booth.reset();
    hook("R"); // must not touch the controller that is gone
}

// The controller announces a change for the recorder's flag and the playing take, also for an equal value, but
// not for the meter's values that change on every tick.
TEST_F(BoothRecorderFailure, OnlyTheRecordingFlagAndThePlayingTakeAreForwarded)
{
    int announcements = 0;
    QObject::connect(booth.get(), &Booth::changed, [&] { ++announcements; });
    AudioController& audio = BoothTestAccess::audio(*booth);

    audio.start(store.root() / "Recordings" / "meter.wav"); // playback stopped, then recording
    EXPECT_EQ(announcements, 2);
    harness.device->feed(std::vector<std::int32_t>(2880, 400000));
    AudioControllerTestAccess::tick(audio);
    AudioControllerTestAccess::tick(audio);
    EXPECT_GT(audio.level(), 0.03f);
    EXPECT_EQ(announcements, 2);

    audio.stopRecording(); // recording, level and duration assigned: one announcement
    EXPECT_EQ(announcements, 3);
    audio.stopPlayback(); // nothing plays: the absent take is assigned again
    EXPECT_EQ(announcements, 4);
}

TEST(BoothStartUp, AFirstStartMakesTheBuiltInSampleAProject)
{
    BoothHarness harness;
    harness.sampleScript = app::builtInSampleScript;
    const auto booth = harness.makeBooth(true);

    ASSERT_TRUE(BoothTestAccess::store(*booth)) << booth->message();
    EXPECT_EQ(booth->message(), "Project opened");
    EXPECT_EQ(booth->projectName(), "Scenario");
    EXPECT_GE(booth->blocks().size(), 6u);
    EXPECT_TRUE(std::any_of(booth->blocks().begin(), booth->blocks().end(),
        [](const ScriptBlock& block) { return block.hasVoiceMarkers() && !block.voiceMarkerIssue(); }));
    for (const ScriptBlock& block : booth->blocks()) {
        EXPECT_FALSE(block.russian.empty());
        EXPECT_FALSE(block.english.empty());
    }
}

} // namespace
} // namespace qb::test
