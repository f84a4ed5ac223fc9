#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtGui/qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/BoothWindow.h"
#include "ui/PaintedButtonAccessible.h"
#include "ui/QtText.h"

namespace qb::ui::test {
namespace {

// The titles of the next menu that opens, which is then closed.
void readNextMenu(std::vector<std::string>& titles)
{
    titles.clear();
    answerWhenShown<QMenu>([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
        [&titles](QMenu& menu) {
            for (const QAction* action : menu.actions()) {
                if (!action->isSeparator()) {
                    titles.push_back(action->text().toStdString());
                }
            }
            menu.close();
        },
        std::chrono::milliseconds(10));
}

// The keys on the table itself, none of its painted buttons, in the active window.
void focusTable(QWidget& window, BlockTableView& table)
{
    ASSERT_TRUE(activeAfterMenus(window));
    table.clearFocus();
    table.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(table.hasFocus());
    ASSERT_FALSE(table.buttonFocus().onButton());
}

// A window over one block of two sentences with a take, shown and active.
class KeyboardMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    OpenProject project {{block("a", "1", "Hello there. General Kenobi.", "Привет. Генерал.")}, {"a"}};
    BoothWindow window {*project.booth, project.lineLimit};
    BlockTableView& table = window.view().table();
    const Strings& en = AppLanguage(AppLanguage::en).strings();
};

// The keyboard's context-menu keys open the menu a right click on the focused place opens: the split of a block is
// in its text's menu, which a keyboard reaches no other way.
TEST_F(KeyboardMenu, TheMenuKeysOpenTheMenuOfTheFocusedPlace)
{
    const struct {
        const char* what;
        int tabs; // into the row's painted buttons
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string expected;
    } cases[] = {
        {"Menu on the row", 0, Qt::Key_Menu, Qt::NoModifier, std::string(en.splitIntoSentences.view())},
        {"Shift+F10 on the row", 0, Qt::Key_F10, Qt::ShiftModifier, std::string(en.splitIntoSentences.view())},
        {"Menu on the take's button", 1, Qt::Key_Menu, Qt::NoModifier, std::string(en.markBest.view())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(focusTable(window, table));
        for (int tab = 0; tab < c.tabs; ++tab) {
            QTest::keyClick(&table, Qt::Key_Tab);
        }
        ASSERT_EQ(table.buttonFocus().onButton(), c.tabs > 0);
        std::vector<std::string> titles;
        readNextMenu(titles);
        QTest::keyClick(&table, c.key, c.modifiers);
        ASSERT_TRUE(waitFor([&] { return !titles.empty(); }));
        EXPECT_NE(std::find(titles.begin(), titles.end(), c.expected), titles.end());
    }
}

// The titles of each menu that opens while it lives, in order; each is closed once it shows.
class MenusOpened final : public QObject {
public:
    MenusOpened() { QApplication::instance()->installEventFilter(this); }
    ~MenusOpened() override { QApplication::instance()->removeEventFilter(this); }
    MenusOpened(const MenusOpened&) = delete;
    MenusOpened& operator=(const MenusOpened&) = delete;

    std::vector<std::vector<std::string>> titles;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* menu = qobject_cast<QMenu*>(watched); menu != nullptr && event->type() == QEvent::Show) {
            std::vector<std::string>& opened = titles.emplace_back();
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    opened.push_back(action->text().toStdString());
                }
            }
            QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
        }
        return false;
    }
};

// One press of the Menu key as the X11 platform hands it over: a keyboard context-menu event of its own, for the
// focus widget, and the key itself, both waiting in the window system's queue, then handled. `eventFirst` is the
// platform's order; the other one is tried too.
void pressMenuKey(QWindow& window, bool eventFirst)
{
    const QPoint global = window.mapToGlobal(QPoint(5, 5));
    const auto menuEvent
        = [&] { QWindowSystemInterface::handleContextMenuEvent(&window, false, QPoint(5, 5), global, Qt::NoModifier); };
    const auto key = [&] {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            &window, QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    };
    if (eventFirst) {
        menuEvent();
        key();
    } else {
        key();
        menuEvent();
    }
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        &window, QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    QWindowSystemInterface::flushWindowSystemEvents();
}

// One press of the Menu key opens one menu, the focused place's, whichever column is current: the X11 platform
// sends a keyboard context-menu event of its own with the key, aimed at the current cell.
TEST_F(KeyboardMenu, OnePressOfTheMenuKeyOpensOneMenuOfTheFocusedPlace)
{
    const std::vector<std::string> textMenu {
        std::string(en.copyText.view()), std::string(en.splitIntoSentences.view())};
    const std::vector<std::string> takeMenu {std::string(en.markBest.view()), std::string(en.deleteEntry.view())};
    const struct {
        const char* what;
        int column;
        bool onTakeButton;
        const std::vector<std::string>& expected;
    } cases[] = {
        {"number current", BlockTableModel::numberColumn, false, textMenu},
        {"English current", BlockTableModel::englishColumn, false, textMenu},
        {"Russian current", BlockTableModel::russianColumn, false, textMenu},
        {"status current", BlockTableModel::statusColumn, false, textMenu},
        {"audio current", BlockTableModel::audioColumn, false, textMenu},
        {"take's button, English current", BlockTableModel::englishColumn, true, takeMenu},
        {"take's button, audio current", BlockTableModel::audioColumn, true, takeMenu},
    };
    for (const auto& c : cases) {
        for (const bool eventFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (eventFirst ? ", event first" : ", key first"));
            ASSERT_NO_FATAL_FAILURE(focusTable(window, table));
            table.selectionModel()->setCurrentIndex(
                table.blockModel().index(0, c.column), QItemSelectionModel::NoUpdate);
            if (c.onTakeButton) {
                QTest::keyClick(&table, Qt::Key_Tab);
            }
            ASSERT_EQ(table.buttonFocus().onButton(), c.onTakeButton);
            MenusOpened opened;
            pressMenuKey(*window.windowHandle(), eventFirst);
            ASSERT_EQ(opened.titles.size(), 1u);
            EXPECT_EQ(opened.titles.front(), c.expected);
        }
    }
}

// A whole session from the keys alone, in each language, heard through a screen reader: every step is where the
// focus is after the one before, or one Tab or Shift+Tab away, and wherever the focus is, it can be seen and a person
// would understand its name.
class KeyboardSession : public ::testing::TestWithParam<AppLanguage::Value> {
protected:
    OpenProject project {{marked("a", "1", {"Anna", "Boris", "Clara"}), block("b", "2", "Bye.", "Пока.")}};
    // Chosen as the settings window chooses it, into the settings the harness holds.
    const AppLanguage language = [](AppLanguage chosen) {
        InterfaceLanguage::shared().setLanguage(chosen);
        return chosen;
    }(AppLanguage(GetParam()));
    const Strings& s = language.strings();
    Booth& booth = *project.booth;
    ScriptedPanels& panels = *project.harness.panels;
    ScreenReader reader;
    BoothWindow window {booth, project.lineLimit};
    BlockTableView& table = window.view().table();
    QObject& paintedButton = *table.findChild<FocusedPaintedButton*>();

    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { InterfaceLanguage::shared().setLanguage(AppLanguage::en); }

    // Where the keys are: a widget by its name, or in the table the painted button, its kind and its line.
    std::string focusPlace() const
    {
        const QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) {
            return "none";
        }
        if (focus == &table && table.buttonFocus().onButton()) {
            const auto [row, hit] = table.buttonFocus().button();
            return "table " + partName(hit.part) + " "
                + table.audioState(row).segments.at(static_cast<std::size_t>(hit.segment)).segment.label;
        }
        return focus->objectName().isEmpty() ? focus->metaObject()->className() : focus->objectName().toStdString();
    }

    static std::string partName(AudioPart part)
    {
        switch (part) {
        case AudioPart::takeButton:
            return "take";
        case AudioPart::takesMenu:
            return "takesMenu";
        case AudioPart::newTake:
            return "newTake";
        case AudioPart::recordLine:
            return "record";
        case AudioPart::stripCancel:
            return "cancel";
        case AudioPart::stripSave:
            return "save";
        case AudioPart::segment:
        case AudioPart::none:
            break;
        }
        return "none";
    }
    // Not empty, not a bare number, not a class's name, not only what the object is.
    static bool understandable(const QString& name, const QObject& object)
    {
        const QString trimmed = name.trimmed();
        return !trimmed.isEmpty() && !QRegularExpression(QStringLiteral("^\\d+$")).match(trimmed).hasMatch()
            && !QRegularExpression(QStringLiteral("^Q[A-Z]\\w+$|::")).match(trimmed).hasMatch()
            && trimmed != QLatin1String(object.metaObject()->className())
            && trimmed.compare(QLatin1String("table"), Qt::CaseInsensitive) != 0;
    }

    // The focus is on `place`: it can be seen, and the reader last heard of the focus on it, under a name a person
    // would understand.
    void expectFocusOn(const std::string& place)
    {
        QApplication::processEvents(); // what is told once the event that moved the focus is handled
        ASSERT_EQ(focusPlace(), place);
        QWidget& focus = *QApplication::focusWidget();
        EXPECT_TRUE(focus.isVisible() && focus.window()->isActiveWindow()) << place;
        EXPECT_TRUE(focus.window()->rect().contains(QRect(focus.mapTo(focus.window(), QPoint()), focus.size())))
            << place;
        // A scroll area is all covered by its viewport and bars.
        EXPECT_FALSE((&focus == &table ? *table.viewport() : focus).visibleRegion().isEmpty()) << place;
        const bool onButton = &focus == &table && table.buttonFocus().onButton();
        if (onButton) {
            EXPECT_TRUE(table.viewport()->rect().contains(table.buttonFocus().rect())) << place;
        } else if (&focus == &table) {
            EXPECT_TRUE(table.viewport()->rect().intersects(table.rowRect(table.currentIndex().row()))) << place;
        }
        ASSERT_FALSE(reader.heard.empty()) << place;
        const ScreenReader::Heard& heard = reader.heard.back();
        EXPECT_EQ(heard.object, onButton ? &paintedButton : &focus) << place << ": heard " << reader.spoken.back();
        EXPECT_TRUE(understandable(heard.name, focus)) << place << ": heard " << reader.spoken.back();
        if (onButton) {
            EXPECT_EQ(heard.name, table.buttonFocus().name()) << place;
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
    }
    // The session's next step is one Tab or Shift+Tab away.
    void reach(Qt::Key move, const std::string& place)
    {
        press(move);
        expectFocusOn(place);
    }
    // Presses the keys in the menus that open, a key a turn of the event loop, each in the menu open then. A menu
    // takes Tab and Shift+Tab for its Down and Up and Enter for choosing an entry or opening its sub-menu, so the
    // session's keys are all it needs.
    void pressInMenus(std::vector<Qt::Key> keys)
    {
        auto* turn = new QTimer(&window);
        turn->setInterval(10);
        QObject::connect(turn, &QTimer::timeout, [turn, keys = std::move(keys), next = std::size_t {0}]() mutable {
            if (QWidget* menu = QApplication::activePopupWidget(); menu != nullptr && next < keys.size()) {
                QTest::keyClick(menu, keys[next++]);
            }
            if (next == keys.size()) {
                turn->deleteLater();
            }
        });
        turn->start();
    }
    bool heardInMenu(std::string_view entry) const
    {
        return std::any_of(reader.heard.begin(), reader.heard.end(), [&](const ScreenReader::Heard& heard) {
            return heard.role == QAccessible::MenuItem && heard.name == qs(entry);
        });
    }
    // Speaks into the fake microphone while the take records.
    void speak() { project.harness.device->feed(std::vector<std::int32_t>(4800, 1 << 20)); }
    bool recording(const char* line)
    {
        if (!waitFor([&] { return booth.recording() && !booth.busy(); })) {
            return false;
        }
        speak();
        return booth.selectedRecordingID() == std::string("voice:") + line;
    }
    bool finished()
    {
        return waitFor([&] { return !booth.busy() && !booth.pendingTake(); });
    }
};

TEST_P(KeyboardSession, EachStepIsUnderTheFocusOrOneTabAway)
{
    const auto search = [&] { return window.findChild<QLineEdit*>("search")->text(); };
    const auto takesOf = [&](const char* line) { return booth.takes(std::string("voice:") + line).size(); };

    // The window opens on the first step: Record next line records the first line, Space saves it.
    expectFocusOn("recordNext");
    press(Qt::Key_Space);
    ASSERT_TRUE(recording("Anna"));
    expectFocusOn("save");
    press(Qt::Key_Space);
    ASSERT_TRUE(finished());
    EXPECT_EQ(takesOf("Anna"), 1u);
    expectFocusOn("recordNext");

    // A search, and Escape clears it.
    reach(Qt::Key_Tab, "search");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Boris"));
    EXPECT_EQ(table.blockModel().rowCount(), 1);
    press(Qt::Key_Escape);
    EXPECT_EQ(search(), QString());
    EXPECT_EQ(table.blockModel().rowCount(), 2);
    expectFocusOn("search");

    // The next line, cancelled.
    reach(Qt::Key_Backtab, "recordNext");
    press(Qt::Key_Space);
    ASSERT_TRUE(recording("Boris"));
    expectFocusOn("save");
    reach(Qt::Key_Backtab, "cancel");
    press(Qt::Key_Space);
    ASSERT_TRUE(finished());
    EXPECT_EQ(takesOf("Boris"), 0u);
    expectFocusOn("recordNext");

    // The last line's own Record this line and its strip's Save, then a second take with New take.
    reach(Qt::Key_Backtab, "table record Clara");
    press(Qt::Key_Space);
    ASSERT_TRUE(recording("Clara"));
    expectFocusOn("table save Clara");
    press(Qt::Key_Space);
    ASSERT_TRUE(finished());
    EXPECT_EQ(takesOf("Clara"), 1u);
    expectFocusOn("table newTake Clara");
    press(Qt::Key_Space);
    ASSERT_TRUE(recording("Clara"));
    expectFocusOn("table save Clara");
    press(Qt::Key_Space);
    ASSERT_TRUE(finished());
    ASSERT_EQ(takesOf("Clara"), 2u);
    expectFocusOn("table newTake Clara");

    // The takes menu chooses the second take; the cell's menu from the Menu key deletes the first.
    reach(Qt::Key_Backtab, "table takesMenu Clara");
    const Uuid first = booth.takes("voice:Clara").at(0).id;
    const Uuid second = booth.takes("voice:Clara").at(1).id;
    pressInMenus({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return});
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return booth.message() == s.bestTakeSelected.view(); }));
    EXPECT_EQ(booth.selectedTake("voice:Clara")->id, second);
    EXPECT_TRUE(heardInMenu(s.chooseTakeN(2)));
    expectFocusOn("table takesMenu Clara");
    // A sub-menu opened from the keys starts on its first entry.
    pressInMenus({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return});
    press(Qt::Key_Menu);
    ASSERT_TRUE(waitFor([&] { return takesOf("Clara") == 1; }));
    EXPECT_EQ(booth.takes("voice:Clara").at(0).id, second);
    EXPECT_NE(booth.takes("voice:Clara").at(0).id, first);
    EXPECT_TRUE(heardInMenu(s.deleteEntry.view()));
    expectFocusOn("blockTable");

    // The split, from the text's menu, asks first; the question's answer splits the block.
    pressInMenus({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return});
    press(Qt::Key_Menu);
    EXPECT_TRUE(heardInMenu(s.splitIntoSentences.view()));
    ASSERT_TRUE(panels.waiting());
    EXPECT_EQ(panels.warnings.back().buttons.at(0), s.splitAlertConfirm.view());
    panels.askAnswer = true;
    ASSERT_TRUE(panels.close());
    EXPECT_EQ(booth.message(), s.blockSplit("1", 3));
    expectFocusOn("blockTable");

    // The settings, and back.
    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([] { return settingsWindow() != nullptr && settingsWindow()->isActiveWindow(); }));
    expectFocusOn("languagePicker");
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return window.isActiveWindow(); }));
    expectFocusOn("blockTable");
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardSession, ::testing::Values(AppLanguage::en, AppLanguage::ru),
    [](const ::testing::TestParamInfo<AppLanguage::Value>& info) {
        return std::string(AppLanguage(info.param).rawValue());
    });

} // namespace
} // namespace qb::ui::test
