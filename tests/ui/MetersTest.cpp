#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

#include "ui/Meters.h"

namespace qb::ui::meters {
namespace {

TEST(Elapsed, WholeSecondsAsMinutesAndSeconds)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {9.99, "0:09"},
        {60, "1:00"},
        {3599.5, "59:59"},
        {3600, "60:00"},
        {6000, "100:00"},
        {std::nan(""), "0:00"},
        {-1, "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatElapsed(c.seconds).toStdString(), c.text) << c.seconds;
    }
    // Far beyond any recording, but no overflow.
    EXPECT_FALSE(formatElapsed(1e300).isEmpty());
}

TEST(Waveform, FiftyTwoBarsShareTheWidth)
{
    const auto bars = waveformBars(std::vector<float>(52, 0.03f), 256, 22);
    ASSERT_EQ(bars.size(), 52u);
    EXPECT_NEAR(bars[0].width(), (256.0 - 102.0) / 52.0, 1e-9);
    // 0.03 of 22 points is below the floor.
    EXPECT_DOUBLE_EQ(bars[0].height(), 3);
    EXPECT_NEAR(bars.back().right(), 256, 1e-9);
}

TEST(Waveform, OnlyTheMostRecentFiftyTwoAreDrawn)
{
    std::vector<float> samples(60, 0.0f);
    samples[8] = 1.0f; // the oldest that is still drawn
    samples[7] = 0.5f; // dropped
    const auto bars = waveformBars(samples, 300, 22);
    ASSERT_EQ(bars.size(), 52u);
    EXPECT_DOUBLE_EQ(bars[0].height(), 22);
    EXPECT_DOUBLE_EQ(bars[1].height(), 3);
}

TEST(Waveform, OneSampleTakesTheWholeWidthCentred)
{
    const auto bars = waveformBars({0.5f}, 100, 22);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0], QRectF(0, 5.5, 100, 11));
}

// The strip leaves the waveform 65 to 120 points in some languages: 52 bars at their narrowest need 180.
TEST(Waveform, ANarrowSpaceShowsTheNewestBarsThatFitNeitherCutNorSqueezed)
{
    std::vector<float> samples(52, 0.03f);
    samples.back() = 1.0f; // the newest
    for (const double width : {65.0, 118.0, 179.0}) {
        const auto bars = waveformBars(samples, width, 22);
        ASSERT_FALSE(bars.empty()) << width;
        EXPECT_LT(bars.size(), 52u) << width;
        EXPECT_GE(bars.front().left(), 0) << width;
        EXPECT_NEAR(bars.back().right(), width, 1e-9) << width;
        EXPECT_DOUBLE_EQ(bars.back().height(), 22) << width << ": the newest level is the last bar";
        for (const QRectF& bar : bars) {
            EXPECT_GE(bar.width(), 1.5) << width;
        }
    }
}

TEST(Waveform, NarrowSpaceKeepsTheMinimumWidthAndBadValuesStayInside)
{
    EXPECT_TRUE(waveformBars({}, 100, 22).empty());
    const auto narrow = waveformBars(std::vector<float>(52, 2.0f), 10, 22);
    EXPECT_GE(narrow[0].width(), 1.5);
    EXPECT_DOUBLE_EQ(narrow[0].height(), 22); // a level above full is drawn full
    const auto nan = waveformBars({std::nanf("")}, std::nan(""), 22);
    EXPECT_DOUBLE_EQ(nan[0].width(), 1.5);
    EXPECT_DOUBLE_EQ(nan[0].height(), 3);
}

TEST(LevelBarFill, HasAFloorAndNeverPassesTheTrack)
{
    EXPECT_DOUBLE_EQ(levelFillWidth(0, 180), 8);
    EXPECT_DOUBLE_EQ(levelFillWidth(0.03f, 180), 8);
    EXPECT_DOUBLE_EQ(levelFillWidth(0.5f, 180), 90);
    EXPECT_DOUBLE_EQ(levelFillWidth(1.5f, 180), 180);
    EXPECT_DOUBLE_EQ(levelFillWidth(std::nanf(""), 180), 8);
}

// The waveform's bars look as the painter's own capsules of the same places and colour would: over a background of
// many colours, wide and narrow bars, the lowest and the highest, at whole and fractional places.
TEST(Waveform, TheBarsLookLikeThePaintersOwnCapsules)
{
    struct Case {
        QRectF rect;
        std::vector<float> samples;
    };
    std::vector<float> speech;
    for (int i = 0; i < 52; ++i) {
        speech.push_back(static_cast<float>((i * 37 % 23) / 22.0));
    }
    const Case cases[] = {
        {{10, 5, 220, 22}, speech},
        {{10.3, 5.7, 219.4, 22}, speech},
        {{3.5, 2.25, 150, 22}, speech}, // narrower than 52 bars at their least width: the newest that fit
        {{10, 5, 220, 22}, {0.0f, 1.0f, 0.5f}},
        {{10.6, 5.1, 120.3, 22}, {0.1f}}, // one bar across, lower than wide
        {{10, 5, 220, 22}, std::vector<float>(52, 0.03f)},
    };
    const QColor colour(255, 59, 48, 230);
    for (const Case& c : cases) {
        const auto drawn = [&](bool plain) {
            QImage image(260, 40, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    image.setPixel(x, y, qRgb(x * 5 % 256, y * 11 % 256, 200));
                }
            }
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (plain) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
                for (const QRectF& bar : waveformBars(c.samples, c.rect.width(), c.rect.height())) {
                    const QRectF placed = bar.translated(c.rect.topLeft());
                    const double radius = std::min(placed.width(), placed.height()) / 2;
                    painter.drawRoundedRect(placed, radius, radius);
                }
            } else {
                paintWaveform(painter, c.rect, c.samples, colour);
            }
            return image;
        };
        const QImage ours = drawn(false);
        const QImage theirs = drawn(true);
        int largest = 0;
        long total = 0;
        for (int y = 0; y < ours.height(); ++y) {
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb a = ours.pixel(x, y);
                const QRgb b = theirs.pixel(x, y);
                for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                    largest = std::max(largest, std::abs(d));
                    total += std::abs(d);
                }
            }
        }
        // The painter flattens an arc of a pixel's radius into a chord or two: its ends come out a little smaller.
        EXPECT_LE(largest, 24) << c.rect.x() << " " << c.samples.size();
        EXPECT_LE(total, 10000) << c.rect.x() << " " << c.samples.size();
    }
}

// A change is drawn in even steps counted from it, and its end is left to the change the recorder sends one tick
// later, so that the two are one paint; with no change to come, the end is drawn a little after its time.
TEST(MeterTween, DrawsAChangeInEvenStepsAndItsEndWithTheNextChange)
{
    MeterTween tween;
    tween.setTarget({0});
    QTest::qWait(2 * animationMs);
    struct Frame {
        float value;
        qint64 ms; // since the first change
    };
    std::vector<Frame> frames;
    QElapsedTimer clock;
    qint64 secondChange = -1;
    QObject::connect(&tween, &MeterTween::updated, [&] {
        frames.push_back({tween.current().at(0), clock.elapsed()});
        // The recorder's next tick, once the first change has drawn its last step before the end.
        if (frames.size() == framesPerChange) {
            QTimer::singleShot(std::max<qint64>(0, animationMs - clock.elapsed()), Qt::PreciseTimer, [&] {
                secondChange = clock.elapsed();
                tween.setTarget({0});
            });
        }
    });
    clock.start();
    tween.setTarget({1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondChange >= 0 && frames.back().value == 0; }, 10000));
    const std::size_t ended = frames.size();
    QTest::qWait(2 * animationMs);
    EXPECT_EQ(frames.size(), ended) << "frames after the end";

    // The first change, then the second from the first one's end, and nothing once it has run its course.
    std::vector<float> steps;
    for (int k = 0; k <= 2 * framesPerChange; ++k) {
        steps.push_back(static_cast<float>(k <= framesPerChange ? k : 2 * framesPerChange - k) / framesPerChange);
    }
    std::vector<float> drawn;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Only a change late by more than half a frame finds the end of the last one drawn before it.
        const bool endDrawnAlone = i > 0 && frames[i].value == 1 && frames[i - 1].value == 1;
        if (endDrawnAlone) {
            EXPECT_GE(frames[i - 1].ms, animationMs + animationMs / framesPerChange / 2);
        } else {
            drawn.push_back(frames[i].value);
        }
    }
    ASSERT_EQ(drawn.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(drawn[i], steps[i], 1e-6) << i;
    }
    EXPECT_GE(frames.back().ms - secondChange, animationMs + animationMs / framesPerChange / 2)
        << "the end of the last change is drawn only once no change can come with it";
}

} // namespace
} // namespace qb::ui::meters
