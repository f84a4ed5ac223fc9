/*
 * Paints the block table's cells and supplies their hover help. Painting fills the row's
 * background first and then goes by column; texts, layouts, pointer state and keyboard focus are
 * asked from the view each time. Audio buttons are painted, not widgets, so their hover, press,
 * focus ring and help all depend on hits made of a line index and a part. Help for cut text
 * measures with the same fonts and rectangles as painting, and the two must stay together.
 */
#include "ui/BlockCellDelegate.h"

#include <QHelpEvent>
#include <QPainter>
#include <QThread>
#include <QToolTip>

#include <cmath>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "ui/AudioCellPaint.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/QtText.h"
#include "ui/StatusText.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;

// Made at first use and then kept, so painting and measuring share one font and no paint call has
// to build it again.
const QFont& numberFont()
{
    static const QFont font = theme::font(theme::body);
    return font;
}

// Used for painting and for deciding whether the number was cut. An inset changed only in one of
// them would make the hover help wrong.
QRectF numberRect(const QRectF& rect)
{
    return rect.adjusted(TextCellMetrics::padding + 2, TextCellMetrics::padding + TextCellMetrics::insetY - 1,
        -TextCellMetrics::padding, 0);
}

void paintNumber(QPainter& painter, const QRectF& rect, const std::string& number)
{
    painter.setFont(numberFont());
    painter.setPen(theme::secondary());
    const QRectF area = numberRect(rect);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop,
        QFontMetricsF(numberFont()).elidedText(QString::fromStdString(number), Qt::ElideRight, area.width()));
}

const QFont& statusFont()
{
    static const QFont font = theme::font(theme::caption, QFont::Medium);
    return font;
}

// Where the status's title goes in its cell: after the dot, on the first line.
QRectF statusTitleRect(const QRectF& rect, const QFontMetricsF& metrics)
{
    const double top = rect.top() + TextCellMetrics::padding + TextCellMetrics::insetY;
    // Rounded up to whole units so the line is not shorter than the font needs: a spacing of 14.3
    // gives 15.
    const double lineHeight = std::ceil(metrics.lineSpacing());
    // The 14 is the room for the dot: it is 7 wide and starts 14 before the title, which leaves 7
    // clear between them.
    const double left = rect.left() + TextCellMetrics::padding + 2 + 14;
    return {left, top, rect.right() - TextCellMetrics::padding - left, lineHeight};
}

// A dot in the status's colour, then its title.
void paintStatus(QPainter& painter, const QRectF& rect, const BlockStatus& status, const Strings& s)
{
    const QColor colour = colourOf(statusColour(status));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(statusFont());
    const QRectF title = statusTitleRect(rect, metrics);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Centres the dot on the title's line: with a height of 15 it starts (15 - 7) / 2 = 4 below
    // the top.
    painter.drawEllipse(QRectF(title.left() - 14, title.top() + (title.height() - 7) / 2, 7, 7));
    painter.setPen(colour);
    painter.setFont(statusFont());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(statusTitle(status, s), Qt::ElideRight, title.width()));
    painter.restore();
}

// The ring around the painted button that has the keyboard focus.
void paintFocusRing(QPainter& painter, const QRectF& button)
{
    // A part the line does not show has an empty rectangle. Without this test the widening below
    // would turn it into a stray ring of 5 by 5.
    if (button.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Grows the button by 2.5 on each side so the ring runs around it, not over it: 80 by 24
    // becomes 85 by 29.
    theme::strokeRounded(painter, button.adjusted(-2.5, -2.5, 2.5, 2.5), 7, theme::focusRing(), 2);
    painter.restore();
}
} // namespace

// Elides the title exactly as painting does and compares the result with the whole. An empty
// string means that it fits and needs no help; otherwise the full title comes back.
QString BlockCellDelegate::cutStatusTitle(const QRectF& cell, const BlockStatus& status, const Strings& s)
{
    const QString title = statusTitle(status, s);
    const QFontMetricsF metrics(statusFont());
    const double width = statusTitleRect(cell, metrics).width();
    return metrics.elidedText(title, Qt::ElideRight, width) == title ? QString() : title;
}

QString BlockCellDelegate::cutNumber(const QRectF& cell, const std::string& number)
{
    const QString whole = QString::fromStdString(number);
    // The same test as for the status title, with the number's own font and rectangle.
    return QFontMetricsF(numberFont()).elidedText(whole, Qt::ElideRight, numberRect(cell).width()) == whole ? QString()
                                                                                                            : whole;
}

// The view is also the QObject parent, so it deletes the delegate along with itself, and the
// delegate can work through a plain reference to it.
BlockCellDelegate::BlockCellDelegate(BlockTableView& view)
    : QStyledItemDelegate(&view)
    , view_(view)
{
}

QSize BlockCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height belongs to the row and is the same for each of its columns; the width is simply
    // the one offered.
    return {option.rect.width(), view_.rowHeights().heightFor(index.row())};
}

void BlockCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Painting reads the view and its model directly, so it has to run on the thread this delegate
    // belongs to. The check is active only in builds with assertions.
    Q_ASSERT(QThread::currentThread() == thread());
    const int row = index.row();
    const QColor background = rowBackground(row);
    // Must come first, as it covers the whole cell and the column's content is painted on top.
    painter->fillRect(
        option.rect, (option.state & QStyle::State_Selected) ? selectedBackground(background) : background);
    switch (index.column()) {
    case Column::numberColumn:
        paintNumber(*painter, option.rect, view_.blockModel().block(row).number);
        break;
    case Column::englishColumn:
    case Column::russianColumn:
    case Column::videoRussianColumn:
    case Column::videoEnglishColumn:
        paintText(*painter, option.rect, index, background);
        break;
    case Column::statusColumn:
        paintStatus(*painter, option.rect, view_.blockModel().status(row), InterfaceLanguage::shared().s());
        break;
    case Column::audioColumn:
        paintAudio(*painter, option.rect, row);
        break;
    default:
        break;
    }
}

bool BlockCellDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Only tooltips are handled here; other help requests keep Qt's standard behaviour.
    if (event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const auto [row, hit] = view_.audioHitAt(event->pos());
    const Strings& s = InterfaceLanguage::shared().s();
    const BlockTableModel& model = view_.blockModel();
    QString cut;
    if (index.isValid() && index.column() == Column::statusColumn) {
        cut = cutStatusTitle(option.rect, model.status(index.row()), s);
    } else if (index.isValid() && index.column() == Column::numberColumn) {
        cut = cutNumber(option.rect, model.block(index.row()).number);
    }
    // Cut text is tried first, then the audio buttons that need explaining. Passing the cell's
    // rectangle lets Qt hide the help once the pointer leaves the cell.
    if (!cut.isEmpty()) {
        QToolTip::showText(event->globalPos(), plainToolTip(cut), view_.viewport(), option.rect);
    } else if (hit.part == AudioPart::stripCancel) {
        QToolTip::showText(event->globalPos(), plainToolTip(qs(s.stopDeleteHelp.view())), view_.viewport());
    } else if (hit.part == AudioPart::newTake) {
        // The icon alone stands for its title.
        QToolTip::showText(event->globalPos(), plainToolTip(qs(s.newTake.view())), view_.viewport());
    } else {
        // Nothing to say here, so help still open from a neighbouring cell or button is taken
        // away.
        QToolTip::hideText();
    }
    // True reports the event as handled even when nothing was shown, so no other tooltip takes its
    // place.
    return true;
}

QColor BlockCellDelegate::rowBackground(int row) const
{
    // Rows count from 0, so the first row gets the base colour and the second the alternate one.
    return view_.palette().color(row % 2 == 0 ? QPalette::Base : QPalette::AlternateBase);
}

QColor BlockCellDelegate::selectedBackground(const QColor& background) const
{
    const QColor highlight = view_.palette().color(QPalette::Highlight);
    // Mixes four parts of the row's own colour with one part of the highlight, so alternate rows
    // still differ when selected. A channel of 1.0 under a highlight of 0.5 becomes 0.8 + 0.1 =
    // 0.9.
    return QColor::fromRgbF(background.redF() * 0.8f + highlight.redF() * 0.2f,
        background.greenF() * 0.8f + highlight.greenF() * 0.2f, background.blueF() * 0.8f + highlight.blueF() * 0.2f);
}

void BlockCellDelegate::paintText(
    QPainter& painter, const QRectF& rect, const QModelIndex& index, const QColor& background) const
{
    const TextCell cell = view_.blockModel().textCell(index.row(), index.column());
    // The flag is false only for the cell the text editor is on at the moment, and true for the
    // others.
    paintTextCell(painter, rect, cell, view_.textMetrics(), view_.textEditor().index() != index, background);
}

void BlockCellDelegate::paintAudio(QPainter& painter, const QRectF& rect, int row) const
{
    // State and geometry come as a pair from one call, which keeps their line indexes matched for
    // painting and for the focus ring.
    const auto& [state, geometry] = view_.audioCell(row, rect);
    const AudioHit none;
    const BlockTableView::Pointer& pointer = view_.pointer();
    // The view tracks one hovered and one pressed row for the whole table. Other rows get the
    // default hit, whose segment -1 equals no painted button, since lines count from 0.
    paintAudioCell(painter, geometry, state, InterfaceLanguage::shared().s(), view_.audioMetrics(), view_.stripValues(),
        pointer.hoveredRow == row ? pointer.hovered : none, pointer.pressedRow == row ? pointer.pressed : none,
        view_.exposedRect());
    const auto [focusRow, focusHit] = view_.buttonFocus().button();
    // The focused line's index is checked against this geometry before it is used, because the row
    // may have fewer lines than the focus expects. The ring is painted after the cell so that it
    // lies on top.
    if (focusRow == row && focusHit.segment >= 0 && focusHit.segment < static_cast<int>(geometry.segments.size())) {
        paintFocusRing(painter, partRect(geometry.segments[static_cast<std::size_t>(focusHit.segment)], focusHit.part));
    }
}

} // namespace qb::ui
