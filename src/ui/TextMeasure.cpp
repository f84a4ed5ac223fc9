#include "ui/TextMeasure.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

#include "platform/Text.h"

namespace qb::ui {

QStringList paragraphsOf(const QString& text)
{
    QStringList paragraphs;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text::isNewline(text[i].unicode())) {
            paragraphs.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    paragraphs.append(text.mid(start));
    return paragraphs;
}

TextMeasure::TextMeasure(const QFont& font)
    : font_(font)
    , metrics_(font)
    , space_(metrics_.horizontalAdvance(QLatin1Char(' ')))
    , lineHeight_(std::ceil(metrics_.lineSpacing()))
{
}

MeasuredText TextMeasure::measure(const QString& text)
{
    MeasuredText measured;
    for (const QString& paragraph : paragraphsOf(text)) {
        std::vector<float> advances;
        for (const QStringView word : QStringView(paragraph).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = word.toString();
            auto found = words_.constFind(key);
            if (found == words_.constEnd()) {
                found = words_.insert(key, static_cast<float>(metrics_.horizontalAdvance(key)));
            }
            advances.push_back(*found);
        }
        measured.paragraphs.push_back(std::move(advances));
    }
    return measured;
}

int TextMeasure::lineCount(const MeasuredText& text, double width, std::optional<int> maxLines) const
{
    const int limit = maxLines && *maxLines > 0 ? *maxLines : 0;
    const double usable = std::max(width, 1.0);
    int lines = 0;
    for (const std::vector<float>& paragraph : text.paragraphs) {
        int n = 1;
        double x = -1;
        for (const float advance : paragraph) {
            if (x < 0) {
                // A word wider than the line is broken anywhere, as the painter does.
                const int pieces = std::max(1, static_cast<int>(std::ceil(advance / usable)));
                n += pieces - 1;
                x = advance - (pieces - 1) * usable;
            } else if (x + space_ + advance <= usable) {
                x += space_ + advance;
            } else {
                const int pieces = std::max(1, static_cast<int>(std::ceil(advance / usable)));
                n += pieces;
                x = advance - (pieces - 1) * usable;
            }
        }
        lines += n;
        if (limit > 0 && lines >= limit) {
            return limit;
        }
    }
    return std::max(lines, 1);
}

std::vector<QString> wrapLines(const QString& text, const QFont& font, double width, std::optional<int> maxLines)
{
    const int limit = maxLines && *maxLines > 0 ? *maxLines : 0;
    const QFontMetricsF metrics(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    std::vector<QString> shown;
    const QStringList paragraphs = paragraphsOf(text);
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<QTextLine> lines;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(width);
            lines.push_back(line);
        }
        layout.endLayout();
        if (lines.empty()) {
            shown.emplace_back();
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QTextLine& line = lines[i];
            const bool last = limit > 0 && static_cast<int>(shown.size()) + 1 == limit;
            const bool more = i + 1 < lines.size() || p + 1 < paragraphs.size();
            if (last && more) {
                QString rest = paragraph.mid(line.textStart());
                if (i + 1 == lines.size()) {
                    rest += QStringLiteral(" …");
                }
                shown.push_back(metrics.elidedText(rest, Qt::ElideRight, width));
                return shown;
            }
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // The blank a line was broken at belongs to neither line on screen.
            if (i + 1 < lines.size() && piece.endsWith(QLatin1Char(' '))) {
                piece.chop(1);
            }
            shown.push_back(piece);
        }
    }
    return shown;
}

int drawWrappedText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
    std::optional<int> maxLines, double lineHeight)
{
    const std::vector<QString> lines = wrapLines(text, font, rect.width(), maxLines);
    const double ascent = QFontMetricsF(font).ascent();
    painter.setFont(font);
    double y = rect.top();
    for (const QString& line : lines) {
        painter.drawText(QPointF(rect.left(), y + ascent), line);
        y += lineHeight;
    }
    return static_cast<int>(lines.size());
}

} // namespace qb::ui
