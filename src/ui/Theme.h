#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace qb::ui {

// The named colours and text styles the views are drawn with, in one place.
namespace theme {

// One look on every desktop: the Fusion style, whose tinted and accent-filled buttons follow the palette, and the
// symbols of the Adwaita icon theme where the desktop names none. Called once, after the application is made.
void useProgramLook();

QColor red();
QColor green();
QColor orange();
QColor accent();
// The keyboard focus's rings and outlines: the accent, dark enough to stand out on a selected row and on an
// accent-filled button.
QColor focusRing();
QColor primary();
QColor secondary();
QColor tertiary();
QColor withAlpha(QColor colour, double opacity);
// The opaque colour of a translucent one laid over an opaque background.
QColor over(const QColor& background, const QColor& colour);

// Sizes in device-independent pixels ("points" of the layout), not typographic points.
QFont font(double px, QFont::Weight weight = QFont::Normal);
inline constexpr double body = 13;
inline constexpr double callout = 12;
inline constexpr double caption = 10.5;
inline constexpr double title2 = 17;
inline constexpr double cellText = 12.5;
inline constexpr double lineText = 13.5;

// A rounded rectangle's fill and outline. Both draw only what the paint can change (the paint event's region within
// the painter's clip): where that lies wholly inside the rectangle's straight bands the fill is a plain rectangle
// there, the same pixels in a fraction of the time, and an outline that cannot reach it is left out. An animation
// frame repaints a small area inside several of them.
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour);
void strokeRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width = 1);

// The whole pixels that a paint on this painter can change, in its coordinates; none when the painter scales or
// turns its device's pixels.
std::optional<QRect> changeableArea(const QPainter& painter);
// Whether every pixel of `area` lies inside a rounded rectangle, where filling it covers the pixel completely.
bool coversWhole(const QRectF& rect, double radius, const QRect& area);
// Whether an outline `width` wide along the rectangle's inside, with its antialiased edge, stays clear of `area`.
bool outlineMisses(const QRectF& rect, double radius, double width, const QRect& area);

// A desktop icon for one of the program's symbol names, drawn in one colour; a null icon when neither the
// desktop theme nor Adwaita has it.
QIcon symbol(const QString& name, const QColor& colour);
QIcon symbol(const QString& name);

} // namespace theme

// Texts from outside the program (script text, names, system errors) shown as they are.
QString escapeMnemonic(const QString& title);
QString plainToolTip(const QString& text);

} // namespace qb::ui
