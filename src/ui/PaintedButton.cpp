#include "ui/PaintedButton.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "ui/Theme.h"

namespace qb::ui {

namespace {
constexpr double padding = 8;
constexpr double iconSize = 12;
constexpr double gap = 4;
constexpr double chevronWidth = 7;
} // namespace

QSizeF buttonSize(const ButtonLook& look, const QFont& font)
{
    double width = 2 * padding;
    if (!look.symbol.isEmpty()) {
        width += iconSize;
    }
    if (!look.text.isEmpty()) {
        width += (look.symbol.isEmpty() ? 0 : gap) + std::ceil(QFontMetricsF(font).horizontalAdvance(look.text));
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
    const QRectF frame = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor content = look.tint.isValid() ? look.tint : theme::primary();
    switch (look.style) {
    case ButtonStyle::prominent: {
        QColor fill = theme::accent();
        if (look.pressed) {
            fill = fill.darker(115);
        } else if (look.hovered) {
            fill = fill.lighter(108);
        }
        theme::fillRounded(painter, frame, 5, fill);
        content = Qt::white;
        break;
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
    if (!look.enabled) {
        content = theme::withAlpha(content, 0.35);
    }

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
        QPainterPath arrow;
        const double cy = rect.center().y();
        arrow.moveTo(x, cy - 2);
        arrow.lineTo(x + chevronWidth, cy - 2);
        arrow.lineTo(x + chevronWidth / 2, cy + 2.5);
        arrow.closeSubpath();
        painter.fillPath(arrow, content);
    }
    painter.restore();
}

} // namespace qb::ui
