/*
 * Checks splitting a block into one marked line per sentence, and what becomes of the takes
 * recorded for it. A split of a block with takes first asks through a callback, which the fixture
 * keeps in `open` so that a test can answer at once, answer later or change things in between.
 * Once agreed, the shortened manifest is written, the audio files go to the trash and the script
 * is written, and the tests make single steps fail to pin down that order. Results are compared in
 * the booth's memory and in the files on disk, since the two must agree.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "TakeTestSupport.h"
#include "controller/BlockStatus.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// The expected result for "b3": a marker per sentence, numbered from 1 after the block's ID, with
// a blank line between the parts. Both languages get the same IDs, which is what pairs their
// lines.
const std::string threeEnglish = "[voice:b3-1]\nOne.\n\n[voice:b3-2]\nTwo.\n\n[voice:b3-3]\nThree.";
const std::string threeRussian = "[voice:b3-1]\nРаз.\n\n[voice:b3-2]\nДва.\n\n[voice:b3-3]\nТри.";

// Remembers what the split asked; the question stays open until the test answers it.
class TakeSplit : public TakeWorkflowTest {
public:
    struct Question {
        std::string number;
        long long takeCount;
    };

    void SetUp() override
    {
        TakeWorkflowTest::SetUp();
        // Only stores the answer callback and returns, so splitIntoSentences comes back with
        // nothing decided yet. A test that wants the question left open calls splitIntoSentences
        // itself instead of split().
        booth->setConfirmTakeRemoval([this](const ScriptBlock& block, long long takeCount, Panels::Answered answered) {
            questions.push_back({block.number, takeCount});
            open = std::move(answered);
        });
    }

    // Splits the block and, when the split asks, answers as told by `answer`.
    void split(const std::string& blockID)
    {
        booth->splitIntoSentences(blockID);
        // `open` is empty when nothing was asked, either because the block has no takes or because
        // the split was refused beforehand.
        if (open) {
            answerWith(agree);
        }
    }
    // Empties `open` before calling the answer, so that one question is answered once and a
    // question asked during the call would not be wiped out. Calling it with no open question
    // throws std::bad_function_call.
    void answerWith(bool agreed) { std::exchange(open, nullptr)(agreed); }

    void answer(bool agreeing) { agree = agreeing; }

    // A test that does not call answer() refuses.
    bool agree = false;
    std::vector<Question> questions;
    Panels::Answered open;
};

TEST_F(TakeSplit, ABlockWithoutTakesSplitsWithoutAQuestion)
{
    const Take other = take("b1", true);
    openProject({other});
    answer(true);
    play(other);
    // Read after openProject, which writes the manifest itself.
    const std::string manifestBefore = manifestBytes();

    split(blockAt(2).id);

    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(booth->message(), "Block 3 split into lines: 3");
    EXPECT_EQ(blockAt(2).english, threeEnglish);
    EXPECT_EQ(blockAt(2).russian, threeRussian);
    EXPECT_EQ(scriptOnDisk(), booth->blocks());
    EXPECT_EQ(booth->selectedBlockID(), "b3");
    EXPECT_EQ(booth->selectedRecordingID(), "voice:b3-1");
    EXPECT_EQ(booth->status(2), BlockStatus::notRecorded);
    EXPECT_EQ(manifestBytes(), manifestBefore);
    // No take was removed, so the take of "b1" plays on although the selection moved to "b3".
    EXPECT_EQ(booth->audio().playingID(), other.id);
}

TEST_F(TakeSplit, TheBlocksTakesGoToTheTrashOnceTheUserAgrees)
{
    const Take first = take("b3", true);
    const Take second = take("b3");
    const Take otherBlock = take("voice:b2-a", true);
    // The take of another block stands between the two of "b3", so removal has to pick by line ID
    // and not by a run of neighbours.
    openProject({first, otherBlock, second});
    answer(true);
    play(otherBlock);

    split(blockAt(2).id);

    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].number, "3");
    EXPECT_EQ(questions[0].takeCount, 2);
    EXPECT_EQ(booth->takes(), std::vector<Take> {otherBlock});
    EXPECT_EQ(manifest(), std::vector<Take> {otherBlock});
    // The trash receives the files in the order the manifest listed their takes.
    EXPECT_EQ(harness.trash->trashed, (std::vector<fs::path> {audioFile(first), audioFile(second)}));
    // The playing take belongs to "b2" and is kept, yet playback stops: unlike the split without
    // takes, this one removes some.
    EXPECT_FALSE(booth->audio().playingID());
    EXPECT_EQ(booth->message(), "Block 3 split into lines: 3");
    EXPECT_EQ(blockAt(2).english, threeEnglish);
}

TEST_F(TakeSplit, ARefusalChangesNothing)
{
    const Take only = take("b3", true);
    openProject({only});
    answer(false);
    play(only);
    const std::string manifestBefore = manifestBytes();

    split(blockAt(2).id);

    EXPECT_EQ(questions.size(), 1u);
    // Still the message from opening the project: a refusal reports nothing.
    EXPECT_EQ(booth->message(), "Project opened");
    EXPECT_EQ(booth->blocks(), script);
    EXPECT_EQ(scriptOnDisk(), script);
    EXPECT_EQ(booth->takes(), std::vector<Take> {only});
    EXPECT_EQ(manifestBytes(), manifestBefore);
    EXPECT_TRUE(harness.trash->trashed.empty());
    EXPECT_EQ(booth->audio().playingID(), only.id);
}

struct RefusedSplitCase {
    const char* name;
    std::string english;
    std::string russian;
    std::string expectedMessage;
};

void PrintTo(const RefusedSplitCase& c, std::ostream* out)
{
    *out << c.name;
}

class TakeSplitRefused : public TakeSplit, public ::testing::WithParamInterface<RefusedSplitCase> { };

// A block that cannot be split keeps its takes: nothing is asked and nothing removed before the split is known to work.
TEST_P(TakeSplitRefused, KeepsTheTakesAndTheBlock)
{
    // Has to come before the first take(), which makes the project from `script` as it is at that
    // moment.
    script[2].english = GetParam().english;
    script[2].russian = GetParam().russian;
    const Take only = take("b3", true);
    openProject({only});
    // The user would agree, so the takes survive because of the refused split and not because of
    // the answer.
    answer(true);
    const std::string manifestBefore = manifestBytes();

    split(blockAt(2).id);

    EXPECT_EQ(booth->message(), GetParam().expectedMessage);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(booth->takes(), std::vector<Take> {only});
    EXPECT_EQ(manifestBytes(), manifestBefore);
    EXPECT_TRUE(fs::exists(audioFile(only)));
    EXPECT_EQ(booth->blocks(), script);
    // The selection also stays where opening put it; a split that works would have moved it to
    // "b3".
    EXPECT_EQ(booth->selectedBlockID(), "b1");
}

INSTANTIATE_TEST_SUITE_P(Blocks, TakeSplitRefused,
    ::testing::Values(RefusedSplitCase {"oneSentence", "Only one.", "Только одно.",
                          "Error: Block 3 has a single sentence, nothing to split"},
        RefusedSplitCase {"countsDiffer", "One. Two.", "Раз. Два. Три.",
            "Error: Block 3: 3 sentences in Russian, 2 in English. Split manually with [voice:...] markers"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TakeSplit, AMarkupProblemAsksToFixItFirstWithoutTouchingTheTakes)
{
    const Take only = take("b3", true);
    openProject({only});
    answer(true);
    // The faulty text goes in after opening, and into `script` too, so that the last check
    // compares the booth with the very blocks it was given.
    script[2].english = "Before\n[voice:x]\nOne. Two.";
    BoothTestAccess::setBlocks(*booth, script);

    split(blockAt(2).id);

    EXPECT_EQ(booth->message(), "Block 3: fix the [voice:...] markup first");
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(booth->takes(), std::vector<Take> {only});
    EXPECT_EQ(booth->blocks(), script);
}

TEST_F(TakeSplit, AFailedScriptWriteAfterTheRemovalReportsIt)
{
    const Take only = take("b3", true);
    openProject({only});
    answer(true);
    {
        // Only the rename onto the script file fails, so the manifest has been written by then and
        // the takes are gone for good. The block stays whole in memory as well as on disk. The
        // scope ends the fault before the checks read the files.
        FaultAt failing("rename", store->root() / "scenario.json");
        split(blockAt(2).id);
    }

    // rfind with position 0 tries the start of the text alone, so this asks whether the message
    // begins with "Error: ". The rest of the text depends on the system.
    EXPECT_EQ(booth->message().rfind("Error: ", 0), 0u) << booth->message();
    EXPECT_TRUE(booth->takes().empty());
    EXPECT_EQ(booth->blocks(), script);
    EXPECT_EQ(scriptOnDisk(), script);
}

TEST_F(TakeSplit, AFailedManifestWriteStopsBeforeAnythingIsRemoved)
{
    const Take only = take("b3", true);
    openProject({only});
    answer(true);
    {
        // The manifest is written before any file is moved, so a failure here leaves the take
        // listed and its audio in place. In the other order the manifest would name files already
        // in the trash.
        FaultAt failing("rename", manifestFile());
        split(blockAt(2).id);
    }

    EXPECT_EQ(booth->message().rfind("Error: ", 0), 0u) << booth->message();
    EXPECT_EQ(booth->takes(), std::vector<Take> {only});
    EXPECT_TRUE(fs::exists(audioFile(only)));
    EXPECT_EQ(booth->blocks(), script);
}

TEST_F(TakeSplit, TakesWhoseFilesCannotGoToTheTrashLeaveQuietly)
{
    // One take has no audio file at all, the other has a file that the trash refuses. Neither
    // holds up the split or changes its message.
    const Take missing = take("b3", true, false);
    const Take stuck = take("b3");
    openProject({missing, stuck});
    answer(true);
    harness.trash->refuses = true;

    split(blockAt(2).id);

    EXPECT_EQ(booth->message(), "Block 3 split into lines: 3");
    EXPECT_TRUE(booth->takes().empty());
    // The file stays in the folder although no take names it any more.
    EXPECT_TRUE(fs::exists(audioFile(stuck)));
}

TEST_F(TakeSplit, AMarkedBlockLosesOnlyItsLinesTakesAndMayReuseItsOwnLineIDs)
{
    const std::string marked = "[voice:b3-1]\nOne. Two.\n[voice:b3-2]\nThree.";
    const std::string markedRussian = "[voice:b3-1]\nРаз. Два.\n[voice:b3-2]\nТри.";
    script[2].english = marked;
    script[2].russian = markedRussian;
    // Block 1 already uses "voice:b3-3", the ID the third sentence of "b3" would get.
    script[0].english = "[voice:b3-3]\nHello there.";
    script[0].russian = "[voice:b3-3]\nПривет.";
    const Take line = take("voice:b3-2", true);
    // While "b3" is marked, its lines are "voice:b3-1" and "voice:b3-2", so a take under the plain
    // block ID is not one of theirs. It is neither counted in the question nor removed.
    const Take blockID = take("b3", true);
    openProject({line, blockID});
    answer(true);

    split(blockAt(2).id);

    ASSERT_EQ(booth->message(), "Block 3 split into lines: 3");
    EXPECT_EQ(questions[0].takeCount, 1);
    EXPECT_EQ(booth->takes(), std::vector<Take> {blockID});
    std::vector<std::string> lineIDs;
    for (const VoiceSegment& segment : blockAt(2).voiceSegments()) {
        lineIDs.push_back(segment.id);
    }
    // The first two IDs belonged to the block itself, so they are free to use again. "voice:b3-3"
    // is taken by block 1, and the third line gets the suffix "-2" instead.
    EXPECT_EQ(lineIDs, (std::vector<std::string> {"voice:b3-1", "voice:b3-2", "voice:b3-3-2"}));
}

TEST_F(TakeSplit, OneSideWithoutSentencesBecomesEmpty)
{
    // Zero sentences against three is no mismatch, unlike two against three in the refused cases:
    // an empty side just stays empty.
    script[2].russian = "";
    openProject();

    split(blockAt(2).id);

    EXPECT_EQ(booth->message(), "Block 3 split into lines: 3");
    EXPECT_EQ(blockAt(2).russian, "");
    EXPECT_EQ(blockAt(2).english, threeEnglish);
}

TEST_F(TakeSplit, TheBlockIsSplitAsTheScriptHoldsItWhenAsked)
{
    openProject();
    // A copy, because blockAt returns a reference into the booth's blocks, which setBlocks is
    // about to replace.
    const std::string id = blockAt(2).id;
    std::vector<ScriptBlock> edited = booth->blocks();
    edited[2].number = "3a";
    edited[2].english = "Alpha. Beta.";
    edited[2].russian = "Альфа. Бета.";
    BoothTestAccess::setBlocks(*booth, edited);

    split(id);

    EXPECT_EQ(booth->message(), "Block 3a split into lines: 2");
    EXPECT_EQ(booth->blocks().size(), 3u);
    EXPECT_EQ(blockAt(2).number, "3a");
    // The line IDs come from the block's ID "b3", while the message shows its number, now "3a".
    EXPECT_EQ(blockAt(2).english, "[voice:b3-1]\nAlpha.\n\n[voice:b3-2]\nBeta.");
}

TEST_F(TakeSplit, NothingHappensWhileLockedOrForABlockNotInTheScript)
{
    openProject();
    answer(true);

    // Two separate reasons to do nothing: first an ID the script does not have, then a block that
    // exists while the booth is busy.
    split("b9");
    BoothTestAccess::setBusy(*booth, true);
    split(blockAt(2).id);

    EXPECT_EQ(booth->message(), "Project opened");
    EXPECT_EQ(booth->blocks(), script);
    EXPECT_EQ(scriptOnDisk(), script);
}

// Every file under `folder` with its content.
std::map<fs::path, std::string> filesUnder(const fs::path& folder)
{
    // Keyed by path, so comparing two of these maps shows files added, removed or changed.
    std::map<fs::path, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            found[entry.path()] = platform::readFile(entry.path());
        }
    }
    return found;
}

// The question is no modal loop: what happens while it is open (an operation started, a take marked, another project
// opened) is seen by its answer, which goes ahead only with the project, the block and the very takes it asked about.
TEST_F(TakeSplit, AnAnswerToAProjectThatChangedMeanwhileChangesNothing)
{
    const Take first = take("b3", true);
    const Take second = take("b3");
    const ProjectStore other = harness.makeProject(script, {}, "Other");
    const fs::path projects = store->root().parent_path();
    // Each case changes one thing between question and answer. The last two keep the block's ID
    // the same, and the copy keeps the takes the same too, so only the project's folder can tell
    // it from the project that was asked about.
    const struct {
        const char* what;
        std::function<void()> meanwhile;
    } cases[] = {
        {"busy", [&] { BoothTestAccess::setBusy(*booth, true); }},
        {"a take marked", [&] { booth->select(second.id); }},
        {"a take deleted", [&] { booth->deleteTake(second.id); }},
        {"another project with the same block opened", [&] { booth->open(other); }},
        // A copy of the project: the same block with the very takes asked about, only in another folder.
        {"another project with the same block and the same takes opened",
            [&] {
                fs::copy(store->root(), projects / "Copy", fs::copy_options::recursive);
                booth->open(ProjectStore(projects / "Copy"));
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from the same project, the files of takes an earlier case deleted back in place.
        for (const Take& listed : {first, second}) {
            // Four bytes will do, as these takes are looked for on disk and never played.
            writeBytes(audioFile(listed), "RIFF");
        }
        openProject({first, second});
        // Called directly and not through split(), which would answer before `meanwhile` could
        // run.
        booth->splitIntoSentences(blockAt(2).id);
        ASSERT_TRUE(open);
        c.meanwhile();
        // Read after the change and before the answer, so the checks measure the answer alone.
        // With "a take deleted", for instance, one take is left here and must still be there
        // afterwards.
        const std::vector<Take> takesMeanwhile = booth->takes();
        const std::string messageMeanwhile = booth->message();
        const auto filesMeanwhile = filesUnder(projects);

        answerWith(true);

        EXPECT_EQ(booth->takes(), takesMeanwhile);
        EXPECT_EQ(booth->blocks(), script);
        EXPECT_EQ(scriptOnDisk(), script);
        EXPECT_EQ(booth->message(), messageMeanwhile);
        for (const Take& kept : takesMeanwhile) {
            EXPECT_TRUE(fs::exists(audioFile(kept)));
        }
        EXPECT_EQ(filesUnder(projects), filesMeanwhile);
        // The first case leaves the booth busy, which would carry over into the next one.
        BoothTestAccess::setBusy(*booth, false);
    }
}

// The answer splits the block in the script as it is then: a block split while the question was open stays split.
TEST_F(TakeSplit, AnAnswerKeepsWhatChangedInOtherBlocksMeanwhile)
{
    openProject({take("b3", true)});
    booth->splitIntoSentences(blockAt(2).id);
    ASSERT_TRUE(open);
    // Block 2 has no takes, so it is split at once and the question about block 3 stays in `open`.
    booth->splitIntoSentences(blockAt(1).id);
    ASSERT_EQ(booth->message(), "Block 2 split into lines: 2");
    // A copy and not a reference, since the answer changes the booth's blocks.
    const ScriptBlock splitMeanwhile = blockAt(1);

    answerWith(true);

    EXPECT_EQ(booth->message(), "Block 3 split into lines: 3");
    EXPECT_EQ(blockAt(1), splitMeanwhile);
    EXPECT_EQ(blockAt(2).english, threeEnglish);
    EXPECT_EQ(scriptOnDisk(), booth->blocks());
    EXPECT_TRUE(booth->takes().empty());
}

TEST_F(TakeSplit, AnAnswerAfterTheControllerWentAwayIsDropped)
{
    openProject({take("b3", true)});
    booth->splitIntoSentences(blockAt(2).id);
    ASSERT_TRUE(open);
    // The test still holds the answer callback after the booth is destroyed, so calling it must
    // not reach into the booth.
    booth.reset();
    answerWith(true);
    EXPECT_TRUE(harness.trash->trashed.empty());
}

} // namespace
} // namespace qb::test
