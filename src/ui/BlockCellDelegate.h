#pragma once

#include <QStyledItemDelegate>

namespace qb::ui {

class BlockTableView;

// Paints every cell of the block table; nothing in a row is a widget.
class BlockCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit BlockCellDelegate(BlockTableView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    BlockTableView& view_;
};

} // namespace qb::ui
