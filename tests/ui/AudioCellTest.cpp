/*
 * Checks the audio cell of the script table from its data to its clicks. The layout tests follow
 * one path: audioCellState reads a booth row into a state, layoutAudioCell places that state in a
 * rectangle, and hitTest turns a point back into a segment index and a part, the same pair
 * audioCellMenu takes. A state is a snapshot of the booth, so it is read anew once a take becomes
 * pending.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "localization/AppLanguage.h"
#include "ui/AudioCellLayout.h"
#include "ui/AudioCellLooks.h"
#include "ui/AudioCellParts.h"
#include "ui/AudioCellState.h"
#include "ui/AudioMenus.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/PaintedButton.h"

namespace qb::ui::test {
namespace {

// Gives each take its own random id and a file named after it, so takes of one line stay distinct.
// The second only sets the age: takeAt("l", 1) is older than takeAt("l", 2).
Take takeAt(std::string line, int second, bool selected = false)
{
    Take take;
    take.id = Uuid::random();
    take.blockID = std::move(line);
    take.fileName = take.id.text() + ".wav";
    take.createdAt = Timestamp(std::chrono::seconds(second));
    take.selected = selected;
    return take;
}

TEST(ShownTake, TheBestTakeKeepsItsNumberInAgeOrder)
{
    // Only the middle take carries the selected flag, yet the first case expects the oldest: the
    // choice follows the best argument, not the flag. The number counts from 1 by age, so takes[1]
    // is shown as number 2.
    const std::vector<Take> takes {takeAt("l", 1), takeAt("l", 2, true), takeAt("l", 3)};
    const struct {
        std::optional<Take> best;
        std::optional<std::size_t> shown;
        int number;
    } cases[] = {
        {std::nullopt, 0, 1}, // none best: the oldest
        {takes[1], 1, 2},
        {takes[2], 2, 3},
    };
    for (const auto& c : cases) {
        const std::optional<ShownTake> shown = shownTake(takes, c.best);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->take, takes[*c.shown]);
        EXPECT_EQ(shown->number, c.number);
    }
    EXPECT_FALSE(shownTake({}, std::nullopt).has_value());
}

TEST(ActionArea, FirstThatApplies)
{
    // The calls step down one rank at a time: with both flags set the first decides, then the
    // second alone, and only with neither does the status word count.
    const std::optional<std::string> none;
    EXPECT_EQ(actionKind(true, true, "Озвучено"), ActionKind::strip);
    EXPECT_EQ(actionKind(false, true, "Озвучено"), ActionKind::takeRow);
    EXPECT_EQ(actionKind(false, false, "Озвучено"), ActionKind::onTimeline);
    EXPECT_EQ(actionKind(false, false, "Проверить и обрезать"), ActionKind::checkInPremiere);
    // Status words match exactly. A trailing blank or a small first letter makes the word unknown,
    // and an unknown word falls back to the record button just as no word does.
    EXPECT_EQ(actionKind(false, false, "Озвучено "), ActionKind::recordButton);
    EXPECT_EQ(actionKind(false, false, "озвучено"), ActionKind::recordButton);
    EXPECT_EQ(actionKind(false, false, none), ActionKind::recordButton);
}

class AudioCellLayout : public ::testing::Test {
protected:
    const Strings& s = AppLanguage(AppLanguage::en).strings();
    AudioCellMetrics metrics;
    const QRectF cell {100, 50, 340, 400};
};

TEST_F(AudioCellLayout, HitsTheButtonsOfATakeRowAndTheLineAround)
{
    // Both takes belong to line a, so segment 0 gets a take row with a takes menu, while line b
    // has none and gets the record button.
    OpenProject project({marked("m", "1", {"a", "b"})}, {"voice:a", "voice:a"});
    const AudioCellState state = audioCellState(*project.booth, 0);
    ASSERT_EQ(state.segments.size(), 2u);
    EXPECT_EQ(state.segments[0].action, ActionKind::takeRow);
    EXPECT_EQ(state.segments[1].action, ActionKind::recordButton);
    const AudioCellGeometry geometry = layoutAudioCell(state, cell, s, metrics);
    const SegmentGeometry& first = geometry.segments[0];
    const SegmentGeometry& second = geometry.segments[1];

    EXPECT_EQ(hitTest(geometry, state, first.takeButton.center()), (AudioHit {0, AudioPart::takeButton}));
    EXPECT_EQ(hitTest(geometry, state, first.takesMenu.center()), (AudioHit {0, AudioPart::takesMenu}));
    EXPECT_EQ(hitTest(geometry, state, first.newTake.center()), (AudioHit {0, AudioPart::newTake}));
    EXPECT_EQ(hitTest(geometry, state, first.text.center()), (AudioHit {0, AudioPart::segment}));
    EXPECT_EQ(hitTest(geometry, state, second.recordLine.center()), (AudioHit {1, AudioPart::recordLine}));
    EXPECT_EQ(hitTest(geometry, state, second.stateLine.center()), (AudioHit {1, AudioPart::segment}));
    // Between the lines (on the divider) and beside the buttons nothing is hit.
    EXPECT_EQ(hitTest(geometry, state, QPointF(cell.center().x(), geometry.dividers.front())), AudioHit {});
    EXPECT_LT(first.takeButton.right(), first.takesMenu.left());
    EXPECT_LT(first.takesMenu.right(), first.newTake.left());
    // The laid-out cell fits the height the table gives its row.
    BlockTableModel model(*project.booth, project.lineLimit);
    BlockTableView table(model);
    // Built from the table's own column width and row height instead of the fixture's 400-high
    // cell, so a row too low for its layout shows as a last segment past the row's bottom.
    const QRectF row(
        cell.left(), cell.top(), table.columnWidth(BlockTableModel::audioColumn), table.rowHeights().heightFor(0));
    EXPECT_LE(table.audioGeometry(table.audioState(0), row).segments.back().frame.bottom(), row.bottom());
}

TEST_F(AudioCellLayout, OneTakeHasNoTakesMenuAndAnUnmarkedBlockOnlyItsActionArea)
{
    OpenProject project({block("p", "1", "Plain")}, {"p"});
    const AudioCellState state = audioCellState(*project.booth, 0);
    ASSERT_EQ(state.segments.size(), 1u);
    EXPECT_FALSE(state.segments[0].showLabel);
    const AudioCellGeometry geometry = layoutAudioCell(state, cell, s, metrics);
    EXPECT_TRUE(geometry.segments[0].takesMenu.isEmpty());
    EXPECT_TRUE(geometry.segments[0].text.isEmpty());
    EXPECT_EQ(hitTest(geometry, state, geometry.segments[0].newTake.center()), (AudioHit {0, AudioPart::newTake}));
}

TEST_F(AudioCellLayout, WhileRecordingTheStripTakesTheTakeRowsPlace)
{
    OpenProject project({block("p", "1", "Plain")}, {"p"});
    Booth& booth = *project.booth;
    // Block p already has a take, so the strip has to win over the take row while the recording
    // runs.
    makePending(booth, "p", true);
    const AudioCellState state = audioCellState(booth, 0);
    ASSERT_TRUE(state.segments[0].isRecording);
    EXPECT_EQ(state.segments[0].action, ActionKind::strip);
    EXPECT_TRUE(state.locked);
    const AudioCellGeometry geometry = layoutAudioCell(state, cell, s, metrics);
    const SegmentGeometry& g = geometry.segments[0];
    EXPECT_EQ(hitTest(geometry, state, g.cancel.center()), (AudioHit {0, AudioPart::stripCancel}));
    EXPECT_EQ(hitTest(geometry, state, g.save.center()), (AudioHit {0, AudioPart::stripSave}));
    EXPECT_EQ(hitTest(geometry, state, g.waveform.center()), (AudioHit {0, AudioPart::segment}));
    EXPECT_LT(g.elapsed.right(), g.waveform.left());
    EXPECT_LT(g.waveform.right(), g.cancel.left());
    booth.cancelRecording();
}

TEST(AudioCellState, TheSelectedLineIsMatchedUnderCanonicalEquivalence)
{
    const std::string decomposed = "\u0438\u0306";
    const std::string precomposed = "\u0439";
    OpenProject project({block(decomposed, "1", "Plain")});
    Booth& booth = *project.booth;
    // The block id is и followed by a combining breve, the selected id the single letter й. They
    // differ in bytes but are canonically equivalent, so a byte comparison would leave the line
    // unselected.
    booth.selectSegment(decomposed, precomposed);
    // The booth keeps the id in the form it was given; otherwise the two spellings could have been
    // made alike before the cell compared them.
    ASSERT_EQ(booth.selectedRecordingID(), precomposed);

    EXPECT_TRUE(audioCellState(booth, 0).segments[0].selected);
}

TEST_F(AudioCellLayout, AMarkupProblemShowsOnlyItsText)
{
    OpenProject project({block("p", "1", "Plain")});
    // The same voice label twice in one block is the markup problem. The project opens with a
    // valid block first, and the faulty one is put into the booth directly.
    BoothTestAccess::setBlocks(*project.booth, {block("x", "2", "[voice:a]\nOne\n[voice:a]\nTwo")});
    const AudioCellState state = audioCellState(*project.booth, 0);
    ASSERT_TRUE(state.issue.has_value());
    EXPECT_TRUE(state.segments.empty());
    const AudioCellGeometry geometry = layoutAudioCell(state, cell, s, metrics);
    EXPECT_EQ(hitTest(geometry, state, geometry.issue.center()), AudioHit {});
    // The hit names segment 0 although the state has no segments, so the menu has to come back
    // empty without looking one up.
    EXPECT_TRUE(audioCellMenu(*project.booth, state, {0, AudioPart::segment}, s).empty());
}

// Flattens one menu level to title and enabled pairs, with "-" for a separator. Children are left
// out, so a submenu has to be passed in by itself.
std::vector<std::pair<std::string, bool>> titles(const std::vector<ContextMenuAction>& entries)
{
    std::vector<std::pair<std::string, bool>> out;
    for (const ContextMenuAction& entry : entries) {
        out.emplace_back(entry.separator ? "-" : entry.title.toStdString(), entry.enabled);
    }
    return out;
}

TEST_F(AudioCellLayout, MenusWhileATakeIsPendingKeepPlayAndBestButNotDeleteOrRecord)
{
    OpenProject project({marked("m", "1", {"a", "b"}), block("p", "2", "Plain")}, {"voice:a", "p", "p"});
    Booth& booth = *project.booth;
    const AudioCellState marked = audioCellState(booth, 0);
    const AudioCellState plain = audioCellState(booth, 1);
    using Entries = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(titles(audioCellMenu(booth, marked, {0, AudioPart::segment}, s)),
        (Entries {{"Copy text", true}, {"-", true}, {"Play recording", true}, {"Mark as best", true}, {"-", true},
            {"Delete recording", true}}));
    EXPECT_EQ(titles(audioCellMenu(booth, marked, {0, AudioPart::takeButton}, s)),
        (Entries {{"Mark as best", true}, {"-", true}, {"Delete", true}}));

    // The take is pending on line b, yet the lock reaches the other row too: Delete is off for the
    // takes of block p.
    makePending(booth, "voice:b", false);
    const AudioCellState lockedMarked = audioCellState(booth, 0);
    const AudioCellState lockedPlain = audioCellState(booth, 1);
    EXPECT_EQ(titles(audioCellMenu(booth, lockedMarked, {1, AudioPart::segment}, s)),
        (Entries {{"Copy text", true}, {"-", true}, {"Record this line", false}}));
    const std::vector<ContextMenuAction> several = audioCellMenu(booth, lockedPlain, {0, AudioPart::segment}, s);
    ASSERT_EQ(titles(several), (Entries {{"Take 1", true}, {"Take 2", true}}));
    EXPECT_EQ(titles(several[1].children),
        (Entries {{"Play", true}, {"Mark as best", true}, {"-", true}, {"Delete", false}}));
    // This menu has a play and a choose entry for each take and no delete, so the lock turns
    // nothing off in it.
    EXPECT_EQ(titles(takesMenu(booth, plain.segments[0], s)),
        (Entries {{"Play take 1", true}, {"Choose take 1", true}, {"-", true}, {"Play take 2", true},
            {"Choose take 2", true}}));
    booth.cancelRecording();
}

// The twin texts only differ in some languages: Russian tells "mark this recording" from "mark this take", and
// the recording's cancel from a dialog's.
TEST_F(AudioCellLayout, EachControlUsesItsOwnTwinText)
{
    const Strings& ru = AppLanguage(AppLanguage::ru).strings();
    // If Russian used one wording for both texts, the comparisons below would pass even with the
    // wrong twin, so the test stops here first.
    ASSERT_NE(ru.markBest.view(), ru.markBestRecording.view());
    ASSERT_NE(ru.cancel.view(), ru.cancelRecording.view());
    OpenProject project({block("one", "1", "One"), block("two", "2", "Two")}, {"one", "two", "two"});
    Booth& booth = *project.booth;
    const AudioCellState one = audioCellState(booth, 0);
    const AudioCellState two = audioCellState(booth, 1);

    const std::vector<ContextMenuAction> single = audioCellMenu(booth, one, {0, AudioPart::segment}, ru);
    ASSERT_EQ(single.size(), 4u);
    EXPECT_EQ(single[0].title.toStdString(), ru.playRecording.view());
    EXPECT_EQ(single[1].title.toStdString(), ru.markBestRecording.view());
    EXPECT_EQ(single[3].title.toStdString(), ru.deleteRecording.view());
    EXPECT_EQ(audioCellMenu(booth, one, {0, AudioPart::takeButton}, ru)[0].title.toStdString(), ru.markBest.view());
    const std::vector<ContextMenuAction> several = audioCellMenu(booth, two, {0, AudioPart::segment}, ru);
    ASSERT_EQ(several.size(), 2u);
    ASSERT_EQ(several[0].children.size(), 4u);
    EXPECT_EQ(several[0].children[0].title.toStdString(), ru.play.view());
    EXPECT_EQ(several[0].children[1].title.toStdString(), ru.markBest.view());
    EXPECT_EQ(several[0].children[3].title.toStdString(), ru.deleteEntry.view());

    EXPECT_EQ(stripCancelLook(ru).text.toStdString(), ru.cancelRecording.view());
    EXPECT_EQ(stripSaveLook(ru).text.toStdString(), ru.save.view());
}

// Label widths are remembered between layouts; a width must never be one measured for another label or font.
TEST(ButtonSize, FollowsTheLabelAndTheFontAcrossMoreLabelsThanItRemembers)
{
    QFont small = QApplication::font();
    small.setPointSizeF(10);
    QFont large = small;
    large.setPointSizeF(20);
    ButtonLook look;
    const auto width = [&look](const QString& text, const QFont& font) {
        look.text = text;
        return buttonSize(look, font).width();
    };
    std::vector<double> first;
    // Labels run from 3 to 36 letters W, so each is strictly wider than the one before. The large
    // font is asked right after the small one with the same label, where a width remembered by
    // label alone would come back too small.
    for (int n = 1; n <= 12; ++n) {
        first.push_back(width(QString(n * 3, QLatin1Char('W')), small));
        if (n > 1) {
            EXPECT_GT(first.back(), first[first.size() - 2]) << n;
        }
        EXPECT_GT(width(QString(n * 3, QLatin1Char('W')), large), first.back()) << n;
    }
    // Going back from the longest label asks for the latest ones first and the earliest last. Each
    // must give exactly its first width, whether it was still remembered or had to be measured
    // again.
    for (int n = 12; n >= 1; --n) {
        EXPECT_EQ(width(QString(n * 3, QLatin1Char('W')), small), first[static_cast<std::size_t>(n - 1)]) << n;
    }
}

} // namespace
} // namespace qb::ui::test
