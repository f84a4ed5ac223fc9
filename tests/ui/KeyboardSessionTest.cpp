#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/BoothWindow.h"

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

// The keyboard's context-menu keys open the menu a right click on the focused place opens: the split of a block is
// in its text's menu, which a keyboard reaches no other way.
TEST(KeyboardMenu, TheMenuKeysOpenTheMenuOfTheFocusedPlace)
{
    OpenProject project({block("a", "1", "Hello there. General Kenobi.", "Привет. Генерал.")}, {"a"});
    BoothWindow window(*project.booth, project.lineLimit);
    BlockTableView& table = window.view().table();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const Strings& en = AppLanguage(AppLanguage::en).strings();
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
        table.setFocus(Qt::OtherFocusReason);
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

} // namespace
} // namespace qb::ui::test
