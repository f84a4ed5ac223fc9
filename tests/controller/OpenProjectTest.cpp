/*
 * Opens project folders through Booth::open and checks both what becomes visible and what happens
 * on disk: the published state, the remembered path, the folder's lock, leftovers of a crash and
 * takes whose audio is missing or broken. Opening takes the new folder's lease and loads it before
 * the old project is let go, so a refusal has to leave the old one open, locked and remembered.
 * Locks are probed by constructing a ProjectLease, which throws while another lease holds the
 * folder. The last test follows how the shown project name is derived from the folder's name.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "AudioTestSupport.h"
#include "BoothTestSupport.h"
#include "FileTestSupport.h"
#include "controller/Booth.h"
#include "model/BoothError.h"
#include "platform/Trash.h"
#include "storage/ProjectLease.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Upper-case here; the name test also uses a lower-case copy.
const std::string uuidText = "0F6E2A4C-1B2D-4E5F-8A9B-0C1D2E3F4A5B";

// Provides a project on disk, not yet opened, and the checks that a refused opening left it alone.
// Those checks hold only after a test has opened "first".
class OpenProject : public BoothTest {
protected:
    std::vector<ScriptBlock> script {block("b1", "1", "One."), block("b2", "2", "Two.")};
    ProjectStore first = harness.makeProject(script, {}, "First");

    // An absent entry reads as an empty string, so tests can compare without unwrapping.
    std::string remembered() const
    {
        return harness.defaults.string("projectPath:" + harness.dataFolder().string()).value_or("");
    }

    // Expects `open` to throw a BoothError with exactly this message.
    void expectRefused(const ProjectStore& store, std::string_view message)
    {
        // Any other exception type escapes the helper and fails the test, so the kind of error is
        // checked along with its text.
        try {
            booth->open(store);
            ADD_FAILURE() << "opened " << store.root();
        } catch (const BoothError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }

    void expectFirstStillOpen()
    {
        // Guards the dereference below. A failed ASSERT leaves only this helper, and the calling
        // test runs on.
        ASSERT_TRUE(BoothTestAccess::store(*booth));
        // The root tells the projects apart; several tests give the second project the same
        // script, so equal blocks alone would prove nothing.
        EXPECT_EQ(BoothTestAccess::store(*booth)->root(), first.root());
        EXPECT_EQ(booth->blocks(), script);
        EXPECT_EQ(remembered(), first.root().string());
        // Its lock is still held.
        EXPECT_THROW(ProjectLease {first.root()}, BoothError);
    }
};

TEST_F(OpenProject, PublishesTheProjectSelectsItsFirstLineAndRemembersIt)
{
    const Take take = takeOf(first, "b2", true, true);
    first.saveTakes({take});
    std::vector<BoothChange> changes;
    std::vector<std::string> seen;
    QObject::connect(booth.get(), &Booth::changed, [&](const BoothChange& change) {
        changes.push_back(change);
        // Read inside the slot: this is what an observer sees at the moment of the signal, not
        // after open has returned.
        seen = {booth->projectName(), booth->message(), booth->selectedRecordingID()};
    });

    booth->open(first);

    EXPECT_EQ(booth->blocks(), script);
    EXPECT_EQ(booth->takes(), std::vector<Take> {take});
    // The only take belongs to b2, yet the first block is selected: takes have no say in the
    // choice.
    EXPECT_EQ(booth->selectedBlockID(), "b1");
    EXPECT_EQ(booth->selectedRecordingID(), "b1");
    EXPECT_EQ(BoothTestAccess::store(*booth), first);
    EXPECT_EQ(remembered(), first.root().string());
    EXPECT_EQ(booth->message(), "Project opened");
    // Announced once, the project whole: the name without the folder's UUID.
    ASSERT_EQ(changes.size(), 1u);
    // The whole mask is compared, so a missing flag fails the test and so does an extra one, such
    // as busy.
    EXPECT_EQ(changes[0].values,
        BoothChange::blocks | BoothChange::takes | BoothChange::selectedBlock | BoothChange::selectedLine
            | BoothChange::projectName | BoothChange::message | BoothChange::voicedCount | BoothChange::playback);
    EXPECT_TRUE(changes[0].newScript);
    EXPECT_EQ(seen, (std::vector<std::string> {"First", "Project opened", "b1"}));
    EXPECT_THROW(ProjectLease {first.root()}, BoothError);
}

TEST_F(OpenProject, TheFolderHandedInIsTheOneOpenedWhenAnObserverReplacesIt)
{
    const ProjectStore second = harness.makeProject(script, {}, "Second");
    std::optional<ProjectStore> shown = first;
    // The slot overwrites the very object that was passed to open. If open read its argument again
    // after the signal, it would name or remember "Second".
    QObject::connect(booth.get(), &Booth::changed, [&] { shown = second; });

    booth->open(*shown);

    EXPECT_EQ(BoothTestAccess::store(*booth), first);
    EXPECT_EQ(booth->projectName(), "First");
    EXPECT_EQ(remembered(), first.root().string());
}

TEST_F(OpenProject, AMarkedFirstBlockSelectsItsFirstMarkedLine)
{
    // One block with two markers yields two lines to record. A line's ID is the text inside its
    // brackets, while the block keeps "m1".
    const ProjectStore marked = harness.makeProject({block(
        "m1", "1", "[voice:intro]\nHello.\n[voice:outro]\nBye.", "[voice:intro]\nПривет.\n[voice:outro]\nПока.")});
    booth->open(marked);
    EXPECT_EQ(booth->selectedBlockID(), "m1");
    EXPECT_EQ(booth->selectedRecordingID(), "voice:intro");
}

TEST_F(OpenProject, IsRefusedWhileLockedWithoutTouchingTheFolder)
{
    booth->open(first);
    const fs::path other = harness.folder / "other";
    writeProjectFolder(other, script);

    // The first round is busy without a pending take, the second has a pending take without being
    // busy, so each lock has to refuse by itself.
    for (const bool busy : {true, false}) {
        BoothTestAccess::setBusy(*booth, busy);
        BoothTestAccess::setPendingTake(*booth, busy ? std::nullopt : std::optional(takeOf(first, "b1", false)));
        expectRefused(ProjectStore(other), "Finish recording or saving first");
        // No lock file means the refusal came before any attempt to lease the folder.
        EXPECT_FALSE(fs::exists(other / ".quillmoor.lock"));
        expectFirstStillOpen();
    }
}

TEST_F(OpenProject, AFolderLockedElsewhereIsRefusedAndTheOpenProjectStays)
{
    booth->open(first);
    const ProjectStore second = harness.makeProject(script);
    // Held to the end of the test in the place of another window. A second lease conflicts even
    // within one process.
    const ProjectLease elsewhere(second.root());

    expectRefused(second, "This project is already open in another window or app instance");
    expectFirstStillOpen();
}

TEST_F(OpenProject, AMissingFolderIsRefusedAndNothingIsMade)
{
    booth->open(first);
    const fs::path missing = harness.folder / "missing";

    expectRefused(ProjectStore(missing), "No access to the project folder");
    // Taking a lease creates a lock file, so a missing folder has to be noticed without being
    // created along the way.
    EXPECT_FALSE(fs::exists(missing));
    expectFirstStillOpen();
}

TEST_F(OpenProject, AFolderThatIsNoProjectFailsAndItsNewLockIsReleasedAtOnce)
{
    booth->open(first);
    const fs::path plain = harness.folder / "plain";
    fs::create_directories(plain);

    // Which error the loader throws is left open; what matters is that the opening fails and the
    // old project survives.
    EXPECT_THROW(booth->open(ProjectStore(plain)), std::exception);
    expectFirstStillOpen();
    // The lock file stays behind, but the file alone locks nothing: the lease on the next line can
    // be taken.
    EXPECT_TRUE(fs::exists(plain / ".quillmoor.lock"));
    EXPECT_NO_THROW(ProjectLease {plain});
}

TEST_F(OpenProject, OpeningTheOpenFolderAgainReusesItsLockAndStartsOver)
{
    booth->open(first);
    // Moves the selection off the first block, so that its return to b1 shows the project was
    // really opened anew.
    BoothTestAccess::setSelectedBlockID(*booth, "b2");
    const fs::path tone = harness.folder / "tone.wav";
    writeTone(tone, 0.5);
    Take playing = takeOf(first, "b1", false);
    BoothTestAccess::audio(*booth).togglePlayback(playing, tone);
    ASSERT_TRUE(booth->audio().playingID());
    // Forgets the path, so a non-empty value afterwards must have been written by the second
    // opening.
    harness.defaults.remove("projectPath:" + harness.dataFolder().string());

    // The same folder spelled another way.
    booth->open(ProjectStore(first.root() / "." / ".." / first.root().filename() / ""));

    EXPECT_EQ(booth->selectedBlockID(), "b1");
    EXPECT_FALSE(booth->audio().playingID());
    EXPECT_EQ(booth->message(), "Project opened");
    EXPECT_FALSE(remembered().empty());
    EXPECT_THROW(ProjectLease {first.root()}, BoothError);
}

// The lock belongs to the open file, so locking the open folder again through a link would fail as if another
// window held it.
TEST_F(OpenProject, TheOpenFolderReachedThroughALinkIsTheSameFolder)
{
    booth->open(first);
    const fs::path link = harness.folder / "link";
    fs::create_directory_symlink(first.root(), link);

    EXPECT_NO_THROW(booth->open(ProjectStore(link)));
    // Reached by the folder's own path from now on, and remembered as it was asked for.
    EXPECT_EQ(BoothTestAccess::store(*booth), first);
    // Two paths are kept apart here: the store keeps the folder's own path, the setting the
    // link's.
    EXPECT_EQ(remembered(), link.string());
    EXPECT_EQ(booth->message(), "Project opened");
    EXPECT_THROW(ProjectLease {first.root()}, BoothError);
}

// The lock kept is the open folder's, not its path's: once the link leads to another project, opening it takes
// that project's lock, or is refused while another window holds it.
TEST_F(OpenProject, ALinkNowLeadingToAnotherProjectTakesThatProjectsLock)
{
    const ProjectStore second = harness.makeProject(script, {}, "Second");
    const fs::path link = harness.folder / "link";
    fs::create_directory_symlink(first.root(), link);
    booth->open(ProjectStore(link));
    // The link's path stays the same while its target changes, so a comparison of paths alone
    // would take this for the folder already open.
    fs::remove(link);
    fs::create_directory_symlink(second.root(), link);

    {
        // The lease ends with this block; the opening after it needs the lock free.
        const ProjectLease elsewhere(second.root());
        expectRefused(ProjectStore(link), "This project is already open in another window or app instance");
    }
    booth->open(ProjectStore(link));
    EXPECT_THROW(ProjectLease {second.root()}, BoothError);
    // Moving to the second project has to give up the first one's lock, although both were reached
    // by the same path.
    EXPECT_NO_THROW(ProjectLease {first.root()});
}

// What a killed process left half-written is swept only from a folder that has loaded as a project under its lease,
// however the folder was reached.
TEST_F(OpenProject, LeftoversAreSweptOnlyOnceTheFolderHasLoadedAsAProject)
{
    const fs::path plain = harness.folder / "plain";
    fs::create_directories(plain / "Recordings");
    const fs::path link = harness.folder / "link";
    fs::create_directory_symlink(first.root(), link);
    // "opened" is the path handed to the booth and "folder" the real place of the leftovers; they
    // differ when the way leads through a link.
    const struct {
        const char* name;
        fs::path opened;
        fs::path folder;
        bool opens;
    } cases[] = {
        {"a project reached through a link to its folder", link, first.root(), true},
        {"a folder that is no project", plain, plain, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One leftover lies beside the manifest and one in Recordings, as both places are swept.
        const fs::path leftovers[] = {
            c.folder / ".manifest.json.tmp-0123456789abcdef", c.folder / "Recordings" / ".A.wav.tmp-0123456789abcdef"};
        for (const fs::path& leftover : leftovers) {
            writeBytes(leftover, "");
        }
        bool opened = true;
        try {
            booth->open(ProjectStore(c.opened));
        } catch (const std::exception&) {
            opened = false;
        }
        EXPECT_EQ(opened, c.opens);
        for (const fs::path& leftover : leftovers) {
            // Where the opening succeeds the leftovers must be gone; where it fails they must
            // still be there, since the folder may belong to something else.
            EXPECT_EQ(fs::exists(leftover), !c.opens) << leftover;
        }
    }
}

TEST_F(OpenProject, ThePreviousFolderIsReleasedOnceAnotherHasOpened)
{
    booth->open(first);
    const ProjectStore second = harness.makeProject(script);
    booth->open(second);

    EXPECT_EQ(BoothTestAccess::store(*booth), second);
    // The old lock is free and the new one held. The two leases are never traded the other way
    // round, so a failed opening cannot lose the old project.
    EXPECT_NO_THROW(ProjectLease {first.root()});
    EXPECT_THROW(ProjectLease {second.root()}, BoothError);
    EXPECT_EQ(remembered(), second.root().string());
}

TEST_F(OpenProject, CountsListedTakesWithoutAudio)
{
    const Take present = takeOf(first, "b1", true);
    const Take missing1 = takeOf(first, "b1", false);
    const Take missing2 = takeOf(first, "b2", false);
    Take folderInstead = takeOf(first, "b2", false);
    // A folder under the take's file name counts as present, so of the four listed takes only
    // missing1 and missing2 are reported.
    fs::create_directory(first.audioURL(folderInstead));
    first.saveTakes({present, missing1, folderInstead, missing2});
    writeBytes(first.root() / "Recordings" / "unlisted.wav", "RIFF"); // not looked at

    booth->open(first);
    EXPECT_EQ(booth->message(), "Missing audio files: 2. Restore them from a backup");
}

// A take a crash left unsaved whose file holds no sound is no take: emptied or cut by another tool, a bare header
// (the crash came before the first frame), a header claiming frames the file lacks. It is not listed, its journal is
// settled, its file goes to the Trash (and stays where it is when the Trash refuses it), and the status line says so.
TEST_F(OpenProject, AnUnsavedTakeWhoseFileIsNoWavIsNotRecovered)
{
    const struct {
        const char* name;
        // May contain zero bytes. The last case therefore gives its length, 16, as a plain literal
        // would end at the first zero. In the third case 44 + 3 keeps the header and 3 bytes of
        // sound, one 24-bit mono frame of the two it claims.
        std::string audio;
        bool trashRefuses;
        bool listedTakeMissing;
        std::string message; // after "Couldn't save the take. "
    } cases[] = {
        {"empty", "", false, false, "Take moved to Trash"},
        {"a header without a frame", wavBytes(0), false, false, "Take moved to Trash"},
        {"a header claiming frames the file lacks", wavBytes(2).substr(0, 44 + 3), false, true,
            "Take moved to Trash. Missing audio files: 1. Restore them from a backup"},
        {"cut inside its header", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), true, true,
            "Error: The Trash refused {file}. Missing audio files: 1. Restore them from a backup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness is shared by all rounds, so the answer is set and the list emptied each
        // time. From the second round on the booth is reopening the folder it already has open.
        harness.trash->refuses = c.trashRefuses;
        harness.trash->trashed.clear();
        const Take kept = takeOf(first, "b1", true);
        const Take missing = takeOf(first, "b2", false);
        first.saveTakes(c.listedTakeMissing ? std::vector<Take> {kept, missing} : std::vector<Take> {kept});
        const Take unsaved = takeOf(first, "b2", false, true);
        // Writes the journal first and the audio after it, which leaves the folder as a crash in
        // the middle of a take would.
        first.begin(unsaved);
        const fs::path file = first.audioURL(unsaved);
        writeBytes(file, c.audio);

        booth->open(first);

        EXPECT_EQ(booth->takes().front(), kept);
        EXPECT_EQ(booth->takes().size(), c.listedTakeMissing ? 2u : 1u);
        EXPECT_FALSE(fs::exists(first.root() / "pending-take.json"));
        std::string message = c.message;
        // The path depends on the take's fresh ID, so the table holds a marker of 6 characters
        // that is filled in here.
        if (const auto at = message.find("{file}"); at != std::string::npos) {
            message.replace(at, 6, file.string());
        }
        EXPECT_EQ(booth->message(), "Couldn't save the take. " + message);
        if (c.trashRefuses) {
            EXPECT_TRUE(harness.trash->trashed.empty());
            // A refused file must keep its bytes as well as its place.
            EXPECT_EQ(readBytes(file), c.audio);
        } else {
            EXPECT_EQ(harness.trash->trashed, std::vector<fs::path> {file});
        }
    }
}

// The same with the desktop's Trash, in a scratch data folder that is a file: the opening ends at once, the file
// stays in "Recordings", the status line names it, and nothing lands in the program's current folder.
TEST_F(OpenProject, AnUnsavedTakeWhoseFileIsNoWavStaysWhereItIsWhenTheSystemTrashRefusesIt)
{
    TempFolder currentFolder;
    const ScopedCurrentFolder scopedCurrentFolder(currentFolder.path());
    const fs::path dataHome = harness.folder / "data-home";
    const ScopedDataHome scopedDataHome(dataHome);
    // With a regular file as the data folder, nothing can be created below it, and the system
    // answers "Not a directory".
    writeBytes(dataHome, "");
    // Replaces the fixture's booth by one with the real Trash, made only after the data folder was
    // redirected, so the user's own Trash stays out of it.
    booth = harness.makeBooth(false, platform::makeSystemTrash());
    const Take unsaved = takeOf(first, "b2", false, true);
    first.begin(unsaved);
    const fs::path file = first.audioURL(unsaved);
    writeBytes(file, "RIFF");

    booth->open(first);

    EXPECT_TRUE(booth->takes().empty());
    EXPECT_EQ(readBytes(file), "RIFF");
    EXPECT_EQ(booth->message(),
        "Couldn't save the take. Error: Could not move to the Trash \"" + file.native() + "\": Not a directory (at \""
            + dataHome.native() + "\")");
    EXPECT_TRUE(fs::is_empty(currentFolder.path()));
}

struct NameCase {
    std::string folder;
    std::string shown;
};

TEST(OpenProjectName, FollowsTheFolderName)
{
    std::string lowerUuid = uuidText;
    for (char& c : lowerUuid) {
        // tolower is undefined for negative values other than EOF, hence the detour through
        // unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string longName = "A folder name of forty characters or so!";
    // A UUID of 36 characters at the end goes together with the one character before it, whatever
    // that is: "Ab" plus UUID is 38 characters, loses 37 and leaves "A". With "-" plus UUID
    // nothing would remain, so the name stays whole, and a bare UUID gives way to the block count.
    // The long name has 40 characters but no UUID at its end, so length alone removes nothing.
    // "Quillmoor Booth" is replaced only in exactly this case.
    const std::vector<NameCase> cases {
        {"Quillmoor Booth", "My Script"},
        {"quillmoor booth", "quillmoor booth"},
        {"Scenario-" + uuidText, "Scenario"},
        {"Scenario-" + lowerUuid, "Scenario"},
        {uuidText, "Script · 2 blocks"},
        {"-" + uuidText, "-" + uuidText},
        {"Ab" + uuidText, "A"},
        {longName, longName},
        // A decomposed "é" is one character: 38 in all, and it goes with the UUID.
        {"Ae\xCC\x81" + uuidText, "A"},
        {"e\xCC\x81-" + uuidText, "e\xCC\x81"},
    };
    for (const NameCase& c : cases) {
        // A new harness for each name gives it a scratch folder and settings of its own, so no
        // case sees another's project.
        BoothHarness harness;
        const auto booth = harness.makeBooth();
        booth->open(
            writeProjectFolder(harness.folder / c.folder, {block("b1", "1", "One."), block("b2", "2", "Two.")}));
        EXPECT_EQ(booth->projectName(), c.shown) << c.folder;
    }
}

} // namespace
} // namespace qb::test
