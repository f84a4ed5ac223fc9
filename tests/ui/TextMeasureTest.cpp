#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <span>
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

// Every text of up to `length` characters of the alphabet breaks where the full line breaker breaks it.
void expectFullBreaksOfEveryText(std::span<const char16_t> alphabet, std::size_t length)
{
    std::vector<qsizetype> ends;
    for (std::size_t size = 0; size <= length; ++size) {
        std::size_t total = 1;
        for (std::size_t i = 0; i < size; ++i) {
            total *= alphabet.size();
        }
        for (std::size_t n = 0; n < total; ++n) {
            QString text;
            for (std::size_t i = 0, rest = n; i < size; ++i, rest /= alphabet.size()) {
                text += QChar(alphabet[rest % alphabet.size()]);
            }
            lineBreaks(text, ends);
            ASSERT_EQ(ends, fullBreaker(text)) << '"' << text.toStdString() << '"';
        }
    }
}

// The plain texts' line breaks are worked out without the full line breaker: they are its breaks in every text of
// up to six characters over letters, digits, spaces and the marks that close a word, and in longer ones. So are the
// breaks of texts that are plain but for a character that looks like a space or a letter and breaks otherwise: a
// no-break space, a hyphen, an en dash, a slash.
TEST(TextMeasure, LineBreaksAreThoseOfTheFullBreaker)
{
    const char16_t plain[] = {u'a', u'Ж', u'7', u' ', u',', u'.', u'!', u'?'};
    expectFullBreaksOfEveryText(plain, 6);
    const char16_t almostPlain[] = {u'a', u'Ж', u'7', u' ', u'.', u'\u00a0', u'-', u'\u2013', u'/'};
    expectFullBreaksOfEveryText(almostPlain, 5);
    const char* texts[] = {
        "An ordinary script line number 41, with a comma and a stop. Every morning the fishermen head out to sea.",
        "Обычная строка сценария номер 41, с запятой и точкой. Каждое утро рыбаки выходят в море!",
        "e.g. 3.5 and 10,000: a , b ; c . d",
        "  Leading spaces and trailing ones  ",
        "Ends with marks?! And more... then words",
        "well-known path/like (brackets) \"quotes\" don't",
        "Mr.\u00a0Smith met Dr.\u00a0Jones at ten\u00a0past nine",
        "Господин\u00a0Петров пришёл в\u00a0пять",
        "A well-known face among the long-forgotten names of a half-empty hall",
        "Северо-запад и юго-восток",
        "The years 1990\u20132000 and the pages 10\u201320 of the May\u2013June issue",
        "Either and/or both read the input/output of the day/night shift",
    };
    std::vector<qsizetype> ends;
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
