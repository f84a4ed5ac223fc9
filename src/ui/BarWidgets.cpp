#include "ui/BarWidgets.h"

#include <QPainter>

#include "ui/Theme.h"

namespace qb::ui {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == text_) {
        return;
    }
    text_ = text;
    setToolTip(plainToolTip(text));
    setAccessibleName(text);
    // Assistive technology would otherwise read the hover help's markup as the description.
    setAccessibleDescription(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    // A little room beyond the advance, so the whole text is never cut by rounding.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_) + 4, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(colour_.isValid() ? colour_ : palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text_, Qt::ElideRight, width()));
}

RecordingDot::RecordingDot(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(8, 8);
}

void RecordingDot::setRecording(bool recording)
{
    recording_ = recording;
    update();
}

void RecordingDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(recording_ ? theme::red() : theme::green());
    painter.drawEllipse(QRectF(0, 0, 8, 8));
}

void makeProminent(QPushButton& button)
{
    // The style's own gradient washes the accent out; a flat fill reads as the one prominent action.
    const QColor accent = theme::accent();
    button.setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2;"
                                        " border-radius: 4px; padding: 4px 10px; }"
                                        "QPushButton:hover { background: %3; }"
                                        "QPushButton:pressed { background: %2; }"
                                        "QPushButton:disabled { background: %4; border-color: %4; }"
                                        // The style's own focus frame is lost on the fill: a dark border instead.
                                        "QPushButton:focus { border: 2px solid %5; padding: 3px 9px; }")
                             .arg(accent.name(), accent.darker(120).name(), accent.lighter(108).name(),
                                 theme::withAlpha(accent, 0.45).name(QColor::HexArgb), theme::focusRing().name()));
}

void setButton(QPushButton& button, const QString& title, const QString& symbol, const QColor& iconColour)
{
    button.setText(escapeMnemonic(title));
    // The colour of an enabled button, whatever the button's state now: the icon's disabled look is made from it.
    const QIcon icon = theme::symbol(
        symbol, iconColour.isValid() ? iconColour : button.palette().color(QPalette::Active, QPalette::ButtonText));
    // The style puts the label right against the icon's edge, and the desktop's symbols fill their square: a clear
    // strip on the icon's right keeps them apart.
    constexpr int size = 16;
    constexpr int gap = 4;
    QIcon spaced;
    if (!icon.isNull()) {
        for (const qreal ratio : {1.0, 2.0}) {
            QPixmap pixmap(QSize(size + gap, size) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            icon.paint(&painter, QRect(0, 0, size, size));
            spaced.addPixmap(pixmap);
        }
    }
    button.setIconSize(QSize(size + gap, size));
    button.setIcon(spaced);
}

} // namespace qb::ui
