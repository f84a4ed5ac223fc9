#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <string>

#include "controller/BlockStatus.h"

namespace qb {
struct Strings;
}

namespace qb::ui {

class BlockTableView;

// Paints every cell of the block table; nothing in a row is a widget.
class BlockCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit BlockCellDelegate(BlockTableView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Whether a paint of the row's cells covers what lies under them: its background is opaque.
    bool coversCells(int row) const { return rowBackground(row).alpha() == 255; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The help over a cell: a status or number its cell cuts short, a painted button's that shows no title.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The status's whole title when its cell cuts it short; empty when it fits.
    static QString cutStatusTitle(const QRectF& cell, const BlockStatus& status, const Strings& s);
    // The whole block number when its cell cuts it short; empty when it fits.
    static QString cutNumber(const QRectF& cell, const std::string& number);

private:
    QColor rowBackground(int row) const;
    // The row's background blended a fifth of the way towards the highlight.
    QColor selectedBackground(const QColor& background) const;
    void paintText(QPainter& painter, const QRectF& rect, const QModelIndex& index, const QColor& background) const;
    void paintAudio(QPainter& painter, const QRectF& rect, int row) const;

    BlockTableView& view_;
};

} // namespace qb::ui
