#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace qb::ui {

// A text's paragraphs as the advances of their words, measured once so that wrapping it again at another
// width costs no text layout. Wrapping is greedy at spaces, as the painter's word wrap is.
struct MeasuredText {
    std::vector<std::vector<float>> paragraphs;
};

class TextMeasure final {
public:
    explicit TextMeasure(const QFont& font);

    MeasuredText measure(const QString& text);
    // Lines the text takes at this width, at most `maxLines` when given.
    int lineCount(const MeasuredText& text, double width, std::optional<int> maxLines) const;
    double lineHeight() const { return lineHeight_; }
    const QFont& font() const { return font_; }

private:
    QFont font_;
    QFontMetricsF metrics_;
    double space_;
    double lineHeight_;
    QHash<QString, float> words_;
};

// The paragraphs of a text as the painter breaks them: at every line-break character.
QStringList paragraphsOf(const QString& text);

// The lines of a text as they are drawn at this width: at most `maxLines`, the last one ending in an ellipsis when
// text is left over.
std::vector<QString> wrapLines(const QString& text, const QFont& font, double width, std::optional<int> maxLines);

// Draws wrapped plain text from the top left of `rect`, at most `maxLines` lines, the last one ending in an
// ellipsis when text is left over. Returns the lines drawn.
int drawWrappedText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
    std::optional<int> maxLines, double lineHeight);

} // namespace qb::ui
