#include "ui/Theme.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace qb::ui {

namespace theme {

QColor red()
{
    return QColor(0xE5, 0x3B, 0x30);
}
QColor green()
{
    return QColor(0x2B, 0xA8, 0x4A);
}
QColor orange()
{
    return QColor(0xF0, 0x8C, 0x00);
}
QColor accent()
{
    return QApplication::palette().color(QPalette::Highlight);
}
QColor focusRing()
{
    return accent().darker(230);
}
QColor primary()
{
    return QApplication::palette().color(QPalette::WindowText);
}
QColor secondary()
{
    return withAlpha(primary(), 0.55);
}
QColor tertiary()
{
    return withAlpha(primary(), 0.28);
}

QColor withAlpha(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

QColor over(const QColor& background, const QColor& colour)
{
    const float a = colour.alphaF();
    return QColor::fromRgbF(background.redF() * (1 - a) + colour.redF() * a,
        background.greenF() * (1 - a) + colour.greenF() * a, background.blueF() * (1 - a) + colour.blueF() * a);
}

QFont font(double px, QFont::Weight weight)
{
    QFont f = QApplication::font();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(px * 72.0 / (dpi > 0 ? dpi : 96.0));
    f.setWeight(weight);
    return f;
}

void useProgramLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
}

std::optional<QRect> changeableArea(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = painter.device();
    const QTransform toDevice = painter.deviceTransform();
    if (engine == nullptr || device == nullptr || toDevice.type() > QTransform::TxTranslate
        || toDevice.dx() != std::round(toDevice.dx()) || toDevice.dy() != std::round(toDevice.dy())) {
        return std::nullopt;
    }
    // The system clip is the paint event's region on the device; without one the whole device may change.
    const QRegion system = engine->systemClip();
    QRect area = system.isEmpty() ? QRect(0, 0, device->width(), device->height()) : system.boundingRect();
    area.translate(-static_cast<int>(toDevice.dx()), -static_cast<int>(toDevice.dy()));
    if (painter.hasClipping()) {
        area &= painter.clipBoundingRect().toAlignedRect();
    }
    return area;
}

bool coversWhole(const QRectF& rect, double radius, const QRect& area)
{
    if (area.isEmpty() || !(radius >= 0)) {
        return false;
    }
    // The corners' arcs lie in squares of the radius; between them the shape is its rectangle.
    const QRectF pixels(area);
    const QRectF across = rect.adjusted(radius, 0, -radius, 0);
    const QRectF down = rect.adjusted(0, radius, 0, -radius);
    return (across.width() > 0 && across.contains(pixels)) || (down.height() > 0 && down.contains(pixels));
}

bool outlineMisses(const QRectF& rect, double radius, double width, const QRect& area)
{
    if (area.isEmpty()) {
        return true;
    }
    const QRectF pixels(area);
    // Outside: past the outline's outer edge and its antialiased pixel.
    if (!rect.adjusted(-1, -1, 1, 1).intersects(pixels)) {
        return true;
    }
    // Inside: clear of the straight edges' band and of the corners' squares.
    const double edge = width + 1;
    const double corner = std::max(radius, 0.0) + width + 1;
    const QRectF across = rect.adjusted(corner, edge, -corner, -edge);
    const QRectF down = rect.adjusted(edge, corner, -edge, -corner);
    return (across.width() > 0 && across.height() > 0 && across.contains(pixels))
        || (down.width() > 0 && down.height() > 0 && down.contains(pixels));
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    if (colour.alpha() == 0) {
        return;
    }
    if (const std::optional<QRect> area = changeableArea(painter); area && coversWhole(rect, radius, *area)) {
        painter.fillRect(*area, colour);
        return;
    }
    // The painter's own rounded rectangle fills the same pixels as a filled path of one, in a third of the time.
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
    painter.setPen(pen);
    painter.setBrush(brush);
}

void strokeRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width)
{
    if (const std::optional<QRect> area = changeableArea(painter); area && outlineMisses(rect, radius, width, *area)) {
        return;
    }
    const double inset = width / 2;
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.strokePath(path, QPen(colour, width));
}

namespace {

// The program's symbol names and the freedesktop icons that stand for them.
QString iconName(const QString& symbolName)
{
    static const QHash<QString, QString> names {
        {"folder", "folder-symbolic"},
        {"film", "camera-video-symbolic"},
        {"tablecells", "x-office-spreadsheet-symbolic"},
        {"mic", "audio-input-microphone-symbolic"},
        {"mic.fill", "audio-input-microphone-symbolic"},
        {"mic.badge.plus", "audio-input-microphone-symbolic"},
        {"xmark", "window-close-symbolic"},
        {"checkmark", "object-select-symbolic"},
        {"record.circle.fill", "media-record-symbolic"},
        // A check in a filled circle and in an outlined one: the best take must not look like a plain check.
        {"checkmark.circle.fill", "emblem-default-symbolic"},
        {"checkmark.circle", "selection-mode-symbolic"},
        {"play.fill", "media-playback-start-symbolic"},
        {"pause.fill", "media-playback-pause-symbolic"},
        {"trash", "user-trash-symbolic"},
        {"doc.on.doc", "edit-copy-symbolic"},
        {"scissors", "edit-cut-symbolic"},
    };
    return names.value(symbolName);
}

QPixmap tinted(const QIcon& icon, int size, const QColor& colour)
{
    QPixmap pixmap = icon.pixmap(size, size);
    if (pixmap.isNull()) {
        return pixmap;
    }
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

// The microphone with a small plus at its lower right, as one image.
QPixmap withPlusBadge(const QPixmap& microphone, const QColor& colour)
{
    const int size = microphone.width();
    QPixmap badged(microphone.size());
    badged.fill(Qt::transparent);
    QPainter painter(&badged);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int mic = size * 3 / 4;
    painter.drawPixmap(QRect(0, 0, mic, mic), microphone);
    const int plus = size / 2;
    painter.drawPixmap(
        QRect(size - plus, size - plus, plus, plus), tinted(QIcon::fromTheme("list-add-symbolic"), plus, colour));
    return badged;
}

} // namespace

QIcon symbol(const QString& name, const QColor& colour)
{
    static QHash<QString, QIcon> cache;
    const QString key = name + QLatin1Char('#') + QString::number(colour.rgba(), 16);
    if (const auto found = cache.constFind(key); found != cache.constEnd()) {
        return *found;
    }
    const QString themeName = iconName(name);
    const QIcon source = themeName.isEmpty() ? QIcon() : QIcon::fromTheme(themeName);
    QIcon icon;
    if (!source.isNull()) {
        for (const int size : {16, 32}) {
            QPixmap pixmap = tinted(source, size, colour);
            if (name == QLatin1String("mic.badge.plus") && !pixmap.isNull()) {
                pixmap = withPlusBadge(pixmap, colour);
            }
            if (!pixmap.isNull()) {
                icon.addPixmap(pixmap);
            }
        }
    }
    cache.insert(key, icon);
    return icon;
}

QIcon symbol(const QString& name)
{
    return symbol(name, primary());
}

} // namespace theme

QString escapeMnemonic(const QString& title)
{
    QString escaped = title;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

QString plainToolTip(const QString& text)
{
    // Escaped, and every blank and line break kept: a name with two blanks in a row is shown with both. Left to
    // itself the hover help wraps rich text into a box about as tall as it is wide, which turns one long name into
    // a narrow column of words: a text that fits the width below stays on its lines, a longer one wraps at it.
    if (text.isEmpty()) {
        return {};
    }
    constexpr int wrapWidth = 800;
    const QFontMetrics metrics(QToolTip::font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const QString paragraph = QStringLiteral("<p style='white-space:%1'>").arg(widest > wrapWidth ? "pre-wrap" : "pre")
        + text.toHtmlEscaped() + QStringLiteral("</p>");
    if (widest <= wrapWidth) {
        return paragraph;
    }
    return QStringLiteral("<table width=%1 cellspacing=0 cellpadding=0><tr><td>").arg(wrapWidth) + paragraph
        + QStringLiteral("</td></tr></table>");
}

} // namespace qb::ui
