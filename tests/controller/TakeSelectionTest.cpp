/*
 * Checks how choosing a block or a line moves the booth's selection and what that does to
 * playback. The fixture opens a project with one take of "b1", starts playing it and then listens
 * to the booth, so a test sees the selected IDs, the playing take and the announcements its own
 * calls cause. A selection that is accepted stops the take; one that is refused leaves it playing.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <ostream>
#include <string>
#include <vector>

#include "TakeTestSupport.h"

namespace qb::test {
namespace {

// Blocks "b1" (one line), "b2" (lines "voice:b2-a", "voice:b2-b") and "b3"; take D of "b1" plays.
class TakeSelection : public TakeWorkflowTest {
public:
    TakeSelection()
    {
        d = take("b1", true);
        openProject({d});
        play(d);
        // Connected only once the take plays, so what opening the project announces is not in the
        // list. The booth is also the context object, which ends the connection with it.
        QObject::connect(booth.get(), &Booth::changed, booth.get(), [this](const BoothChange& change) {
            if (change.has(BoothChange::selectedBlock)) {
                blockAnnouncements.push_back(booth->selectedBlockID());
            }
        });
    }

    Take d;
    std::vector<std::string> blockAnnouncements;
};

struct SelectBlockCase {
    const char* name;
    std::string selectedLine; // before
    std::string id;
    std::string expectedBlock;
    std::string expectedLine;
};

void PrintTo(const SelectBlockCase& c, std::ostream* out)
{
    *out << c.name;
}

class TakeSelectBlock : public TakeSelection, public ::testing::WithParamInterface<SelectBlockCase> { };

TEST_P(TakeSelectBlock, SelectsTheBlockKeepsALineOfItAndStopsPlayback)
{
    const SelectBlockCase& c = GetParam();
    // Selects the second line of "b2", so that a wrong fallback to its first line would show.
    booth->selectSegment("b2", "voice:b2-b");
    if (!c.selectedLine.empty()) {
        booth->selectSegment("b1", c.selectedLine);
    }
    // The selections above stopped the take and made announcements of their own, so playback is
    // started again and the list emptied: the checks then see selectBlock alone.
    play(d);
    blockAnnouncements.clear();

    booth->selectBlock(c.id);

    EXPECT_EQ(booth->selectedBlockID(), c.expectedBlock);
    EXPECT_EQ(booth->selectedRecordingID(), c.expectedLine);
    EXPECT_EQ(blockAnnouncements, std::vector<std::string> {c.expectedBlock});
    EXPECT_FALSE(booth->audio().playingID());
}

INSTANTIATE_TEST_SUITE_P(Blocks, TakeSelectBlock,
    ::testing::Values(SelectBlockCase {"keepsTheBlocksSelectedLine", "", "b2", "b2", "voice:b2-b"},
        SelectBlockCase {"anotherBlockTakesItsFirstLine", "", "b3", "b3", "b3"},
        SelectBlockCase {"aLineOfAnotherBlockGivesWay", "voice:b2-a", "b1", "b1", "b1"},
        SelectBlockCase {"reselectingOnlyAnnouncesAndStops", "b1", "b1", "b1", "b1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TakeSelection, AnIDNoBlockHasChangesNothingAndPlaysOn)
{
    // "B1" differs from "b1" only in case, as IDs have to match exactly.
    for (const std::string id : {"", "b9", "B1"}) {
        booth->selectBlock(id);
    }

    EXPECT_EQ(booth->selectedBlockID(), "b1");
    EXPECT_EQ(booth->selectedRecordingID(), "b1");
    EXPECT_TRUE(blockAnnouncements.empty());
    EXPECT_EQ(booth->audio().playingID(), d.id);
}

TEST_F(TakeSelection, ASegmentIsStoredAsPassedAndStopsPlayback)
{
    booth->selectSegment("b3", "voice:b2-a");

    EXPECT_EQ(booth->selectedBlockID(), "b3");
    EXPECT_EQ(booth->selectedRecordingID(), "voice:b2-a");
    EXPECT_FALSE(booth->audio().playingID());
}

TEST_F(TakeSelection, TheLineIsReadBeforeAnObserverReplacesItsList)
{
    // The caller's list of lines is replaced in place by an observer of the block's selection.
    std::vector<VoiceSegment> lines = blockAt(1).voiceSegments();
    // Were the line's ID read through a reference only after the first announcement, "x2" would be
    // stored.
    QObject::connect(booth.get(), &Booth::changed, booth.get(), [&] {
        lines = {VoiceSegment {"x1", "x1", "X."}, VoiceSegment {"x2", "x2", "X."}};
    });

    booth->selectSegment(blockAt(1).id, lines.at(1).id);

    EXPECT_EQ(booth->selectedRecordingID(), "voice:b2-b");
}

TEST_F(TakeSelection, NeitherMovesWhileLocked)
{
    // A pending take is what locks the booth here; it needs no audio file.
    BoothTestAccess::setPendingTake(*booth, take("b3", false, false));

    booth->selectBlock("b2");
    booth->selectSegment("b2", "voice:b2-b");

    EXPECT_EQ(booth->selectedBlockID(), "b1");
    EXPECT_EQ(booth->selectedRecordingID(), "b1");
    EXPECT_EQ(booth->audio().playingID(), d.id);
}

} // namespace
} // namespace qb::test
