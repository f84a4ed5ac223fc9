#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/TextTable.h"

class QPainter;

namespace qb::ui {

// One run of a measured text between two places a line may break: the word it is, by its number in the measure that
// measured it, and whether it opens a paragraph. A word is its text with the blanks that end it, measured once: its
// advance, the blanks' width and where it may be cut are the measure's (`TextMeasure::resolve`), so a kept text costs
// four bytes a word whatever the word.
struct MeasuredSegment {
    std::uint32_t bits; // the word's number shifted up by one, the lowest bit set when it opens a paragraph

    std::uint32_t word() const { return bits >> 1; }
    bool opensParagraph() const { return (bits & 1u) != 0; }
    static MeasuredSegment of(std::uint32_t word, bool opensParagraph)
    {
        return {word << 1 | (opensParagraph ? 1u : 0u)};
    }
};

// A text's paragraphs as the runs between the places a line may break, measured once so that wrapping it again at
// another width costs no text layout. The painter wraps with the same runs and the same rule, so a row is always as
// tall as the lines drawn in it. Each paragraph begins with a segment that opens it (an empty word for an empty
// paragraph). A view: the segments live in the caller's storage, and mean something only to the measure that made
// them.
struct MeasuredSpan {
    std::span<const MeasuredSegment> segments;
};

// A measured text that owns its segments.
struct MeasuredText {
    std::vector<MeasuredSegment> segments;

    operator MeasuredSpan() const { return {segments}; }
};

class TextMeasure final {
public:
    explicit TextMeasure(const QFont& font);

    // A segment wider than this may be cut between its graphemes when it is wider than a line; no column's text
    // is narrower.
    static constexpr double cutWidth = 100;

    MeasuredText measure(const QString& text);
    // Appends the text's segments to the caller's storage, as `measure` gives them.
    void measureInto(QStringView text, std::vector<MeasuredSegment>& segments);
    // A segment this measure made, as wide as it is: its advance without the blanks that end it (which may hang past
    // the line's end), the blanks' width, and for a word wide enough to be cut the advance up to each place between
    // its graphemes.
    struct Resolved {
        float advance = 0;
        float blanks = 0;
        std::span<const float> cuts;
    };
    Resolved resolve(MeasuredSegment segment) const;
    // Lines the text takes at this width, at most `maxLines` when given.
    int lineCount(MeasuredSpan text, double width, std::optional<int> maxLines) const;
    // The lines of a text as they are drawn at this width: at most `maxLines`, the last one ending in an ellipsis
    // when text is left over.
    std::vector<QString> wrapLines(const QString& text, double width, std::optional<int> maxLines);
    double lineHeight() const { return lineHeight_; }
    double ascent() const { return metrics_.ascent(); }
    const QFont& font() const { return font_; }

private:
    // A word measured once, with the blanks that end it: its advance, the blanks' width and, when it is wide enough
    // to be cut, where its cuts are in `cuts_` and `cutAt_`. Its text, blanks included, is `chars_[textStart,
    // textStart + textLength)`.
    struct Word {
        std::uint32_t textStart = 0;
        std::uint32_t textLength = 0;
        float advance = 0;
        float blanks = 0;
        std::uint32_t firstCut = 0;
        std::uint32_t cutCount = 0;
    };
    // Appends a paragraph's segments; `starts`, when given, gets where each begins and `cutAt` where each cut falls.
    void measureParagraph(QStringView paragraph, std::vector<MeasuredSegment>& segments,
        std::vector<qsizetype>* starts = nullptr, std::vector<qsizetype>* cutAt = nullptr);
    // The number of the word `text` is, measuring it when it is new; its first `length` characters are the word,
    // the rest the blanks that end it.
    std::uint32_t word(QStringView text, qsizetype length);
    // A word's text as the bytes the table files it under.
    std::string_view wordBytes(platform::TextTable::Number number) const;

    QFont font_;
    QFontMetricsF metrics_;
    double space_;
    double lineHeight_;
    // The words measured so far, found through a table over flat storage: a lookup allocates nothing.
    std::vector<Word> words_;
    platform::TextTable table_;
    std::vector<char16_t> chars_;
    std::vector<float> cuts_;
    std::vector<qsizetype> cutAt_; // the characters the cuts fall before
    std::vector<qsizetype> breaks_; // scratch: a paragraph's line breaks
};

// The places after which a line may break in a paragraph, its end included, in order: those QTextBoundaryFinder
// finds, worked out without it for the common text of letters, digits, spaces and sentence punctuation.
void lineBreaks(QStringView paragraph, std::vector<qsizetype>& ends);

// The paragraphs of a text as the painter breaks them: at every line-break character.
QStringList paragraphsOf(const QString& text);

// Draws lines of plain text one below the other, the first with its top at `topLeft`.
void drawLines(
    QPainter& painter, const QPointF& topLeft, const std::vector<QString>& lines, const TextMeasure& measure);

// Draws wrapped plain text from the top left of `rect`, at most `maxLines` lines, the last one ending in an
// ellipsis when text is left over. Returns the lines drawn.
int drawWrappedText(
    QPainter& painter, const QRectF& rect, const QString& text, TextMeasure& measure, std::optional<int> maxLines);

} // namespace qb::ui
