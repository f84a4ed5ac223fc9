#include "ui/TextCells.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

#include "localization/AppLanguage.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
const QString emDash = QStringLiteral("—");

std::vector<VoiceSegment> segmentsOf(const QString& value, const ScriptBlock& block)
{
    return VoiceSegment::parse(value.toStdString(), block.id, block.number);
}
} // namespace

TextCellMetrics::TextCellMetrics()
    : primary(theme::font(theme::cellText, QFont::Medium))
    , regular(theme::font(theme::cellText))
{
}

std::vector<QString> shownPieces(const TextCell& cell)
{
    if (cell.block != nullptr && cell.block->hasVoiceMarkers()) {
        std::vector<QString> pieces;
        for (const VoiceSegment& segment : segmentsOf(cell.value, *cell.block)) {
            pieces.push_back(QString::fromStdString(segment.text));
        }
        return pieces;
    }
    return {cell.value.isEmpty() ? emDash : cell.value};
}

double TextCellMetrics::height(const TextCell& cell, double width)
{
    TextMeasure& measure = measureFor(cell.primary);
    const double textWidth = width - 2 * padding - 2 * insetX;
    const std::vector<QString> pieces = shownPieces(cell);
    double height = 2 * padding + 2 * insetY;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            height += 2 * segmentSpacing + 1;
        }
        height += measure.lineCount(measure.measure(pieces[i]), textWidth, cell.visibleLines) * measure.lineHeight();
    }
    return height;
}

void paintTextCell(QPainter& painter, const QRectF& rect, const TextCell& cell, TextCellMetrics& metrics)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The cell is as tall as its text; the row may be taller for another column.
    const double height = std::min(rect.height(), metrics.height(cell, rect.width()));
    const QRectF frame(rect.left() + TextCellMetrics::padding, rect.top() + TextCellMetrics::padding,
        rect.width() - 2 * TextCellMetrics::padding, height - 2 * TextCellMetrics::padding);
    if (cell.needsRecording) {
        theme::fillRounded(painter, frame, 6, theme::withAlpha(theme::red(), 0.13));
    }
    TextMeasure& measure = metrics.measureFor(cell.primary);
    const QRectF content = frame.adjusted(
        TextCellMetrics::insetX, TextCellMetrics::insetY, -TextCellMetrics::insetX, -TextCellMetrics::insetY);
    const bool marked = cell.block != nullptr && cell.block->hasVoiceMarkers();
    const std::vector<QString> pieces = shownPieces(cell);
    double y = content.top();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            y += TextCellMetrics::segmentSpacing;
            painter.setPen(QPen(theme::withAlpha(theme::primary(), 0.12), 1));
            painter.drawLine(QPointF(content.left(), y + 0.5), QPointF(content.right(), y + 0.5));
            y += 1 + TextCellMetrics::segmentSpacing;
        }
        const bool dash = !marked && cell.value.isEmpty();
        painter.setPen(dash ? theme::tertiary() : theme::primary());
        const QRectF area(content.left(), y, content.width(), content.bottom() - y);
        const int lines
            = drawWrappedText(painter, area, pieces[i], measure.font(), cell.visibleLines, measure.lineHeight());
        y += lines * measure.lineHeight();
    }
    painter.restore();
}

QString plainTextForCopy(const QString& value, const ScriptBlock& block)
{
    QStringList texts;
    for (const VoiceSegment& segment : segmentsOf(value, block)) {
        texts.append(QString::fromStdString(segment.text));
    }
    return texts.join(QLatin1Char('\n'));
}

std::vector<ContextMenuAction> textCellMenu(
    const QString& value, const ScriptBlock& block, bool splitDisabled, std::function<void()> onSplit)
{
    const Strings& s = currentStrings();
    ContextMenuAction copy;
    copy.title = QString::fromUtf8(s.copyText.view());
    copy.systemImage = QStringLiteral("doc.on.doc");
    copy.handler = [text = plainTextForCopy(value, block)] { QGuiApplication::clipboard()->setText(text); };
    ContextMenuAction split;
    split.title = QString::fromUtf8(s.splitIntoSentences.view());
    split.systemImage = QStringLiteral("scissors");
    split.enabled = !splitDisabled;
    split.handler = std::move(onSplit);
    return {copy, split};
}

} // namespace qb::ui
