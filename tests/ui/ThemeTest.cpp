#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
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

} // namespace
} // namespace qb::ui::test
