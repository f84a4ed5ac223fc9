#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <span>
#include <vector>

class QPainter;

namespace qb {
class AudioController;
}

namespace qb::ui {

// The meters' arithmetic, apart from their painting.
namespace meters {

inline constexpr std::size_t maxBars = 52;
inline constexpr double barGap = 2;
inline constexpr double minBarWidth = 1.5;
inline constexpr double minBarHeight = 3;
inline constexpr double waveformHeight = 22;
inline constexpr double levelBarHeight = 8;
inline constexpr double minFillWidth = 8;
inline constexpr int animationMs = 60;
// A change is drawn in this many frames, evenly spaced over its animation: the first with the change itself, the
// last (its end) with the next change. Two, 33 frames a second: each frame is a paint pass of the window, which on
// X11 costs a round trip to the server and a flush whatever it paints, and a third pass a tick would alone take the
// recording past its share of the processor.
inline constexpr int framesPerChange = 2;

// Whole seconds as "m:ss"; minutes grow past 59 rather than rolling into hours. A duration that is not a
// finite, non-negative number shows as 0:00.
QString formatElapsed(double seconds);

// The bars of the most recent samples (at most 52, and no more than the width holds at the narrowest bar width),
// oldest at the left and the newest ending at the right edge, each centred vertically in the given height.
std::vector<QRectF> waveformBars(const std::vector<float>& samples, double width, double height);

// The width of a level bar's fill; at least the floor, at most the track.
double levelFillWidth(float level, double width);

// Fills rounded rectangles of a radius of half their width or height, whichever is less, that share no pixel.
void fillCapsules(QPainter& painter, std::span<const QRectF> capsules, const QColor& colour);

// Draws the waveform of `samples` in `rect`: its bars as capsules of the colour.
void paintWaveform(QPainter& painter, const QRectF& rect, const std::vector<float>& samples, const QColor& colour);

} // namespace meters

// Moves a list of values linearly to a new target over one meter tick, position by position. Its frames are counted
// from the change, and the end of a change is left to the next one, which the recorder sends one tick later: both
// are then drawn in one paint with the rest of that tick (the strip), where a frame clock of its own paints them
// apart. Should no change come, the end is drawn half a frame late.
class MeterTween final : public QObject {
    Q_OBJECT

public:
    explicit MeterTween(QObject* parent = nullptr);

    void setTarget(std::vector<float> values);
    // The values of the last frame.
    std::vector<float> current() const;
    const std::vector<float>& target() const { return to_; }

signals:
    void updated();

private:
    void nextFrame();
    void frame();

    std::vector<float> from_;
    std::vector<float> to_;
    double progress_ = 1;
    int frame_ = 0; // of the running change; framesPerChange is its end
    QElapsedTimer clock_; // since the change
    QTimer timer_;
};

// A capsule meter of one level: green while active, grey otherwise.
class LevelBar : public QWidget {
    Q_OBJECT

public:
    explicit LevelBar(QWidget* parent = nullptr);

    void setLevel(float level);
    void setActive(bool active);
    float level() const { return level_; }
    bool active() const { return active_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The fill's width at this moment of its animation.
    double shownFillWidth() const;
    void updateFill();

    float level_ = 0;
    bool active_ = false;
    double paintedFill_ = -1; // the fill's width in the last frame painted
    MeterTween tween_;
};

// The level bar fed from the recorder's current level; its owner makes it active while the controller's recorder
// runs.
class LiveLevelBar final : public LevelBar {
    Q_OBJECT

public:
    LiveLevelBar(const AudioController& audio, QWidget* parent = nullptr);
};

} // namespace qb::ui
