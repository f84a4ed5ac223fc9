/*
 * Checks how Booth starts a recording: which line a call to record picks, which calls it turns
 * away, and what state and files a started or failed take leaves. Since record returns before the
 * work is done, a test opens a project, calls record, and runs deliverPosted before it looks at
 * the outcome. The journal on disk marks a take under way, so refusals are checked by its absence
 * as well as by busy, pendingTake and the message. Tables of cases share one fixture and cover the
 * choice of line, the silent refusals and the refused microphone access.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TakeTestSupport.h"
#include "controller/BlockStatus.h"
#include "localization/AppLanguage.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class TakeRecording : public TakeWorkflowTest {
public:
    // A block of three marked lines, after the workflow script.
    TakeRecording()
    {
        // Each marker's text becomes the id of its line: [voice:b4-a] is recorded under
        // "voice:b4-a".
        const std::string three = "[voice:b4-a]\nOne.\n[voice:b4-b]\nTwo.\n[voice:b4-c]\nThree.";
        script.push_back(block("b4", "4", three, three));
    }

    // Index 3 is b4 only while the workflow script supplies exactly three blocks before it.
    const ScriptBlock& threeLines() const { return booth->blocks().at(3); }
};

TEST_F(TakeRecording, StartsAfterTheCallReturnsAndRecordsTheLine)
{
    openProject();
    // Only the busy flag and the selection change inside the call. The take, the journal and the
    // new message wait for the posted work.
    booth->record(blockAt(0).id);

    EXPECT_TRUE(booth->busy());
    EXPECT_EQ(booth->selectedRecordingID(), "b1");
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_EQ(booth->message(), "Project opened");

    deliverPosted();

    ASSERT_TRUE(booth->pendingTake()) << booth->message();
    const Take take = *booth->pendingTake();
    EXPECT_FALSE(booth->busy());
    EXPECT_TRUE(booth->audio().recording());
    EXPECT_EQ(booth->message(), "Recording…");
    EXPECT_TRUE(fs::exists(journal()));
    EXPECT_TRUE(fs::exists(audioFile(take)));
    EXPECT_EQ(take.blockID, "b1");
    EXPECT_TRUE(take.selected);
    EXPECT_EQ(take.fileName, take.id.text() + ".wav");
    // 36 characters of UUID text and the 4 of ".wav" make 40. The next check cuts out those 36 and
    // demands that no letter among them is lowercase.
    EXPECT_EQ(take.fileName.size(), 40u);
    const std::string uuidText = take.fileName.substr(0, 36);
    EXPECT_TRUE(std::none_of(uuidText.begin(), uuidText.end(), [](char c) { return std::islower(c); }));
    EXPECT_EQ(booth->status(0), BlockStatus::recording);
    EXPECT_EQ(booth->status(1), BlockStatus::notRecorded);
}

TEST_F(TakeRecording, TheTakeIsMadeBeforeAnObserverReplacesTheLinesList)
{
    openProject();
    std::vector<VoiceSegment> lines = blockAt(1).voiceSegments();
    QObject::connect(booth.get(), &Booth::changed, booth.get(), [&] {
        // The observer overwrites the vector that the id passed to record comes from. The two new
        // entries fit in the old storage, so code that kept a reference to the second id and read
        // it after the signal would find "x2" instead of "voice:b2-b".
        lines = {VoiceSegment {"x1", "x1", "X."}, VoiceSegment {"x2", "x2", "X."}};
    });

    booth->record(blockAt(1).id, lines.at(1).id);
    deliverPosted();

    ASSERT_TRUE(booth->pendingTake()) << booth->message();
    EXPECT_EQ(booth->pendingTake()->blockID, "voice:b2-b");
    EXPECT_EQ(booth->selectedRecordingID(), "voice:b2-b");
}

TEST_F(TakeRecording, AFailingPermissionServiceIsReportedAndEndsTheStart)
{
    harness.microphone->fails = true;
    openProject();

    booth->record(blockAt(0).id);
    deliverPosted();

    // The error must also clear busy, because a busy booth ignores record without a word, as the
    // guard case "busy" shows.
    EXPECT_EQ(booth->message(), "Error: The permission service failed");
    EXPECT_FALSE(booth->busy());
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_FALSE(fs::exists(journal()));
}

struct NextLineCase {
    // Doubles as the suffix of the test's name, so googletest needs it unique in its table and
    // made of letters and digits.
    const char* name;
    // Which of the three lines have a best take, and which only takes none of which is best.
    std::vector<std::string> best;
    std::vector<std::string> unmarked;
    std::string expectedLine;
    bool expectedBest;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const NextLineCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adding the parameter interface here, and not to TakeRecording, leaves the base fixture usable
// for the plain TEST_F tests.
class TakeRecordingNextLine : public TakeRecording, public ::testing::WithParamInterface<NextLineCase> { };

TEST_P(TakeRecordingNextLine, RecordsTheFirstLineWithoutABestTake)
{
    const NextLineCase& c = GetParam();
    std::vector<Take> takes;
    for (const std::string& line : c.best) {
        takes.push_back(take(line, true));
    }
    for (const std::string& line : c.unmarked) {
        takes.push_back(take(line, false));
    }
    openProject(takes);

    // Only the block is named, so the booth has to choose the line itself.
    booth->record(threeLines().id);
    deliverPosted();

    ASSERT_TRUE(booth->pendingTake()) << booth->message();
    EXPECT_EQ(booth->pendingTake()->blockID, c.expectedLine);
    EXPECT_EQ(booth->selectedRecordingID(), c.expectedLine);
    EXPECT_EQ(booth->pendingTake()->selected, c.expectedBest);
}

// In secondBestFirstUnmarked, b4-b has a best take and b4-a only an unmarked one, so b4-a is the
// first line without a best take and its new take becomes the best. In everyLineBest no such line
// is left: the choice falls back to b4-a, and the new take is not selected because the best one
// stands.
INSTANTIATE_TEST_SUITE_P(Lines, TakeRecordingNextLine,
    ::testing::Values(NextLineCase {"noTakes", {}, {}, "voice:b4-a", true},
        NextLineCase {"thirdHasOnlyUnmarkedTakes", {"voice:b4-a", "voice:b4-b"}, {"voice:b4-c"}, "voice:b4-c", true},
        NextLineCase {"secondBestFirstUnmarked", {"voice:b4-b"}, {"voice:b4-a"}, "voice:b4-a", true},
        NextLineCase {"everyLineBest", {"voice:b4-a", "voice:b4-b", "voice:b4-c"}, {}, "voice:b4-a", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct GuardCase {
    const char* name;
    std::function<void(TakeRecording&)> arrange;
    std::function<void(Booth&)> act;
};

void PrintTo(const GuardCase& c, std::ostream* out)
{
    *out << c.name;
}

class TakeRecordingGuards : public TakeRecording, public ::testing::WithParamInterface<GuardCase> { };

TEST_P(TakeRecordingGuards, RefuseSilently)
{
    openProject();
    GetParam().arrange(*this);
    // Taken after arrange, which may itself change these values: in the case "busy" the flag must
    // stay true, not become false.
    const std::string message = booth->message();
    const std::string line = booth->selectedRecordingID();
    const bool busy = booth->busy();

    GetParam().act(*booth);
    // Run even though nothing should be queued, so that a refused call that still posted a start
    // would show up below.
    deliverPosted();

    EXPECT_EQ(booth->message(), message);
    EXPECT_EQ(booth->selectedRecordingID(), line);
    EXPECT_EQ(booth->busy(), busy);
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_FALSE(booth->audio().recording());
}

// Text stands ahead of the first marker, which is the markup problem the guard case relies on.
const ScriptBlock brokenMarkup = block("b2", "2", "Before\n[voice:b2-a]\nFirst line.", "[voice:b2-a]\nFirst line.");

INSTANTIATE_TEST_SUITE_P(Guards, TakeRecordingGuards,
    ::testing::Values(GuardCase {"busy", [](TakeRecording& t) { BoothTestAccess::setBusy(*t.booth, true); },
                          [](Booth& b) { b.record(b.blocks().at(2).id); }},
        GuardCase {"pendingTake",
            [](TakeRecording& t) { BoothTestAccess::setPendingTake(*t.booth, t.take("b1", false, false)); },
            [](Booth& b) { b.record(b.blocks().at(2).id); }},
        GuardCase {"markupProblemThroughNextLine",
            [](TakeRecording& t) {
                // The blocks are copied, changed and put back, as index 1 is b2. The call then
                // names only the block, so the refusal has to come on the way to its next line.
                std::vector<ScriptBlock> blocks = t.booth->blocks();
                blocks[1] = brokenMarkup;
                BoothTestAccess::setBlocks(*t.booth, blocks);
            },
            [](Booth& b) { b.record("b2"); }},
        GuardCase {"blockNotInScript", [](TakeRecording&) {}, [](Booth& b) { b.record("b9"); }},
        GuardCase {"lineOfAnotherBlock", [](TakeRecording&) {}, [](Booth& b) { b.record("b3", "voice:b2-a"); }},
        GuardCase {"lineNotInTheBlock", [](TakeRecording&) {}, [](Booth& b) { b.record("b2", "voice:b2-x"); }},
        GuardCase {"noProjectOpen",
            [](TakeRecording& t) {
                // The new booth has opened no project but is given the script, so the block is
                // found and only the lack of a project can stop the call.
                t.booth = t.harness.makeBooth();
                BoothTestAccess::setBlocks(*t.booth, t.script);
            },
            [](Booth& b) { b.record(b.blocks().at(0).id); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TakeRecording, ASecondCallWhileStartingDoesNothing)
{
    openProject();
    booth->record(blockAt(0).id);
    // Comes before the posted start has run, so there is no pending take yet and busy alone has to
    // hold it off.
    booth->record(blockAt(2).id);
    deliverPosted();

    ASSERT_TRUE(booth->pendingTake());
    EXPECT_EQ(booth->pendingTake()->blockID, "b1");
    EXPECT_EQ(booth->selectedRecordingID(), "b1");
    // Counts the folder's entries: one file means the second call left no audio behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(store->root() / "Recordings"), fs::directory_iterator()), 1);
}

TEST_F(TakeRecording, ALineOfAnotherBlockLeavesTheSelectedBlock)
{
    openProject();
    // The recording selection may point into b2 while the selected block stays b1; the two are
    // kept apart.
    booth->record("b2", "voice:b2-b");
    deliverPosted();

    EXPECT_EQ(booth->selectedBlockID(), "b1");
    EXPECT_EQ(booth->selectedRecordingID(), "voice:b2-b");
    EXPECT_EQ(booth->status(1), BlockStatus::recording);
}

TEST_F(TakeRecording, WaitsForThePermissionAnswer)
{
    harness.microphone->current = platform::MicrophonePermission::Status::notDetermined;
    openProject();

    booth->record(blockAt(0).id);
    deliverPosted();

    // The fake keeps the callback of the request, which lets the test give the user's answer when
    // it likes. Until then the booth stays busy and writes nothing.
    ASSERT_EQ(harness.microphone->requests.size(), 1u);
    EXPECT_TRUE(booth->busy());
    EXPECT_EQ(booth->message(), "Project opened");
    EXPECT_FALSE(fs::exists(journal()));

    harness.microphone->requests.front()(true);
    harness.microphone->requests.front()(false); // a second answer is ignored
    deliverPosted();

    EXPECT_FALSE(booth->busy());
    ASSERT_TRUE(booth->pendingTake());
    EXPECT_TRUE(booth->audio().recording());
    EXPECT_EQ(booth->message(), "Recording…");
}

TEST_F(TakeRecording, MessagesTakeTheLanguageOfTheMomentAfterThePermissionWait)
{
    harness.microphone->current = platform::MicrophonePermission::Status::notDetermined;
    openProject();
    booth->record(blockAt(0).id);
    deliverPosted();

    // The switch falls between the call and the answer, so a text built when record was called
    // would still be English.
    AppLanguage::setCurrent(AppLanguage::ru);
    harness.microphone->requests.front()(true);
    deliverPosted();

    EXPECT_EQ(booth->message(), "Идёт запись…");
}

struct RefusalCase {
    const char* name;
    platform::MicrophonePermission::Status status;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class TakeRecordingRefused : public TakeRecording, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(TakeRecordingRefused, AsksForAccessAndStaysIdle)
{
    harness.microphone->current = GetParam().status;
    openProject();

    booth->record(blockAt(2).id);
    deliverPosted();
    // One body serves every status: a prompt is answered no if there is one. Which statuses raise
    // a prompt is not checked.
    if (!harness.microphone->requests.empty()) {
        harness.microphone->requests.front()(false);
        deliverPosted();
    }

    EXPECT_EQ(booth->message(), "Allow microphone access in System Settings");
    EXPECT_FALSE(booth->busy());
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_FALSE(fs::exists(journal()));
    // Unlike the silent guards, a refused permission still moves the selection to the line asked
    // for.
    EXPECT_EQ(booth->selectedRecordingID(), "b3");
}

INSTANTIATE_TEST_SUITE_P(Refusals, TakeRecordingRefused,
    ::testing::Values(RefusalCase {"restricted", platform::MicrophonePermission::Status::restricted},
        RefusalCase {"denied", platform::MicrophonePermission::Status::denied},
        RefusalCase {"unknownStatus", static_cast<platform::MicrophonePermission::Status>(7)},
        RefusalCase {"promptAnsweredNo", platform::MicrophonePermission::Status::notDetermined}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TakeRecording, AnUnsavedJournalRefusesTheStart)
{
    openProject();
    // Written after the opening, so the booth holds no pending take and only the journal on disk
    // can stop the start.
    const Take leftover = take("b1", true, false);
    store->begin(leftover);
    // Recorded, not yet saved: a take to recover, not a journal to clear.
    writeBytes(audioFile(leftover), "RIFF");

    booth->record(blockAt(2).id);
    deliverPosted();

    EXPECT_EQ(booth->message(), "Error: Finish saving the previous recording first");
    EXPECT_FALSE(booth->busy());
    EXPECT_FALSE(booth->pendingTake());
    // The refused start must not overwrite the journal, which is the only link to the unsaved
    // audio.
    EXPECT_EQ(json::readTake(platform::readFile(journal())).id, leftover.id);
}

TEST_F(TakeRecording, ARecorderThatDoesNotStartLeavesThePendingTakeToRetryOrCancel)
{
    harness.device->captureStarts = false;
    openProject();

    booth->record(blockAt(0).id);
    deliverPosted();

    ASSERT_TRUE(booth->pendingTake());
    EXPECT_FALSE(booth->busy());
    // The start is over, so busy falls, but the pending take alone keeps the booth locked.
    EXPECT_TRUE(booth->locked());
    EXPECT_TRUE(fs::exists(journal()));
    EXPECT_EQ(booth->message(), "Error: The microphone didn't start recording");

    // Stopping is the retry of the save. With no audio to save it fails and keeps the take, so
    // cancelling is the way out.
    booth->stopRecording();
    EXPECT_TRUE(booth->pendingTake());
    EXPECT_EQ(booth->message(), "Error: Audio file wasn't created. Cancel this take and check the microphone");

    booth->cancelRecording();
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_EQ(booth->message(), "Recording cancelled");
    EXPECT_TRUE(booth->takes().empty());
}

} // namespace
} // namespace qb::test
