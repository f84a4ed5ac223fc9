#include "ui/BlockTableEditor.h"

#include <QLabel>
#include <QMouseEvent>

#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/TextCells.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
} // namespace

BlockTableEditor::BlockTableEditor(BlockTableView& table, TextCellMetrics& metrics)
    : table_(table)
    , metrics_(metrics)
{
}

void BlockTableEditor::follow(const QPoint& point)
{
    const QModelIndex index = table_.indexAt(point);
    if (index == index_) {
        return;
    }
    // A selection being made stays until it is copied or cleared by a click elsewhere.
    if (editor_ != nullptr && (editor_->hasSelectedText() || editor_->isAncestorOf(table_.focusWidget()))) {
        return;
    }
    close();
    const int column = index.column();
    if (!index.isValid()
        || (column != Column::englishColumn && column != Column::russianColumn && column != Column::videoRussianColumn
            && column != Column::videoEnglishColumn)) {
        return;
    }
    const TextCell cell = table_.blockModel().textCell(index.row(), column);
    index_ = index;
    editor_ = new TextCellEditor(cell, metrics_, table_.visualRect(index), table_.viewport());
    for (QLabel* label : editor_->labels()) {
        label->installEventFilter(this);
    }
    editor_->show();
    table_.viewport()->update(table_.visualRect(index));
}

void BlockTableEditor::close()
{
    if (editor_ != nullptr) {
        // The text took the focus for its selection; hidden with it, the focus would move on to the next widget
        // of the window (the search field), where the next key typed would filter the table.
        const QWidget* focus = table_.window()->focusWidget();
        if (focus != nullptr && editor_->isAncestorOf(focus)) {
            table_.setFocus(Qt::OtherFocusReason);
        }
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (index_.isValid()) {
        const QModelIndex index = index_;
        index_ = QPersistentModelIndex();
        table_.viewport()->update(table_.visualRect(index));
    }
}

bool BlockTableEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Pressing on the text also selects its row, as a press anywhere else in the row does.
    if (event->type() == QEvent::MouseButtonPress && editor_ != nullptr && index_.isValid()
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched->parent() == editor_) {
        table_.selectRow(index_.row());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qb::ui
