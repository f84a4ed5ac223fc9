#include "ui/TextCells.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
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
    std::vector<MeasuredText> pieces;
    for (const QString& piece : shownPieces(cell)) {
        pieces.push_back(measure.measure(piece));
    }
    return height(pieces, cell.primary, cell.visibleLines, width);
}

double TextCellMetrics::height(
    const std::vector<MeasuredText>& pieces, bool isPrimary, std::optional<int> visibleLines, double width)
{
    const TextMeasure& measure = measureFor(isPrimary);
    const double textWidth = width - 2 * padding - 2 * insetX;
    double height = 2 * padding + 2 * insetY;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            height += 2 * segmentSpacing + 1;
        }
        height += measure.lineCount(pieces[i], textWidth, visibleLines) * measure.lineHeight();
    }
    return height;
}

void paintTextCell(QPainter& painter, const QRectF& rect, const TextCell& cell, TextCellMetrics& metrics, bool withText,
    const QColor& rowBackground)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The cell is as tall as its text; the row may be taller for another column.
    const double height = std::min(rect.height(), metrics.height(cell, rect.width()));
    const QRectF frame(rect.left() + TextCellMetrics::padding, rect.top() + TextCellMetrics::padding,
        rect.width() - 2 * TextCellMetrics::padding, height - 2 * TextCellMetrics::padding);
    if (cell.needsRecording) {
        const QColor tint = theme::withAlpha(theme::red(), 0.13);
        theme::fillRounded(painter, frame, 6, rowBackground.isValid() ? theme::over(rowBackground, tint) : tint);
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
        if (withText) {
            const int lines
                = drawWrappedText(painter, area, pieces[i], measure.font(), cell.visibleLines, measure.lineHeight());
            y += lines * measure.lineHeight();
        } else {
            y += static_cast<double>(wrapLines(pieces[i], measure.font(), area.width(), cell.visibleLines).size())
                * measure.lineHeight();
        }
    }
    painter.restore();
}

TextCellEditor::TextCellEditor(const TextCell& cell, TextCellMetrics& metrics, const QRect& rect, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(rect);
    TextMeasure& measure = metrics.measureFor(cell.primary);
    const double left = TextCellMetrics::padding + TextCellMetrics::insetX;
    const double width = rect.width() - 2 * left;
    const bool marked = cell.block != nullptr && cell.block->hasVoiceMarkers();
    double y = TextCellMetrics::padding + TextCellMetrics::insetY;
    const std::vector<QString> pieces = shownPieces(cell);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            y += 2 * TextCellMetrics::segmentSpacing + 1;
        }
        const std::vector<QString> lines = wrapLines(pieces[i], measure.font(), width, cell.visibleLines);
        QStringList text;
        for (const QString& line : lines) {
            text.append(line);
        }
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(text.join(QLatin1Char('\n')));
        label->setFont(measure.font());
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The cell's own menu, not the label's, answers a right click.
        label->setContextMenuPolicy(Qt::NoContextMenu);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setMargin(0);
        label->setIndent(0);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, !marked && cell.value.isEmpty() ? theme::tertiary() : theme::primary());
        label->setPalette(palette);
        const double height = static_cast<double>(lines.size()) * measure.lineHeight();
        label->setGeometry(QRectF(left, y, width + 2, height + 1).toAlignedRect());
        labels_.push_back(label);
        y += height;
    }
}

bool TextCellEditor::hasSelectedText() const
{
    return std::any_of(labels_.begin(), labels_.end(), [](const QLabel* label) { return label->hasSelectedText(); });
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
