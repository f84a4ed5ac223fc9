#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ui/QtPanels.h"

namespace qb::ui::test {
namespace {

struct ShownAlert {
    bool found = false;
    QString text;
    QString informativeText;
    bool everyLabelPlain = true;
    QStringList buttons;
};

// Reads the alert once it is open and answers it with the button titled `answer`.
void answerAlert(ShownAlert& shown, const QString& answer)
{
    QTimer::singleShot(0, [&shown, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        shown.found = true;
        shown.text = box->text();
        shown.informativeText = box->informativeText();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText) {
                shown.everyLabelPlain = false;
            }
        }
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons.append(button->text());
            if (chosen == nullptr || button->text() == answer) {
                chosen = button;
            }
        }
        if (chosen != nullptr) {
            chosen->click();
        }
    });
}

// Messages carry file names and system errors: markup in them is shown, never interpreted.
TEST(QtPanels, AlertTextsAreShownAsPlainText)
{
    QtPanels panels;
    ShownAlert shown;
    answerAlert(shown, {});
    panels.showWarning("<b>Could not save</b>", "Error: <i>take.wav</i>\nCheck access");
    ASSERT_TRUE(shown.found);
    EXPECT_EQ(shown.text.toStdString(), "<b>Could not save</b>");
    EXPECT_EQ(shown.informativeText.toStdString(), "Error: <i>take.wav</i>\nCheck access");
    EXPECT_TRUE(shown.everyLabelPlain);
}

TEST(QtPanels, AQuestionAnswersTrueOnlyForItsFirstButton)
{
    QtPanels panels;
    const struct {
        QString answer;
        bool expected;
    } cases[] = {{QStringLiteral("Split"), true}, {QStringLiteral("Cancel"), false}};
    for (const auto& c : cases) {
        ShownAlert shown;
        answerAlert(shown, c.answer);
        const bool result = panels.askWarning("Split <b>1</b>?", "<br>Takes go", "Split", "Cancel");
        ASSERT_TRUE(shown.found);
        EXPECT_EQ(result, c.expected) << c.answer.toStdString();
        EXPECT_TRUE(shown.everyLabelPlain);
        EXPECT_TRUE(shown.buttons.contains(QStringLiteral("Split")));
        EXPECT_TRUE(shown.buttons.contains(QStringLiteral("Cancel")));
    }
}

} // namespace
} // namespace qb::ui::test
