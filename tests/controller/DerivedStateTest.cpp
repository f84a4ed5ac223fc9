// What the controller keeps worked out (each block's lines and markup problem, where each id stands, the take
// index, the voiced count) must answer exactly what the published blocks and takes give when worked out afresh, after
// every kind of change.
#include <gtest/gtest.h>

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TakeTestSupport.h"
#include "controller/BlockStatus.h"
#include "localization/AppLanguage.h"
#include "platform/Text.h"

namespace qb::test {
namespace {

void expectCurrent(const Booth& booth)
{
    const std::vector<ScriptBlock>& blocks = booth.blocks();
    const std::vector<Take>& takes = booth.takes();
    EXPECT_TRUE(booth.takeIndex() == TakeIndex(takes)) << "the take index differs from one made afresh";
    long long voiced = 0;
    for (std::size_t position = 0; position < blocks.size(); ++position) {
        const ScriptBlock& block = blocks[position];
        std::vector<VoiceSegment> lines = block.voiceSegments();
        if (!block.hasVoiceMarkers()) {
            lines.front().text.clear(); // an unmarked block's cells show its own texts
        }
        const BlockLines& kept = booth.blockLines(position);
        EXPECT_EQ(kept.lines, lines) << block.id;
        EXPECT_EQ(kept.marked, block.hasVoiceMarkers()) << block.id;
        EXPECT_EQ(kept.issue(), block.voiceMarkerIssue()) << block.id;
        EXPECT_EQ(booth.blockPosition(block.id), position) << block.id;
        EXPECT_TRUE(booth.status(position)
            == blockStatus(block, BlockLines::of(block), TakeIndex(takes),
                text::canonicalKey(booth.selectedRecordingID()), booth.audio().recording()))
            << block.id;
        voiced += countsAsVoiced(booth.status(position)) ? 1 : 0;
        for (const VoiceSegment& line : lines) {
            EXPECT_EQ(booth.lineBlockPosition(line.id), position) << line.id;
        }
    }
    EXPECT_EQ(booth.voicedCount(), voiced);
    for (const Take& take : takes) {
        // A take's line may be in no block (its block was replaced since): then no position is found for it.
        std::optional<std::size_t> holder;
        for (std::size_t position = 0; position < blocks.size() && !holder; ++position) {
            for (const VoiceSegment& line : blocks[position].voiceSegments()) {
                if (text::canonicallyEqual(line.id, take.blockID)) {
                    holder = position;
                }
            }
        }
        EXPECT_EQ(booth.lineBlockPosition(take.blockID), holder) << take.blockID;
        EXPECT_EQ(booth.takes(take.blockID), TakeIndex(takes).takesFor(takes, take.blockID)) << take.blockID;
        EXPECT_EQ(booth.selectedTake(take.blockID), TakeIndex(takes).selectedTake(takes, take.blockID)) << take.blockID;
    }
}

class DerivedState : public TakeWorkflowTest {
public:
    DerivedState()
    {
        // A block whose id takes name in both forms: the index must file them under one key.
        script.push_back(block(decomposed, "4", "Short."));
    }
    const std::string decomposed = "\u0438\u0306";
    const std::string precomposed = "\u0439";
};

TEST_F(DerivedState, FollowsEveryChangeOfTheTakeList)
{
    const Take first = take("voice:b2-a", true);
    const Take second = take(precomposed);
    const Take third = take(decomposed, true);
    openProject({first, second, take("b1"), third, take("no-such-line")});
    expectCurrent(*booth);

    booth->record(blockAt(3).id);
    deliverPosted();
    ASSERT_TRUE(booth->pendingTake()) << booth->message();
    booth->stopRecording();
    ASSERT_EQ(booth->takes().size(), 6u) << booth->message();
    expectCurrent(*booth);
    EXPECT_EQ(booth->takes(precomposed).size(), 3u);

    booth->select(second.id);
    expectCurrent(*booth);
    EXPECT_EQ(booth->selectedTake(decomposed)->id, second.id);

    // Deleting the best take marks the line's first remaining one; deleting a line's last take leaves it bare.
    booth->deleteTake(second.id);
    expectCurrent(*booth);
    EXPECT_EQ(booth->selectedTake(precomposed)->id, third.id);
    booth->deleteTake(first.id);
    expectCurrent(*booth);
    EXPECT_FALSE(booth->takeIndex().hasTake("voice:b2-a"));
    EXPECT_EQ(booth->status(1), BlockStatus::notRecorded);
}

// A voiced block drops out of the count while one of its lines is recorded, whichever way the recording ends, and
// when a line loses its best take; each new count is announced.
TEST_F(DerivedState, TheVoicedCountFollowsTheRecorderAndIsAnnounced)
{
    const Take lineA = take("voice:b2-a", true);
    openProject({take(decomposed, true), lineA, take("voice:b2-b", true)});
    std::vector<long long> announced;
    QObject::connect(booth.get(), &Booth::changed, booth.get(), [&](const BoothChange& change) {
        if (change.has(BoothChange::voicedCount)) {
            announced.push_back(booth->voicedCount());
        }
    });
    ASSERT_EQ(booth->voicedCount(), 2);

    booth->record("b2", "voice:b2-b");
    deliverPosted();
    ASSERT_TRUE(booth->audio().recording()) << booth->message();
    expectCurrent(*booth);
    booth->cancelRecording();
    expectCurrent(*booth);
    // Saved while the recorder runs into the line of the block under the other form of its id.
    booth->record(precomposed);
    deliverPosted();
    expectCurrent(*booth);
    booth->stopRecording();
    expectCurrent(*booth);
    booth->deleteTake(lineA.id);
    expectCurrent(*booth);

    EXPECT_EQ(announced, (std::vector<long long> {1, 2, 1, 2, 1}));
}

// A line's first take, a second one, the best-take mark moved to it, and each take's delete leave the derived state
// as one worked out afresh: on the script's first line, its last one and a line a split has just made.
TEST_F(DerivedState, FollowsEachTakeOfTheFirstTheLastAndAJustSplitLine)
{
    struct Case {
        const char* name;
        std::function<std::pair<std::string, std::string>()> line; // the block and the line recorded
    };
    const Case cases[] = {
        {"the first line", [&] { return std::pair(blockAt(0).id, blockAt(0).id); }},
        {"the last line", [&] { return std::pair(booth->blocks().back().id, booth->blocks().back().id); }},
        {"a line just split off",
            [&] {
                booth->splitIntoSentences(blockAt(2).id);
                return std::pair(blockAt(2).id, booth->blockLines(2).lines.back().id);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        openProject();
        const auto [blockID, lineID] = c.line();
        expectCurrent(*booth);
        std::vector<Uuid> made;
        for (int n = 0; n < 2; ++n) {
            booth->record(blockID, lineID);
            deliverPosted();
            ASSERT_TRUE(booth->pendingTake()) << booth->message();
            booth->stopRecording();
            ASSERT_EQ(booth->takes().size(), made.size() + 1) << booth->message();
            made.push_back(booth->takes().back().id);
            expectCurrent(*booth);
        }
        booth->select(made[1]);
        ASSERT_EQ(booth->selectedTake(lineID)->id, made[1]) << booth->message();
        expectCurrent(*booth);
        for (const Uuid& id : made) {
            booth->deleteTake(id);
            expectCurrent(*booth);
        }
        EXPECT_TRUE(booth->takes().empty()) << booth->message();
    }
}

TEST_F(DerivedState, FollowsASplitThatRemovesTheBlocksTakes)
{
    openProject({take("b3", true), take("b1", true), take("b3")});
    harness.panels->askAnswer = true;
    const std::uint64_t untouched = booth->blockRevision(0);
    const std::uint64_t replaced = booth->blockRevision(2);

    booth->splitIntoSentences(blockAt(2).id);
    ASSERT_TRUE(harness.panels->close());

    ASSERT_EQ(booth->takes().size(), 1u) << booth->message();
    expectCurrent(*booth);
    EXPECT_EQ(booth->blockLines(2).lines.size(), 3u);
    EXPECT_EQ(booth->blockRevision(0), untouched);
    EXPECT_NE(booth->blockRevision(2), replaced);
}

TEST_F(DerivedState, FollowsAReopeningAndAnotherProjectOfTheSameLength)
{
    openProject({take("b1", true)});
    // Same ids in the same places, other texts and takes: nothing of the first project may carry over.
    std::vector<ScriptBlock> other = script;
    other[0].english = other[0].russian = "[voice:x]\nNow marked.";
    other[2].english = other[2].russian = "[voice:y]\nChanged three.";
    const ProjectStore second = harness.makeProject(other, {}, "Other");
    second.saveTakes({takeOf(second, "voice:x", true, true)});

    booth->open(second);
    expectCurrent(*booth);
    EXPECT_TRUE(booth->blockLines(0).marked);
    EXPECT_EQ(booth->blockLines(2).lines.front().text, "Changed three.");
    EXPECT_EQ(booth->status(0), BlockStatus::approved);

    // The same project again, its take list changed on disk meanwhile.
    store->saveTakes({take("b3")});
    booth->open(*store);
    expectCurrent(*booth);
    EXPECT_EQ(booth->status(0), BlockStatus::notRecorded);
    EXPECT_EQ(booth->status(2), BlockStatus::hasTakes);
}

TEST_F(DerivedState, FollowsAnImport)
{
    openProject({take("b1", true)});
    const std::filesystem::path file = harness.folder / "imported.json";
    writeBytes(file, json::writeScript(std::vector<ScriptBlock> {block("b1", "1", "Other text.")}));
    harness.panels->scriptAnswer = file;

    booth->importScenario();
    ASSERT_TRUE(harness.panels->close());
    ASSERT_TRUE(waitFor([&] { return !booth->busy(); }));

    ASSERT_EQ(booth->blocks().size(), 1u) << booth->message();
    expectCurrent(*booth);
    EXPECT_EQ(booth->status(0), BlockStatus::notRecorded);
}

// A block is kept as it was worked out only while every one of its bytes stays: a text that is merely canonically
// equal is shown as written, and the Russian text holds lines and markup as the English one does.
TEST_F(DerivedState, FollowsAChangeOfOneTextOfOneBlock)
{
    script.push_back(block("b5", "5", "", "Один."));
    script.push_back(block("b6", "6", "Bo" + precomposed + ".", "Бой."));
    script.push_back(block("b7", "7", "[voice:b7-a]\nBo" + precomposed + ".", "[voice:b7-a]\nБой."));
    openProject();
    struct Change {
        const char* name;
        std::size_t position;
        std::function<void(ScriptBlock&)> change;
    };
    const std::vector<Change> changes = {
        {"a marker problem in the Russian text", 0, [](ScriptBlock& b) { b.russian = "Preamble\n[voice:a]\nFirst."; }},
        {"the Russian text that lines are read from", 4, [](ScriptBlock& b) { b.russian = "[voice:r]\nОдин."; }},
        {"a text only canonically equal", 5, [&](ScriptBlock& b) { b.english = "Bo" + decomposed + "."; }},
        {"a marked line's text only canonically equal", 6,
            [&](ScriptBlock& b) { b.english = "[voice:b7-a]\nBo" + decomposed + "."; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptBlock> blocks = booth->blocks();
        c.change(blocks[c.position]);
        std::vector<std::uint64_t> revisions;
        for (std::size_t position = 0; position < blocks.size(); ++position)
            revisions.push_back(booth->blockRevision(position));

        BoothTestAccess::setBlocks(*booth, blocks);

        expectCurrent(*booth);
        for (std::size_t position = 0; position < blocks.size(); ++position)
            EXPECT_EQ(booth->blockRevision(position) != revisions[position], position == c.position) << position;
        const std::vector<VoiceSegment> afresh = blocks[c.position].voiceSegments();
        const std::vector<VoiceSegment>& kept = booth->blockLines(c.position).lines;
        ASSERT_EQ(kept.size(), afresh.size());
        for (std::size_t line = 0; line < kept.size(); ++line) {
            EXPECT_EQ(kept[line].id, afresh[line].id);
            // An unmarked block's cells show its own texts, so its line keeps none.
            EXPECT_EQ(kept[line].text, blocks[c.position].hasVoiceMarkers() ? afresh[line].text : std::string());
        }
    }
    EXPECT_TRUE(booth->blockLines(0).problem);
    EXPECT_TRUE(booth->blockLines(4).marked);
}

TEST_F(DerivedState, AMarkupProblemSpeaksTheLanguageOfTheMomentItIsRead)
{
    openProject();
    std::vector<ScriptBlock> broken = booth->blocks();
    broken[0].english = "Preamble\n[voice:a]\nFirst.";
    BoothTestAccess::setBlocks(*booth, broken);
    const std::optional<std::string> english = booth->blockLines(0).issue();

    AppLanguage::setCurrent(AppLanguage::ru);

    EXPECT_NE(booth->blockLines(0).issue(), english);
    expectCurrent(*booth);
}

} // namespace
} // namespace qb::test
