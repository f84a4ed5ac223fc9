#include "ui/BoothWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "platform/ProgramName.h"
#include "ui/BlockTableView.h"
#include "ui/BoothSettingsView.h"
#include "ui/BoothView.h"
#include "ui/QtText.h"
#include "ui/ShellTexts.h"
#include "ui/Theme.h"
#include "ui/WindowActivation.h"

namespace qb::ui {

BoothWindow::BoothWindow(Booth& booth, ScriptTextLineLimit& scriptTextLineLimit, QWidget* parent)
    : QMainWindow(parent)
    , booth_(booth)
    , scriptTextLineLimit_(scriptTextLineLimit)
    , view_(new BoothView(booth, scriptTextLineLimit))
{
    setObjectName("booth");
    const QString programName = qs(platform::programName);
    setWindowTitle(programName);
    setCentralWidget(view_);
    view_->focusFirstStep();
    if (const QScreen* screen = this->screen()) {
        resize(firstSize(screen->availableGeometry()));
    } else {
        resize(defaultSize);
    }

    appMenu_ = menuBar()->addMenu(programName);
    settingsAction_ = appMenu_->addAction(QString());
    settingsAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    settingsAction_->setMenuRole(QAction::PreferencesRole);
    connect(settingsAction_, &QAction::triggered, this, &BoothWindow::showSettings);
    appMenu_->addSeparator();
    quitAction_ = appMenu_->addAction(QString());
    // Ctrl+Q where the desktop names no quit keys of its own.
    const QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    quitAction_->setShortcuts(
        quitKeys.isEmpty() ? QList<QKeySequence> {QKeySequence(QStringLiteral("Ctrl+Q"))} : quitKeys);
    // The settings window is a window of its own: the quit works from there too.
    quitAction_->setShortcutContext(Qt::ApplicationShortcut);
    quitAction_->setMenuRole(QAction::QuitRole);
    // Quitting is closing the window, so it passes the same gate.
    connect(quitAction_, &QAction::triggered, this, &QWidget::close);
    connect(&InterfaceLanguage::shared(), &InterfaceLanguage::languageChanged, this, &BoothWindow::retranslate);
    retranslate();
}

BoothWindow::~BoothWindow()
{
    delete settings_;
}

QSize BoothWindow::firstSize(const QRect& available)
{
    // The desktop adds its frame only once the window is shown; a title bar and thin borders are allowed for.
    const QMargins frame(4, 30, 4, 4);
    return defaultSize.boundedTo(available.size().shrunkBy(frame));
}

void BoothWindow::retranslate()
{
    const ShellTexts& texts = ShellTexts::of(InterfaceLanguage::shared().language());
    settingsAction_->setText(escapeMnemonic(qs(texts.settingsMenu)));
    quitAction_->setText(escapeMnemonic(qs(texts.quitMenu)));
}

void BoothWindow::showSettings()
{
    if (settings_ == nullptr) {
        settings_ = new BoothSettingsView(scriptTextLineLimit_);
        settings_->installEventFilter(this);
    }
    if (!settings_->isVisible()) {
        // Over the main window, where the user looks; left to itself the desktop may put it in a screen corner.
        settings_->adjustSize();
        QRect placed(QPoint(), settings_->size());
        placed.moveCenter(geometry().center());
        if (const QScreen* screen = this->screen()) {
            const QRect available = screen->availableGeometry();
            placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() - placed.width()));
            placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() - placed.height()));
        }
        settings_->move(placed.topLeft());
    }
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
}

void BoothWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    showFocusFromTheStart(*this);
}

void BoothWindow::showFocusFromTheStart(QWidget& window)
{
    // The style draws the focus only in a window where the keys have moved it, which Qt forgets each time a window is
    // shown; both windows open with the keys on their first step, and a keyboard user must see where.
    window.setAttribute(Qt::WA_KeyboardFocusChange);
}

bool BoothWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == settings_) {
        showFocusFromTheStart(*settings_);
    }
    // The main window takes the keys back, with the focus where it was, once the settings window that had them is
    // gone.
    // The type first: the settings window's own teardown passes here too, where it is no settings window any more.
    if (event->type() == QEvent::Close && watched == settings_ && settings_->isActiveWindow()) {
        QTimer::singleShot(0, this, [this] {
            // Unless the settings window was opened again meanwhile.
            if (isVisible() && !quitting_ && settings_ != nullptr && !settings_->isVisible()) {
                activateAgain(*this);
            }
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void BoothWindow::closeEvent(QCloseEvent* event)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The application may close its windows again while it quits; the gate has answered already.
    if (quitting_) {
        event->accept();
        return;
    }
    if (!booth_.prepareToQuit()) {
        event->ignore();
        return;
    }
    quitting_ = true;
    event->accept();
    if (settings_ != nullptr) {
        settings_->close();
    }
    QCoreApplication::quit();
}

} // namespace qb::ui
