/*
 * Breaks plain text into lines that fit a width, counts those lines and draws them. A text is
 * split into paragraphs, each paragraph into segments at the places a line may break, and each
 * segment is filed as a word measured once per TextMeasure and then found again by number.
 * Counting and drawing both fill lines through layParagraph, so they agree on where lines begin.
 * Counting works from segments kept earlier, while drawing measures the text again because it also
 * needs character positions. Segment numbers index the words of the measure that made them, so the
 * two must stay together.
 */
#include "ui/TextMeasure.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

#include "platform/Text.h"

namespace qb::ui {

// A text with n line breaks gives n + 1 paragraphs: an empty text gives one empty paragraph, and
// two breaks in a row leave an empty one between them.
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

// Members are initialised in the order the class declares them, so font_ and metrics_ must stay
// declared before space_ and lineHeight_, which read the metrics. The line height is rounded up to
// a whole number, so 17.2 becomes 18.
TextMeasure::TextMeasure(const QFont& font)
    : font_(font)
    , metrics_(font)
    , space_(metrics_.horizontalAdvance(QLatin1Char(' ')))
    , lineHeight_(std::ceil(metrics_.lineSpacing()))
{
}

namespace {
// Fills lines greedily with a paragraph's segments, each resolved to its advance, blanks and cuts by `resolve`: a
// segment goes on the line when it fits without the blanks that end it; one wider than a whole line is cut between
// graphemes, as much on each line as fits. `onBreak(segment, cut)` hears each line after the first begin: at the
// segment's start for cut 0, else at its cut-th place. Answers the paragraph's lines.
template <typename Resolve, typename OnBreak>
int layParagraph(std::span<const MeasuredSegment> segments, const Resolve& resolve, double width, OnBreak&& onBreak)
{
    // Starts at one, so a paragraph without segments still takes a line.
    int lines = 1;
    double x = 0;
    bool empty = true;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const TextMeasure::Resolved segment = resolve(segments[i]);
        // x already holds the blanks of the segments before, but this segment's own blanks are
        // left out of the test. At width 100 with x at 64, an advance of 36 still fits, whatever
        // blanks follow it. The first segment on a line never breaks before itself, which would
        // leave an empty line.
        if (!empty && x + segment.advance > width) {
            onBreak(i, 0u);
            ++lines;
            x = 0;
            empty = true;
        }
        // The segment's graphemes 0..n, the advance up to each place k between them being at(k).
        const auto n = static_cast<std::uint32_t>(segment.cuts.size() + 1);
        // The cuts hold only the inner places, so three cuts make n = 4, with at(0) = 0 and at(4)
        // the full advance.
        const auto at = [&](std::uint32_t k) {
            return k == 0 ? 0.0
                : k == n  ? static_cast<double>(segment.advance)
                          : static_cast<double>(segment.cuts[k - 1]);
        };
        std::uint32_t from = 0;
        // Each pass takes at least one piece, so the loop ends even when a single grapheme is
        // wider than the line. With an advance of 250, cuts at 50, 100, 150 and 200 and width 120,
        // it breaks at cut 2 and cut 4 and leaves 50 on the third line. A segment without cuts has
        // n = 1 and hangs over the edge whole.
        while (from + 1 < n && at(n) - at(from) > width) {
            std::uint32_t to = from + 1;
            while (to + 1 < n && at(to + 1) - at(from) <= width) {
                ++to;
            }
            onBreak(i, to);
            ++lines;
            from = to;
        }
        // Only what is left after the last cut stands on the current line, and the next segment
        // may join it there.
        x += at(n) - at(from) + segment.blanks;
        empty = false;
    }
    return lines;
}

enum class Kind : std::uint8_t { other, word, space, mark };

// Cyrillic Ё and ё are tested apart because they lie outside the unbroken range from А to я.
// Hyphens, tabs, quotes and accented letters all come out as other, which sends the whole
// paragraph to the full line breaker.
Kind kindOf(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || (c >= 0x0410 && c <= 0x044F)
        || c == 0x0401 || c == 0x0451) {
        return Kind::word;
    }
    if (c == u' ') {
        return Kind::space;
    }
    if (c == u',' || c == u'.' || c == u';' || c == u':' || c == u'!' || c == u'?') {
        return Kind::mark;
    }
    return Kind::other;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Most script text is Latin or Cyrillic letters, digits, spaces and sentence punctuation that closes a word, where
// a line breaks only after a run of spaces. False for any other paragraph, which the full line breaker takes.
bool plainLineBreaks(QStringView paragraph, std::vector<qsizetype>& ends)
{
    // On a false return the list may hold the breaks found so far, so the caller has to clear it.
    ends.clear();
    const qsizetype n = paragraph.size();
    for (qsizetype i = 0; i < n; ++i) {
        switch (kindOf(paragraph[i].unicode())) {
        case Kind::other:
            return false;
        case Kind::mark:
            // A mark after a space or at the start, or one followed by a letter ("e.g", "3.5"), has rules of its own.
            if (i == 0 || kindOf(paragraph[i - 1].unicode()) == Kind::space
                || (i + 1 < n && kindOf(paragraph[i + 1].unicode()) == Kind::word)) {
                return false;
            }
            break;
        case Kind::space:
            // Only the last space of a run gives a break: "ab  cd" yields 4 and 6. Spaces at the
            // paragraph's end yield none of their own and fall to the final end.
            if (i + 1 < n && paragraph[i + 1] != u' ') {
                // A number's parts across spaces ("7, 7") are kept together by rules of their own.
                if (isDigit(paragraph[i + 1].unicode())) {
                    // Walks back over spaces and marks to the nearest letter or digit. In "7, 7"
                    // it reaches the first 7, so the paragraph is refused; in "take 7" it reaches
                    // the e, and the break stands.
                    qsizetype before = i;
                    while (before > 0 && kindOf(paragraph[before - 1].unicode()) != Kind::word) {
                        --before;
                    }
                    if (before > 0 && isDigit(paragraph[before - 1].unicode())) {
                        return false;
                    }
                }
                ends.push_back(i + 1);
            }
            break;
        case Kind::word:
            break;
        }
    }
    // An empty paragraph gets no ends at all, and measureInto relies on this to notice it.
    if (n > 0) {
        ends.push_back(n);
    }
    return true;
}
} // namespace

void lineBreaks(QStringView paragraph, std::vector<qsizetype>& ends)
{
    if (plainLineBreaks(paragraph, ends)) {
        return;
    }
    ends.clear();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph.data(), paragraph.size());
    // The finder starts at 0 and answers -1 once it is past the end, which stops the loop; the
    // paragraph's end is itself a boundary and so is included.
    for (qsizetype end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
        ends.push_back(end);
    }
}

namespace {
std::string_view bytesOf(const char16_t* chars, std::size_t length)
{
    return {reinterpret_cast<const char*>(chars), length * sizeof(char16_t)};
}
} // namespace

// The view points into chars_ and holds only until the next new word is appended there.
std::string_view TextMeasure::wordBytes(platform::TextTable::Number number) const
{
    const Word& word = words_[number];
    return bytesOf(chars_.data() + word.textStart, word.textLength);
}

// The blanks are part of the key, so "go" and "go " are two words. A new word is filed under the
// current size of words_, so it must be pushed there before the next insert, or numbers and
// entries drift apart.
std::uint32_t TextMeasure::word(QStringView text, qsizetype length)
{
    // The table's hash is keyed per process: the words come from outside files, and a fixed hash would let a script
    // pile them into one probe chain.
    const auto [number, added]
        = table_.insert(bytesOf(reinterpret_cast<const char16_t*>(text.data()), static_cast<std::size_t>(text.size())),
            static_cast<platform::TextTable::Number>(words_.size()),
            [this](platform::TextTable::Number filed) { return wordBytes(filed); });
    if (!added) {
        return number;
    }
    const QString string = text.first(length).toString();
    Word word;
    word.textStart = static_cast<std::uint32_t>(chars_.size());
    word.textLength = static_cast<std::uint32_t>(text.size());
    word.advance = static_cast<float>(metrics_.horizontalAdvance(string));
    word.blanks = static_cast<float>(static_cast<double>(text.size() - length) * space_);
    word.firstCut = static_cast<std::uint32_t>(cuts_.size());
    // Narrower words get no cuts, which spares measuring their prefixes.
    if (word.advance > cutWidth) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, string);
        // The end of the word is not a cut, hence the stop before string.size(). Each prefix is
        // measured whole rather than adding up single graphemes, so kerning counts. cuts_ and
        // cutAt_ grow together and share one index.
        for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < string.size(); at = graphemes.toNextBoundary()) {
            cuts_.push_back(static_cast<float>(metrics_.horizontalAdvance(string.left(at))));
            cutAt_.push_back(static_cast<std::uint32_t>(at));
        }
    }
    word.cutCount = static_cast<std::uint32_t>(cuts_.size()) - word.firstCut;
    const auto* chars = reinterpret_cast<const char16_t*>(text.data());
    chars_.insert(chars_.end(), chars, chars + text.size());
    words_.push_back(word);
    return number;
}

// The returned cuts point into cuts_, so they must be used before another word is measured, which
// may move that storage.
TextMeasure::Resolved TextMeasure::resolve(MeasuredSegment segment) const
{
    const Word& word = words_[segment.word()];
    return {word.advance, word.blanks, std::span<const float>(cuts_.data() + word.firstCut, word.cutCount)};
}

// A caller that passes `starts` must pass `cutAt` too, as only the first is tested for null.
// Positions in both count from the paragraph's start.
void TextMeasure::measureParagraph(QStringView paragraph, std::vector<MeasuredSegment>& segments,
    std::vector<qsizetype>* starts, std::vector<qsizetype>* cutAt)
{
    lineBreaks(paragraph, breaks_);
    qsizetype start = 0;
    for (const qsizetype end : breaks_) {
        // Splits off the blanks that end the segment: for "hi  " the word is 2 characters long and
        // the other 2 are blanks. A segment of blanks alone gets a word of length 0.
        qsizetype text = end;
        while (text > start && paragraph[text - 1] == QLatin1Char(' ')) {
            --text;
        }
        const std::uint32_t number = word(paragraph.sliced(start, end - start), text - start);
        segments.push_back(MeasuredSegment::of(number, false));
        if (starts != nullptr) {
            starts->push_back(start);
            const Word& measured = words_[number];
            for (std::uint32_t k = 0; k < measured.cutCount; ++k) {
                cutAt->push_back(start + cutAt_[measured.firstCut + k]);
            }
        }
        start = end;
    }
}

void TextMeasure::measureInto(QStringView text, std::vector<MeasuredSegment>& segments)
{
    // The paragraphs as paragraphsOf gives them, without a string of their own.
    qsizetype start = 0;
    // Runs one step past the last character so that the text's end closes the last paragraph like
    // a line break does.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text::isNewline(text[i].unicode())) {
            continue;
        }
        const std::size_t first = segments.size();
        measureParagraph(text.sliced(start, i - start), segments);
        // An empty paragraph has no breaks and so no segments; the empty word stands in for it, so
        // that it keeps its line and has a segment to carry the opening mark.
        if (segments.size() == first) {
            segments.push_back(MeasuredSegment::of(word(QStringView(), 0), false));
        }
        segments[first] = MeasuredSegment::of(segments[first].word(), true);
        start = i + 1;
    }
}

MeasuredText TextMeasure::measure(const QString& text)
{
    MeasuredText measured;
    measureInto(text, measured.segments);
    return measured;
}

int TextMeasure::lineCount(MeasuredSpan text, double width, std::optional<int> maxLines) const
{
    // No limit, zero and a negative limit all mean unlimited.
    const int limit = maxLines && *maxLines > 0 ? *maxLines : 0;
    const double usable = std::max(width, 1.0);
    const std::span<const MeasuredSegment> segments = text.segments;
    const auto resolved = [this](MeasuredSegment segment) { return resolve(segment); };
    int lines = 0;
    std::size_t first = 0;
    while (first < segments.size()) {
        std::size_t end = first + 1;
        while (end < segments.size() && !segments[end].opensParagraph()) {
            ++end;
        }
        lines
            += layParagraph(segments.subspan(first, end - first), resolved, usable, [](std::size_t, std::uint32_t) {});
        // Once the limit is reached the paragraphs left cannot change the answer, so they are not
        // laid out.
        if (limit > 0 && lines >= limit) {
            return limit;
        }
        first = end;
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
        std::vector<MeasuredSegment> segments;
        std::vector<qsizetype> starts;
        std::vector<qsizetype> cutAt;
        measureParagraph(paragraph, segments, &starts, &cutAt);
        // Where each segment's cuts begin among all of the paragraph's.
        std::vector<std::size_t> firstCut(segments.size(), 0);
        // Running totals of the cuts before each segment: cut counts 0, 3 and 2 give 0, 0 and 3,
        // so the first cut of the third segment is cutAt[3].
        for (std::size_t i = 1; i < segments.size(); ++i) {
            firstCut[i] = firstCut[i - 1] + words_[segments[i - 1].word()].cutCount;
        }
        // Begins with 0 and is closed with the paragraph's size, so line i runs from entry i to
        // entry i + 1. An empty paragraph gives {0, 0}, one empty line.
        std::vector<qsizetype> lineStarts {0};
        const auto resolved = [this](MeasuredSegment segment) { return resolve(segment); };
        layParagraph(segments, resolved, usable, [&](std::size_t segment, std::uint32_t cut) {
            lineStarts.push_back(cut == 0 ? starts[segment] : cutAt[firstCut[segment] + cut - 1]);
        });
        lineStarts.push_back(paragraph.size());
        for (std::size_t i = 0; i + 1 < lineStarts.size(); ++i) {
            const bool last = limit > 0 && static_cast<int>(shown.size()) + 1 == limit;
            const bool more = i + 2 < lineStarts.size() || p + 1 < paragraphs.size();
            if (last && more) {
                // Takes everything left in the paragraph, not just this line, so the text overruns
                // the width and gets its ellipsis.
                QString rest = paragraph.mid(lineStarts[i]);
                // On the paragraph's last line the rest may fit as it is and would show no
                // ellipsis, though more paragraphs follow; the added one marks them.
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

// Only the width of `rect` limits the text: lines may run below its bottom edge, and nothing is
// clipped here.
int drawWrappedText(
    QPainter& painter, const QRectF& rect, const QString& text, TextMeasure& measure, std::optional<int> maxLines)
{
    const std::vector<QString> lines = measure.wrapLines(text, rect.width(), maxLines);
    drawLines(painter, rect.topLeft(), lines, measure);
    return static_cast<int>(lines.size());
}

// Text is drawn from its baseline, so the ascent is added to each line's top. The painter keeps
// the measure's font afterwards, and its pen is used as it stands.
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
