#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "AudioTestSupport.h"
#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BarWidgets.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/Meters.h"

namespace qb::ui::test {
namespace {

class BoothViewTest : public ::testing::Test {
protected:
    OpenProject project {{block("a", "1", "Alpha one"), block("b", "2", "Beta two")}};
    Booth& booth = *project.booth;
    BoothView view {booth, project.lineLimit};

    void SetUp() override
    {
        view.resize(1320, 760);
        view.show();
        QApplication::processEvents();
    }

    QPushButton& button(const char* name) const { return *view.findChild<QPushButton*>(name); }
    bool shown(const char* name) const { return view.findChild<QWidget*>(name)->isVisible(); }
    bool dotRecording() const { return view.findChild<RecordingDot*>("recordingDot")->recording(); }
};

TEST_F(BoothViewTest, BottomBarFollowsTheRecordingState)
{
    // Idle with a block selected.
    EXPECT_FALSE(dotRecording());
    EXPECT_FALSE(shown("liveLevel"));
    EXPECT_TRUE(shown("recordNext"));
    EXPECT_TRUE(button("recordNext").isEnabled());
    EXPECT_FALSE(shown("save"));
    EXPECT_FALSE(shown("cancel"));

    // Recording: red dot, level, Cancel and Save; the project buttons wait.
    makePending(booth, "a", true);
    EXPECT_TRUE(dotRecording());
    EXPECT_TRUE(shown("liveLevel"));
    EXPECT_FALSE(shown("recordNext"));
    EXPECT_TRUE(shown("cancel") && button("cancel").isEnabled());
    EXPECT_EQ(button("save").text().toStdString(), "Save");
    EXPECT_FALSE(button("openProject").isEnabled());
    EXPECT_FALSE(button("importScript").isEnabled());
    EXPECT_TRUE(button("showProject").isEnabled());
    EXPECT_TRUE(button("editing").isEnabled());

    // The recorder stopped with the take still pending: green dot, no level, Retry save.
    BoothTestAccess::audio(booth).stopRecording();
    EXPECT_FALSE(dotRecording());
    EXPECT_FALSE(shown("liveLevel"));
    EXPECT_EQ(button("save").text().toStdString(), "Retry save");
    button("save").click();
    EXPECT_FALSE(booth.pendingTake().has_value());
    EXPECT_TRUE(shown("recordNext"));
    EXPECT_FALSE(shown("save"));
}

// While recording, a meter tick repaints the strip of the recorded line and the live level bar, and nothing behind
// them; what is on the screen then follows the level, also when the fill moves back.
TEST_F(BoothViewTest, AMeterTickRepaintsOnlyTheStripAndTheLevelBarAndTheScreenFollowsTheLevel)
{
    struct PaintCensus final : QObject {
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                painted.emplace_back(object, static_cast<QPaintEvent*>(event)->rect());
            }
            return false;
        }
        std::vector<std::pair<QObject*, QRect>> painted;
    };
    auto& level = *view.findChild<LiveLevelBar*>("liveLevel");
    // The width of the green fill on the screen, along the bar's middle.
    const auto fillOnScreen = [&] {
        const QImage screen = view.screen()->grabWindow(view.winId()).toImage();
        const QPoint origin = level.mapTo(&view, QPoint(0, level.height() / 2)) * screen.devicePixelRatio();
        int green = 0;
        for (int x = 0; x < level.width(); ++x) {
            const QColor pixel = screen.pixelColor(origin + QPoint(x, 0));
            green += pixel.green() > 120 && pixel.red() < 120 ? 1 : 0;
        }
        return green;
    };
    const int scale = 1 << 23;
    const auto tickAt = [&](double amplitude, std::size_t frames = 2880) {
        project.harness.device->feed(std::vector<std::int32_t>(frames, static_cast<std::int32_t>(amplitude * scale)));
        AudioControllerTestAccess::tick(BoothTestAccess::audio(booth));
    };
    // Once the fill's animation has run its course, the screen shows the fill of the level.
    const auto showsFill = [&](float value) {
        return waitFor([&] { return std::abs(fillOnScreen() - meters::levelFillWidth(value, level.width())) <= 2; });
    };

    // The frames repaint only what moves, in part: once they have run their course the screen holds what a whole new
    // paint of the window shows.
    const auto screenIsWhole = [&] {
        QTest::qWait(3 * meters::animationMs);
        const QImage screen = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return screen == view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    // 0.5 of full scale is -6 dBFS, 0.1 is -20 dBFS: fills of 10^(p/28) of the track.
    // As in the window, the table has the focus: a blinking text cursor would paint in the middle of the count.
    view.table().setFocus();
    project.harness.device->framesOnStart = 0; // the first tick measures only what it feeds
    makePending(booth, "a", true);
    tickAt(0.5);
    ASSERT_TRUE(showsFill(0.609f));
    PaintCensus census;
    qApp->installEventFilter(&census);
    tickAt(0.1);
    EXPECT_TRUE(showsFill(0.193f));
    qApp->removeEventFilter(&census);
    EXPECT_TRUE(screenIsWhole());

    BlockTableView& table = view.table();
    const QRect cell = table.visualRect(table.blockModel().index(0, BlockTableModel::audioColumn));
    const QRectF strip = table.audioGeometry(table.audioState(0), cell).segments.at(0).strip;
    bool levelPainted = false;
    bool stripPainted = false;
    for (const auto& [object, rect] : census.painted) {
        if (object == &level) {
            levelPainted = true;
        } else if (object == table.viewport() && strip.toAlignedRect().adjusted(-1, -1, 1, 1).contains(rect)) {
            stripPainted = true;
        } else {
            ADD_FAILURE() << "painted: " << object->metaObject()->className() << " "
                          << object->objectName().toStdString() << " " << rect.width() << "x" << rect.height();
        }
    }
    EXPECT_TRUE(levelPainted);
    EXPECT_TRUE(stripPainted);

    // Back up: the bar follows a level that rises again; the time passes a second.
    tickAt(0.5, 48000);
    EXPECT_TRUE(showsFill(0.609f));
    EXPECT_TRUE(screenIsWhole());
    booth.cancelRecording();
}

// A double-click on "Record next line" lands its second click on the Cancel that takes the button's place.
TEST_F(BoothViewTest, ACancelClickedWithinTheDoubleClickIntervalOfTheRecordClickIsIgnored)
{
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(60000);
    QTest::mouseClick(&button("recordNext"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }));
    ASSERT_TRUE(shown("cancel"));
    QTest::mouseClick(&button("cancel"), Qt::LeftButton);
    EXPECT_TRUE(booth.pendingTake().has_value());
    QApplication::setDoubleClickInterval(0);
    QTest::mouseClick(&button("cancel"), Qt::LeftButton);
    QApplication::setDoubleClickInterval(interval);
    EXPECT_FALSE(booth.pendingTake().has_value());
}

// The second click of a double-click on "Record next line" lands on whatever took the button's place, Cancel or
// Save by the language's label widths, and is not taken there: the take goes on recording, nothing is saved.
TEST_F(BoothViewTest, TheSecondClickOfADoubleClickOnRecordNextLineIsIgnoredInEveryLanguage)
{
    const int interval = QApplication::doubleClickInterval();
    for (const AppLanguage::Value language : AppLanguage::allCases) {
        const std::string code(AppLanguage(language).rawValue());
        InterfaceLanguage::shared().setLanguage(language);
        QApplication::processEvents();
        QPushButton& record = button("recordNext");
        const QRect where(record.mapTo(&view, QPoint()), record.size());
        QApplication::setDoubleClickInterval(60000);
        QTest::mouseClick(&record, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); })) << code;
        QApplication::processEvents();
        int underTheButton = 0;
        for (const int x : {where.left() + 3, where.center().x(), where.right() - 3}) {
            const QPoint point(x, where.center().y());
            auto* second = qobject_cast<QPushButton*>(view.childAt(point));
            if (second == nullptr) {
                continue;
            }
            ++underTheButton;
            QTest::mouseClick(second, Qt::LeftButton, {}, second->mapFrom(&view, point));
            EXPECT_TRUE(booth.audio().recording()) << code << ": " << second->objectName().toStdString();
            EXPECT_TRUE(booth.takes().empty()) << code << ": " << second->objectName().toStdString();
        }
        EXPECT_GT(underTheButton, 0) << code;
        QApplication::setDoubleClickInterval(0);
        QTest::mouseClick(&button("cancel"), Qt::LeftButton);
        ASSERT_FALSE(booth.pendingTake().has_value()) << code;
    }
    QApplication::setDoubleClickInterval(interval);
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
}

// A double-click on a record button lands its second click on the Save or the Cancel that takes the button's place.
// Whether it is a double-click is told by the clicks' own times, whenever they are handled: a main thread held up as
// the recording starts hands a quick second click on well past the double-click interval, here as in a busy session.
TEST_F(BoothViewTest, TheSecondClickOfADoubleClickIsToldByTheClicksOwnTimes)
{
    BlockTableView& table = view.table();
    // Where a painted button of the second row's line is in the window.
    const auto painted = [&](std::initializer_list<AudioPart> parts) {
        const QRect cell = table.visualRect(table.blockModel().index(1, BlockTableModel::audioColumn));
        const SegmentGeometry line = table.audioGeometry(table.audioState(1), cell).segments.front();
        for (const AudioPart part : parts) {
            if (const QRectF rect = partRect(line, part); !rect.isEmpty()) {
                return table.viewport()->mapTo(&view, rect.center().toPoint());
            }
        }
        return QPoint(-1, -1);
    };
    const auto onBar = [&](const char* name) {
        QPushButton& pressed = button(name);
        return pressed.mapTo(&view, pressed.rect().center());
    };
    // A click at a point of the window as the platform hands it on, pressed at `time` by the input events' clock.
    const auto clickAt = [&](QPoint at, ulong time) {
        const QPointF global = view.mapToGlobal(QPointF(at));
        using Delivery = QWindowSystemInterface::SynchronousDelivery;
        QWindowSystemInterface::handleMouseEvent<Delivery>(
            view.windowHandle(), time, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Delivery>(view.windowHandle(), time + 80, QPointF(at), global,
            Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    };
    const auto recordOnBar = [&] { return onBar("recordNext"); };
    const auto recordInTable = [&] { return painted({AudioPart::recordLine, AudioPart::newTake}); };
    const struct {
        const char* what;
        std::function<QPoint()> record;
        std::function<QPoint()> second;
        bool save;
        int apart; // ms between the presses
        bool acts;
    } cases[] = {
        {"the bar's Save", recordOnBar, [&] { return onBar("save"); }, true, 250, false},
        {"the bar's Save", recordOnBar, [&] { return onBar("save"); }, true, 450, true},
        {"the bar's Cancel", recordOnBar, [&] { return onBar("cancel"); }, false, 250, false},
        {"the bar's Cancel", recordOnBar, [&] { return onBar("cancel"); }, false, 450, true},
        {"the strip's Save", recordInTable, [&] { return painted({AudioPart::stripSave}); }, true, 250, false},
        {"the strip's Save", recordInTable, [&] { return painted({AudioPart::stripSave}); }, true, 450, true},
        {"the strip's Cancel", recordInTable, [&] { return painted({AudioPart::stripCancel}); }, false, 250, false},
        {"the strip's Cancel", recordInTable, [&] { return painted({AudioPart::stripCancel}); }, false, 450, true},
    };
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(400);
    ulong clock = 1'000'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.apart) + " ms apart");
        clock += 10'000;
        const std::size_t takesBefore = booth.takes().size();
        clickAt(c.record(), clock);
        // The second click is handled once the recording runs, however long after the first that is.
        ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }));
        QApplication::processEvents();
        clickAt(c.second(), clock + static_cast<ulong>(c.apart));
        if (c.acts) {
            EXPECT_FALSE(booth.pendingTake().has_value());
            EXPECT_EQ(booth.takes().size(), takesBefore + (c.save ? 1 : 0));
        } else {
            EXPECT_TRUE(booth.audio().recording());
            EXPECT_EQ(booth.takes().size(), takesBefore);
            booth.cancelRecording();
        }
        QApplication::processEvents();
    }
    QApplication::setDoubleClickInterval(interval);
}

TEST_F(BoothViewTest, RecordNextLineWaitsForSoundMarkupAndANamedBlock)
{
    BoothTestAccess::setBlocks(booth, {block("x", "1", "[voice:a]\nOne\n[voice:a]\nTwo"), block("b", "2", "Beta")});
    BoothTestAccess::setSelectedBlockID(booth, "x");
    EXPECT_TRUE(shown("recordNext"));
    EXPECT_FALSE(button("recordNext").isEnabled());
    BoothTestAccess::setSelectedBlockID(booth, "gone");
    EXPECT_FALSE(shown("recordNext"));
}

TEST_F(BoothViewTest, TheSearchFieldIsNamedForAssistiveTechnology)
{
    auto* search = view.findChild<QLineEdit*>("search");
    search->setText("beta");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(search)->text(QAccessible::Name).toStdString(), "Search script");
}

// The table and the search field's clear button, which show no text, have names in every language.
TEST_F(BoothViewTest, TheTableAndTheClearButtonAreNamedInEveryLanguage)
{
    auto* search = view.findChild<QLineEdit*>("search");
    search->setText("beta");
    auto* clear = search->findChild<QToolButton*>();
    ASSERT_NE(clear, nullptr);
    const auto name = [](QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name).toStdString();
    };
    std::vector<std::pair<std::string, std::string>> names;
    for (const AppLanguage::Value language : {AppLanguage::en, AppLanguage::es, AppLanguage::fr, AppLanguage::ru}) {
        InterfaceLanguage::shared().setLanguage(language);
        names.emplace_back(name(&view.table()), name(clear));
        EXPECT_FALSE(names.back().first.empty()) << AppLanguage(language).rawValue();
        EXPECT_FALSE(names.back().second.empty()) << AppLanguage(language).rawValue();
    }
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
    EXPECT_NE(names.front(), names.back()) << "the names follow the language";
}

// A button's icon keeps its enabled colours after a language switch made while the button was off: its disabled
// look is made from them, and they show again once the button is on.
TEST(BarIcons, FollowTheirButtonsStateAfterALanguageSwitch)
{
    // The offscreen platform names no icon folders; the program on a desktop finds Adwaita in the usual one.
    const QString previousTheme = QIcon::themeName();
    const QStringList previousPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    OpenProject project({block("a", "1", "Alpha one")});
    Booth& booth = *project.booth;
    BoothView view(booth, project.lineLimit);
    // Colours of their own, so no symbol drawn by another test in them is taken from the symbols' cache.
    QPalette palette = view.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ButtonText, QColor(1, 2, 4));
    }
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(190, 190, 191));
    view.setPalette(palette);
    view.show();
    QApplication::processEvents();

    // The buttons drawn in the text's colour; the others' icons have colours of their own.
    const char* const names[] = {"showProject", "editing", "openProject", "recordNext"};
    const auto icons = [&] {
        std::vector<QImage> images;
        for (const char* name : names) {
            images.push_back(view.findChild<QPushButton*>(name)->icon().pixmap(QSize(20, 16), QIcon::Normal).toImage());
        }
        return images;
    };
    InterfaceLanguage::shared().setLanguage(AppLanguage::ru);
    const std::vector<QImage> switchedIdle = icons();
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);

    makePending(booth, "a", true);
    ASSERT_FALSE(view.findChild<QPushButton*>("openProject")->isEnabled());
    InterfaceLanguage::shared().setLanguage(AppLanguage::ru);
    booth.cancelRecording();
    const std::vector<QImage> switchedWhileRecording = icons();
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
    QIcon::setThemeName(previousTheme);
    QIcon::setThemeSearchPaths(previousPaths);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        ASSERT_FALSE(switchedIdle[i].isNull()) << names[i];
        EXPECT_TRUE(switchedWhileRecording[i] == switchedIdle[i]) << names[i];
    }
}

TEST_F(BoothViewTest, ProgressCountsTheWholeScriptWhateverTheSearch)
{
    auto* progress = view.findChild<QLabel*>("progress");
    const QString before = progress->text();
    EXPECT_EQ(before.toStdString(), "0 of 2 blocks voiced");
    view.findChild<QLineEdit*>("search")->setText("beta");
    EXPECT_EQ(progress->text(), before);
}

TEST_F(BoothViewTest, LongNamesAndMessagesNeverWidenTheWindow)
{
    const int minimum = view.minimumSizeHint().width();
    BoothTestAccess::setMessage(booth, std::string(500, 'm') + " <b>not bold</b>");
    view.findChild<ElidedLabel*>("projectName")->setText(QString(500, QLatin1Char('n')));
    QApplication::processEvents();
    EXPECT_LE(view.minimumSizeHint().width(), std::max(minimum, 1120));
    EXPECT_LE(view.minimumSize().width(), 1120);
    EXPECT_EQ(view.findChild<ElidedLabel*>("message")->text().right(16).toStdString(), " <b>not bold</b>");
}

// The hover help of the title and of the status line is rich text that keeps every blank; assistive technology is
// told the text itself.
TEST_F(BoothViewTest, TheTitleAndTheStatusLineAreDescribedInPlainText)
{
    const std::string text = "A  <b>bold</b> & name";
    BoothTestAccess::setMessage(booth, text);
    view.findChild<ElidedLabel*>("projectName")->setText(QString::fromStdString(text));
    for (const char* name : {"projectName", "message"}) {
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(view.findChild<ElidedLabel*>(name));
        EXPECT_EQ(label->text(QAccessible::Name).toStdString(), text) << name;
        EXPECT_EQ(label->text(QAccessible::Description).toStdString(), text) << name;
    }
}

TEST_F(BoothViewTest, TheBottomBarsCancelIsTheRecordingsOwnText)
{
    makePending(booth, "a", true);
    InterfaceLanguage::shared().setLanguage(AppLanguage::ru);
    const Strings& ru = AppLanguage(AppLanguage::ru).strings();
    const std::string cancel = button("cancel").text().toStdString();
    const std::string save = button("save").text().toStdString();
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
    booth.cancelRecording();
    EXPECT_EQ(cancel, ru.cancelRecording.view());
    EXPECT_NE(cancel, ru.cancel.view());
    EXPECT_EQ(save, ru.save.view());
}

// Each meter tick moves the strip's bars from where they stood to the tick's levels, as the level bar moves its fill.
TEST_F(BoothViewTest, TheStripsWaveformMovesFromWhereItStoodToEachTicksLevels)
{
    AudioController& audio = BoothTestAccess::audio(booth);
    const auto tickAt = [&](double amplitude) {
        project.harness.device->feed(std::vector<std::int32_t>(2880, static_cast<std::int32_t>(amplitude * (1 << 23))));
        AudioControllerTestAccess::tick(audio);
    };
    BlockTableView& table = view.table();
    makePending(booth, "a", true);
    tickAt(0.5);
    ASSERT_TRUE(waitFor([&] { return table.stripValues().levels == audio.levelHistory(); }));
    const std::vector<float> before = audio.levelHistory();

    tickAt(0.1);

    ASSERT_NE(audio.levelHistory(), before);
    EXPECT_EQ(table.stripValues().levels, before);
    EXPECT_TRUE(waitFor([&] { return table.stripValues().levels == audio.levelHistory(); }));
}

// The recording strip shows at least two seconds of level history (a bar per meter tick of 0.06 s) at the window's
// default size in every language, on an unmarked block and on a marked block's line; a wide window widens the audio
// column within its limits.
TEST(AudioColumn, TheStripShowsTwoSecondsAtTheDefaultSizeInEveryLanguage)
{
    OpenProject project({block("a", "1", "One."), marked("m", "2", {"x", "y"})});
    Booth& booth = *project.booth;
    BoothView view(booth, project.lineLimit);
    BlockTableView& table = view.table();
    const auto barsShown = [&](int row, std::size_t line) {
        const QRect cell = table.visualRect(table.blockModel().index(row, BlockTableModel::audioColumn));
        const AudioCellGeometry geometry = table.audioGeometry(table.audioState(row), cell);
        const QRectF waveform = geometry.segments.at(line).waveform;
        return meters::waveformBars(std::vector<float>(meters::maxBars, 0.5f), waveform.width(), waveform.height())
            .size();
    };
    const auto recordedBars = [&](std::size_t position, std::size_t line) {
        booth.record(booth.blocks()[position].id, booth.blockLines(position).lines[line].id);
        EXPECT_TRUE(waitFor([&] { return booth.audio().recording(); }));
        QApplication::processEvents();
        const std::size_t bars = barsShown(static_cast<int>(position), line);
        booth.cancelRecording();
        return bars;
    };
    const std::size_t twoSeconds = 34;
    view.resize(1320, 740);
    view.show();
    for (const AppLanguage::Value language : AppLanguage::allCases) {
        InterfaceLanguage::shared().setLanguage(language);
        QApplication::processEvents();
        const std::string code(AppLanguage(language).rawValue());
        EXPECT_GE(recordedBars(0, 0), twoSeconds) << code;
        EXPECT_GE(recordedBars(1, 1), twoSeconds) << code << ", a marked block's line";
    }
    const int atDefault = table.columnWidth(BlockTableModel::audioColumn);
    view.resize(1920, 1040);
    QApplication::processEvents();
    EXPECT_GT(table.columnWidth(BlockTableModel::audioColumn), atDefault);
    EXPECT_LE(table.columnWidth(BlockTableModel::audioColumn),
        BlockTableView::columnWidths[BlockTableModel::audioColumn].max);
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
}

TEST(AudioColumn, TheKeptCellIsLaidOutAgainInAnotherLanguage)
{
    OpenProject project({block("a", "1", "One.")});
    BoothView view(*project.booth, project.lineLimit);
    BlockTableView& table = view.table();
    // A rectangle of its own: the column's width, which the language also moves, cannot drop the kept cell.
    const QRectF rect(0, 0, 300, 60);
    const AudioCellGeometry english = table.audioCell(0, rect).geometry;
    InterfaceLanguage::shared().setLanguage(AppLanguage::ru);
    const AudioCellGeometry russian = table.audioGeometry(table.audioState(0), rect);
    EXPECT_NE(russian, english) << "the button's text sets its width";
    EXPECT_EQ(table.audioCell(0, rect).geometry, russian);
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
}

} // namespace
} // namespace qb::ui::test
