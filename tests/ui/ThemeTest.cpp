#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QToolTip>

#include "ui/Theme.h"

namespace qb::ui::test {
namespace {

// A hover help shows the text itself: no markup taken from it, no blank or line break lost.
TEST(PlainToolTip, ShowsTheTextExactly)
{
    const char* cases[] = {
        "Project",
        "My  Project",
        "  leading and trailing  ",
        "<b>bold</b> &amp; <img src=\"/tmp/x.png\">",
        "first line\nsecond\tline",
    };
    for (const char* text : cases) {
        const QString original = QString::fromUtf8(text);
        const QString tip = plainToolTip(original);
        ASSERT_TRUE(Qt::mightBeRichText(tip)) << text;
        QTextDocument document;
        document.setHtml(tip);
        EXPECT_EQ(document.toPlainText().toStdString(), text);
    }
    EXPECT_TRUE(plainToolTip({}).isEmpty());
}

// A project's name as its hover help: one line however the label would like to wrap, even a long name; a text
// too long for one line wraps into a wide box, not a narrow column of words.
TEST(PlainToolTip, ANameStaysOnOneLineAndALongTextWrapsWide)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    const auto shownSize = [&](const QString& text) {
        QToolTip::showText(host.mapToGlobal(QPoint(10, 10)), plainToolTip(text), &host);
        QSize lines;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) {
                const auto* tip = qobject_cast<QLabel*>(widget);
                lines = {tip->contentsRect().width() / tip->fontMetrics().averageCharWidth(),
                    tip->contentsRect().height() / tip->fontMetrics().lineSpacing()};
            }
        }
        QToolTip::hideText();
        return lines; // in characters and lines
    };
    const QString longName
        = QStringLiteral("The village at dawn, recorded again for the festival cut, part two of three");
    for (const QString& name :
        {QStringLiteral("Scenario"), QStringLiteral("Episode 3 (final)"), longName + longName.left(15)}) {
        EXPECT_EQ(shownSize(name).height(), 1) << name.size() << " characters";
    }
    const QSize wrapped = shownSize(QString(60, QLatin1Char('x')) + QStringLiteral(" word").repeated(100));
    EXPECT_GT(wrapped.height(), 1);
    EXPECT_GT(wrapped.width(), 80);
}

// The takes menu marks the best take with a filled circle; a plain check is "choose", an outlined circle "mark as
// best". The three must look different, not only be named differently.
TEST(Symbols, TheChecksAreThreeDifferentImages)
{
    // The offscreen platform names no icon folders; the program on a desktop finds Adwaita in the usual one.
    const QString previousTheme = QIcon::themeName();
    const QStringList previousPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    const QString names[]
        = {QStringLiteral("checkmark"), QStringLiteral("checkmark.circle"), QStringLiteral("checkmark.circle.fill")};
    std::vector<QImage> images;
    for (const QString& name : names) {
        const QIcon icon = theme::symbol(name, QColor(1, 2, 3));
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        images.push_back(icon.pixmap(16, 16).toImage());
    }
    QIcon::setThemeName(previousTheme);
    QIcon::setThemeSearchPaths(previousPaths);
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[0], images[2]);
    EXPECT_NE(images[1], images[2]);
}

// A rounded rectangle's fill and outline drawn in a paint of part of a widget (a frame of an animation) leave the
// same pixels as the painter's own shapes, whether the part lies inside the shape, across its edge or outside it.
TEST(RoundedShapes, APartialPaintLeavesThePixelsOfTheWholeShape)
{
    struct Case {
        QRectF shape;
        double radius;
        QRect repainted; // in the widget's coordinates
        bool fillShortcut; // the fill is a plain rectangle there
        bool outlineLeftOut;
    };
    const Case cases[] = {
        {{10.5, 8.25, 180, 30}, 8, {40, 13, 90, 20}, true, true}, // the waveform inside the strip
        {{10.5, 8.25, 180, 30}, 8, {12, 13, 30, 20}, false, false}, // reaches into the corners
        {{10.5, 8.25, 180, 30}, 8, {40, 8, 90, 20}, false, false}, // across the top edge
        {{10, 8, 180, 30}, 8, {40, 8, 90, 30}, true, false}, // whole pixels along pixel-aligned edges
        {{10, 8, 180, 30}, 8, {200, 8, 20, 30}, false, true}, // beside it
        {{10, 8, 4.5, 22}, 2.25, {10, 8, 5, 22}, false, false}, // a waveform bar
        {{0, 0, 8, 8}, 4, {0, 0, 8, 8}, false, false},
    };
    enum class Draw { theme, plain };
    struct Shapes final : QWidget {
        Case shape;
        Draw draw = Draw::theme;
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor fill(200, 30, 40, 33);
            const QColor outline(200, 30, 40, 110);
            if (draw == Draw::theme) {
                theme::fillRounded(painter, shape.shape, shape.radius, fill);
                theme::strokeRounded(painter, shape.shape, shape.radius, outline, 2);
                return;
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(shape.shape, shape.radius, shape.radius);
            QPainterPath path;
            path.addRoundedRect(shape.shape.adjusted(1, 1, -1, -1), shape.radius, shape.radius);
            painter.strokePath(path, QPen(outline, 2));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "repainted " << c.repainted.x() << "," << c.repainted.y() << " "
                                        << c.repainted.width() << "x" << c.repainted.height());
        EXPECT_EQ(theme::coversWhole(c.shape, c.radius, c.repainted), c.fillShortcut);
        EXPECT_EQ(theme::outlineMisses(c.shape, c.radius, 2, c.repainted), c.outlineLeftOut);
        const auto rendered = [&](Draw draw) {
            Shapes widget;
            widget.setAttribute(Qt::WA_OpaquePaintEvent);
            widget.resize(240, 60);
            widget.shape = c;
            widget.draw = draw;
            // A background of many colours, placed off the image's origin: the shapes blend over it.
            QImage image(260, 70, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    image.setPixel(x, y, qRgb(x * 3 % 256, y * 7 % 256, (x + y) % 256));
                }
            }
            widget.render(&image, QPoint(7, 5), QRegion(c.repainted), QWidget::RenderFlags());
            return image;
        };
        EXPECT_EQ(rendered(Draw::theme), rendered(Draw::plain));
    }
}

} // namespace
} // namespace qb::ui::test
