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

// A project's name as its hover help: one line however the label would like to wrap; a long text still wraps.
TEST(PlainToolTip, AShortNameStaysOnOneLineAndALongTextWraps)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    const auto shownLines = [&](const QString& text) {
        QToolTip::showText(host.mapToGlobal(QPoint(10, 10)), plainToolTip(text), &host);
        const QLabel* tip = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) {
                tip = qobject_cast<QLabel*>(widget);
            }
        }
        const int lines = tip == nullptr ? 0 : tip->contentsRect().height() / tip->fontMetrics().lineSpacing();
        QToolTip::hideText();
        return lines;
    };
    for (const char* name : {"Scenario", "Episode 3 (final)", "The village at dawn, take two"}) {
        EXPECT_EQ(shownLines(QString::fromUtf8(name)), 1) << name;
    }
    EXPECT_GT(shownLines(QString(60, QLatin1Char('x')) + QStringLiteral(" word").repeated(60)), 1);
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
