/*
 * Checks how a take ends: stopRecording lists it in the manifest and clears its journal, or keeps
 * it pending with an error, and cancelRecording throws it away. The fixture brings a recording
 * under way, and the tests then disturb the device, the files or the file system before they end
 * it. They compare the booth's list with the manifest on disk and look at the journal and the
 * audio file, because these must agree after a failure too. A take that could not be saved or
 * cancelled stays pending, so the call can be repeated, and until it is settled the booth refuses
 * other actions.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "StaleSizes.h"
#include "TakeTestSupport.h"
#include "controller/BlockStatus.h"
#include "storage/ProjectLease.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class TakeSaveCancel : public TakeWorkflowTest {
public:
    // A project with one saved take, and a recording of block 1's line under way.
    void startRecording()
    {
        // Belongs to a line of b2, so the line of b1 has no take when its recording starts.
        earlier = take("voice:b2-a", true);
        openProject({earlier});
        booth->record(blockAt(0).id);
        deliverPosted();
        // The ASSERT macros return without a value, so this helper has to stay void.
        ASSERT_TRUE(booth->pendingTake()) << booth->message();
        ASSERT_TRUE(booth->audio().recording());
        // These 480 frames come on top of the framesOnStart the device hands over by itself, which
        // is why later tests expect framesOnStart + 480 samples.
        harness.device->feed(std::vector<std::int32_t>(480, 1000));
    }

    // Returns a copy, which outlives the pending state. Call it only while a take is pending,
    // since the optional is not checked.
    Take pending() const { return *booth->pendingTake(); }

    Take earlier;
};

TEST_F(TakeSaveCancel, SaveListsTheTakeLastAndEndsThePendingState)
{
    startRecording();
    // Copied before the stop, because a successful save empties pendingTake.
    const Take recorded = pending();

    booth->stopRecording();

    EXPECT_FALSE(booth->audio().recording());
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_FALSE(booth->locked());
    EXPECT_EQ(booth->message(), "Take saved");
    // The order counts: a new take goes after those already listed.
    EXPECT_EQ(booth->takes(), (std::vector<Take> {earlier, recorded}));
    EXPECT_EQ(manifest(), booth->takes());
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_GT(fs::file_size(audioFile(recorded)), 0u);
    EXPECT_EQ(booth->selectedBlockID(), "b1");
    EXPECT_EQ(booth->selectedRecordingID(), "b1");
    EXPECT_EQ(booth->status(0), BlockStatus::approved);
}

// A take without a frame is no take, whatever ended it: not listed, its line not voiced, the error of a take whose
// audio was not made, and nothing of it left at the next opening.
TEST_F(TakeSaveCancel, ATakeWithoutAFrameIsNoTake)
{
    const std::string notCreated = "Audio file wasn't created. Cancel this take and check the microphone";
    const struct {
        const char* name;
        std::optional<platform::CaptureEnd> end; // how the device ended it; none: saved by the user
        std::string message;
    } cases[] = {
        {"saved before the microphone handed anything over", std::nullopt, "Error: " + notCreated},
        {"the device stopped it at once", platform::CaptureEnd::deviceStopped,
            "Recording was stopped by the device. Error: " + notCreated},
        {"the sound server died as it started", platform::CaptureEnd::interrupted,
            "The device interrupted recording; check the saved audio. Error: " + notCreated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the store of the round before, so that its journal and takes do not reach into
        // this one.
        store.reset();
        openProject();
        // Has to be set before record, since the device hands over its first frames as the capture
        // starts.
        harness.device->framesOnStart = 0;
        booth->record(blockAt(0).id);
        deliverPosted();
        ASSERT_TRUE(booth->pendingTake()) << booth->message();
        const Take recorded = *booth->pendingTake();

        if (c.end) {
            harness.device->endCapture(*c.end);
            // The booth learns of the device's end later, not inside endCapture, so the test waits
            // for the recorder to stop.
            ASSERT_TRUE(waitFor([&] { return !booth->audio().recording(); }));
        } else {
            booth->stopRecording();
        }

        EXPECT_EQ(booth->message(), c.message);
        // Still pending although nothing can be saved: the take waits for a cancel.
        EXPECT_EQ(booth->pendingTake(), recorded);
        EXPECT_EQ(booth->takes(), std::vector<Take> {});
        EXPECT_EQ(manifest(), std::vector<Take> {});
        EXPECT_EQ(booth->voicedCount(), 0);
        EXPECT_FALSE(fs::exists(audioFile(recorded))) << "a bare header";
        // A retry by the user gives the bare error, without the words about the device that came
        // before it.
        booth->stopRecording();
        EXPECT_EQ(booth->message(), "Error: " + notCreated);

        // Nor is it one at the next opening, after the program ended with the take pending.
        booth = harness.makeBooth();
        booth->open(*store);
        EXPECT_EQ(booth->takes(), std::vector<Take> {});
        EXPECT_EQ(booth->voicedCount(), 0);
        EXPECT_FALSE(booth->pendingTake());
    }
}

// Only a file's own bytes tell what it holds: a volume that caches file attributes (sshfs keeps those it saw when the
// take was named, a bare header's, for 20 s) shows that size under the take's name while the file holds the audio.
TEST_F(TakeSaveCancel, ATakeWhoseNameShowsAStaleSizeIsSavedAndKept)
{
    // Both lengths follow from 48000 frames a second: 14400 / 48000 = 0.3 and 144000 / 48000 = 3.
    const std::size_t frames[] = {14400, 144000}; // 0.3 s, 3 s
    for (const std::size_t count : frames) {
        SCOPED_TRACE(count);
        store.reset();
        startRecording();
        const Take recorded = pending();
        const fs::path named = audioFile(recorded);
        std::optional<StaleSize> stale;
        // The size is taken before the next feed, so it is out of date by the time the take is
        // saved.
        stale.emplace(named, static_cast<off_t>(fs::file_size(named)));
        harness.device->feed(std::vector<std::int32_t>(count, 1000));

        booth->stopRecording();
        // Lifted only after the save, so the save meets the stale size while the check below reads
        // the file without it.
        stale.reset();

        EXPECT_EQ(booth->message(), "Take saved");
        EXPECT_EQ(booth->takes(), (std::vector<Take> {earlier, recorded}));
        // For a count of 14400 this is framesOnStart + 14880: the frames of the start, the 480 of
        // the fixture and those fed here.
        EXPECT_EQ(WavFile::read(named).samples.size(), BoothHarness::framesOnStart + 480 + count);
    }
}

TEST_F(TakeSaveCancel, ATakeAlreadyListedIsNotAddedTwice)
{
    const Take listed = take("b1", true);
    // Builds by hand the state of a save cut short after the manifest was written: the take is
    // listed, its audio exists, and both the journal and the booth still call it pending. Saving
    // again must only finish the rest.
    openProject({listed});
    writeWav(audioFile(listed));
    writeBytes(journal(), json::writeTake(listed));
    BoothTestAccess::setPendingTake(*booth, listed);

    booth->stopRecording();

    EXPECT_EQ(booth->message(), "Take saved");
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_EQ(booth->takes(), std::vector<Take> {listed});
    EXPECT_EQ(manifest(), std::vector<Take> {listed});
    EXPECT_FALSE(fs::exists(journal()));
}

TEST_F(TakeSaveCancel, AFailedManifestWriteKeepsTheTakePendingForARetry)
{
    startRecording();
    const Take recorded = pending();
    const std::string before = manifestBytes();
    {
        // The fault lasts to the closing brace, so the retry below meets a working rename. As the
        // manifest is put in place by that rename, its old bytes survive the failure.
        FaultAt failing("rename", manifestFile());
        booth->stopRecording();
    }

    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // system's wording open.
    EXPECT_EQ(booth->message().rfind("Error: ", 0), 0u) << booth->message();
    EXPECT_EQ(booth->pendingTake(), recorded);
    // The recorder has stopped and its file is complete, so the retry has only the listing left to
    // do.
    EXPECT_FALSE(booth->audio().recording());
    EXPECT_EQ(booth->takes(), std::vector<Take> {earlier});
    EXPECT_EQ(manifestBytes(), before);
    EXPECT_TRUE(fs::exists(journal()));
    EXPECT_TRUE(fs::exists(audioFile(recorded)));

    booth->stopRecording();

    EXPECT_EQ(booth->message(), "Take saved");
    EXPECT_EQ(booth->takes(), (std::vector<Take> {earlier, recorded}));
}

// FAT and exFAT through FUSE make no unnamed files and no hard links, and refuse the non-replacing rename.
TEST_F(TakeSaveCancel, AVolumeWithoutLinksOrExclusiveRenamesRecordsAndSavesAndNamesARealFailure)
{
    openProject();
    // Makes a hook that fails steps by name. The first three errors stand for what the volume
    // lacks; createError decides whether the remaining way, an exclusive create, works (0) or
    // fails as well.
    const auto volumeWithout = [](int createError) {
        platform::testing::setFaultHook([createError](std::string_view step, const fs::path&) {
            const int error = step == "create" ? EOPNOTSUPP
                : step == "link"               ? EPERM
                : step == "exclusive rename"   ? EINVAL
                : step == "exclusive create"   ? createError
                                               : 0;
            if (error != 0) {
                throw platform::FileError(error, "test", "");
            }
        });
    };

    // With the last way failing too, the message must name that failure, EROFS, and not one of the
    // errors that only mean "not supported".
    volumeWithout(EROFS);
    booth->record(blockAt(0).id);
    deliverPosted();
    EXPECT_EQ(booth->message(), "Error: Read-only file system");
    // The failed start must be cleared first, since a pending take would block the next record.
    booth->cancelRecording();
    ASSERT_FALSE(booth->pendingTake()) << booth->message();

    // Now the exclusive create works, and the take has to be made and saved through it alone.
    volumeWithout(0);
    booth->record(blockAt(0).id);
    deliverPosted();
    ASSERT_TRUE(booth->pendingTake()) << booth->message();
    const Take recorded = pending();
    harness.device->feed(std::vector<std::int32_t>(480, 1000));
    booth->stopRecording();
    // An empty hook ends the faults before the files are read back.
    platform::testing::setFaultHook({});

    EXPECT_EQ(booth->message(), "Take saved");
    EXPECT_EQ(manifest(), std::vector<Take> {recorded});
    // The listing must hold this one name, so no temporary file may be left beside the take.
    EXPECT_EQ(listing(store->root() / "Recordings"), recorded.fileName + "|");
    EXPECT_EQ(WavFile::read(audioFile(recorded)).samples.size(), BoothHarness::framesOnStart + 480);
}

// The folder opened is the one its lease locked: pointing the link it was opened through at another project, even
// one another window holds, leads no take there.
TEST_F(TakeSaveCancel, ALinkPointedAtAnotherProjectWhileOpenLeadsNoTakeThere)
{
    const ProjectStore other = harness.makeProject(script, {}, "Other");
    // Kept to prove at the end that not a byte of the other project's manifest changed.
    const std::string otherManifest = platform::readFile(other.root() / "manifest.json");
    const fs::path link = harness.folder / "link";
    fs::create_directory_symlink(project().root(), link);
    booth->open(ProjectStore(link));
    // As `ln -sfn` does it: a new link renamed over the old one.
    fs::create_directory_symlink(other.root(), harness.folder / "link.new");
    // The rename swaps the link in one step while the booth has the project open. From here the
    // path it was opened through leads to the other project, so a booth that went by that path
    // again would write there.
    fs::rename(harness.folder / "link.new", link);
    const ProjectLease elsewhere(other.root());

    booth->record(blockAt(0).id);
    deliverPosted();
    ASSERT_TRUE(booth->pendingTake()) << booth->message();
    const Take recorded = pending();
    harness.device->feed(std::vector<std::int32_t>(480, 1000));
    booth->stopRecording();

    EXPECT_EQ(booth->message(), "Take saved");
    EXPECT_EQ(manifest(), std::vector<Take> {recorded});
    EXPECT_EQ(listing(store->root() / "Recordings"), recorded.fileName + "|");
    EXPECT_EQ(platform::readFile(other.root() / "manifest.json"), otherManifest);
    EXPECT_EQ(listing(other.root() / "Recordings"), "");
    EXPECT_FALSE(fs::exists(other.root() / "pending-take.json"));
}

TEST_F(TakeSaveCancel, ARemovedAudioFileIsNotSaved)
{
    startRecording();
    const Take recorded = pending();
    // Stops the recorder behind the booth's back: the take stays pending and nothing is saved, so
    // the file can be removed before the booth looks for it.
    BoothTestAccess::audio(*booth).stopRecording();
    fs::remove(audioFile(recorded));

    booth->stopRecording();

    EXPECT_EQ(booth->message(), "Error: Audio file wasn't created. Cancel this take and check the microphone");
    EXPECT_EQ(booth->pendingTake(), recorded);
    EXPECT_EQ(manifest(), std::vector<Take> {earlier});
}

// A file system that loses track of the take's file (the recorder's writes report success but land in another file,
// and the take's name keeps the bare header): saved by the user or after the device ended it, such a take is no take,
// not listed, its line not voiced, the error named; and nothing is removed, since only a cancel may throw audio away.
TEST_F(TakeSaveCancel, ATakeWhoseNameLacksTheAudioWrittenIsNotSaved)
{
    const struct {
        const char* name;
        bool deviceEnds;
        std::string message;
    } cases[] = {
        {"saved by the user", false, "Error: Audio file wasn't created. Cancel this take and check the microphone"},
        {"ended by the device", true,
            "Recording was stopped by the device. Error: Audio file wasn't created. Cancel this take and check the "
            "microphone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRecording();
        const Take recorded = pending();
        // Compared with the count before, not with zero, since the project already has a saved
        // take.
        const long long voicedBefore = booth->voicedCount();
        const fs::path named = audioFile(recorded);
        const fs::path elsewhere = named.string() + "~1";
        // An open file follows its rename, so the recorder goes on writing to the "~1" file. The
        // copy then puts under the take's name only what had reached the file by now, a header
        // that tells of no audio.
        fs::rename(named, elsewhere);
        fs::copy_file(elsewhere, named);
        harness.device->feed(std::vector<std::int32_t>(960, 1000));

        if (c.deviceEnds) {
            harness.device->endCapture(platform::CaptureEnd::deviceStopped);
            ASSERT_TRUE(waitFor([&] { return !booth->audio().recording(); }));
        } else {
            booth->stopRecording();
        }

        EXPECT_EQ(booth->message(), c.message);
        EXPECT_EQ(booth->pendingTake(), recorded);
        EXPECT_EQ(booth->takes(), std::vector<Take> {earlier});
        EXPECT_EQ(manifest(), std::vector<Take> {earlier});
        EXPECT_EQ(booth->voicedCount(), voicedBefore);
        ASSERT_TRUE(fs::exists(named)) << "only a cancel removes a take's file";
        EXPECT_EQ(WavFile::read(named).dataSize, 0u);
        // 1440 is the 480 frames of the fixture and the 960 fed after the swap.
        EXPECT_EQ(WavFile::read(elsewhere).samples.size(), BoothHarness::framesOnStart + 1440)
            << "the writes went to the other file";

        // A retry finds no take either; a cancel ends it.
        booth->stopRecording();
        EXPECT_EQ(booth->pendingTake(), recorded);
        booth->cancelRecording();
        EXPECT_FALSE(booth->pendingTake());
        EXPECT_FALSE(fs::exists(named));
        // The cancel knows only the take's own name, so the test clears the other file itself
        // before the next round.
        fs::remove(elsewhere);
    }
}

TEST_F(TakeSaveCancel, NothingPendingOnlyResetsTheRecorder)
{
    openProject({take("b1", true)});
    const std::vector<Take> takes = booth->takes();

    // With nothing pending, neither call may touch the list or replace the message of the opening.
    booth->stopRecording();
    booth->cancelRecording();

    EXPECT_EQ(booth->message(), "Project opened");
    EXPECT_EQ(booth->takes(), takes);
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_EQ(booth->audio().level(), 0);
    EXPECT_EQ(booth->audio().recordingDuration(), 0);
}

TEST_F(TakeSaveCancel, CancelDeletesTheAudioOutrightAndLeavesTheList)
{
    startRecording();
    const Take recorded = pending();
    const std::string before = manifestBytes();

    booth->cancelRecording();

    EXPECT_FALSE(booth->audio().recording());
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_EQ(booth->message(), "Recording cancelled");
    EXPECT_FALSE(fs::exists(audioFile(recorded)));
    // Cancelled audio is deleted and must not turn up in the trash.
    EXPECT_TRUE(harness.trash->trashed.empty());
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_EQ(booth->takes(), std::vector<Take> {earlier});
    EXPECT_EQ(manifestBytes(), before);
}

TEST_F(TakeSaveCancel, ACancelThatCannotDeleteTheJournalKeepsTheTakeUntilTheNextCancel)
{
    startRecording();
    const Take recorded = pending();
    {
        // Only the journal's unlink fails. The audio is already gone by then, so what stays
        // pending is a take without a file.
        FaultAt failing("unlink", journal());
        booth->cancelRecording();
    }

    EXPECT_EQ(booth->message().rfind("Error: ", 0), 0u) << booth->message();
    EXPECT_EQ(booth->pendingTake(), recorded);
    EXPECT_TRUE(fs::exists(journal()));
    EXPECT_FALSE(fs::exists(audioFile(recorded)));

    // Saving cannot bring such a take back; it gives the error of missing audio and keeps it
    // pending.
    booth->stopRecording();
    EXPECT_EQ(booth->message(), "Error: Audio file wasn't created. Cancel this take and check the microphone");

    // The second cancel has to get by without the audio file and finish with the journal.
    booth->cancelRecording();
    EXPECT_EQ(booth->message(), "Recording cancelled");
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_FALSE(fs::exists(journal()));
}

TEST_F(TakeSaveCancel, APendingTakeLocksEveryOtherActionUntilSavedOrCancelled)
{
    // The capture never starts, so the lock tested here comes from the pending take and not from a
    // running recording.
    harness.device->captureStarts = false;
    const Take other = take("voice:b2-a", true);
    openProject({other});
    booth->record(blockAt(0).id);
    deliverPosted();
    ASSERT_TRUE(booth->pendingTake());
    const std::string message = booth->message();

    // These calls name takes and blocks that exist, so it is the lock that stops them and not an
    // unknown id.
    booth->select(other.id);
    booth->deleteTake(other.id);
    booth->togglePlayback(other.id);
    booth->splitIntoSentences(blockAt(2).id);
    booth->selectBlock("b2");
    booth->record(blockAt(2).id);
    deliverPosted();

    EXPECT_EQ(booth->message(), message);
    EXPECT_EQ(booth->takes(), std::vector<Take> {other});
    // Equal to the script as first opened, so the sentence split changed nothing.
    EXPECT_EQ(booth->blocks(), script);
    EXPECT_EQ(booth->selectedBlockID(), "b1");
    EXPECT_EQ(booth->selectedRecordingID(), "b1");
    EXPECT_FALSE(booth->audio().playingID());
}

} // namespace
} // namespace qb::test
