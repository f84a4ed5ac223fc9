#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace qb::ui {

// Buttons drawn inside table cells, where a widget per row would cost too much: the cell's delegate paints
// them and hit-tests their rectangles.
enum class ButtonStyle { bordered, prominent, borderless };

struct ButtonLook {
    ButtonStyle style = ButtonStyle::bordered;
    QString symbol; // a symbol name; empty for none
    QString text; // empty for an icon-only button
    QColor tint; // text and icon colour of a bordered or borderless button; invalid: the primary colour
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
    bool chevron = false; // a pull-down's small arrow after the text
};

inline constexpr double smallButtonHeight = 22;

QSizeF buttonSize(const ButtonLook& look, const QFont& font);
void paintButton(QPainter& painter, const QRectF& rect, const ButtonLook& look, const QFont& font);

} // namespace qb::ui
