/*
 * Checks that showContextMenu turns a list of actions into a menu, runs only the triggered enabled
 * one, and opens no popup for an empty list. The tests expect results as soon as showContextMenu
 * returns, so the reply to the menu must be scheduled with answerMenu beforehand and runs from a
 * timer while the menu is up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "ui/ContextMenu.h"

namespace qb::ui {
namespace {

// Answers the menu that is about to open: checks it, then chooses the entry with the title (or closes it).
void answerMenu(std::function<void(QMenu&)> answer)
{
    // The answer is captured by value because answerMenu returns before the timer fires.
    QTimer::singleShot(50, [answer] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            ADD_FAILURE() << "no menu open";
            return;
        }
        answer(*menu);
        menu->close();
    });
    // Whatever happens above, no menu outlives the test.
    QTimer::singleShot(3000, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
}

TEST(ContextMenu, AChosenEntryRunsOnceAfterTheMenuHasClosed)
{
    // Starts as true so that a handler that never runs fails the last check too.
    bool menuOpenWhenRun = true;
    int copies = 0;
    int splits = 0;
    ContextMenuAction copy;
    copy.title = "Copy & paste";
    copy.systemImage = "doc.on.doc";
    copy.handler = [&] {
        ++copies;
        menuOpenWhenRun = QApplication::activePopupWidget() != nullptr;
    };
    ContextMenuAction split;
    split.title = "Split";
    split.enabled = false;
    split.handler = [&] { ++splits; };
    std::vector<QString> titles;
    std::vector<bool> enabled;
    answerMenu([&](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            titles.push_back(action->text());
            enabled.push_back(action->isEnabled());
        }
        menu.actions().at(1)->trigger(); // disabled: nothing happens
        menu.actions().at(0)->trigger();
    });
    showContextMenu({copy, split}, QPoint(100, 100));
    // Qt reads a single & in an action's text as a mnemonic marker, so a literal one must be
    // doubled.
    EXPECT_EQ(titles, (std::vector<QString> {"Copy && paste", "Split"}));
    EXPECT_EQ(enabled, (std::vector<bool> {true, false}));
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(splits, 0);
    EXPECT_FALSE(menuOpenWhenRun);
}

TEST(ContextMenu, AnEmptyListShowsNothing)
{
    showContextMenu({}, QPoint(100, 100));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
} // namespace qb::ui
