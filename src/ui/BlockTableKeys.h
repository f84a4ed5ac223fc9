#pragma once

#include <QPersistentModelIndex>
#include <QRect>

#include <functional>

#include "ui/BlockTableFocus.h"

class QKeyEvent;

namespace qb::ui {

class BlockTableView;

// What the keys do in the block table: Tab and Space among its painted buttons, the keyboard's context-menu keys, and
// the focus coming to the table and leaving it, with the row the keys made current, whose outline shows where they
// are.
class BlockTableKeys final {
public:
    explicit BlockTableKeys(BlockTableView& table);
    BlockTableKeys(const BlockTableKeys&) = delete;
    BlockTableKeys& operator=(const BlockTableKeys&) = delete;

    BlockTableFocus& buttonFocus() { return focus_; }
    const BlockTableFocus& buttonFocus() const { return focus_; }

    // A key pressed with the focus on the table. The context-menu keys and Space on a painted button are taken here;
    // any other key goes to `tableKeys`, the table's own handling, and a move to another row takes the focus off the
    // painted buttons.
    void keyPress(QKeyEvent& event, const std::function<void()>& tableKeys);
    // A keyboard context-menu event, which the X11 platform makes of the Menu key beside sending the key itself.
    void menuEvent();
    void focusIn(Qt::FocusReason reason);
    void focusOut(Qt::FocusReason reason);
    // The mouse now points where the work goes on: the keys' place is no longer shown.
    void mousePressed();
    // The keyboard focus on the table itself, not on one of its buttons, where the paint under way reaches it.
    void paintOutline(const QRect& exposed) const;

private:
    // What asked for the menu of the focused place: the Menu key or the platform's event made of it, which come as a
    // pair; `other` for one that comes alone.
    enum class MenuAsker { other, menuKey, menuEvent };

    // Opens the menu a right click on the focused place opens: the focused painted button's, else the current row's
    // English text's. One press of the Menu key opens one menu: the second of its pair opens none.
    void openFocusedMenu(MenuAsker asker);

    BlockTableView& table_;
    BlockTableFocus focus_;
    // The current row, when a key put it there: a row that is not selected has the focus outline only then.
    QPersistentModelIndex keyboardCurrent_;
    // Which of the Menu key's pair opened the menu open now or just closed, while the other may still come.
    MenuAsker menuOpenedBy_ = MenuAsker::other;
};

} // namespace qb::ui
