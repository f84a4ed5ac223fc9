#include "ui/Meters.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

#include "audio/AudioController.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace meters {

QString formatElapsed(double seconds)
{
    long long whole = 0;
    if (std::isfinite(seconds) && seconds > 0) {
        whole = seconds >= static_cast<double>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(seconds);
    }
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

namespace {
double unit(float value)
{
    return std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
}
} // namespace

std::vector<QRectF> waveformBars(const std::vector<float>& samples, double width, double height)
{
    const double room = std::isfinite(width) && width > 0 ? width : 0;
    std::size_t n = std::min(samples.size(), maxBars);
    // More bars than the width holds at their narrowest: the oldest give way, so the newest stay in view at the
    // right end and no bar is drawn narrower or cut off.
    if (n > 1 && (room - static_cast<double>(n - 1) * barGap) / static_cast<double>(n) < minBarWidth) {
        n = std::max<std::size_t>(1, static_cast<std::size_t>((room + barGap) / (minBarWidth + barGap)));
    }
    std::vector<QRectF> bars;
    if (n == 0) {
        return bars;
    }
    const std::size_t first = samples.size() - n;
    double w = (room - static_cast<double>(n - 1) * barGap) / static_cast<double>(n);
    if (!(w >= minBarWidth)) {
        w = minBarWidth;
    }
    bars.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double h = std::max(unit(samples[first + i]) * height, minBarHeight);
        bars.emplace_back(static_cast<double>(i) * (w + barGap), (height - h) / 2, w, h);
    }
    return bars;
}

double levelFillWidth(float level, double width)
{
    return std::max(unit(level) * width, minFillWidth);
}

namespace {

// A premultiplied colour at `share` out of 255 of its strength, each channel rounded to the nearest.
QRgb weakened(QRgb pixel, int share)
{
    const auto part = [share](int channel) {
        const int t = channel * share + 0x80;
        return (t + (t >> 8)) >> 8;
    };
    return qRgba(part(qRed(pixel)), part(qGreen(pixel)), part(qBlue(pixel)), part(qAlpha(pixel)));
}

// The share of each pixel of a row of pixels that a rounded rectangle covers, added into `coverage` (one entry per
// pixel from `firstColumn`). Exact across; down, the rows of the corners' arcs are taken at sixteen heights.
void coverRow(const QRectF& bar, double radius, int row, int firstColumn, std::vector<float>& coverage)
{
    const double top = std::max<double>(row, bar.top());
    const double bottom = std::min<double>(row + 1, bar.bottom());
    if (bottom <= top) {
        return;
    }
    const auto addSpan = [&](double left, double right, double weight) {
        const int first = std::max(static_cast<int>(std::floor(left)), firstColumn);
        const int last = std::min(static_cast<int>(std::ceil(right)), firstColumn + static_cast<int>(coverage.size()));
        for (int x = first; x < last; ++x) {
            const double overlap = std::min<double>(x + 1, right) - std::max<double>(x, left);
            if (overlap > 0) {
                coverage[static_cast<std::size_t>(x - firstColumn)] += static_cast<float>(overlap * weight);
            }
        }
    };
    const double straightTop = bar.top() + radius;
    const double straightBottom = bar.bottom() - radius;
    if (top >= straightTop && bottom <= straightBottom) {
        addSpan(bar.left(), bar.right(), bottom - top);
        return;
    }
    // Columns wholly between the ends' arcs (a shape wider than high) are covered down all the row the shape
    // covers; only those under the arcs are sampled.
    const int end = firstColumn + static_cast<int>(coverage.size());
    const int middleFirst = std::max(static_cast<int>(std::ceil(bar.left() + radius)), firstColumn);
    const int middleEnd = std::min(static_cast<int>(std::floor(bar.right() - radius)), end);
    const bool middle = middleFirst < middleEnd;
    for (int x = middleFirst; x < middleEnd; ++x) {
        coverage[static_cast<std::size_t>(x - firstColumn)] += static_cast<float>(bottom - top);
    }
    constexpr int heights = 16;
    for (int k = 0; k < heights; ++k) {
        const double y = row + (k + 0.5) / heights;
        if (y < top || y > bottom) {
            continue;
        }
        double inset = 0;
        if (y < straightTop || y > straightBottom) {
            const double dy = y < straightTop ? straightTop - y : y - straightBottom;
            inset = radius - std::sqrt(std::max(0.0, radius * radius - dy * dy));
        }
        const double left = bar.left() + inset;
        const double right = bar.right() - inset;
        if (middle) {
            addSpan(left, std::min<double>(right, middleFirst), 1.0 / heights);
            addSpan(std::max<double>(left, middleEnd), right, 1.0 / heights);
        } else {
            addSpan(left, right, 1.0 / heights);
        }
    }
}

// The scratch the capsule fill works in, kept between calls (many a second while recording); main thread only.
struct CapsuleScratch {
    QImage image;
    std::vector<float> coverage;
    std::vector<QRgb> straight; // a row of the straight part, the same all down it

    static CapsuleScratch& shared()
    {
        static CapsuleScratch scratch;
        return scratch;
    }

    // Makes the image at least `size` and clears that much of it.
    void clear(QSize size)
    {
        if (image.width() < size.width() || image.height() < size.height()) {
            image = QImage(std::max(image.width(), size.width()), std::max(image.height(), size.height()),
                QImage::Format_ARGB32_Premultiplied);
        }
        for (int y = 0; y < size.height(); ++y) {
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), size.width(), QRgb(0));
        }
    }
};

// Shades one capsule, in the scratch image's own coordinates, into the image's first `size` pixels in `full`, a
// premultiplied colour.
void shadeCapsule(CapsuleScratch& scratch, const QRectF& capsule, QSize size, QRgb full)
{
    const double radius = std::min(capsule.width(), capsule.height()) / 2;
    const int firstColumn = std::max(0, static_cast<int>(std::floor(capsule.left())));
    const int endColumn = std::min(size.width(), static_cast<int>(std::ceil(capsule.right())));
    const int firstRow = std::max(0, static_cast<int>(std::floor(capsule.top())));
    const int endRow = std::min(size.height(), static_cast<int>(std::ceil(capsule.bottom())));
    if (endColumn <= firstColumn) {
        return;
    }
    const auto columns = static_cast<std::size_t>(endColumn - firstColumn);
    const auto shade = [&](QRgb* out) {
        for (std::size_t i = 0; i < columns; ++i) {
            const int share = static_cast<int>(std::min(scratch.coverage[i], 1.0f) * 255.0f + 0.5f);
            out[i] = share == 255 ? full : share == 0 ? 0 : weakened(full, share);
        }
    };
    scratch.straight.clear();
    // A capsule whose middle lies on a pixel's edge or centre is the same upside down, row for row: the rows of its
    // lower end are those of its upper end, mirrored.
    const double mirror = capsule.top() + capsule.bottom() - 1;
    const bool symmetric = mirror == std::round(mirror);
    for (int y = firstRow; y < endRow; ++y) {
        auto* line = reinterpret_cast<QRgb*>(scratch.image.scanLine(y)) + firstColumn;
        const bool whole = y >= capsule.top() + radius && y + 1 <= capsule.bottom() - radius;
        if (whole && !scratch.straight.empty()) {
            std::copy(scratch.straight.begin(), scratch.straight.end(), line);
            continue;
        }
        if (const int above = static_cast<int>(mirror) - y; symmetric && above >= firstRow && above < y) {
            const auto* upper = reinterpret_cast<const QRgb*>(scratch.image.constScanLine(above)) + firstColumn;
            std::copy(upper, upper + columns, line);
            continue;
        }
        scratch.coverage.assign(columns, 0.0f);
        coverRow(capsule, radius, y, firstColumn, scratch.coverage);
        shade(line);
        if (whole) {
            scratch.straight.assign(line, line + columns);
        }
    }
}

} // namespace

void fillCapsules(QPainter& painter, std::span<const QRectF> capsules, const QColor& colour)
{
    QRectF bounds;
    for (const QRectF& capsule : capsules) {
        bounds |= capsule;
    }
    const std::optional<QRect> changeable = theme::changeableArea(painter);
    if (!changeable) {
        for (const QRectF& capsule : capsules) {
            theme::fillRounded(painter, capsule, std::min(capsule.width(), capsule.height()) / 2, colour);
        }
        return;
    }
    // On whole device pixels the coverage is worked out here, in one small image drawn at once: the painter fills
    // each shape as a path of its own, several times slower, and a meter frame draws fifty-two of them.
    const QRect pixels = bounds.toAlignedRect() & *changeable;
    if (pixels.isEmpty() || colour.alpha() == 0) {
        return;
    }
    CapsuleScratch& scratch = CapsuleScratch::shared();
    scratch.clear(pixels.size());
    const QRgb full = qPremultiply(colour.rgba());
    for (const QRectF& placed : capsules) {
        shadeCapsule(scratch, placed.translated(-QPointF(pixels.topLeft())), pixels.size(), full);
    }
    painter.drawImage(pixels.topLeft(), scratch.image, QRect(QPoint(0, 0), pixels.size()));
}

void paintWaveform(QPainter& painter, const QRectF& rect, const std::vector<float>& samples, const QColor& colour)
{
    std::vector<QRectF> bars = waveformBars(samples, rect.width(), rect.height());
    for (QRectF& bar : bars) {
        bar.translate(rect.topLeft());
    }
    fillCapsules(painter, bars, colour);
}

} // namespace meters

MeterTween::MeterTween(QObject* parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &MeterTween::frame);
}

void MeterTween::setTarget(std::vector<float> values)
{
    // From where the running change stands now: at the recorder's pace, its end, which no frame has drawn yet.
    if (clock_.isValid()) {
        progress_ = std::min(static_cast<double>(clock_.elapsed()) / meters::animationMs, 1.0);
    }
    from_ = current();
    to_ = std::move(values);
    progress_ = 0;
    frame_ = 0;
    clock_.start();
    nextFrame();
    emit updated();
}

void MeterTween::nextFrame()
{
    constexpr int frameMs = meters::animationMs / meters::framesPerChange;
    const int due = frame_ + 1 < meters::framesPerChange ? (frame_ + 1) * frameMs : meters::animationMs + frameMs / 2;
    timer_.start(std::max(0, due - static_cast<int>(clock_.elapsed())));
}

void MeterTween::frame()
{
    // Each frame draws its own step, also when it comes late, so that the steps stay even.
    ++frame_;
    progress_ = static_cast<double>(frame_) / meters::framesPerChange;
    if (frame_ < meters::framesPerChange) {
        nextFrame();
    }
    emit updated();
}

std::vector<float> MeterTween::current() const
{
    std::vector<float> values = to_;
    const auto t = static_cast<float>(progress_);
    for (std::size_t i = 0; i < values.size() && i < from_.size(); ++i) {
        values[i] = from_[i] + (to_[i] - from_[i]) * t;
    }
    return values;
}

LevelBar::LevelBar(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(meters::levelBarHeight));
    // It paints the window's background under its track itself: a frame of the meter, many a second while it
    // moves, then repaints the bar alone and not the bottom bar and the window behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    tween_.setTarget({0});
    connect(&tween_, &MeterTween::updated, this, &LevelBar::updateFill);
}

void LevelBar::setLevel(float level)
{
    level_ = level;
    tween_.setTarget({level});
}

void LevelBar::setActive(bool active)
{
    active_ = active;
    update();
}

double LevelBar::shownFillWidth() const
{
    const std::vector<float> shown = tween_.current();
    return meters::levelFillWidth(shown.empty() ? level_ : shown.front(), width());
}

void LevelBar::updateFill()
{
    // A frame that would draw the fill where it is already is left out, as with a level that holds.
    const double shown = shownFillWidth();
    if (shown == paintedFill_) {
        return;
    }
    if (paintedFill_ < 0) {
        update();
        return;
    }
    // Only the fill's rounded end moves: the pixels between where it stood and where it goes, with the end's
    // curve and its antialiased edge.
    const double radius = meters::levelBarHeight / 2;
    const double from = std::min(shown, paintedFill_) - radius - 1;
    const double to = std::max(shown, paintedFill_) + 1;
    update(QRectF(from, 0, to - from, height()).toAlignedRect());
}

void LevelBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

QSize LevelBar::sizeHint() const
{
    return {180, static_cast<int>(meters::levelBarHeight)};
}

void LevelBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), meters::levelBarHeight);
    meters::fillCapsules(painter, std::span(&track, 1), theme::withAlpha(theme::secondary(), 0.14));
    paintedFill_ = shownFillWidth();
    const QRectF fill(0, 0, paintedFill_, track.height());
    meters::fillCapsules(
        painter, std::span(&fill, 1), active_ ? theme::green() : theme::withAlpha(theme::secondary(), 0.25));
}

LiveLevelBar::LiveLevelBar(const AudioController& audio, QWidget* parent)
    : LevelBar(parent)
{
    setLevel(audio.level());
    connect(&audio, &AudioController::levelChanged, this, [this](float level) { setLevel(level); });
}

} // namespace qb::ui
