#include <QApplication>
#include <QClipboard>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "SampleScript.h"
#include "controller/Booth.h"
#include "platform/Memory.h"
#include "platform/MicrophonePermission.h"
#include "platform/ProgramName.h"
#include "platform/QtPreferredLanguages.h"
#include "platform/QtSettingsStore.h"
#include "platform/Services.h"
#include "platform/Trash.h"
#include "platform/audio/PulseAudioDevice.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/BoothWindow.h"
#include "ui/LineLimit.h"
#include "ui/QtPanels.h"
#include "ui/QtText.h"
#include "ui/QtTranslations.h"
#include "ui/Theme.h"

namespace {
// The program writes no log: Qt's own diagnostics (a missing runtime folder, a font fallback) are dropped.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
}
} // namespace

int main(int argc, char** argv)
{
    qb::platform::heapOnHugePages();
    qInstallMessageHandler(dropMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(qb::ui::qs(qb::platform::programName));
    QApplication::setOrganizationName(qb::ui::qs(qb::platform::organisationName));
    qb::ui::theme::useProgramLook();

    // The settings store serves the interface language too, so it is in place before anything reads a text.
    auto settings = std::make_shared<qb::platform::QtSettingsStore>();
    qb::platform::installSettings(settings);
    qb::platform::installPreferredLanguages(std::make_shared<qb::platform::QtPreferredLanguages>());
    qb::ui::QtTranslations qtTranslations;

    const std::filesystem::path dataFolder = qb::Booth::defaultRoot();
    auto panels = std::make_shared<qb::ui::QtPanels>();
    panels->setDataFolder(dataFolder);
    qb::BoothServices services {qb::platform::makePulseAudioDevice(), panels, qb::platform::makeSystemTrash(),
        qb::platform::makeSystemMicrophonePermission(), qb::app::builtInSampleScript};
    // The controller opens its initial project before the window is first drawn.
    qb::Booth booth(dataFolder, *settings, true, services);
    qb::ui::ScriptTextLineLimit scriptTextLineLimit;
    qb::ui::BoothWindow window(booth, scriptTextLineLimit);
    // Once a chooser or an alert closes, the focus goes back where it was, else to the table at the selected row.
    panels->setParentWindow(&window, [&window] { window.view().table().setFocus(Qt::OtherFocusReason); });
    window.show();
    // The window's close asks the controller and quits the loop itself.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::exec();

    // The quit gate has let the window close: the take is saved, and the project's files and the settings are on
    // disk (each is written as it changes). The project, the window and the application object are left for the
    // system to take back with the process at once: freeing them item by item took over half a second at 100,000
    // blocks, and closing the display connection in order waits on the display server. While the program holds
    // the clipboard's contents the application object goes first, so that they pass to the desktop's keeper.
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        application.reset();
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
