// The table's text editor: opened over the script text under the mouse so its text can be selected and copied,
// closed when the rows under it move or change.
#include "ui/BlockTableView.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
} // namespace

void BlockTableView::connectEditorClosing()
{
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BlockTableView::closeTextEditor);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &BlockTableView::closeTextEditor);
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, &BlockTableView::closeTextEditor);
    connect(&model_, &BlockTableModel::rowsChanged, this, &BlockTableView::closeTextEditor);
    // The rows may move (other heights) or look otherwise under it; the keys go back to the table.
    connect(&booth(), &Booth::takesChanged, this, &BlockTableView::closeTextEditor);
    connect(&InterfaceLanguage::shared(), &InterfaceLanguage::languageChanged, this, &BlockTableView::closeTextEditor);
}

void BlockTableView::updateTextEditor(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    if (index == textEditorIndex_) {
        return;
    }
    // A selection being made stays until it is copied or cleared by a click elsewhere.
    if (textEditor_ != nullptr && (textEditor_->hasSelectedText() || textEditor_->isAncestorOf(focusWidget()))) {
        return;
    }
    closeTextEditor();
    const int column = index.column();
    if (!index.isValid()
        || (column != Column::englishColumn && column != Column::russianColumn && column != Column::videoRussianColumn
            && column != Column::videoEnglishColumn)) {
        return;
    }
    const TextCell cell = textCell(index.row(), column);
    textEditorIndex_ = index;
    textEditor_ = new TextCellEditor(cell, textMetrics_, visualRect(index), viewport());
    for (QLabel* label : textEditor_->labels()) {
        label->installEventFilter(this);
    }
    textEditor_->show();
    viewport()->update(visualRect(index));
}

void BlockTableView::closeTextEditor()
{
    if (textEditor_ != nullptr) {
        // The text took the focus for its selection; hidden with it, the focus would move on to the next widget
        // of the window (the search field), where the next key typed would filter the table.
        const QWidget* focus = window()->focusWidget();
        if (focus != nullptr && textEditor_->isAncestorOf(focus)) {
            setFocus(Qt::OtherFocusReason);
        }
        textEditor_->hide();
        textEditor_->deleteLater();
        textEditor_ = nullptr;
    }
    if (textEditorIndex_.isValid()) {
        const QModelIndex index = textEditorIndex_;
        textEditorIndex_ = QPersistentModelIndex();
        viewport()->update(visualRect(index));
    }
}

bool BlockTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            headerPressed_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            headerPressed_ = false;
        }
        return QTableView::eventFilter(watched, event);
    }
    // Pressing on the text also selects its row, as a press anywhere else in the row does.
    if (event->type() == QEvent::MouseButtonPress && textEditor_ != nullptr && textEditorIndex_.isValid()
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const int row = textEditorIndex_.row();
        if (watched->parent() == textEditor_) {
            selectRow(row);
        }
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace qb::ui
