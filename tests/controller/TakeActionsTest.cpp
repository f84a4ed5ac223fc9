/*
 * Tests marking, deleting and playing takes on a booth with a project folder on disk, comparing
 * the list in memory with the manifest, the audio files, the Trash and the status line. Deleting
 * saves the shortened list before it sends the file away: a failed save changes nothing, while a
 * refusing Trash leaves the take unlisted and its file in place. FaultAt makes one chosen file
 * operation fail for as long as the object lives. Parameterised suites put select and deleteTake
 * through the same failures.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TakeTestSupport.h"
#include "controller/BlockStatus.h"
#include "platform/Trash.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Line "b1" has takes A (best), B and C in manifest order; line "voice:b2-a" has D (best).
class TakeActions : public TakeWorkflowTest {
public:
    TakeActions()
    {
        a = take("b1", true);
        b = take("b1");
        c = take("b1");
        d = take("voice:b2-a", true);
        // The order given here is the manifest order, which decides who inherits the mark when a
        // best take is deleted.
        openProject({a, b, c, d});
    }

    // Works on a copy, so the fixture's take keeps its own mark and can still serve as an expected
    // value.
    static Take marked(Take take, bool selected)
    {
        take.selected = selected;
        return take;
    }

    Take a, b, c, d;
};

TEST_F(TakeActions, MarkingBestLeavesOnlyThatTakeMarkedOnItsLine)
{
    // The mark has to move from a to c, while d, best on another line, keeps its own.
    booth->select(c.id);

    const std::vector<Take> expected {marked(a, false), b, marked(c, true), d};
    EXPECT_EQ(booth->takes(), expected);
    EXPECT_EQ(manifest(), expected);
    EXPECT_EQ(booth->message(), "Best take selected");
}

TEST_F(TakeActions, MarkingTheBestTakeAgainRewritesTheSameList)
{
    // With the manifest gone, only a real save can bring it back; skipping the save for an
    // unchanged mark would leave no file to read.
    fs::remove(manifestFile());

    booth->select(a.id);

    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, b, c, d}));
    EXPECT_EQ(manifest(), booth->takes());
    EXPECT_EQ(booth->message(), "Best take selected");
}

TEST_F(TakeActions, MarkingATakeNoLongerListedChangesNothing)
{
    const Take gone = take("b1");
    const std::string before = manifestBytes();

    booth->select(gone.id);

    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, b, c, d}));
    EXPECT_EQ(manifestBytes(), before);
    // The message from opening is still there, so an unknown id is passed over without a report.
    EXPECT_EQ(booth->message(), "Project opened");
}

TEST_F(TakeActions, MarkingDoesNotStopPlaybackNorMoveTheSelection)
{
    play(d);

    booth->select(b.id);

    EXPECT_EQ(booth->audio().playingID(), d.id);
    EXPECT_EQ(booth->selectedBlockID(), "b1");
}

struct DeleteCase {
    const char* name;
    // A letter instead of a take, because the cases are built before any fixture has made its
    // takes.
    char deleted;
    std::vector<bool> expectedMarksOnB1; // of the remaining takes of line "b1", in manifest order
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* out)
{
    *out << c.name;
}

class TakeDeletion : public TakeActions, public ::testing::WithParamInterface<DeleteCase> {
public:
    // A letter other than a, b or c gives d.
    Take named(char name) const { return name == 'a' ? a : name == 'b' ? b : name == 'c' ? c : d; }
};

TEST_P(TakeDeletion, KeepsABestTakeOnALineThatKeepsTakes)
{
    const Take deleted = named(GetParam().deleted);

    booth->deleteTake(deleted.id);

    // Bites only in the d case, where the index must no longer know a line whose single take is
    // gone. For a and b the right-hand side is false and the check passes.
    EXPECT_FALSE(booth->takeIndex().hasTake("voice:b2-a") && GetParam().deleted == 'd');
    std::vector<bool> marks;
    for (const Take& take : booth->takes()) {
        if (take.blockID == "b1") {
            marks.push_back(take.selected);
        }
    }
    EXPECT_EQ(marks, GetParam().expectedMarksOnB1);
    EXPECT_EQ(manifest(), booth->takes());
    EXPECT_EQ(booth->takes().size(), 3u);
    EXPECT_EQ(harness.trash->trashed, std::vector<fs::path> {audioFile(deleted)});
    EXPECT_FALSE(fs::exists(audioFile(deleted)));
    EXPECT_EQ(booth->message(), "Take moved to Trash");
}

// Deleting a leaves b and c, and b inherits the mark: true, false. Deleting b leaves a marked and
// c unmarked, again true, false. Deleting d does not touch the other line: true, false, false.
INSTANTIATE_TEST_SUITE_P(Deletions, TakeDeletion,
    ::testing::Values(DeleteCase {"bestPromotesTheFirstListed", 'a', {true, false}},
        DeleteCase {"notBestKeepsTheMarks", 'b', {true, false}},
        DeleteCase {"lastTakeOfALineLeavesItEmpty", 'd', {true, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TakeActions, DeletingFromALineWithoutBestTakeMarksOne)
{
    const Take e = take("voice:b2-b");
    const Take f = take("voice:b2-b");
    // Neither e nor f is best, so the deleted take had no mark to pass on; e is marked all the
    // same because its line would otherwise have none.
    openProject({a, e, f});

    booth->deleteTake(f.id);

    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, marked(e, true)}));
}

TEST_F(TakeActions, TheLastTakeGoneTheBlockFallsBackToItsImportedStatus)
{
    script[0].voiceStatus = "Озвучено";
    // The imported status is part of the script, so the store made by the fixture is dropped
    // before the project is opened with the changed script.
    store.reset();
    const Take only = take("b1", true);
    openProject({only});

    booth->deleteTake(only.id);

    EXPECT_EQ(booth->status(0), BlockStatus::imported("Озвучено"));
}

TEST_F(TakeActions, AMissingAudioFileIsNotLookedForInTheTrash)
{
    // Without a file the Trash is not asked at all, and the delete still counts as done.
    fs::remove(audioFile(b));

    booth->deleteTake(b.id);

    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, c, d}));
    EXPECT_TRUE(harness.trash->trashed.empty());
    EXPECT_EQ(booth->message(), "Take moved to Trash");
}

TEST_F(TakeActions, DeletingATakeNotListedChangesNothingAndPlaysOn)
{
    play(d);

    // Playback stops only for a take that is found in the list; an unknown id leaves d playing.
    booth->deleteTake(take("b1").id);

    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, b, c, d}));
    EXPECT_EQ(booth->audio().playingID(), d.id);
    EXPECT_EQ(booth->message(), "Project opened");
}

TEST_F(TakeActions, AStaleValueSendsOnlyTheListedTakesFileAway)
{
    // The copy shares b's id but names a's file and another line. Only the id is handed over, so
    // file and line must come from the listed take, and a's audio stays.
    Take stale = b;
    stale.fileName = a.fileName;
    stale.blockID = "voice:b2-a";

    booth->deleteTake(stale.id);

    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, c, d}));
    EXPECT_TRUE(fs::exists(audioFile(a)));
    EXPECT_EQ(harness.trash->trashed, std::vector<fs::path> {audioFile(b)});
}

TEST_F(TakeActions, ARefusingTrashLeavesTheFileUnlisted)
{
    // The shortened list is already saved when the refusal comes, so c does not return to it.
    harness.trash->refuses = true;

    booth->deleteTake(c.id);

    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, b, d}));
    EXPECT_EQ(manifest(), booth->takes());
    EXPECT_TRUE(fs::exists(audioFile(c)));
    EXPECT_EQ(booth->message(), "Error: The Trash refused " + audioFile(c).string());
}

// The desktop's Trash, in a scratch data folder, that cannot take a deleted take's file: the delete ends at once, the
// file stays in "Recordings" unlisted, the status line names it and what stood in the way, and nothing lands in the
// program's current folder.
class DeletionToTheSystemTrash : public TakeWorkflowTest { };

TEST_F(DeletionToTheSystemTrash, ARefusedFileStaysInRecordingsAndIsNamed)
{
    // Made the current folder so that anything written under a relative path would show up here;
    // it must still be empty after each case.
    TempFolder currentFolder;
    const ScopedCurrentFolder scopedCurrentFolder(currentFolder.path());
    const fs::path dataHome = harness.folder / "data-home";
    const ScopedDataHome scopedDataHome(dataHome);
    const fs::path infoFolder = dataHome / "Trash" / "info";
    // Replaces the booth with one that uses the system Trash, after the data home has been
    // redirected into the scratch folder.
    booth = harness.makeBooth(false, platform::makeSystemTrash());
    // arrange returns the fault to keep alive, or null when a plain file does the blocking. reason
    // is a function because the expected text can contain the take's file name, which is known
    // only once the take is made.
    const struct {
        const char* name;
        std::function<std::unique_ptr<FaultAt>(const Take& deleted)> arrange;
        std::function<std::string(const Take& deleted)> reason;
    } cases[] = {
        {"the data folder is a file",
            [&](const Take&) {
                writeBytes(dataHome, "");
                return nullptr;
            },
            [&](const Take&) { return "Not a directory (at \"" + dataHome.native() + "\")"; }},
        {"no free inode for the info file",
            [&](const Take& deleted) {
                // Fails just the creation of this take's info file; the folders above it are not
                // affected by the fault.
                return std::make_unique<FaultAt>("create", infoFolder / (deleted.fileName + ".trashinfo"), ENOSPC);
            },
            [&](const Take& deleted) {
                return "No space left on device (at \"" + (infoFolder / (deleted.fileName + ".trashinfo")).native()
                    + "\")";
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a plain file at this path, which would block the second one for
        // the wrong reason.
        fs::remove_all(dataHome);
        store.reset();
        const Take kept = take("b1", true);
        const Take deleted = take("b1");
        openProject({kept, deleted});
        // Held to the end of the loop body, so the fault is in force while the take is deleted.
        const auto fault = c.arrange(deleted);

        booth->deleteTake(deleted.id);

        EXPECT_EQ(booth->takes(), std::vector<Take> {kept});
        EXPECT_EQ(readBytes(audioFile(deleted)), "RIFF");
        EXPECT_EQ(booth->message(),
            "Error: Could not move to the Trash \"" + audioFile(deleted).native() + "\": " + c.reason(deleted));
        EXPECT_TRUE(fs::is_empty(currentFolder.path()));
    }
}

// A save whose journal removal failed leaves a journal of a listed take. When that take leaves the list (deleted,
// or removed by a split) while the Trash refuses its file, the journal goes with it: recording is not refused, and
// the next opening does not bring the take back.
class TakesLeaving : public TakeWorkflowTest { };

TEST_F(TakesLeaving, SettleAJournalOfTheirOwn)
{
    const struct {
        const char* name;
        std::function<void(Booth&, const Take&)> remove;
    } cases[] = {
        {"deleted", [](Booth& booth, const Take& take) { booth.deleteTake(take.id); }},
        {"split away",
            [this](Booth& booth, const Take&) {
                // Splitting a block with takes asks first, so the answer is set beforehand and
                // close() lets the split go on. A failed ASSERT ends only this lambda, not the
                // test.
                harness.panels->askAnswer = true;
                booth.splitIntoSentences(booth.blocks().at(2).id);
                ASSERT_TRUE(harness.panels->close());
            }},
    };
    harness.trash->refuses = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        const Take kept = take("b1", true);
        const Take leaving = take("b3", true);
        openProject({kept, leaving});
        // Planted after the project is open, so the opening cannot deal with the journal before
        // the removal does.
        writeBytes(journal(), json::writeTake(leaving));

        c.remove(*booth, leaving);

        EXPECT_EQ(booth->takes(), std::vector<Take> {kept});
        EXPECT_TRUE(fs::exists(audioFile(leaving)));
        EXPECT_FALSE(fs::exists(journal()));
        // A leftover journal would make this recording refused. It is cancelled right away, so
        // that no pending take of its own reaches the reopening below.
        booth->record(blockAt(0).id);
        deliverPosted();
        ASSERT_TRUE(booth->pendingTake()) << booth->message();
        booth->cancelRecording();
        ASSERT_FALSE(booth->pendingTake()) << booth->message();

        const ProjectStore project = *store;
        // A new booth knows nothing of the earlier list, so what it shows comes from disk, where a
        // surviving journal would bring the take back.
        booth = harness.makeBooth();
        booth->open(project);
        EXPECT_EQ(booth->takes(), std::vector<Take> {kept});
    }
}

TEST_F(TakeActions, DeletingStopsPlaybackOfAnyLineEvenWhenItFails)
{
    play(d);
    // The save ends by renaming onto the manifest, so this fault spoils it at the last step.
    // Playback of d, on another line, has stopped by then and is not resumed.
    FaultAt failing("rename", manifestFile());

    booth->deleteTake(b.id);

    EXPECT_FALSE(booth->audio().playingID());
    EXPECT_EQ(booth->message().rfind("Error: ", 0), 0u) << booth->message();
}

struct FailedSaveCase {
    const char* name;
    std::function<void(Booth&, const Take&)> act;
};

void PrintTo(const FailedSaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class TakeActionsFailedSave : public TakeActions, public ::testing::WithParamInterface<FailedSaveCase> { };

TEST_P(TakeActionsFailedSave, LeavesListManifestAndFile)
{
    const std::string before = manifestBytes();
    {
        // The fault ends with this block, so the checks after it read the disk undisturbed.
        FaultAt failing("rename", manifestFile());
        GetParam().act(*booth, b);
    }

    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, b, c, d}));
    EXPECT_EQ(manifestBytes(), before);
    EXPECT_TRUE(fs::exists(audioFile(b)));
    EXPECT_TRUE(harness.trash->trashed.empty());
    EXPECT_EQ(booth->message().rfind("Error: ", 0), 0u) << booth->message();
}

TEST_P(TakeActionsFailedSave, RefusesAListWithAnUnsafeAudioPath)
{
    // The link replaces d's audio while the action is aimed at b: the whole list is checked before
    // a save, so one bad entry blocks a change to any other take.
    const fs::path linked = audioFile(d);
    fs::remove(linked);
    fs::create_symlink(store->root() / "scenario.json", linked);

    GetParam().act(*booth, b);

    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, b, c, d}));
    EXPECT_TRUE(fs::exists(audioFile(b)));
    EXPECT_EQ(booth->message(), "Error: Symbolic links to audio files are not supported");
}

INSTANTIATE_TEST_SUITE_P(Actions, TakeActionsFailedSave,
    ::testing::Values(FailedSaveCase {"select", [](Booth& booth, const Take& take) { booth.select(take.id); }},
        FailedSaveCase {"delete", [](Booth& booth, const Take& take) { booth.deleteTake(take.id); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TakeActions, PlaybackPausesAndResumesTheSameTake)
{
    play(a);

    booth->togglePlayback(a.id);
    // A paused take is not reported as playing; the device's own state tells the pause from a full
    // stop.
    EXPECT_FALSE(booth->audio().playingID());
    EXPECT_TRUE(harness.device->playbackPaused());

    booth->togglePlayback(a.id);
    EXPECT_EQ(booth->audio().playingID(), a.id);
    EXPECT_EQ(booth->message(), "Project opened");
}

TEST_F(TakeActions, PlaybackPlaysTheTakeHandedInWhenAnObserverReplacesItsList)
{
    play(a);
    // The fixture's takes hold only a few placeholder bytes, so b needs real audio before it can
    // play.
    writeWav(audioFile(b));
    // The caller's copy of the list is replaced in place when the playing take stops.
    std::vector<Take> shown {b};
    // If the toggle went back to the caller's id after this signal, it would find c's there and
    // start the wrong take.
    QObject::connect(booth.get(), &Booth::changed, booth.get(), [&] { shown = {c}; });

    booth->togglePlayback(shown.front().id);

    EXPECT_EQ(booth->audio().playingID(), b.id);
}

struct PlaybackCase {
    const char* name;
    std::string fileName;
    std::string expectedMessage; // "" when it plays
};

void PrintTo(const PlaybackCase& c, std::ostream* out)
{
    *out << c.name;
}

class TakePlaybackNames : public TakeActions, public ::testing::WithParamInterface<PlaybackCase> { };

TEST_P(TakePlaybackNames, OnlyWavNamesInsideRecordingsPlay)
{
    // Listed under a name the project's load would refuse: the toggle checks the name again.
    Take named = a;
    named.fileName = GetParam().fileName;
    BoothTestAccess::setTakes(*booth, {named, b, c, d});
    // Only the name that should be accepted gets a file; the others must be refused for the name
    // itself.
    if (GetParam().expectedMessage.empty()) {
        writeWav(audioFile(named));
    }

    booth->togglePlayback(named.id);

    if (GetParam().expectedMessage.empty()) {
        // The renamed copy still has a's id, so that is the id reported as playing.
        EXPECT_EQ(booth->audio().playingID(), a.id) << booth->message();
    } else {
        EXPECT_EQ(booth->message(), GetParam().expectedMessage);
        EXPECT_FALSE(booth->audio().playingID());
    }
}

// The ending is compared without regard to case but must match in full: WAV passes, wave does not.
// A name that climbs to the parent folder is refused although it ends in wav.
INSTANTIATE_TEST_SUITE_P(Names, TakePlaybackNames,
    ::testing::Values(PlaybackCase {"upperCaseEnding", "Take.WAV", ""},
        PlaybackCase {"otherEnding", "Take.wave", "Error: Invalid audio file name"},
        PlaybackCase {"parentFolder", "../Take.wav", "Error: Invalid audio file name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TakeActions, EveryActionWaitsWhileAnOperationRuns)
{
    play(d);
    // Set after playback has begun, because a busy booth ignores a request to play.
    BoothTestAccess::setBusy(*booth, true);
    const std::string before = manifestBytes();

    booth->togglePlayback(d.id);
    // Had the first toggle worked, d would be paused; had this one worked, a would be playing.
    // Only with both ignored is d still playing.
    booth->togglePlayback(a.id);
    booth->select(c.id);
    booth->deleteTake(a.id);

    EXPECT_EQ(booth->audio().playingID(), d.id);
    EXPECT_EQ(booth->takes(), (std::vector<Take> {a, b, c, d}));
    EXPECT_EQ(manifestBytes(), before);
    EXPECT_EQ(booth->message(), "Project opened");
}

} // namespace
} // namespace qb::test
