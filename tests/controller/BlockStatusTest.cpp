/*
 * Builds small script blocks and lists of takes in memory, works out the block's status from them
 * and compares it with the expected one. The table of cases pins the order in which the rules
 * apply, since several could hold for the same block. Other tests cover how a status compares with
 * another, which statuses count as voiced or as needing a recording, and the index of takes that
 * the status is worked out from. Takes and blocks come from two builders whose defaults matter:
 * the block's ID is fixed, and takes share one creation time unless a test shifts it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "TestServices.h"
#include "controller/BlockStatus.h"
#include "model/Models.h"
#include "platform/Text.h"

namespace qb {

// Lives in the namespace of BlockStatus because GoogleTest finds it by argument-dependent lookup;
// a failed comparison then prints the status by name.
inline void PrintTo(const BlockStatus& status, std::ostream* out)
{
    // Indexed by the numeric value of the kind, so the names must stay in the order of the
    // enumerators, and a new kind needs a name here or the lookup reads past the end.
    static constexpr const char* names[]
        = {"imported", "markerError", "recording", "approved", "inProgress", "hasTakes", "notRecorded"};
    *out << names[static_cast<int>(status.kind())];
    if (status.kind() == BlockStatus::Case::imported) {
        *out << "(\"" << status.importedText() << "\")";
    }
}

} // namespace qb

namespace qb::test {
namespace {

using namespace std::chrono_literals;

// Shared by takes made without a time of their own, so they tie on age and only their place in the
// list orders them.
const Timestamp base = std::chrono::sys_days {std::chrono::year {2025} / 5 / 1};

// Each take gets a random ID, so two takes of the same line and time are still distinct.
Take take(std::string lineID, bool selected, Timestamp createdAt = base)
{
    return Take {Uuid::random(), std::move(lineID), "", createdAt, selected};
}

// The ID is the same for every block, so a take made for "b7" belongs to the block itself rather
// than to one of its marked lines.
ScriptBlock block(std::string english, std::optional<std::string> voiceStatus = std::nullopt)
{
    ScriptBlock b;
    b.id = "b7";
    b.number = "7";
    // Both sides carry the same markers, or the block has a markup problem.
    b.russian = english;
    // Moved only after the Russian side has been copied from it; the other way round, the copy
    // would come from a moved-from string.
    b.english = std::move(english);
    b.voiceStatus = std::move(voiceStatus);
    return b;
}

const std::string twoLines = "[voice:a]\nFirst.\n[voice:b]\nSecond.";
// The text ahead of the first marker is what makes this block a markup problem.
const std::string brokenMarkers = "Preamble\n[voice:a]\nFirst.";

struct StatusCase {
    // Doubles as the suffix of the generated test's name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    ScriptBlock block;
    std::vector<Take> takes;
    bool recording;
    // Counts only together with the recording flag: a selected line without it, or the flag with a
    // line of another block, does not give the recording status.
    std::string selectedLine;
    BlockStatus expected;
};

void PrintTo(const StatusCase& c, std::ostream* out)
{
    *out << c.name;
}

// The status as the controller works it out, from the block's lines and an index of the takes made afresh: once
// with the lines asked by their keys, once numbered by the index as the script's blocks are; both must agree.
BlockStatus statusOf(
    const ScriptBlock& block, const std::vector<Take>& takes, std::string_view selectedLine, bool recording)
{
    TakeIndex index(takes);
    BlockLines lines = BlockLines::of(block);
    // The selected line is brought to its canonical key first, so an ID spelled with combining
    // characters still matches.
    const std::string selectedKey = text::canonicalKey(selectedLine);
    // Has to be asked before the lines are numbered below, or both answers would come from
    // numbered lines and the comparison would prove nothing.
    const BlockStatus byKey = blockStatus(block, lines, index, selectedKey, recording);
    index.number(lines);
    const BlockStatus byNumber = blockStatus(block, lines, index, selectedKey, recording);
    EXPECT_EQ(byKey, byNumber);
    return byNumber;
}

// GoogleTest makes a new fixture for each case, so the test services are set up afresh and last
// exactly as long as that case.
class BlockStatusRules : public ::testing::TestWithParam<StatusCase> {
    ScopedTestServices services;
};

TEST_P(BlockStatusRules, FirstRuleThatHoldsWins)
{
    const StatusCase& c = GetParam();
    EXPECT_EQ(statusOf(c.block, c.takes, c.selectedLine, c.recording), c.expected);
}

// The cases fix this order: markup problem, recording, takes on the marked lines, takes under the
// block's own ID, imported text, not recorded. With lines a and b, best takes on both give
// approved, while a best take on a and an unmarked one on b give in progress. A best take under
// "b7" approves a marked block only while its lines have no takes: one unmarked take on a turns
// that into in progress.
INSTANTIATE_TEST_SUITE_P(Rules, BlockStatusRules,
    ::testing::Values(StatusCase {"markupBeatsRecordingAndApproval", block(brokenMarkers), {take("voice:a", true)},
                          true, "voice:a", BlockStatus::markerError},
        StatusCase {"recordingBeatsApprovedLines", block(twoLines), {take("voice:a", true), take("voice:b", true)},
            true, "voice:b", BlockStatus::recording},
        StatusCase {"recordingOfAnUnmarkedBlockIsItsID", block("Plain."), {}, true, "b7", BlockStatus::recording},
        StatusCase {"anotherBlocksLineIsNotRecording", block(twoLines), {}, true, "voice:z", BlockStatus::notRecorded},
        StatusCase {"selectedLineWithoutRecorderIsNotRecording", block(twoLines), {}, false, "voice:a",
            BlockStatus::notRecorded},
        StatusCase {"everyLineBestIsApproved", block(twoLines),
            {take("voice:a", true), take("voice:b", false), take("voice:b", true)}, false, "", BlockStatus::approved},
        StatusCase {"bestTakeListedBeforeAnUnmarkedOneStillCounts", block(twoLines),
            {take("voice:a", true), take("voice:a", false), take("voice:b", true)}, false, "", BlockStatus::approved},
        StatusCase {"oneLineWithoutTakeIsInProgress", block(twoLines), {take("voice:a", true)}, false, "",
            BlockStatus::inProgress},
        StatusCase {"unmarkedTakesOnEveryLineAreInProgress", block(twoLines),
            {take("voice:a", true), take("voice:b", false)}, false, "", BlockStatus::inProgress},
        StatusCase {
            "markedBlockWithBestTakeUnderItsID", block(twoLines), {take("b7", true)}, false, "", BlockStatus::approved},
        StatusCase {
            "markedBlockWithTakesUnderItsID", block(twoLines), {take("b7", false)}, false, "", BlockStatus::hasTakes},
        StatusCase {"linesWinOverItsIDTakes", block(twoLines), {take("b7", true), take("voice:a", false)}, false, "",
            BlockStatus::inProgress},
        StatusCase {"leftoverLineIDsDoNotCount", block("Plain.", "Озвучено"), {take("voice:a", true)}, false, "",
            BlockStatus::imported("Озвучено")},
        StatusCase {"takeHidesImportedStatus", block("Plain.", "Озвучено"), {take("b7", false)}, false, "",
            BlockStatus::hasTakes},
        StatusCase {"blankStatusIsImported", block("Plain.", " "), {}, false, "", BlockStatus::imported(" ")},
        StatusCase {"emptyStatusIsNotRecorded", block("Plain.", ""), {}, false, "", BlockStatus::notRecorded}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockStatusTest, DecomposedIDsMatchPrecomposedOnes)
{
    ScopedTestServices services;
    ScriptBlock precomposed = block("Plain.");
    precomposed.id = "бл\u0439";
    // The same word as the block's ID, with its last letter written as a base letter and a
    // combining breve: different bytes, equal text.
    const std::string decomposed = "бл\u0438\u0306";

    EXPECT_EQ(statusOf(precomposed, {take(decomposed, true)}, "", false), BlockStatus::approved);
    EXPECT_EQ(
        statusOf(precomposed, {take(decomposed, false), take(decomposed, true)}, "", false), BlockStatus::approved);
    EXPECT_EQ(statusOf(precomposed, {take(decomposed, false)}, "", false), BlockStatus::hasTakes);
    // No takes here, so the match rests on the selected line's key alone.
    EXPECT_EQ(statusOf(precomposed, {}, decomposed, true), BlockStatus::recording);
}

TEST(BlockStatusTest, ImportedEqualsOnlyTheSameText)
{
    EXPECT_EQ(BlockStatus::imported("Запись"), BlockStatus::imported("Запись"));
    // Canonically equivalent spellings are equal, whereas letter case and a trailing space,
    // checked next, make a difference.
    EXPECT_EQ(BlockStatus::imported("\u0439"), BlockStatus::imported("\u0438\u0306"));
    EXPECT_NE(BlockStatus::imported("Запись"), BlockStatus::imported("запись"));
    EXPECT_NE(BlockStatus::imported("Запись"), BlockStatus::imported("Запись "));
    // An imported status holding empty text is still its own kind, although a block whose voice
    // status is empty works out as not recorded.
    EXPECT_NE(BlockStatus::imported(""), BlockStatus::notRecorded);
    EXPECT_NE(BlockStatus::imported("Запись"), BlockStatus::recording);
    EXPECT_EQ(BlockStatus::approved, BlockStatus::approved);
}

// Voiced: approved blocks and the imported word that says so. Tinted as still to be recorded: blocks not recorded
// and the imported words that ask for a recording.
TEST(BlockStatusTest, VoicedAndNeedsRecordingFollowTheStatus)
{
    // Imported words are matched one by one, not by meaning: the word for "approved" is not voiced
    // although the approved status is, and the one for "not recorded" is not tinted although that
    // status is.
    const struct {
        BlockStatus status;
        bool voiced;
        bool tinted;
    } cases[] = {
        {BlockStatus::notRecorded, false, true},
        {BlockStatus::imported("Нужно записать"), false, true},
        {BlockStatus::imported("Нужно перезаписать"), false, true},
        {BlockStatus::imported("Не записано"), false, false},
        {BlockStatus::imported("Озвучено"), true, false},
        {BlockStatus::imported("Утверждено"), false, false},
        {BlockStatus::approved, true, false},
        {BlockStatus::hasTakes, false, false},
        {BlockStatus::inProgress, false, false},
        {BlockStatus::recording, false, false},
        {BlockStatus::markerError, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countsAsVoiced(c.status), c.voiced) << ::testing::PrintToString(c.status);
        EXPECT_EQ(needsRecording(c.status), c.tinted) << ::testing::PrintToString(c.status);
    }
}

TEST(TakeQueriesTest, LineWithoutTakesAnswersNothing)
{
    const std::vector<Take> takes {take("voice:a", true)};
    // The index is built from the list once, and queries that return takes are handed that same
    // list again.
    const TakeIndex index(takes);

    EXPECT_FALSE(index.hasTake("voice:b"));
    EXPECT_FALSE(index.hasSelectedTake("voice:b"));
    EXPECT_EQ(index.selectedTake(takes, "voice:b"), std::nullopt);
    EXPECT_TRUE(index.takesFor(takes, "voice:b").empty());
}

TEST(TakeQueriesTest, UnmarkedTakesAreTakesButNotBest)
{
    const std::vector<Take> takes {take("voice:a", false)};
    const TakeIndex index(takes);

    EXPECT_TRUE(index.hasTake("voice:a"));
    EXPECT_FALSE(index.hasSelectedTake("voice:a"));
    EXPECT_EQ(index.selectedTake(takes, "voice:a"), std::nullopt);
}

TEST(TakeQueriesTest, TwoBestTakesAnswerTheFirstListed)
{
    // The second best take is ten seconds older than the first, so an answer chosen by age would
    // differ from one chosen by place in the list.
    const std::vector<Take> takes {
        take("voice:a", false), take("voice:a", true, base + 5s), take("voice:a", true, base - 5s)};
    const TakeIndex index(takes);

    EXPECT_TRUE(index.hasSelectedTake("voice:a"));
    EXPECT_EQ(index.selectedTake(takes, "voice:a"), takes[1]);
}

TEST(TakeQueriesTest, TakesComeOldestFirstAndTiesKeepManifestOrder)
{
    // Line a has takes 0 and 3 at two seconds and takes 2 and 4 at one second, which gives 2, 4,
    // 0, 3. Take 1 is the oldest but belongs to line b, and the best mark on take 3 does not move
    // it forward.
    const std::vector<Take> takes {take("voice:a", false, base + 2s), take("voice:b", false, base),
        take("voice:a", false, base + 1s), take("voice:a", true, base + 2s), take("voice:a", false, base + 1s)};
    const TakeIndex index(takes);

    const std::vector<Take> line = index.takesFor(takes, "voice:a");

    EXPECT_EQ(line, (std::vector<Take> {takes[2], takes[4], takes[0], takes[3]}));
}

} // namespace
} // namespace qb::test
