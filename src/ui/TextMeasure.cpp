#include "ui/TextMeasure.h"

#include <QPainter>
#include <QTextBoundaryFinder>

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

namespace {
// Fills lines greedily with a paragraph's segments: a segment goes on the line when it fits without the blanks that
// end it; one wider than a whole line is cut between graphemes, as much on each line as fits. `cuts` is moved past
// the paragraph's cuts. `onBreak(segment, cut)` hears each line after the first begin: at the segment's start for
// cut 0, else at its cut-th place. Answers the paragraph's lines.
template <typename OnBreak>
int layParagraph(
    const std::vector<MeasuredText::Segment>& segments, const float*& cuts, double width, OnBreak&& onBreak)
{
    int lines = 1;
    double x = 0;
    bool empty = true;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const MeasuredText::Segment& segment = segments[i];
        if (!empty && x + segment.advance > width) {
            onBreak(i, 0u);
            ++lines;
            x = 0;
            empty = true;
        }
        // The segment's graphemes 0..n, the advance up to each place k between them being at(k).
        const std::uint32_t n = segment.cuts + 1;
        const auto at = [&](std::uint32_t k) {
            return k == 0 ? 0.0 : k == n ? static_cast<double>(segment.advance) : static_cast<double>(cuts[k - 1]);
        };
        std::uint32_t from = 0;
        while (from + 1 < n && at(n) - at(from) > width) {
            std::uint32_t to = from + 1;
            while (to + 1 < n && at(to + 1) - at(from) <= width) {
                ++to;
            }
            onBreak(i, to);
            ++lines;
            from = to;
        }
        x += at(n) - at(from) + segment.blanks;
        empty = false;
        cuts += segment.cuts;
    }
    return lines;
}
} // namespace

const TextMeasure::Word& TextMeasure::word(const QString& text)
{
    auto found = words_.constFind(text);
    if (found != words_.constEnd()) {
        return *found;
    }
    Word word;
    word.advance = static_cast<float>(metrics_.horizontalAdvance(text));
    if (word.advance > cutWidth) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < text.size(); at = graphemes.toNextBoundary()) {
            word.cuts.push_back(static_cast<float>(metrics_.horizontalAdvance(text.left(at))));
            word.cutAt.push_back(at);
        }
    }
    return *words_.insert(text, std::move(word));
}

void TextMeasure::measureParagraph(QStringView paragraph, std::vector<MeasuredText::Segment>& segments,
    std::vector<float>& cuts, std::vector<qsizetype>* starts, std::vector<qsizetype>* cutAt)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph.data(), paragraph.size());
    qsizetype start = 0;
    for (qsizetype end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
        qsizetype text = end;
        while (text > start && paragraph[text - 1] == QLatin1Char(' ')) {
            --text;
        }
        const Word& measured = word(paragraph.mid(start, text - start).toString());
        segments.push_back({measured.advance, static_cast<float>((end - text) * space_),
            static_cast<std::uint32_t>(measured.cuts.size())});
        cuts.insert(cuts.end(), measured.cuts.begin(), measured.cuts.end());
        if (starts != nullptr) {
            starts->push_back(start);
            for (const qsizetype at : measured.cutAt) {
                cutAt->push_back(start + at);
            }
        }
        start = end;
    }
}

MeasuredText TextMeasure::measure(const QString& text)
{
    MeasuredText measured;
    for (const QString& paragraph : paragraphsOf(text)) {
        measured.paragraphs.emplace_back();
        measureParagraph(paragraph, measured.paragraphs.back(), measured.cuts);
    }
    return measured;
}

int TextMeasure::lineCount(const MeasuredText& text, double width, std::optional<int> maxLines) const
{
    const int limit = maxLines && *maxLines > 0 ? *maxLines : 0;
    const double usable = std::max(width, 1.0);
    const float* cuts = text.cuts.data();
    int lines = 0;
    for (const std::vector<MeasuredText::Segment>& paragraph : text.paragraphs) {
        lines += layParagraph(paragraph, cuts, usable, [](std::size_t, std::uint32_t) {});
        if (limit > 0 && lines >= limit) {
            return limit;
        }
    }
    return std::max(lines, 1);
}

std::vector<QString> TextMeasure::wrapLines(const QString& text, double width, std::optional<int> maxLines)
{
    const int limit = maxLines && *maxLines > 0 ? *maxLines : 0;
    const double usable = std::max(width, 1.0);
    std::vector<QString> shown;
    const QStringList paragraphs = paragraphsOf(text);
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        std::vector<MeasuredText::Segment> segments;
        std::vector<float> cuts;
        std::vector<qsizetype> starts;
        std::vector<qsizetype> cutAt;
        measureParagraph(paragraph, segments, cuts, &starts, &cutAt);
        // Where each segment's cuts begin among all of the paragraph's.
        std::vector<std::size_t> firstCut(segments.size(), 0);
        for (std::size_t i = 1; i < segments.size(); ++i) {
            firstCut[i] = firstCut[i - 1] + segments[i - 1].cuts;
        }
        std::vector<qsizetype> lineStarts {0};
        const float* walked = cuts.data();
        layParagraph(segments, walked, usable, [&](std::size_t segment, std::uint32_t cut) {
            lineStarts.push_back(cut == 0 ? starts[segment] : cutAt[firstCut[segment] + cut - 1]);
        });
        lineStarts.push_back(paragraph.size());
        for (std::size_t i = 0; i + 1 < lineStarts.size(); ++i) {
            const bool last = limit > 0 && static_cast<int>(shown.size()) + 1 == limit;
            const bool more = i + 2 < lineStarts.size() || p + 1 < paragraphs.size();
            if (last && more) {
                QString rest = paragraph.mid(lineStarts[i]);
                if (i + 2 == lineStarts.size()) {
                    rest += QStringLiteral(" …");
                }
                shown.push_back(metrics_.elidedText(rest, Qt::ElideRight, width));
                return shown;
            }
            QString piece = paragraph.mid(lineStarts[i], lineStarts[i + 1] - lineStarts[i]);
            // The blank a line was broken at belongs to neither line on screen.
            if (i + 2 < lineStarts.size() && piece.endsWith(QLatin1Char(' '))) {
                piece.chop(1);
            }
            shown.push_back(piece);
        }
    }
    return shown;
}

int drawWrappedText(
    QPainter& painter, const QRectF& rect, const QString& text, TextMeasure& measure, std::optional<int> maxLines)
{
    const std::vector<QString> lines = measure.wrapLines(text, rect.width(), maxLines);
    drawLines(painter, rect.topLeft(), lines, measure);
    return static_cast<int>(lines.size());
}

void drawLines(QPainter& painter, const QPointF& topLeft, const std::vector<QString>& lines, const TextMeasure& measure)
{
    painter.setFont(measure.font());
    double y = topLeft.y();
    for (const QString& line : lines) {
        painter.drawText(QPointF(topLeft.x(), y + measure.ascent()), line);
        y += measure.lineHeight();
    }
}

} // namespace qb::ui
