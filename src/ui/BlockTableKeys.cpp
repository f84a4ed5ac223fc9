#include "ui/BlockTableKeys.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "controller/Booth.h"
#include "ui/BlockTableMenus.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
} // namespace

BlockTableKeys::BlockTableKeys(BlockTableView& table)
    : table_(table)
    , focus_(table)
{
}

void BlockTableKeys::keyPress(QKeyEvent& event, const std::function<void()>& tableKeys)
{
    // Qt's widgets make no menu of the keyboard's context-menu keys.
    const bool menuKey = (event.key() == Qt::Key_Menu && event.modifiers() == Qt::NoModifier)
        || (event.key() == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier);
    if (menuKey && table_.currentIndex().isValid()) {
        event.accept();
        openFocusedMenu(event.key() == Qt::Key_Menu ? MenuAsker::menuKey : MenuAsker::other);
        return;
    }
    if (focus_.onButton() && event.key() == Qt::Key_Space && event.modifiers() == Qt::NoModifier) {
        focus_.press();
        event.accept();
        return;
    }
    const int before = table_.currentIndex().row();
    tableKeys();
    if (table_.currentIndex().row() != before) {
        focus_.clear();
        keyboardCurrent_ = table_.currentIndex();
    }
}

void BlockTableKeys::menuEvent()
{
    if (table_.currentIndex().isValid()) {
        openFocusedMenu(MenuAsker::menuEvent);
    }
}

void BlockTableKeys::openFocusedMenu(MenuAsker asker)
{
    // The X11 platform hands the Menu key over twice, as a keyboard context-menu event and as the key, both at once
    // and the event first; the second is handled in the menu the first opened, or once it has closed.
    if (asker != MenuAsker::other && menuOpenedBy_ != MenuAsker::other && menuOpenedBy_ != asker) {
        menuOpenedBy_ = MenuAsker::other;
        return;
    }
    menuOpenedBy_ = asker;
    const QModelIndex text = table_.blockModel().index(table_.currentIndex().row(), Column::englishColumn);
    if (!focus_.onButton()) {
        table_.scrollTo(text);
    }
    const QPoint at = focus_.onButton() ? focus_.rect().center() : table_.visualRect(text).center();
    showCellMenu(table_, at, table_.viewport()->mapToGlobal(at));
    // The pair's other half, when it comes, is among the events already waiting, which are all handled first.
    QTimer::singleShot(0, &table_, [this] { menuOpenedBy_ = MenuAsker::other; });
}

void BlockTableKeys::focusIn(Qt::FocusReason reason)
{
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        keyboardCurrent_ = table_.currentIndex();
    }
    table_.viewport()->update(table_.rowRect(table_.currentIndex().row()));
    focus_.tableFocused(reason == Qt::BacktabFocusReason);
}

void BlockTableKeys::focusOut(Qt::FocusReason reason)
{
    if (reason != Qt::PopupFocusReason) {
        focus_.clear();
    }
    table_.viewport()->update(table_.rowRect(table_.currentIndex().row()));
}

void BlockTableKeys::mousePressed()
{
    if (keyboardCurrent_.isValid()) {
        table_.viewport()->update(table_.rowRect(keyboardCurrent_.row()));
        keyboardCurrent_ = QPersistentModelIndex();
    }
}

void BlockTableKeys::paintOutline(const QRect& exposed) const
{
    // An outline around the current row, solid on the selected row. A row that is not selected (the selected block
    // hidden by the search) is outlined only when the keys moved there, and dashed: it must not pass for the row that
    // "Record next line" records.
    const QModelIndex current = table_.currentIndex();
    const bool selected
        = current.isValid() && current.row() == table_.blockModel().rowOf(table_.booth().selectedBlockID());
    const bool byKeys = current.isValid() && keyboardCurrent_.isValid() && keyboardCurrent_.row() == current.row();
    const QRectF row = QRectF(table_.rowRect(current.row())).adjusted(1.5, 1.5, -1.5, -1.5);
    // A meter frame repaints inside the recording strip, which the outline does not reach: no painter is made for it.
    if (!table_.hasFocus() || focus_.onButton() || !(selected || byKeys) || theme::outlineMisses(row, 4, 2, exposed)) {
        return;
    }
    QPainter painter(table_.viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        theme::strokeRounded(painter, row, 4, theme::focusRing(), 2);
    } else {
        painter.setPen(QPen(theme::focusRing(), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(row.adjusted(1, 1, -1, -1), 4, 4);
    }
}

} // namespace qb::ui
