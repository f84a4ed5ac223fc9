#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/TextCells.h"
#include "ui/TextMeasure.h"

namespace qb::ui::test {
namespace {

std::vector<qsizetype> fullBreaker(const QString& paragraph)
{
    std::vector<qsizetype> ends;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
    for (qsizetype end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
        ends.push_back(end);
    }
    return ends;
}

// The plain texts' line breaks are worked out without the full line breaker: they are its breaks in every text of
// up to six characters over letters, digits, spaces and the marks that close a word, and in longer ones.
TEST(TextMeasure, LineBreaksAreThoseOfTheFullBreaker)
{
    const char16_t alphabet[] = {u'a', u'Ж', u'7', u' ', u',', u'.', u'!', u'?'};
    constexpr std::size_t letters = std::size(alphabet);
    std::vector<qsizetype> ends;
    for (std::size_t length = 0; length <= 6; ++length) {
        std::size_t total = 1;
        for (std::size_t i = 0; i < length; ++i) {
            total *= letters;
        }
        for (std::size_t n = 0; n < total; ++n) {
            QString text;
            for (std::size_t i = 0, rest = n; i < length; ++i, rest /= letters) {
                text += QChar(alphabet[rest % letters]);
            }
            lineBreaks(text, ends);
            ASSERT_EQ(ends, fullBreaker(text)) << '"' << text.toStdString() << '"';
        }
    }
    const char* texts[] = {
        "An ordinary script line number 41, with a comma and a stop. Every morning the fishermen head out to sea.",
        "Обычная строка сценария номер 41, с запятой и точкой. Каждое утро рыбаки выходят в море!",
        "e.g. 3.5 and 10,000: a , b ; c . d",
        "  Leading spaces and trailing ones  ",
        "Ends with marks?! And more... then words",
        "well-known path/like (brackets) \"quotes\" don't",
    };
    for (const char* text : texts) {
        lineBreaks(QString::fromUtf8(text), ends);
        EXPECT_EQ(ends, fullBreaker(QString::fromUtf8(text))) << text;
    }
}

// The words measured once are found again with their widths and cuts, however many there are.
TEST(TextMeasure, ATextMeasuredAgainMeasuresAsAFreshMeasure)
{
    TextCellMetrics used;
    QString text;
    for (int i = 0; i < 3000; ++i) {
        text += QStringLiteral("word%1 ").arg(i);
        if (i % 100 == 0) {
            text += QStringLiteral("Averyveryverylongwordthatiscutbetweenitsgraphemes%1\n").arg(i);
        }
    }
    const MeasuredText first = used.primary.measure(text);
    const MeasuredText again = used.primary.measure(text);
    TextCellMetrics fresh;
    const MeasuredText reference = fresh.primary.measure(text);
    bool cut = false;
    for (const MeasuredText* measured : {&first, &again}) {
        ASSERT_EQ(measured->segments.size(), reference.segments.size());
        for (std::size_t i = 0; i < reference.segments.size(); ++i) {
            const TextMeasure::Resolved kept = used.primary.resolve(measured->segments[i]);
            const TextMeasure::Resolved expected = fresh.primary.resolve(reference.segments[i]);
            EXPECT_EQ(kept.advance, expected.advance) << i;
            EXPECT_EQ(kept.blanks, expected.blanks) << i;
            EXPECT_TRUE(std::ranges::equal(kept.cuts, expected.cuts)) << i;
            EXPECT_EQ(measured->segments[i].opensParagraph(), reference.segments[i].opensParagraph()) << i;
            cut = cut || !expected.cuts.empty();
        }
    }
    EXPECT_TRUE(cut);
}

// A word is kept with the blanks that end it: the same word before one blank, before three and at the end of its
// paragraph is three words, each with its own blanks' width and the same advance.
TEST(TextMeasure, AWordKeepsTheBlanksThatEndIt)
{
    TextCellMetrics metrics;
    TextMeasure& measure = metrics.regular;
    const double space = QFontMetricsF(measure.font()).horizontalAdvance(QLatin1Char(' '));
    const MeasuredText text = measure.measure(QStringLiteral("word word   word\n   "));
    const double blanks[] = {1, 3, 0, 3};
    ASSERT_EQ(text.segments.size(), std::size(blanks));
    for (std::size_t i = 0; i < std::size(blanks); ++i) {
        const TextMeasure::Resolved segment = measure.resolve(text.segments[i]);
        EXPECT_FLOAT_EQ(segment.blanks, static_cast<float>(blanks[i] * space)) << i;
        EXPECT_EQ(segment.advance, i < 3 ? measure.resolve(text.segments[0]).advance : 0.0f) << i;
        EXPECT_EQ(text.segments[i].opensParagraph(), i == 0 || i == 3) << i;
    }
}

} // namespace
} // namespace qb::ui::test
