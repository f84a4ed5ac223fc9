/*
 * Checks the settings view, the main window and the built program from the outside. Most tests
 * build the widgets in this process over scoped settings or an open project, put the booth in a
 * state through test helpers, then act as a user would and look at the window, the booth and the
 * store. One test runs the program as a process of its own and afterwards reads the files it left.
 * The shared interface language outlives a single test, so the test that changes it sets it back.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "platform/QtSettingsStore.h"
#include "storage/ProjectLease.h"
#include "storage/ProjectStore.h"
#include "ui/BoothSettingsView.h"
#include "ui/BoothView.h"
#include "ui/BoothWindow.h"

namespace qb::ui::test {
namespace {

TEST(Settings, ShowingTheWindowStoresNoLanguageAndChoosingOneStoresItFirst)
{
    ScopedTestServices services;
    ScriptTextLineLimit lineLimit;
    BoothSettingsView settings(lineLimit);
    settings.show();
    EXPECT_FALSE(services.settings().value("interfaceLanguage").has_value());

    // The picker is found by its object name, so renaming the widget fails the null check below.
    auto* picker = settings.findChild<QComboBox*>("languagePicker");
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->itemText(3).toStdString(), "Русский");
    // The slot reads the store at the moment the change is announced. Were the language stored
    // only after the signal, this would not hold "ru", though the store would be right a moment
    // later.
    std::optional<std::string> storedWhenAnnounced;
    const auto connection = QObject::connect(&InterfaceLanguage::shared(), &InterfaceLanguage::languageChanged,
        [&] { storedWhenAnnounced = services.settings().string("interfaceLanguage"); });
    // A combo box emits activated only for a user's choice, not for an index set in code, so the
    // test emits it itself, for the Russian entry checked above.
    emit picker->activated(3);
    // The slot refers to locals of this test while the sender is shared, so it must not stay
    // connected.
    QObject::disconnect(connection);
    EXPECT_EQ(storedWhenAnnounced, "ru");
    EXPECT_EQ(InterfaceLanguage::shared().language(), AppLanguage::ru);
    // Still Español with the interface now in Russian: a language is listed under its own name.
    EXPECT_EQ(picker->itemText(1).toStdString(), "Español");
    EXPECT_EQ(AppLanguage::current(), AppLanguage::ru);
    // Tests run later in the same process would otherwise start in Russian.
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
}

TEST(Settings, TheLineLimitOptionShowsTheStoredValueOrNone)
{
    ScopedTestServices services;
    ScriptTextLineLimit lineLimit;
    // The options stand for 0, 6 and 3 in that order, so a stored 6 checks position 1. For 5 and
    // -1 the expected position is -1, which equals no index, so all three must be unchecked.
    const struct {
        long long stored;
        int checked; // the option's position; -1 none
    } cases[] = {{0, 0}, {6, 1}, {3, 2}, {5, -1}, {-1, -1}};
    for (const auto& c : cases) {
        services.settings().setValue("scriptTextLineLimit", c.stored);
        // A new view for each case, made after the value is stored, shows what a view reads when
        // it is built.
        BoothSettingsView settings(lineLimit);
        const QList<QRadioButton*> options = settings.findChildren<QRadioButton*>();
        ASSERT_EQ(options.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(options[i]->isChecked(), i == c.checked) << c.stored << " option " << i;
        }
        // From a state with no option checked, a click must reach both the store and the line
        // limit object that the view was given.
        if (c.stored == 5) {
            options[2]->click();
            EXPECT_EQ(services.settings().integer("scriptTextLineLimit"), 3);
            EXPECT_EQ(lineLimit.value(), 3);
        }
    }
}

TEST(MainWindow, TheFirstSizeIsTheDefaultWhereItFitsElseTheScreensFreeArea)
{
    // Each side is limited on its own, less 8 for the frame's width and 34 for its height. On 1280
    // by 800, 1320 + 8 is too wide, so the width is 1272, while 760 + 34 = 794 still fits. With
    // 773 free, the height is 773 - 34 = 739.
    const struct {
        QRect available;
        QSize size;
    } cases[] = {
        {{0, 0, 1920, 1080}, {1320, 760}}, {{0, 0, 1600, 1000}, {1320, 760}}, {{0, 0, 1280, 800}, {1272, 760}},
        {{0, 27, 1280, 773}, {1272, 739}}, // a panel along the top
    };
    for (const auto& c : cases) {
        const QSize size = BoothWindow::firstSize(c.available);
        EXPECT_EQ(size, c.size) << c.available.width() << "x" << c.available.height();
        // With the frame, the window lies within the free area.
        EXPECT_LE(size.width() + 8, c.available.width());
        EXPECT_LE(size.height() + 34, c.available.height());
    }
}

TEST(MainWindow, ClosingIsRefusedWhileBusyAndTheWindowStays)
{
    OpenProject project({block("a", "1", "One")});
    BoothWindow window(*project.booth, project.lineLimit);
    window.show();
    BoothTestAccess::setBusy(*project.booth, true);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(project.booth->message(), AppLanguage(AppLanguage::en).strings().waitForOperation.view());
    // The refusal must not outlast its cause: the same window closes once the booth is free.
    BoothTestAccess::setBusy(*project.booth, false);
    EXPECT_TRUE(window.close());
}

TEST(MainWindow, ClosingWhileRecordingSavesTheTakeFirst)
{
    OpenProject project({block("a", "1", "One")});
    BoothWindow window(*project.booth, project.lineLimit);
    window.show();
    makePending(*project.booth, "a", true);
    EXPECT_TRUE(window.close());
    // An empty pending take alone would also hold if the take were thrown away; the one entry in
    // the takes shows that it was kept.
    EXPECT_FALSE(project.booth->pendingTake().has_value());
    EXPECT_EQ(project.booth->takes().size(), 1u);
}

// The built program, started on an empty data folder and closed once it has painted: its quit leaves the memory to
// the system, and nothing the project or the settings need unwritten. The sample project it made is whole and
// unlocked, and the settings remember it.
TEST(Program, AQuitLeavesTheProjectAndTheSettingsWhole)
{
    const ::qb::test::TempFolder folder;
    const auto text = [](const std::filesystem::path& path) { return QString::fromStdString(path.string()); };
    // Starting from this process's environment keeps what the program needs to run; only the
    // variables below differ.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QB_QUIT_PROBE));
    // A program built with AddressSanitizer wants its runtime loaded first, before the probe.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    // Settings and data both go below the temporary folder, so the run starts empty and leaves the
    // user's own files alone.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), text(folder / "config"));
    environment.insert(QStringLiteral("QUILLMOOR_BOOTH_DATA_DIR"), text(folder / "data"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QB_PROGRAM), QStringList());
    // The limit is two minutes; a program that hangs on quitting fails here.
    ASSERT_TRUE(program.waitForFinished(120000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().startsWith("closing ")) << "the window was not closed";

    // The settings are read back from the file by a store of this process. The key ends in the
    // data folder's path, which must be spelled as it was passed to the program.
    const std::optional<std::string> remembered
        = platform::QtSettingsStore(text(folder / "config" / "Quillmoor" / "Quillmoor Booth.ini"))
              .string("projectPath:" + (folder / "data").string());
    ASSERT_TRUE(remembered.has_value());
    // Taken before loading and held to the end of the test, as the program must have let go of the
    // project by now.
    const ProjectLease lease(*remembered);
    const ProjectStore::Loaded loaded = ProjectStore(*remembered).load();
    EXPECT_FALSE(loaded.blocks.empty());
}

TEST(MainWindow, TheSettingsWindowOpensOverTheMainWindow)
{
    OpenProject project({block("a", "1", "One")});
    BoothWindow window(*project.booth, project.lineLimit);
    // Away from the screen's corner, so a settings window left at 0,0 would fall outside and fail
    // the test.
    window.move(120, 40);
    window.show();
    window.showSettings();
    QWidget* settings = settingsWindow();
    ASSERT_NE(settings, nullptr);
    // The geometry is compared only once the window system has shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_TRUE(window.geometry().contains(settings->geometry()))
        << settings->geometry().x() << "," << settings->geometry().y();
}

// Quitting passes the gate from whichever window has the keyboard; the settings window closes with the desktop's
// close shortcut and with Esc.
TEST(MainWindow, QuitFromTheSettingsWindowPassesTheGateAndTheSettingsCloseWithTheirShortcuts)
{
    OpenProject project({block("a", "1", "One")});
    Booth& booth = *project.booth;
    BoothWindow window(booth, project.lineLimit);
    window.show();
    window.showSettings();
    QWidget* settings = settingsWindow();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));

    // Being busy makes the gate visible: a quit that went round it would leave no message.
    BoothTestAccess::setBusy(booth, true);
    QTest::keyClick(settings, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(booth.message(), AppLanguage(AppLanguage::en).strings().waitForOperation.view());
    EXPECT_TRUE(window.isVisible());
    BoothTestAccess::setBusy(booth, false);

    QTest::keyClick(settings, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(settings->isVisible());
    // The pointer from before is used again, so closing must only hide the settings window, and
    // this call must bring back the same one.
    window.showSettings();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    QTest::keyClick(settings, Qt::Key_Escape);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(window.isVisible());
}

} // namespace
} // namespace qb::ui::test
