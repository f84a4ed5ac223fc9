#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace qb::ui {

// A text's paragraphs as the advances of the runs between the places a line may break, measured once so that
// wrapping it again at another width costs no text layout. The painter wraps with the same runs and the same rule,
// so a row is always as tall as the lines drawn in it.
struct MeasuredText {
    struct Segment {
        float advance = 0; // without the blanks that end it, which may hang past the line's end
        float blanks = 0;
        std::uint32_t cuts = 0; // places between graphemes it may be cut at, held in `cuts` in order
    };
    std::vector<std::vector<Segment>> paragraphs;
    // For each segment wide enough to be cut, the advance up to each place it may be cut at.
    std::vector<float> cuts;
};

class TextMeasure final {
public:
    explicit TextMeasure(const QFont& font);

    // A segment wider than this may be cut between its graphemes when it is wider than a line; no column's text
    // is narrower.
    static constexpr double cutWidth = 100;

    MeasuredText measure(const QString& text);
    // Lines the text takes at this width, at most `maxLines` when given.
    int lineCount(const MeasuredText& text, double width, std::optional<int> maxLines) const;
    // The lines of a text as they are drawn at this width: at most `maxLines`, the last one ending in an ellipsis
    // when text is left over.
    std::vector<QString> wrapLines(const QString& text, double width, std::optional<int> maxLines);
    double lineHeight() const { return lineHeight_; }
    double ascent() const { return metrics_.ascent(); }
    const QFont& font() const { return font_; }

private:
    struct Word {
        float advance = 0;
        std::vector<float> cuts;
        std::vector<qsizetype> cutAt; // the characters the cuts fall before
    };
    // Appends a paragraph's segments; `starts`, when given, gets where each begins and `cutAt` where each cut falls.
    void measureParagraph(QStringView paragraph, std::vector<MeasuredText::Segment>& segments, std::vector<float>& cuts,
        std::vector<qsizetype>* starts = nullptr, std::vector<qsizetype>* cutAt = nullptr);
    const Word& word(const QString& text);

    QFont font_;
    QFontMetricsF metrics_;
    double space_;
    double lineHeight_;
    QHash<QString, Word> words_;
};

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
