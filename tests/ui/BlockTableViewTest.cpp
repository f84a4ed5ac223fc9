/*
 * Exercises a live BlockTableView over a BlockTableModel and a Booth by sending it mouse, keyboard
 * and tooltip events, or by changing the booth directly. A click goes into the view's viewport,
 * the booth decides what becomes of it, and the tests then compare the booth's state with what the
 * table shows. Positions come from the view's own geometry, since the buttons in the audio cells
 * are painted and have no widget to aim at. Layout, repaints and the start of a recording follow
 * later from the event loop, so tests process events or wait before they read such results. The
 * interface language, double-click interval and tooltip are shared by the whole process, so a test
 * that changes one puts it back.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "AudioTestSupport.h"
#include "UiTestSupport.h"
#include "controller/BlockStatus.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/PaintedButtonAccessible.h"
#include "ui/ShellTexts.h"
#include "ui/Theme.h"

namespace qb::ui::test {
namespace {

// Delivers one mouse event synchronously: sendEvent returns after the target has handled it, so a
// caller can check direct effects on the next line.
void press(QWidget* target, const QPoint& at, Qt::MouseButton button, QEvent::Type type)
{
    // Qt reports the buttons still held after the event, so a press carries its own button and a
    // release carries none.
    QMouseEvent event(type, at, target->mapToGlobal(at), button,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Press and release at one point, both handled on return. Because the events skip the window
// system, Qt never merges two quick clicks into a double-click event; the view sees plain presses.
void click(QWidget* target, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
{
    press(target, at, button, QEvent::MouseButtonPress);
    press(target, at, button, QEvent::MouseButtonRelease);
}

// A shown table of three one-line blocks, a, b and c, in rows 0 to 2, with a selected at the
// start. The members build on one another in their order of declaration: the model refers to the
// booth inside the project, and the view to the model. Destruction runs the other way, so the view
// goes first.
class TableTest : public ::testing::Test {
protected:
    OpenProject project {{block("a", "1", "Alpha one"), block("b", "2", "Beta two"), block("c", "3", "Gamma three")}};
    Booth& booth = *project.booth;
    BlockTableModel model {booth, project.lineLimit};
    BlockTableView view {model};

    void SetUp() override
    {
        // The view needs its size and a round of events before visualRect gives the cell positions
        // the tests click on.
        view.resize(1200, 600);
        view.show();
        QApplication::processEvents();
    }

    // The row the table highlights, as opposed to the block the booth has selected. Returns -1
    // when no row or more than one is selected, so a stray multiple selection fails a comparison
    // with a real row too.
    int shownRow() const
    {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
    // Centre of the row's number cell in viewport coordinates, which is what a click on the
    // viewport takes. The number column holds no painted button, so such a click is purely a row
    // click.
    QPoint numberCell(int row) const
    {
        return view.visualRect(model.index(row, BlockTableModel::numberColumn)).center();
    }
};

// Row 2 holds block c, so booth and table must both move from a to c. For a block of one unmarked
// line the recording ID equals the block ID.
TEST_F(TableTest, ClickingARowSelectsItsBlockThroughTheController)
{
    EXPECT_EQ(booth.selectedBlockID(), "a");
    EXPECT_EQ(shownRow(), 0);
    click(view.viewport(), numberCell(2));
    EXPECT_EQ(booth.selectedBlockID(), "c");
    EXPECT_EQ(booth.selectedRecordingID(), "c");
    EXPECT_EQ(shownRow(), 2);
}

TEST_F(TableTest, ARightClickLeavesTheSelectionAlone)
{
    click(view.viewport(), numberCell(1), Qt::RightButton);
    EXPECT_EQ(booth.selectedBlockID(), "a");
    EXPECT_EQ(shownRow(), 0);
}

// The booth turns down a new selection while a take is pending. Qt's own selection handling would
// highlight row 2 anyway, so this checks that the table takes its highlight from the booth.
TEST_F(TableTest, WhileATakeIsPendingTheShownRowStaysTheControllers)
{
    makePending(booth, "a", false);
    click(view.viewport(), numberCell(2));
    EXPECT_EQ(booth.selectedBlockID(), "a");
    EXPECT_EQ(shownRow(), 0);
    booth.cancelRecording();
}

// With "gamma" as the search block b has no row, so nothing is highlighted, yet the booth still
// holds b. Clearing the search must bring the highlight back to row 1 without another click.
TEST_F(TableTest, ASearchHidingTheSelectedBlockShowsNoSelectionAndKeepsTheControllers)
{
    click(view.viewport(), numberCell(1));
    model.setSearch("gamma");
    EXPECT_EQ(shownRow(), -1);
    EXPECT_EQ(booth.selectedBlockID(), "b");
    model.setSearch("");
    EXPECT_EQ(shownRow(), 1);
    EXPECT_EQ(booth.selectedBlockID(), "b");
}

// Each case asks for a width and names the one the header must settle on: the number column asked
// for 10 stays at 38, and asked for 100 stops at 56. The video English column has no upper limit
// and keeps all 2000.
TEST_F(TableTest, EachColumnKeepsItsOwnWidthLimits)
{
    // Qt gives a hidden section a size of 0, so the video column has to be shown before its width
    // can be checked.
    view.setShowVideoColumns(true);
    QHeaderView* header = view.horizontalHeader();
    const struct {
        int column;
        int asked;
        int width;
    } cases[] = {
        {BlockTableModel::numberColumn, 10, 38},
        {BlockTableModel::numberColumn, 100, 56},
        {BlockTableModel::englishColumn, 2000, 760},
        {BlockTableModel::statusColumn, 500, 126},
        {BlockTableModel::audioColumn, 100, 280},
        {BlockTableModel::videoEnglishColumn, 2000, 2000},
    };
    for (const auto& c : cases) {
        header->resizeSection(c.column, c.asked);
        EXPECT_EQ(header->sectionSize(c.column), c.width) << c.column << " " << c.asked;
    }
}

// At the window's default width the video columns fit beside the others without a scroll bar; a column the user
// dragged keeps its width when the window changes, and the others fill the rest.
TEST_F(TableTest, ColumnsFitTheWidthAndADraggedWidthIsKept)
{
    QHeaderView* header = view.horizontalHeader();
    // Width of the visible columns together; compared with the viewport's width it tells both
    // overflow and blank space.
    const auto total = [&] {
        int sum = 0;
        for (int column = 0; column < BlockTableModel::columnTotal; ++column) {
            sum += view.isColumnHidden(column) ? 0 : header->sectionSize(column);
        }
        return sum;
    };
    // A maximum of 0 in columnWidths stands for no upper limit, so such a column is checked
    // against its minimum alone.
    const auto withinLimits = [&] {
        for (int column = 0; column < BlockTableModel::columnTotal; ++column) {
            const BlockTableView::ColumnWidths& limits = BlockTableView::columnWidths[column];
            const int width = header->sectionSize(column);
            if (!view.isColumnHidden(column) && (width < limits.min || (limits.max > 0 && width > limits.max))) {
                return false;
            }
        }
        return true;
    };
    view.resize(1320, 600);
    view.setShowVideoColumns(true);
    QApplication::processEvents();
    EXPECT_LE(total(), view.viewport()->width());
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(withinLimits());

    const int english = BlockTableModel::englishColumn;
    const int before = header->sectionSize(english);
    // The last pixel inside the English section, where the header takes a press as the start of a
    // resize. A section that starts at 100 and is 300 wide ends at 100 + 300 - 1 = 399.
    const int border = header->sectionViewportPosition(english) + before - 1;
    const int y = header->height() / 2;
    // The drag goes through the header's mouse handling, as a user's would, rather than through
    // resizeSection.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    QTest::mouseMove(header->viewport(), QPoint(border + 60, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 60, y));
    const int dragged = header->sectionSize(english);
    // The exact gain is left open, as the drag may run into the column's limit. Without any gain
    // the checks below would prove nothing, so the test stops here.
    ASSERT_GT(dragged, before);

    // First wider, then narrower than before, so the other columns must both grow and shrink
    // around the dragged one.
    for (const int width : {1800, 1600}) {
        view.resize(width, 600);
        QApplication::processEvents();
        EXPECT_EQ(header->sectionSize(english), dragged) << width;
        EXPECT_LE(total(), view.viewport()->width()) << width;
        // Column widths are whole pixels, so sharing out the space may leave a remainder; up to
        // one pixel per column is accepted.
        EXPECT_GE(total(), view.viewport()->width() - BlockTableModel::columnTotal) << width << ": no blank space";
        EXPECT_TRUE(withinLimits()) << width;
    }
}

TEST_F(TableTest, VideoColumnsComeAndGoAndRowsFollowTheLineLimit)
{
    EXPECT_TRUE(view.isColumnHidden(BlockTableModel::videoRussianColumn));
    view.setShowVideoColumns(true);
    EXPECT_FALSE(view.isColumnHidden(BlockTableModel::videoRussianColumn));
    EXPECT_FALSE(view.isColumnHidden(BlockTableModel::videoEnglishColumn));

    // Forty sentences of 37 characters make 1480 characters, far more than three lines of the
    // column can hold, so the line limit has something to cut.
    std::string longText;
    for (int i = 0; i < 40; ++i) {
        longText += "A sentence that goes on for a while. ";
    }
    OpenProject other({block("l", "1", longText)});
    BlockTableModel otherModel(*other.booth, other.lineLimit);
    BlockTableView otherView(otherModel);
    // Heights are asked of rowHeights directly, so this second table is measured without ever
    // being shown.
    const int full = otherView.rowHeights().heightFor(0);
    other.lineLimit.setValue(3);
    const int limited = otherView.rowHeights().heightFor(0);
    EXPECT_LT(limited, full);
    // 760 is the most the English column accepts. The last comparison is with the height at the
    // first, narrower width, so the drop comes from the wider wrap.
    otherView.horizontalHeader()->resizeSection(BlockTableModel::englishColumn, 760);
    other.lineLimit.setValue(0);
    EXPECT_LT(otherView.rowHeights().heightFor(0), full) << "a wider column wraps into fewer lines";
}

// Selection could paint over or blend with the tint. Row 0 is selected and row 2 is not, and both
// need recording, so the same spot in each must have the same colour.
TEST_F(TableTest, TheTintOfATextToRecordIsTheSameRedInTheSelectedRow)
{
    ASSERT_EQ(shownRow(), 0);
    ASSERT_TRUE(model.needsRecording(0) && model.needsRecording(2));
    const QImage image = view.viewport()->grab().toImage();
    // Left of the text, inside the tinted frame; rows 0 and 2 share their row colour.
    const auto tint = [&](int row) {
        const QRect cell = view.visualRect(model.index(row, BlockTableModel::englishColumn));
        return image.pixelColor(cell.topLeft() + QPoint(6, 10));
    };
    const QColor plainRow = view.palette().color(QPalette::Base);
    // Guards the comparison below, which would also hold if neither row were tinted at all.
    EXPECT_NE(tint(2), plainRow) << "the unselected row is tinted";
    EXPECT_EQ(tint(0), tint(2));
}

TEST_F(TableTest, PaintedButtonsOfTheAudioCellAct)
{
    // Finds the point to click for one part of a row's audio cell. State and geometry are worked
    // out anew on each call, because the strip with its Cancel and Save takes the record button's
    // place once a take is pending. The first segment is enough, as the fixture's blocks have one
    // line each.
    const auto partOf = [&](int row, AudioPart part) {
        const QRect cell = view.visualRect(model.index(row, BlockTableModel::audioColumn));
        const AudioCellState state = view.audioState(row);
        const SegmentGeometry g = view.audioGeometry(state, cell).segments.front();
        switch (part) {
        case AudioPart::recordLine:
            return g.recordLine.center().toPoint();
        case AudioPart::stripCancel:
            return g.cancel.center().toPoint();
        case AudioPart::stripSave:
            return g.save.center().toPoint();
        default:
            return g.frame.center().toPoint();
        }
    };
    // Row 1 is not the selected row, so the click can show that recording block b leaves the
    // selection on a.
    const QPoint record = partOf(1, AudioPart::recordLine);
    // The second half of the answer is the hit within the cell: segment 0, the row's single line,
    // and the part that was met.
    EXPECT_EQ(view.audioHitAt(record).second, (AudioHit {0, AudioPart::recordLine}));
    click(view.viewport(), record);
    // The recording starts just after the call.
    ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }));
    ASSERT_TRUE(booth.pendingTake().has_value());
    EXPECT_EQ(booth.pendingTake()->blockID, "b");
    EXPECT_TRUE(booth.audio().recording());
    EXPECT_EQ(booth.selectedRecordingID(), "b");
    EXPECT_EQ(shownRow(), 0) << "recording a line leaves the selected block as it was";

    // A Cancel or a Save right after the record click is the second half of a double-click, and is not taken.
    const int interval = QApplication::doubleClickInterval();
    // A window of 60 seconds keeps both clicks below inside the double-click time however slow the
    // machine is. Setting it to 0 afterwards makes the next Cancel count as a click of its own
    // without a sleep. The interval belongs to the whole application, so the old value is put
    // back.
    QApplication::setDoubleClickInterval(60000);
    click(view.viewport(), partOf(1, AudioPart::stripCancel));
    EXPECT_TRUE(booth.pendingTake().has_value());
    click(view.viewport(), partOf(1, AudioPart::stripSave));
    EXPECT_TRUE(booth.audio().recording());
    EXPECT_TRUE(booth.takes().empty());
    QApplication::setDoubleClickInterval(0);
    click(view.viewport(), partOf(1, AudioPart::stripCancel));
    QApplication::setDoubleClickInterval(interval);
    EXPECT_FALSE(booth.pendingTake().has_value());
    EXPECT_FALSE(booth.audio().recording());
}

// The painted buttons take the keyboard focus in turn, each told to assistive technology as a button under its own
// name, and Space presses the one that has it, as with the buttons that are widgets.
TEST_F(TableTest, PaintedButtonsAreReachedWithTabAndPressedWithSpace)
{
    // Key events and focus changes reach the view as they would for a user only when its window is
    // active.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    // The row first, then the hit inside its audio cell, so {0, {0, recordLine}} is the record
    // button of the first line in row 0.
    const auto focused = [&] { return view.buttonFocus().button(); };
    // What assistive technology reads when told of the focus: a focused button under the button's name.
    const auto name = [&]() -> std::string {
        // The child that stands for the focused button is looked up on every call, as the focus
        // may have moved. With no such child the query gives null, and the fixed text then shows
        // up in the failed comparison.
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(view.findChild<FocusedPaintedButton*>());
        if (button == nullptr || button->role() != QAccessible::Button || !button->state().focused) {
            return "no focused button";
        }
        return button->text(QAccessible::Name).toStdString();
    };

    // The first Tab moves from the table itself to the first painted button, the record button of
    // row 0.
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(focused(), (std::pair {0, AudioHit {0, AudioPart::recordLine}}));
    EXPECT_EQ(name(), "Record this line");
    QTest::keyClick(&view, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }));
    EXPECT_EQ(booth.pendingTake()->blockID, "a");

    // The strip's Save took the pressed button's place; its Cancel lies behind it.
    EXPECT_EQ(focused(), (std::pair {0, AudioHit {0, AudioPart::stripSave}}));
    EXPECT_EQ(name(), "Save");
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_EQ(focused(), (std::pair {0, AudioHit {0, AudioPart::stripCancel}}));
    EXPECT_EQ(name(), "Cancel");
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(focused(), (std::pair {0, AudioHit {0, AudioPart::stripSave}}));
    // Save ends the pending take within the key press, so the take is in the list at once and no
    // wait is needed.
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_FALSE(booth.pendingTake().has_value());
    ASSERT_EQ(booth.takes().size(), 1u);

    // The take row: the New take icon, which records the line again, took the strip's place under the name it stands
    // for; the take button lies behind it.
    EXPECT_EQ(focused(), (std::pair {0, AudioHit {0, AudioPart::newTake}}));
    EXPECT_EQ(name(), "New take");
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_EQ(focused(), (std::pair {0, AudioHit {0, AudioPart::takeButton}}));
    EXPECT_EQ(name(), "Take 1");
    // Goes forward and back once more, to show that the order holds both ways before Space is
    // pressed on the take button.
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(focused().second.part, AudioPart::newTake);
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_EQ(focused().second.part, AudioPart::takeButton);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return booth.audio().playingID().has_value(); }));
}

// Tab through the painted buttons: each is spoken as a button under its own name, with the line it acts on, in every
// language.
TEST(PaintedButtonAccessibility, EachFocusMoveIsSpokenUnderTheButtonsOwnNameAndItsLine)
{
    // Fills the count into the language's own text for the takes menu, as in the button that
    // offers two takes.
    const auto takesMenu = [](AppLanguage language, int count) {
        return QString::fromUtf8(ShellTexts::of(language).takesMenu).arg(count).toStdString();
    };
    // The expected texts are functions of the language, since button names come from its strings.
    // In parentheses stands the line the button acts on: a marked line by its label and text, such
    // as "x. Line x.", an unmarked one by the general name for audio files.
    const struct {
        const char* what;
        std::vector<ScriptBlock> blocks;
        std::vector<std::string> takes;
        bool recording;
        std::function<std::vector<std::string>(AppLanguage, const Strings&)> spoken;
    } cases[] = {
        {"an unmarked line with two takes", {block("a", "1", "One.")}, {"a", "a"}, false,
            [&](AppLanguage language, const Strings& s) {
                const std::string line = " (" + std::string(s.audioFilesA11y.view()) + ")";
                return std::vector<std::string> {"button " + s.takeN(1) + line,
                    "button " + takesMenu(language, 2) + line, "button " + std::string(s.newTake.view()) + line};
            }},
        {"a marked block", {marked("m", "1", {"x", "y"})}, {"voice:y"}, false,
            [](AppLanguage, const Strings& s) {
                return std::vector<std::string> {"button " + std::string(s.recordThisLine.view()) + " (x. Line x.)",
                    "button " + s.takeN(1) + " (y. Line y.)",
                    "button " + std::string(s.newTake.view()) + " (y. Line y.)"};
            }},
        {"two lines to record", {marked("m", "1", {"x", "y"})}, {}, false,
            [](AppLanguage, const Strings& s) {
                return std::vector<std::string> {"button " + std::string(s.recordThisLine.view()) + " (x. Line x.)",
                    "button " + std::string(s.recordThisLine.view()) + " (y. Line y.)"};
            }},
        {"the recording strip", {block("a", "1", "One.")}, {}, true,
            [](AppLanguage, const Strings& s) {
                const std::string line = " (" + std::string(s.audioFilesA11y.view()) + ")";
                return std::vector<std::string> {"button " + std::string(s.cancelRecording.view()) + line,
                    "button " + std::string(s.save.view()) + line};
            }},
    };
    ScreenReader reader;
    for (const auto& c : cases) {
        for (const AppLanguage::Value language : {AppLanguage::en, AppLanguage::ru}) {
            // Set before the table is built, so that its texts are in this language from the
            // start.
            InterfaceLanguage::shared().setLanguage(language);
            OpenProject project(c.blocks, c.takes);
            // The take is pending before the view exists, so the strip's buttons are the first
            // that Tab can reach.
            if (c.recording) {
                makePending(*project.booth, c.blocks.front().id, true);
            }
            BlockTableModel model(*project.booth, project.lineLimit);
            BlockTableView view(model);
            view.resize(1200, 600);
            view.show();
            view.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
            view.setFocus();
            const std::vector<std::string> expected = c.spoken(language, AppLanguage(language).strings());
            // A new table has new objects, which may reuse the addresses of the last one's.
            reader.forget();
            // One Tab for each expected announcement: the case with two takes expects three, so
            // Tab is pressed three times.
            for (std::size_t i = 0; i < expected.size(); ++i) {
                QTest::keyClick(&view, Qt::Key_Tab);
            }
            EXPECT_EQ(reader.spoken, expected) << c.what << ", " << AppLanguage(language).rawValue();
            if (c.recording) {
                project.booth->cancelRecording();
            }
        }
    }
    // The language is shared by the whole process, and other tests compare with English names.
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
}

// The regions the viewport paints.
struct PaintLog final : QObject {
    // Unites the regions of all paint events seen, in viewport coordinates. Returning false lets
    // the viewport go on to paint as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    QRegion painted;
};

// A mark moves between the two takes of block b's line: its row is drawn and measured again, whichever row shows
// it, and the rows around it are neither drawn again nor resized.
TEST(TableRepaints, ATakeChangeRedrawsTheRowOfItsLineAlone)
{
    // The search "a t" occurs in "Beta two" and "Gamma three" but not in "Alpha one" or "Delta
    // four", so block b moves from row 1 to row 0. A repaint aimed at the block's index instead of
    // its shown row would fail the second pass.
    for (const QString& search : {QString(), QStringLiteral("a t")}) {
        SCOPED_TRACE(search.toStdString());
        OpenProject project({block("a", "1", "Alpha one"), block("b", "2", "Beta two"), block("c", "3", "Gamma three"),
                                block("d", "4", "Delta four")},
            {"b", "b"});
        Booth& booth = *project.booth;
        BlockTableModel model(booth, project.lineLimit);
        model.setSearch(search);
        BlockTableView view(model);
        view.resize(1200, 600);
        view.show();
        // Row heights are not all measured at once. Waiting for the rest keeps their resizes and
        // repaints out of the log that starts below.
        ASSERT_TRUE(waitFor([&] { return view.rowHeights().complete(); }));
        QApplication::processEvents();
        const int row = model.rowOf("b");
        ASSERT_GE(row, 0);
        ASSERT_EQ(model.status(row), BlockStatus::hasTakes);
        std::vector<int> heights;
        for (int other = 0; other < model.rowCount(); ++other) {
            heights.push_back(view.rowHeight(other));
        }

        PaintLog log;
        view.viewport()->installEventFilter(&log);
        // Marks the second of the two takes, which turns the row's status from hasTakes to
        // approved.
        booth.select(booth.takes().back().id);
        // The repaint comes later through the event loop. After the first paint one more round of
        // events lets any further paints arrive, so an unwanted one is caught too.
        ASSERT_TRUE(waitFor([&] { return !log.painted.isEmpty(); }));
        QApplication::processEvents();

        EXPECT_EQ(model.status(row), BlockStatus::approved) << "the mark changed what the row shows";
        const QRect changed(0, view.rowViewportPosition(row), view.viewport()->width(), view.rowHeight(row));
        // Nothing of the row may remain once the painted region is taken away; a partly painted
        // row leaves a rest and fails.
        EXPECT_TRUE(QRegion(changed).subtracted(log.painted).isEmpty()) << "the whole row is drawn again";
        for (int other = 0; other < model.rowCount(); ++other) {
            EXPECT_EQ(view.rowHeight(other), heights[static_cast<std::size_t>(other)]) << "row " << other;
            if (other != row) {
                const QRect rect(0, view.rowViewportPosition(other), view.viewport()->width(), view.rowHeight(other));
                EXPECT_FALSE(log.painted.intersects(rect)) << "row " << other << " is drawn again";
            }
        }
        // The height in use must equal a fresh measurement, so a stale height after the change
        // would show here.
        EXPECT_EQ(view.rowHeight(row), view.rowHeights().heightFor(row));
    }
}

// A click or a line's button moves the selected block or line, or starts or stops a take: the rows that showed
// them and the rows that show them now are drawn again, the others are not.
TEST(TableRepaints, ARowClickRedrawsTheRowsWhoseLookChangesAlone)
{
    // Rows 1 and 3 hold marked blocks of two lines each, the others one plain line, so a selection
    // can move between rows as well as to a particular line.
    OpenProject project({block("a", "1", "Alpha one"), marked("b", "2", {"x", "y"}), block("c", "3", "Gamma three"),
        marked("d", "4", {"z", "w"}), block("e", "5", "Epsilon five")});
    Booth& booth = *project.booth;
    const std::string firstLine = booth.blockLines(1).lines[0].id;
    const std::string secondLine = booth.blockLines(1).lines[1].id;
    const std::string otherRowsLine = booth.blockLines(3).lines[0].id;
    Take take = takeOf(*project.store, firstLine, false, true);
    // Gives the take a sound file, which the two playback steps play and stop.
    writeTone(project.store->audioURL(take), 10);
    BoothTestAccess::setTakes(booth, {take});
    BlockTableModel model(booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(1200, 800);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.rowHeights().complete(); }));
    QApplication::processEvents();
    ASSERT_EQ(booth.selectedBlockID(), "a");
    const auto clickRow = [&](int row) {
        click(view.viewport(), view.visualRect(model.index(row, BlockTableModel::numberColumn)).center());
    };

    // The steps build on one another, so their order matters. The selection goes from row 0 to 2,
    // 1, 3 and back to 1, and each move must redraw the row left and the row entered. Playing and
    // stopping the take moves no selection and concerns row 1 alone.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<int> drawn;
    } steps[] = {
        {"a click on another row", [&] { clickRow(2); }, {0, 2}},
        {"a click on a row of lines", [&] { clickRow(1); }, {1, 2}},
        {"a line of another row", [&] { booth.selectSegment("b", otherRowsLine); }, {1, 3}},
        {"back to a line of the row", [&] { booth.selectSegment("b", secondLine); }, {1, 3}},
        {"a take played", [&] { booth.togglePlayback(take.id); }, {1}},
        {"the take stopped", [&] { booth.togglePlayback(take.id); }, {1}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A fresh log for each step, so that paints of an earlier step can't count for this one.
        PaintLog log;
        view.viewport()->installEventFilter(&log);
        step.act();
        ASSERT_TRUE(waitFor([&] { return !log.painted.isEmpty(); }));
        QApplication::processEvents();
        view.viewport()->removeEventFilter(&log);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QRect rect(0, view.rowViewportPosition(row), view.viewport()->width(), view.rowHeight(row));
            if (std::find(step.drawn.begin(), step.drawn.end(), row) != step.drawn.end()) {
                EXPECT_TRUE(QRegion(rect).subtracted(log.painted).isEmpty())
                    << "row " << row << " is to be drawn again";
            } else {
                EXPECT_FALSE(log.painted.intersects(rect)) << "row " << row << " is to be left as it was";
            }
        }
    }
    // Playback of the first line's take must not have moved the selection off the second line, and
    // the last toggle must have stopped it.
    EXPECT_EQ(booth.selectedRecordingID(), secondLine);
    EXPECT_FALSE(booth.audio().playingID().has_value());
}

// The hover help a cell of the table shows at its centre; empty when it shows none.
std::string hoverHelp(BlockTableView& view, int row, int column)
{
    const QRect cell = view.visualRect(view.blockModel().index(row, column));
    // Sending the help event directly stands in for resting the mouse there, so there is no hover
    // delay to wait out.
    QHelpEvent help(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view.viewport(), &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    // Qt hides a tooltip after a short delay. Without the wait the next call could find this one
    // still visible and report its text for a cell that shows none.
    waitFor([] { return !QToolTip::isVisible(); });
    return shown.toStdString();
}

// A status cut short by its column shows whole as the cell's hover help; one that fits shows none.
TEST(StatusCell, ACutStatusIsWholeInItsHoverHelp)
{
    ScriptBlock cut = block("a", "1", "One");
    cut.voiceStatus = "Нужно перезаписать";
    ScriptBlock fits = block("b", "2", "Two");
    fits.voiceStatus = "Озвучено";
    OpenProject project({cut, fits});
    BlockTableModel model(*project.booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(1200, 600);
    view.show();
    QApplication::processEvents();
    // The expected text goes through plainToolTip as well, so the comparison is with the tip's
    // full text and not the bare status.
    EXPECT_EQ(hoverHelp(view, 0, BlockTableModel::statusColumn),
        plainToolTip(QStringLiteral("Нужно перезаписать")).toStdString());
    EXPECT_EQ(hoverHelp(view, 1, BlockTableModel::statusColumn), "");
}

// So is a number too long for its column; one that fits shows none.
TEST(NumberCell, ACutNumberIsWholeInItsHoverHelp)
{
    // QToolTip renders text that looks like markup, so "<b>1</b>" checks that a number reaches the
    // tip as plain text. "1234" fits and "10000" does not, which puts the edge between four and
    // five digits.
    const struct {
        std::string number;
        bool cut;
    } cases[] = {{"10000", true}, {"101.2a-extra", true}, {"<b>1</b>", true}, {"12", false}, {"1234", false}};
    std::vector<ScriptBlock> blocks;
    for (const auto& c : cases) {
        blocks.push_back(block("id" + c.number, c.number, "Text"));
    }
    OpenProject project(blocks);
    BlockTableModel model(*project.booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(1200, 600);
    view.show();
    QApplication::processEvents();
    // The blocks were added in the order of the cases, so a row number is also the index of its
    // case.
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const std::string& number = cases[row].number;
        EXPECT_EQ(hoverHelp(view, row, BlockTableModel::numberColumn),
            cases[row].cut ? plainToolTip(QString::fromStdString(number)).toStdString() : "")
            << number;
    }
}

} // namespace
} // namespace qb::ui::test

namespace qb::ui::test {
namespace {

// A recording that starts on a line out of view scrolls the table the least that shows the line's strip: from below
// the view the strip comes to its bottom edge, from above to its top; a line in view scrolls nothing.
TEST(TableScroll, ARecordingStartShowsItsStripScrollingTheLeast)
{
    // Twelve lines make row 1 taller than the viewport, so at either end of the scroll range some
    // of its lines are out of view.
    std::vector<std::string> labels;
    for (int label = 1; label <= 12; ++label) {
        labels.push_back(std::to_string(label));
    }
    OpenProject project({block("a", "1", "Before."), marked("m", "2", labels), block("z", "3", "After.")});
    Booth& booth = *project.booth;
    BlockTableModel model(booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(1280, 800);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.rowHeights().complete(); }));
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    // Geometry of one line of the marked block, counted from 0, in viewport coordinates. It is
    // worked out on each call, since scrolling moves the cell and a recording changes its parts.
    const auto line = [&](int number) {
        const QRect cell = view.visualRect(model.index(1, BlockTableModel::audioColumn));
        return view.audioGeometry(view.audioState(1), cell).segments.at(static_cast<std::size_t>(number));
    };
    enum class Edge { none, bottom, top };
    const struct {
        const char* what;
        bool fromTheEnd;
        int line;
        Edge edge;
    } cases[] = {
        {"a line below the view", false, 11, Edge::bottom},
        {"a line in view", false, 1, Edge::none},
        {"a line above the view", true, 0, Edge::top},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bar->setValue(c.fromTheEnd ? bar->maximum() : 0);
        QApplication::processEvents();
        // Checks the case's own premise: the line is wholly in view exactly when no scrolling is
        // expected.
        ASSERT_EQ(view.viewport()->rect().contains(line(c.line).frame.toAlignedRect()), c.edge == Edge::none);
        const int before = bar->value();
        // Started through the booth and not by a click, so the table has to follow the booth's
        // change by itself.
        booth.record("m", booth.blockLines(1).lines[static_cast<std::size_t>(c.line)].id);
        ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }));
        QApplication::processEvents();
        // Rounded outwards to whole pixels, so a strip that ends on a fraction of a pixel must
        // still be shown completely.
        const QRect strip = line(c.line).strip.toAlignedRect();
        ASSERT_FALSE(strip.isEmpty());
        EXPECT_TRUE(view.viewport()->rect().contains(strip));
        switch (c.edge) {
        case Edge::bottom:
            // QRect's bottom is top + height - 1, so in a viewport 700 high the strip's last pixel
            // row must be 699.
            EXPECT_EQ(strip.bottom(), view.viewport()->rect().bottom());
            break;
        case Edge::top:
            EXPECT_EQ(strip.top(), 0);
            break;
        case Edge::none:
            EXPECT_EQ(bar->value(), before);
            break;
        }
        // The next case starts a recording of its own, so this one has to end first.
        booth.cancelRecording();
    }
}

} // namespace
} // namespace qb::ui::test
