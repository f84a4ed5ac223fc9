#include <gtest/gtest.h>

#include <QTextDocument>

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

} // namespace
} // namespace qb::ui::test
