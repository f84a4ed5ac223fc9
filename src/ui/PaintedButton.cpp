#include "ui/PaintedButton.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

#include "ui/Theme.h"

namespace qb::ui {

namespace {
constexpr double padding = 8;
constexpr double iconSize = 12;
constexpr double gap = 4;
constexpr double chevronWidth = 7;

// A label's advance in a font, remembered for the few labels laid out again and again: the recording strip lays
// out its buttons at every meter tick, and shaping their labels each time was most of that. The font and the text
// are the whole key, so a language or font change measures anew.
double labelAdvance(const QString& text, const QFont& font)
{
    struct Entry {
        QString text;
        QFont font;
        double advance = 0;
    };
    static std::array<Entry, 8> entries;
    static std::size_t next = 0;
    for (const Entry& entry : entries) {
        if (entry.text == text && !entry.text.isNull() && entry.font == font) {
            return entry.advance;
        }
    }
    Entry& entry = entries[next];
    next = (next + 1) % entries.size();
    entry = {text, font, QFontMetricsF(font).horizontalAdvance(text)};
    return entry.advance;
}

// The button's fill and border for its style and state; returns the colour its content takes on them.
QColor paintButtonFace(QPainter& painter, const QRectF& frame, const ButtonLook& look)
{
    switch (look.style) {
    case ButtonStyle::prominent: {
        QColor fill = theme::accent();
        if (look.pressed) {
            fill = fill.darker(115);
        } else if (look.hovered) {
            fill = fill.lighter(108);
        }
        theme::fillRounded(painter, frame, 5, fill);
        return Qt::white;
    }
    case ButtonStyle::bordered: {
        const QColor base = look.tint.isValid() ? look.tint : theme::primary();
        const double fill = look.pressed ? 0.22 : look.hovered ? 0.14 : 0.08;
        theme::fillRounded(painter, frame, 5, theme::withAlpha(base, fill));
        theme::strokeRounded(painter, frame, 5, theme::withAlpha(base, 0.25));
        break;
    }
    case ButtonStyle::borderless:
        if (look.pressed || look.hovered) {
            theme::fillRounded(painter, frame, 5, theme::withAlpha(theme::primary(), look.pressed ? 0.16 : 0.08));
        }
        break;
    }
    return look.tint.isValid() ? look.tint : theme::primary();
}

void paintChevron(QPainter& painter, double x, double centreY, const QColor& colour)
{
    QPainterPath arrow;
    arrow.moveTo(x, centreY - 2);
    arrow.lineTo(x + chevronWidth, centreY - 2);
    arrow.lineTo(x + chevronWidth / 2, centreY + 2.5);
    arrow.closeSubpath();
    painter.fillPath(arrow, colour);
}

// The icon, the title and the chevron from left to right, or an icon alone in the middle.
void paintButtonContent(
    QPainter& painter, const QRectF& rect, const ButtonLook& look, const QFont& font, const QColor& content)
{
    double x = rect.left() + padding;
    // An icon alone stands for its title, so it is drawn larger.
    const double icon = look.text.isEmpty() && !look.chevron ? 16 : iconSize;
    if (look.text.isEmpty() && !look.chevron) {
        x = rect.center().x() - icon / 2;
    }
    if (!look.symbol.isEmpty()) {
        const QIcon image = theme::symbol(look.symbol, content);
        if (!image.isNull()) {
            image.paint(&painter, QRectF(x, rect.center().y() - icon / 2, icon, icon).toAlignedRect());
        }
        x += icon + gap;
    }
    painter.setPen(content);
    painter.setFont(font);
    if (!look.text.isEmpty()) {
        const QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(look.text);
        painter.drawText(QPointF(x, rect.center().y() + (metrics.ascent() - metrics.descent()) / 2), look.text);
        x += textWidth + gap;
    }
    if (look.chevron) {
        paintChevron(painter, x, rect.center().y(), content);
    }
}
} // namespace

QSizeF buttonSize(const ButtonLook& look, const QFont& font)
{
    double width = 2 * padding;
    if (!look.symbol.isEmpty()) {
        width += iconSize;
    }
    if (!look.text.isEmpty()) {
        width += (look.symbol.isEmpty() ? 0 : gap) + std::ceil(labelAdvance(look.text, font));
    }
    if (look.chevron) {
        width += gap + chevronWidth;
    }
    if (look.text.isEmpty() && !look.chevron) {
        width = smallButtonHeight;
    }
    return {width, smallButtonHeight};
}

void paintButton(QPainter& painter, const QRectF& rect, const ButtonLook& look, const QFont& font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor content = paintButtonFace(painter, rect.adjusted(0.5, 0.5, -0.5, -0.5), look);
    if (!look.enabled) {
        content = theme::withAlpha(content, 0.35);
    }
    paintButtonContent(painter, rect, look, font, content);
    painter.restore();
}

} // namespace qb::ui
