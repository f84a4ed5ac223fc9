#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <functional>

#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "model/Json.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/BoothWindow.h"

namespace qb::ui::test {
namespace {

class KeyboardFocus : public ::testing::Test {
protected:
    OpenProject project {
        {block("a", "1", "Hello there. General Kenobi.", "Привет. Генерал."), block("b", "2", "Bye.")}, {"b"}};
    Booth& booth = *project.booth;
    BoothWindow window {booth, project.lineLimit};
    BlockTableView& table = window.view().table();
    BlockTableModel& model = window.view().tableModel();

    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { InterfaceLanguage::shared().setLanguage(AppLanguage::en); }

    // The text under the mouse takes the focus, as a click on it does on a desktop.
    void focusTextOf(int row)
    {
        const QPoint at = table.visualRect(model.index(row, BlockTableModel::englishColumn)).center();
        QMouseEvent move(
            QEvent::MouseMove, at, table.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table.viewport(), &move);
        QWidget* text = table.viewport()->childAt(at);
        ASSERT_NE(text, nullptr);
        text->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(window.focusWidget(), text);
    }
    std::string focusName() const
    {
        const QWidget* focus = window.focusWidget();
        return focus == nullptr ? "none" : focus->metaObject()->className();
    }
    bool focusOnTheSelectedRow() const
    {
        return window.focusWidget() == &table && table.currentIndex().row() == model.rowOf(booth.selectedBlockID());
    }
};

TEST_F(KeyboardFocus, TheWindowOpensWithTheFocusOnTheSelectedRow)
{
    EXPECT_TRUE(focusOnTheSelectedRow()) << focusName();
}

// The text under the mouse goes away when its rows are replaced; a Space typed next must not land in the search.
TEST_F(KeyboardFocus, StaysOnTheTableWhenTheRowsAreReplaced)
{
    const std::filesystem::path script = project.harness.folder / "Episode.json";
    writeBytes(script, json::writeScript(std::vector<ScriptBlock> {block("x", "1", "One."), block("y", "2", "Two.")}));
    const ProjectStore other = project.harness.makeProject({block("p", "1", "Other.")}, {}, "Other");
    const struct {
        const char* action;
        std::function<void()> run;
    } cases[] = {
        {"split",
            [&] {
                booth.splitIntoSentences(booth.blocks()[0]);
                ASSERT_EQ(booth.blockLines(0).lines.size(), 2u);
            }},
        {"delete", [&] { booth.deleteTake(booth.takes()[0]); }},
        {"language", [&] { InterfaceLanguage::shared().setLanguage(AppLanguage::ru); }},
        {"open",
            [&] {
                project.harness.panels->folderAnswer = other.root();
                booth.openProject();
            }},
        {"import",
            [&] {
                project.harness.panels->scriptAnswer = script;
                booth.importScenario();
                ASSERT_TRUE(waitFor([&] { return !booth.busy(); }));
            }},
    };
    for (const auto& c : cases) {
        focusTextOf(0);
        c.run();
        QApplication::processEvents();
        EXPECT_TRUE(focusOnTheSelectedRow()) << c.action << ": " << focusName();
    }
}

} // namespace
} // namespace qb::ui::test
