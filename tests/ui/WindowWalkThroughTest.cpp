#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "model/Json.h"
#include "ui/BarWidgets.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/BoothWindow.h"
#include "ui/QtText.h"

namespace qb::ui::test {
namespace {

// Chooses the entry titled `title` in the next menu that opens; `chosen` tells that it was there.
void chooseInNextMenu(const QString& title, bool& chosen)
{
    chosen = false;
    answerWhenShown<QMenu>([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
        [title, &chosen](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                if (action->text() == title && action->isEnabled()) {
                    action->trigger();
                    chosen = true;
                }
            }
            menu.close();
        },
        std::chrono::milliseconds(10));
}

// The whole window over a controller with the fake sound device, driven through the event loop as a person
// would: the bottom bar's buttons, the table's painted buttons and menus, the header's import and the settings.
class WalkThrough : public ::testing::Test {
protected:
    OpenProject project {
        {block("a", "1", "Hello there. General Kenobi.", "Привет. Генерал."), block("b", "2", "Bye.")}};
    Booth& booth = *project.booth;
    BoothWindow window {booth, project.lineLimit};
    BoothView& view = window.view();
    BlockTableView& table = view.table();
    BlockTableModel& model = view.tableModel();
    const Strings& en = AppLanguage(AppLanguage::en).strings();

    const int doubleClickInterval = QApplication::doubleClickInterval();

    void SetUp() override
    {
        // The scripted clicks come faster than a person's: none is the second half of a double-click.
        QApplication::setDoubleClickInterval(0);
        window.show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        QApplication::setDoubleClickInterval(doubleClickInterval);
        InterfaceLanguage::shared().setLanguage(AppLanguage::en);
    }

    QPushButton& button(const char* name) const { return *view.findChild<QPushButton*>(name); }
    std::string message() const { return view.findChild<ElidedLabel*>("message")->text().toStdString(); }
    std::string status(int row) const
    {
        return model.index(row, BlockTableModel::statusColumn).data().toString().toStdString();
    }
    QPoint partOf(int row, int segment, AudioPart part) const
    {
        const AudioCellState state = table.audioState(row);
        const QRect cell = table.visualRect(model.index(row, BlockTableModel::audioColumn));
        const AudioCellGeometry geometry = table.audioGeometry(state, cell);
        return partRect(geometry.segments.at(static_cast<std::size_t>(segment)), part).center().toPoint();
    }
    void clickPart(int row, int segment, AudioPart part)
    {
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, partOf(row, segment, part));
    }
    void rightClick(const QPoint& at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table.viewport()->mapToGlobal(at));
        QApplication::sendEvent(table.viewport(), &event);
    }
    // Speaks into the fake microphone while the take records.
    void speak() { project.harness.device->feed(std::vector<std::int32_t>(4800, 1 << 20)); }
};

TEST_F(WalkThrough, RecordSavePlayMarkBestDeleteSplitImportAndSwitchLanguage)
{
    // Record next line, then Save in the bottom bar.
    ASSERT_TRUE(button("recordNext").isVisible());
    QTest::mouseClick(&button("recordNext"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }));
    speak();
    EXPECT_TRUE(view.findChild<RecordingDot*>("recordingDot")->recording());
    EXPECT_EQ(status(0), en.statusRecording.view());
    EXPECT_TRUE(button("cancel").isVisible());
    EXPECT_FALSE(button("recordNext").isVisible());
    QTest::mouseClick(&button("save"), Qt::LeftButton);
    ASSERT_EQ(booth.takes().size(), 1u);
    EXPECT_EQ(message(), en.takeSaved.view());
    EXPECT_EQ(status(0), en.statusApproved.view());
    EXPECT_TRUE(button("recordNext").isVisible());
    EXPECT_FALSE(view.findChild<RecordingDot*>("recordingDot")->recording());

    // A second take through the line's "New take" and the strip's own Save.
    clickPart(0, 0, AudioPart::newTake);
    ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }));
    speak();
    EXPECT_EQ(table.audioState(0).segments[0].action, ActionKind::strip);
    clickPart(0, 0, AudioPart::stripSave);
    ASSERT_EQ(booth.takes().size(), 2u);
    EXPECT_EQ(table.audioState(0).segments[0].shown->number, 1);

    // Play the shown take with its button; the button shows pause while it plays.
    clickPart(0, 0, AudioPart::takeButton);
    ASSERT_TRUE(waitFor([&] { return booth.audio().playingID().has_value(); }));
    EXPECT_TRUE(table.audioState(0).segments[0].playing);

    // Mark the second take best through the takes menu: the take button then carries its number.
    bool chosen = false;
    chooseInNextMenu(QString::fromStdString(en.chooseTakeN(2)), chosen);
    clickPart(0, 0, AudioPart::takesMenu);
    ASSERT_TRUE(waitFor([&] { return chosen && booth.message() == en.bestTakeSelected.view(); }));
    EXPECT_EQ(table.audioState(0).segments[0].shown->number, 2);
    EXPECT_EQ(message(), en.bestTakeSelected.view());

    // Delete it through the take button's own menu: take 1 is shown again.
    chooseInNextMenu(qs(en.deleteEntry.view()), chosen);
    rightClick(partOf(0, 0, AudioPart::takeButton));
    ASSERT_TRUE(chosen);
    ASSERT_EQ(booth.takes().size(), 1u);
    EXPECT_EQ(message(), en.takeMovedToTrash.view());
    EXPECT_EQ(table.audioState(0).segments[0].shown->number, 1);

    // Split the block into its two sentences from the English text's menu, confirming that its take goes.
    project.harness.panels->askAnswer = true;
    chooseInNextMenu(qs(en.splitIntoSentences.view()), chosen);
    rightClick(table.visualRect(model.index(0, BlockTableModel::englishColumn)).center());
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(project.harness.panels->close());
    EXPECT_EQ(message(), en.blockSplit("1", 2));
    EXPECT_EQ(table.audioState(0).segments.size(), 2u);
    EXPECT_EQ(status(0), en.statusNotRecorded.view());

    // Import a script: the table and the header show the new project.
    const std::filesystem::path script = project.harness.folder / "Episode 3.json";
    writeBytes(script,
        json::writeScript(
            std::vector<ScriptBlock> {block("x", "1", "One."), block("y", "2", "Two."), block("z", "3", "Three.")}));
    project.harness.panels->scriptAnswer = script;
    QTest::mouseClick(&button("importScript"), Qt::LeftButton);
    ASSERT_TRUE(project.harness.panels->close());
    ASSERT_TRUE(waitFor([&] { return booth.message() == en.projectCreated.view(); }));
    QApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(view.findChild<ElidedLabel*>("projectName")->text().toStdString(), "Episode 3");
    EXPECT_EQ(view.findChild<QLabel*>("progress")->text().toStdString(), en.voicedProgress(0, 3));
    EXPECT_EQ(message(), en.projectCreated.view());

    // Switch to Russian in the settings: labels follow at once, the status line keeps the language it was made in.
    window.showSettings();
    QWidget* settings = settingsWindow();
    QComboBox* picker = settings == nullptr ? nullptr : settings->findChild<QComboBox*>("languagePicker");
    ASSERT_NE(picker, nullptr);
    emit picker->activated(picker->findText(QStringLiteral("Русский")));
    const Strings& ru = AppLanguage(AppLanguage::ru).strings();
    EXPECT_EQ(
        model.headerData(BlockTableModel::statusColumn, Qt::Horizontal).toString().toStdString(), ru.colStatus.view());
    EXPECT_EQ(status(0), ru.statusNotRecorded.view());
    EXPECT_EQ(button("recordNext").text().toStdString(), ru.recordNextLine.view());
    EXPECT_EQ(view.findChild<QLabel*>("progress")->text().toStdString(), ru.voicedProgress(0, 3));
    EXPECT_EQ(message(), en.projectCreated.view());
}

} // namespace
} // namespace qb::ui::test
