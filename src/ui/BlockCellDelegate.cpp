#include "ui/BlockCellDelegate.h"

#include <QPainter>
#include <QThread>

#include <cmath>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/StatusText.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
} // namespace

BlockCellDelegate::BlockCellDelegate(BlockTableView& view)
    : QStyledItemDelegate(&view)
    , view_(view)
{
}

QSize BlockCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), view_.rowHeightFor(index.row())};
}

void BlockCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_ASSERT(QThread::currentThread() == thread());
    const BlockTableModel& model = view_.blockModel();
    const int row = index.row();
    const QRectF rect = option.rect;
    const QPalette& palette = view_.palette();
    const QColor rowBackground = palette.color(row % 2 == 0 ? QPalette::Base : QPalette::AlternateBase);
    QColor background = rowBackground;
    if (option.state & QStyle::State_Selected) {
        const QColor highlight = palette.color(QPalette::Highlight);
        background = QColor::fromRgbF(background.redF() * 0.8f + highlight.redF() * 0.2f,
            background.greenF() * 0.8f + highlight.greenF() * 0.2f,
            background.blueF() * 0.8f + highlight.blueF() * 0.2f);
    }
    painter->fillRect(option.rect, background);

    const Strings& s = InterfaceLanguage::shared().s();
    switch (index.column()) {
    case Column::numberColumn: {
        painter->setFont(theme::font(theme::body));
        painter->setPen(theme::secondary());
        const QRectF area = rect.adjusted(TextCellMetrics::padding + 2,
            TextCellMetrics::padding + TextCellMetrics::insetY - 1, -TextCellMetrics::padding, 0);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop,
            QFontMetricsF(painter->font())
                .elidedText(QString::fromStdString(model.block(row).number), Qt::ElideRight, area.width()));
        break;
    }
    case Column::englishColumn:
    case Column::russianColumn:
    case Column::videoRussianColumn:
    case Column::videoEnglishColumn: {
        const ScriptBlock& block = model.block(row);
        TextCell cell = view_.textCell(row, index.column());
        cell.block
            = index.column() == Column::englishColumn || index.column() == Column::russianColumn ? &block : nullptr;
        paintTextCell(*painter, rect, cell, view_.textMetrics(), view_.textEditorIndex() != index, rowBackground);
        break;
    }
    case Column::statusColumn: {
        const BlockStatus status = model.status(row);
        const QColor colour = colourOf(statusColour(status));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QFont font = theme::font(theme::caption, QFont::Medium);
        const QFontMetricsF metrics(font);
        const double top = rect.top() + TextCellMetrics::padding + TextCellMetrics::insetY;
        const double lineHeight = std::ceil(metrics.lineSpacing());
        const double left = rect.left() + TextCellMetrics::padding + 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawEllipse(QRectF(left, top + (lineHeight - 7) / 2, 7, 7));
        painter->setPen(colour);
        painter->setFont(font);
        const QRectF title(left + 14, top, rect.right() - TextCellMetrics::padding - left - 14, lineHeight);
        painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(statusTitle(status, s), Qt::ElideRight, title.width()));
        painter->restore();
        break;
    }
    case Column::audioColumn: {
        const AudioCellState state = view_.audioState(row);
        const AudioCellGeometry geometry = view_.audioGeometry(state, rect);
        const AudioHit none;
        paintAudioCell(*painter, geometry, state, s, view_.audioMetrics(), view_.stripValues(),
            view_.hoveredRow() == row ? view_.hovered() : none, view_.pressedRow() == row ? view_.pressed() : none);
        const auto [focusRow, focusHit] = view_.focusedButton();
        if (focusRow == row && focusHit.segment >= 0 && focusHit.segment < static_cast<int>(geometry.segments.size())) {
            const QRectF button
                = partRect(geometry.segments[static_cast<std::size_t>(focusHit.segment)], focusHit.part);
            if (!button.isEmpty()) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                theme::strokeRounded(*painter, button.adjusted(-2, -2, 2, 2), 7, theme::accent(), 2);
                painter->restore();
            }
        }
        break;
    }
    default:
        break;
    }
}

} // namespace qb::ui
