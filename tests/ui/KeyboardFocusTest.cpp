#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "model/Json.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/BoothWindow.h"

namespace qb::ui::test {
namespace {

class KeyboardFocus : public ::testing::Test {
protected:
    OpenProject project {
        {block("a", "1", "Hello there. General Kenobi.", "Привет. Генерал."), block("b", "2", "Bye.")}, {"b"}};
    Booth& booth = *project.booth;
    BoothWindow window {booth, project.lineLimit};
    BlockTableView& table = window.view().table();
    BlockTableModel& model = window.view().tableModel();

    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { InterfaceLanguage::shared().setLanguage(AppLanguage::en); }

    // The text under the mouse takes the focus, as a click on it does on a desktop.
    void focusTextOf(int row)
    {
        const QPoint at = table.visualRect(model.index(row, BlockTableModel::englishColumn)).center();
        QMouseEvent move(
            QEvent::MouseMove, at, table.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table.viewport(), &move);
        QWidget* text = table.viewport()->childAt(at);
        ASSERT_NE(text, nullptr);
        text->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(window.focusWidget(), text);
    }
    std::string focusName() const
    {
        const QWidget* focus = window.focusWidget();
        return focus == nullptr ? "none" : focus->metaObject()->className();
    }
    bool focusOnTheSelectedRow() const
    {
        return window.focusWidget() == &table && table.currentIndex().row() == model.rowOf(booth.selectedBlockID());
    }
    // Where the keyboard focus is: the widget, and in the table the painted button that has it.
    std::string focusPlace() const
    {
        const QWidget* focus = QApplication::focusWidget();
        if (focus == &table && table.buttonFocus().onButton()) {
            return "table: " + table.buttonFocus().name().toStdString();
        }
        if (focus == nullptr) {
            return "none";
        }
        return focus->objectName().isEmpty() ? focus->metaObject()->className() : focus->objectName().toStdString();
    }
    void press(int key) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key)); }
};

// Tab goes once round the window, through the painted buttons of the selected row; Shift+Tab goes back the same way.
TEST_F(KeyboardFocus, ShiftTabRetracesTab)
{
    window.findChild<QLineEdit*>("search")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> forward {focusPlace()};
    do {
        press(Qt::Key_Tab);
        forward.push_back(focusPlace());
    } while (forward.back() != forward.front() && forward.size() < 40);
    ASSERT_EQ(forward.back(), forward.front());
    ASSERT_NE(std::find(forward.begin(), forward.end(), "table: Record this line"), forward.end());

    std::vector<std::string> backward {focusPlace()};
    while (backward.size() < forward.size()) {
        press(Qt::Key_Backtab);
        backward.push_back(focusPlace());
    }
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
}

// Space on a button of the bottom bar that then goes away leaves the focus where the next step is, not in the
// search field, where the next Space would filter the table.
TEST_F(KeyboardFocus, SpaceOnABottomBarButtonThatGoesAwayLeavesTheFocusOnTheNextStep)
{
    auto* search = window.findChild<QLineEdit*>("search");
    const auto bar = [&](const char* name) { return window.findChild<QPushButton*>(name); };
    const struct {
        const char* pressed;
        std::function<void()> arrange;
        const char* next;
    } cases[] = {
        {"recordNext", [] {}, "save"},
        {"save", [&] { makePending(booth, "a", true); }, "recordNext"},
        {"cancel", [&] { makePending(booth, "a", true); }, "recordNext"},
        // A Retry save that fails stays, and keeps the focus.
        {"save", [&] { makePending(booth, "a", false); }, "save"},
    };
    for (const auto& c : cases) {
        c.arrange();
        QApplication::processEvents();
        bar(c.pressed)->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focusPlace(), c.pressed);
        press(Qt::Key_Space);
        ASSERT_TRUE(waitFor([&] { return !booth.busy(); })) << c.pressed;
        QApplication::processEvents();
        EXPECT_EQ(focusPlace(), c.next) << c.pressed;
        if (focusPlace() == "blockTable") {
            EXPECT_TRUE(focusOnTheSelectedRow()) << c.pressed;
        }
        // The next Space presses what has the focus now, which may start a take of its own.
        press(Qt::Key_Space);
        EXPECT_EQ(search->text().toStdString(), "") << c.pressed;
        search->clear();
        ASSERT_TRUE(waitFor([&] { return !booth.busy(); })) << c.pressed;
        if (booth.pendingTake()) {
            booth.cancelRecording();
        }
    }
}

// Once a recording started from the keys runs, the focus is on the Save that took the pressed button's place: Space
// again saves the take, and a Tab goes on past that Save, never to a button that throws the take away.
TEST_F(KeyboardFocus, AKeyboardStartPutsTheFocusOnTheSaveInThePressedButtonsPlace)
{
    const struct {
        const char* pressed;
        const char* block;
        const char* save;
    } cases[] = {
        {"recordNext", "a", "save"},
        {"table: Record this line", "a", "table: Save"},
        {"table: New take", "b", "table: Save"},
    };
    for (const auto& c : cases) {
        for (const int next : {Qt::Key_Space, Qt::Key_Tab}) {
            SCOPED_TRACE(std::string(c.pressed) + (next == Qt::Key_Space ? ", Space" : ", Tab"));
            booth.selectBlock(c.block);
            QApplication::processEvents();
            if (std::string(c.pressed) == "recordNext") {
                window.findChild<QPushButton*>("recordNext")->setFocus(Qt::TabFocusReason);
            } else {
                table.setFocus(Qt::TabFocusReason);
                for (int tabs = 0; tabs < 5 && focusPlace() != c.pressed; ++tabs) {
                    press(Qt::Key_Tab);
                }
            }
            ASSERT_EQ(focusPlace(), c.pressed);
            const std::size_t takes = booth.takes().size();
            press(Qt::Key_Space);
            ASSERT_TRUE(waitFor([&] { return booth.audio().recording() && !booth.busy(); }));
            QApplication::processEvents();
            EXPECT_EQ(focusPlace(), c.save);
            press(next);
            if (next == Qt::Key_Space) {
                EXPECT_FALSE(booth.pendingTake().has_value());
                ASSERT_EQ(booth.takes().size(), takes + 1);
                booth.deleteTake(booth.takes().back().id);
            } else {
                EXPECT_NE(focusPlace(), "cancel");
                EXPECT_NE(focusPlace(), "table: Cancel");
                booth.cancelRecording();
            }
        }
    }
}

// The strip's Save and Cancel pressed from the keys hand them to the button that records the line again, as the bottom
// bar's hand them to Record next line, rather than to the row, where Tab starts over at its first button.
TEST_F(KeyboardFocus, TheStripHandsTheKeysToTheButtonThatRecordsItsLineAgain)
{
    const struct {
        const char* block;
        const char* pressed;
        const char* ending;
        const char* next;
    } cases[] = {
        {"a", "table: Record this line", "table: Cancel", "table: Record this line"},
        {"b", "table: New take", "table: Cancel", "table: New take"},
        {"a", "table: Record this line", "table: Save", "table: New take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.block) + ", " + c.ending);
        booth.selectBlock(c.block);
        table.setFocus(Qt::TabFocusReason);
        for (int tabs = 0; tabs < 5 && focusPlace() != c.pressed; ++tabs) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(focusPlace(), c.pressed);
        press(Qt::Key_Space);
        ASSERT_TRUE(waitFor([&] { return booth.audio().recording() && !booth.busy(); }));
        if (focusPlace() != c.ending) {
            press(Qt::Key_Backtab);
        }
        ASSERT_EQ(focusPlace(), c.ending);
        press(Qt::Key_Space);
        ASSERT_FALSE(booth.pendingTake().has_value());
        EXPECT_EQ(focusPlace(), c.next);
    }
}

// A click on a row's script text selects the row and leaves the focus on the table, every time, whichever row was
// selected before; a drag over the text still selects it, and the selection can be copied.
TEST_F(KeyboardFocus, AClickOnScriptTextSelectsTheRowAndLeavesTheFocusOnTheTable)
{
    // Through the window, as a desktop delivers it: to the widget under the mouse.
    QWindow* screen = window.windowHandle();
    const auto textOf = [&](int row) {
        const QPoint inCell
            = table.visualRect(model.index(row, BlockTableModel::englishColumn)).topLeft() + QPoint(20, 12);
        return table.viewport()->mapTo(&window, inCell);
    };
    for (int round = 0; round < 8; ++round) {
        const int row = round % 4 < 2 ? 1 : 0; // each row clicked twice in a row, then the other
        QTest::mouseMove(screen, textOf(row));
        QTest::mouseClick(screen, Qt::LeftButton, {}, textOf(row));
        QApplication::processEvents();
        EXPECT_EQ(booth.selectedBlockID(), model.block(row).id) << "round " << round;
        EXPECT_TRUE(focusOnTheSelectedRow()) << "round " << round << ": " << focusName();
    }

    QTest::mouseMove(screen, textOf(0));
    QTest::mousePress(screen, Qt::LeftButton, {}, textOf(0));
    QTest::mouseMove(screen, textOf(0) + QPoint(60, 0));
    QTest::mouseRelease(screen, Qt::LeftButton, {}, textOf(0) + QPoint(60, 0));
    QApplication::processEvents();
    auto* text = qobject_cast<QLabel*>(QApplication::focusWidget());
    ASSERT_NE(text, nullptr) << focusName();
    EXPECT_FALSE(text->selectedText().isEmpty());
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text->selectedText());
}

// Between the bottom bar and the painted buttons a screen reader hears the button, not the table: Shift+Tab from
// "Record next line" ends on the row's last button, and Tab from it goes straight to "Record next line".
TEST_F(KeyboardFocus, AScreenReaderHearsNoTableBetweenTheBarAndAPaintedButton)
{
    const Strings& s = AppLanguage(AppLanguage::en).strings();
    ScreenReader reader;
    booth.selectBlock("b");
    QApplication::processEvents();
    window.findChild<QPushButton*>("recordNext")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    reader.spoken.clear();
    press(Qt::Key_Backtab);
    QApplication::processEvents();
    ASSERT_EQ(focusPlace(), "table: New take");
    ASSERT_FALSE(reader.spoken.empty());
    EXPECT_EQ(reader.spoken.back(), "button New take (" + std::string(s.audioFilesA11y.view()) + ")");

    reader.spoken.clear();
    press(Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(focusPlace(), "recordNext");
    EXPECT_EQ(reader.spoken, std::vector<std::string> {"button " + std::string(s.recordNextLine.view())});
}

// The window opens on the first step, "Record next line"; without it (no project open), on the script: never in the
// header's first field, where a Space filters the table.
TEST_F(KeyboardFocus, TheWindowOpensOnRecordNextLineElseOnTheScript)
{
    EXPECT_EQ(focusPlace(), "recordNext");

    BoothHarness harness;
    const std::unique_ptr<Booth> empty = harness.makeBooth();
    BoothWindow other(*empty, project.lineLimit);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(QApplication::focusWidget(), &other.view().table()) << focusName();
}

// A repaint of part of the selected row draws its outline again where that part reaches it: across the edge, along
// the side, inside (where a meter frame repaints, and no outline is drawn).
TEST_F(KeyboardFocus, TheOutlineStaysWhenPartOfItsRowIsRepainted)
{
    table.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focusOnTheSelectedRow());
    const auto screenIsWhole = [&] {
        const QImage screen
            = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return screen == window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QApplication::processEvents();
    ASSERT_TRUE(screenIsWhole());
    const QRect row = table.rowRect(model.rowOf(booth.selectedBlockID()));
    for (const QRect& part : {QRect(row.left() + 40, row.top(), 60, 5), QRect(row.left() + 2, row.top() + 12, 3, 8),
             QRect(row.right() - 10, row.bottom() - 10, 20, 20), row.adjusted(20, 8, -20, -8)}) {
        table.viewport()->repaint(part);
        EXPECT_TRUE(screenIsWhole()) << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
    }
}

// The text under the mouse goes away when its rows are replaced; a Space typed next must not land in the search.
TEST_F(KeyboardFocus, StaysOnTheTableWhenTheRowsAreReplaced)
{
    const std::filesystem::path script = project.harness.folder / "Episode.json";
    writeBytes(script, json::writeScript(std::vector<ScriptBlock> {block("x", "1", "One."), block("y", "2", "Two.")}));
    const ProjectStore other = project.harness.makeProject({block("p", "1", "Other.")}, {}, "Other");
    const struct {
        const char* action;
        std::function<void()> run;
    } cases[] = {
        {"split",
            [&] {
                booth.splitIntoSentences(booth.blocks()[0].id);
                ASSERT_EQ(booth.blockLines(0).lines.size(), 2u);
            }},
        {"delete", [&] { booth.deleteTake(booth.takes()[0].id); }},
        {"language", [&] { InterfaceLanguage::shared().setLanguage(AppLanguage::ru); }},
        {"open",
            [&] {
                project.harness.panels->folderAnswer = other.root();
                booth.openProject();
                ASSERT_TRUE(project.harness.panels->close());
            }},
        {"import",
            [&] {
                project.harness.panels->scriptAnswer = script;
                booth.importScenario();
                ASSERT_TRUE(project.harness.panels->close());
                ASSERT_TRUE(waitFor([&] { return !booth.busy(); }));
            }},
    };
    for (const auto& c : cases) {
        focusTextOf(0);
        c.run();
        QApplication::processEvents();
        EXPECT_TRUE(focusOnTheSelectedRow()) << c.action << ": " << focusName();
    }
}

// A Tab pressed while a recording started from the keys is starting lands where it lands once the recording runs, and
// a screen reader hears the same on the way: never a painted button that the recording's strip is about to replace.
TEST(KeyboardStart, ATabWhileTheRecordingStartsLandsWhereItDoesOnceItRuns)
{
    // Two takes, none the best: the line is recorded again, and its takes menu, which the lock leaves to the keys,
    // gives way to the strip.
    OpenProject project({block("a", "1", "Hello there.")}, {"a", "a"});
    Booth& booth = *project.booth;
    BoothWindow window(booth, project.lineLimit);
    BlockTableView& table = window.view().table();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ScreenReader reader;
    const auto place = [&] {
        const QWidget* focus = QApplication::focusWidget();
        if (focus == &table && table.buttonFocus().onButton()) {
            return "table: " + table.buttonFocus().name().toStdString();
        }
        return focus == nullptr ? std::string("none") : focus->objectName().toStdString();
    };
    const struct {
        const char* pressed;
        std::function<void()> focus;
    } cases[] = {
        {"Record next line", [&] { window.findChild<QPushButton*>("recordNext")->setFocus(Qt::TabFocusReason); }},
        {"New take",
            [&] {
                table.setFocus(Qt::TabFocusReason);
                for (int tabs = 0; tabs < 3; ++tabs) {
                    QTest::keyClick(&table, Qt::Key_Tab);
                }
                ASSERT_EQ(place(), "table: New take");
            }},
    };
    for (const auto& c : cases) {
        std::vector<std::string> landed;
        std::vector<std::vector<std::string>> heard;
        for (const bool tabAtOnce : {false, true}) {
            SCOPED_TRACE(std::string(c.pressed) + (tabAtOnce ? ", Tab at once" : ", Tab once it runs"));
            ASSERT_NO_FATAL_FAILURE(c.focus());
            QApplication::processEvents();
            reader.forget();
            // The start goes on once the key's handling has returned.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            if (tabAtOnce) {
                ASSERT_TRUE(booth.busy() && !booth.recording());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            ASSERT_TRUE(waitFor([&] { return booth.recording() && !booth.busy(); }));
            if (!tabAtOnce) {
                QApplication::processEvents();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QApplication::processEvents();
            landed.push_back(place());
            heard.push_back(reader.spoken);
            booth.cancelRecording();
            ASSERT_TRUE(waitFor([&] { return !booth.busy() && !booth.pendingTake(); }));
        }
        EXPECT_EQ(landed[1], landed[0]) << c.pressed;
        EXPECT_EQ(heard[1], heard[0]) << c.pressed;
    }
}

double luminance(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Whether the focus can be seen: drawn, a line of points all around `area` differs from what was there without the
// focus with the contrast asked of controls (3:1).
bool standsOut(const QImage& without, const QImage& with, const QRect& area)
{
    int seen = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            seen += contrast(without.pixelColor(x, y), with.pixelColor(x, y)) >= 3 ? 1 : 0;
        }
    }
    return seen >= area.width() + area.height();
}

TEST_F(KeyboardFocus, CanBeSeenOnTheTableOnItsButtonsAndOnTheImportButton)
{
    auto* search = window.findChild<QLineEdit*>("search");
    auto* import = window.findChild<QPushButton*>("importScript");
    const auto shot = [&](QWidget* focus, bool tabIntoTheRow) {
        focus->setFocus(Qt::TabFocusReason);
        if (tabIntoTheRow) {
            QTest::keyClick(&table, Qt::Key_Tab);
        }
        QApplication::processEvents();
        return window.grab().toImage();
    };
    const QImage none = shot(search, false);
    const QImage onTable = shot(&table, false);
    const QImage onButton = shot(&table, true);
    ASSERT_GE(table.buttonFocus().button().first, 0);
    const QRect button = table.buttonFocus().rect().adjusted(-4, -4, 4, 4);
    const QImage onImport = shot(import, false);

    const QRect row = table.visualRect(model.index(model.rowOf(booth.selectedBlockID()), 0));
    const QRect rowInWindow(
        table.viewport()->mapTo(&window, QPoint(0, row.top())), QSize(table.viewport()->width(), row.height()));
    EXPECT_TRUE(standsOut(none, onTable, rowInWindow)) << "the table";
    EXPECT_TRUE(standsOut(none, onButton, QRect(table.viewport()->mapTo(&window, button.topLeft()), button.size())))
        << "a painted button";
    EXPECT_TRUE(standsOut(none, onImport, QRect(import->mapTo(&window, QPoint()), import->size()))) << "Import Script";
}

// The focus is seen from the moment a window opens with the keys on a control, not only after a Tab: the style draws
// a control's focus only in a window where the keys have moved it.
TEST_F(KeyboardFocus, IsSeenFromTheStart)
{
    const auto drawnAsFocused = [](QWidget& widget) {
        QStyleOption option;
        option.initFrom(&widget);
        return option.state.testFlag(QStyle::State_HasFocus)
            && option.state.testFlag(QStyle::State_KeyboardFocusChange);
    };
    auto* recordNext = window.findChild<QPushButton*>("recordNext");
    ASSERT_EQ(QApplication::focusWidget(), recordNext);
    EXPECT_TRUE(drawnAsFocused(*recordNext));
    const QImage atStart = window.grab().toImage();
    window.findChild<QLineEdit*>("search")->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // The style's ring on a plain button is faint, but drawn: a line of points all around the button changes.
    const QImage after = window.grab().toImage();
    const QRect button(recordNext->mapTo(&window, QPoint()), recordNext->size());
    int changed = 0;
    for (int y = button.top(); y <= button.bottom(); ++y) {
        for (int x = button.left(); x <= button.right(); ++x) {
            changed += after.pixel(x, y) != atStart.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GE(changed, button.width() + button.height());

    // The settings window opened from the keys.
    recordNext->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(recordNext, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([] { return settingsWindow() != nullptr && settingsWindow()->isActiveWindow(); }));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), settingsWindow());
    EXPECT_TRUE(drawnAsFocused(*QApplication::focusWidget()))
        << QApplication::focusWidget()->objectName().toStdString();
    settingsWindow()->close();
}

// With the search hiding the selected block, the table's focus outline never makes another row pass for the one
// "Record next line" records: after a click on the row's take button and its menu it shows none; when the keys bring
// the focus to the row it shows, dashed, not as the selected row's whole ring.
TEST_F(KeyboardFocus, NoRowPassesForTheHiddenSelectedBlock)
{
    auto* search = window.findChild<QLineEdit*>("search");
    search->setText("Bye");
    QApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 1);
    const QRect cell = table.visualRect(model.index(0, BlockTableModel::audioColumn));
    const QPoint take = partRect(table.audioGeometry(table.audioState(0), cell).segments.at(0), AudioPart::takeButton)
                            .center()
                            .toPoint();
    const QRect row(table.viewport()->mapTo(&window, QPoint(0, table.rowViewportPosition(0))),
        QSize(table.viewport()->width(), table.rowHeight(0)));
    const auto shot = [&](QWidget* focus, Qt::FocusReason reason) {
        focus->setFocus(reason);
        QApplication::processEvents();
        return window.grab().toImage();
    };

    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, take);
    answerWhenShown<QMenu>([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
        [](QMenu& menu) { menu.close(); }, std::chrono::milliseconds(10));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, take, table.viewport()->mapToGlobal(take));
    QApplication::sendEvent(table.viewport(), &rightClick);
    QApplication::processEvents();
    ASSERT_TRUE(activeAfterMenus(window));
    ASSERT_EQ(QApplication::focusWidget(), &table);
    const QImage afterTheMenu = window.grab().toImage();
    const QImage unfocused = shot(search, Qt::MouseFocusReason);
    EXPECT_FALSE(standsOut(unfocused, afterTheMenu, row)) << "a click and a menu";
    EXPECT_EQ(booth.selectedBlockID(), "a");

    // Along the outline's top edge, a dashed line leaves gaps.
    const QImage byKeys = shot(&table, Qt::TabFocusReason);
    int drawn = 0;
    const int y = row.top() + 2;
    for (int x = row.left() + 10; x < row.right() - 10; ++x) {
        drawn += contrast(unfocused.pixelColor(x, y), byKeys.pixelColor(x, y)) >= 3 ? 1 : 0;
    }
    const double share = static_cast<double>(drawn) / (row.width() - 20);
    EXPECT_GT(share, 0.3) << "the keys' place is shown";
    EXPECT_LT(share, 0.8) << "and not as the selected row's ring";
    EXPECT_EQ(booth.selectedBlockID(), "a");
}

} // namespace
} // namespace qb::ui::test
