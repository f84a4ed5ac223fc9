#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

namespace qb::ui {

class BlockTableView;
class TextCellEditor;
class TextCellMetrics;

// The block table's text editor: opened over the script or video text under the mouse so its text can be selected
// and copied, closed when the rows under it move or change.
class BlockTableEditor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BlockTableEditor)

public:
    BlockTableEditor(BlockTableView& table, TextCellMetrics& metrics);

    // The text cell under the editor, whose text the cell's painting leaves to it; invalid when none is open.
    QModelIndex index() const { return index_; }
    // The mouse moved to a point of the viewport with no button held: the editor follows it to the text there.
    void follow(const QPoint& point);
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BlockTableView& table_;
    TextCellMetrics& metrics_;
    QPointer<TextCellEditor> editor_;
    QPersistentModelIndex index_;
};

} // namespace qb::ui
