#include "ui/BoothView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <utility>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BarWidgets.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/LineLimit.h"
#include "ui/Meters.h"
#include "ui/QtText.h"
#include "ui/RecordClicks.h"
#include "ui/ShellTexts.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, theme::withAlpha(theme::primary(), 0.15));
    line->setPalette(palette);
    return line;
}

void setSecondary(QLabel& label)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, theme::secondary());
    label.setPalette(palette);
}
} // namespace

BoothView::BoothView(Booth& booth, ScriptTextLineLimit& scriptTextLineLimit, QWidget* parent)
    : QWidget(parent)
    , booth_(booth)
    , scriptTextLineLimit_(scriptTextLineLimit)
    , model_(new BlockTableModel(booth, scriptTextLineLimit, this))
    , table_(new BlockTableView(*model_))
{
    setObjectName("boothView");
    setMinimumSize(1120, 680);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(divider());
    layout->addWidget(table_, 1);
    layout->addWidget(divider());
    layout->addWidget(makeBottomBar());

    connect(&booth_, &Booth::changed, this, &BoothView::refresh);
    connect(&InterfaceLanguage::shared(), &InterfaceLanguage::languageChanged, this, [this] {
        retranslate();
        refresh();
    });
    table_->installEventFilter(this);
    connect(&scriptTextLineLimit_, &ScriptTextLineLimit::changed, table_, [this] { table_->rowHeights().updateAll(); });
    retranslate();
    refresh();
}

BoothView::~BoothView() = default;

QWidget* BoothView::makeHeader()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);

    auto* titleBlock = new QWidget;
    titleBlock->setMinimumWidth(150);
    auto* titleLayout = new QVBoxLayout(titleBlock);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(4);
    projectName_ = new ElidedLabel;
    projectName_->setObjectName("projectName");
    projectName_->setFont(theme::font(theme::title2, QFont::Bold));
    progress_ = new QLabel;
    progress_->setObjectName("progress");
    progress_->setTextFormat(Qt::PlainText);
    progress_->setFont(theme::font(theme::caption));
    setSecondary(*progress_);
    titleLayout->addWidget(projectName_);
    titleLayout->addWidget(progress_);
    row->addWidget(titleBlock, 1);

    search_ = new QLineEdit;
    search_->setObjectName("search");
    search_->setFixedWidth(220);
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_->setSearch(text); });
    search_->installEventFilter(this);
    row->addWidget(search_);

    showProject_ = new QPushButton;
    showProject_->setObjectName("showProject");
    connect(showProject_, &QPushButton::clicked, this, &BoothView::showProject);
    editing_ = new QPushButton;
    editing_->setObjectName("editing");
    editing_->setCheckable(true);
    connect(editing_, &QPushButton::toggled, this, [this](bool on) {
        showVideoColumns_ = on;
        table_->setShowVideoColumns(on);
    });
    openProject_ = new QPushButton;
    openProject_->setObjectName("openProject");
    connect(openProject_, &QPushButton::clicked, this, [this] { booth_.openProject(); });
    importScript_ = new QPushButton;
    importScript_->setObjectName("importScript");
    makeProminent(*importScript_);
    connect(importScript_, &QPushButton::clicked, this, [this] { booth_.importScenario(); });
    for (QPushButton* button : {showProject_, editing_, openProject_, importScript_}) {
        button->setFocusPolicy(Qt::TabFocus);
        row->addWidget(button);
    }
    return bar;
}

void BoothView::addRecordingState(QHBoxLayout& row)
{
    dot_ = new RecordingDot;
    dot_->setObjectName("recordingDot");
    message_ = new ElidedLabel;
    message_->setObjectName("message");
    message_->setFont(theme::font(theme::callout, QFont::Medium));
    message_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    level_ = new LiveLevelBar(booth_.audio());
    level_->setObjectName("liveLevel");
    level_->setFixedWidth(180);
    format_ = new QLabel;
    format_->setTextFormat(Qt::PlainText);
    format_->setFont(theme::font(theme::caption));
    setSecondary(*format_);
    row.addWidget(dot_);
    row.addWidget(message_);
    row.addWidget(level_);
    row.addStretch(1);
    row.addWidget(format_);
}

QWidget* BoothView::makeBottomBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    addRecordingState(*row);

    cancel_ = new QPushButton;
    cancel_->setObjectName("cancel");
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!recordClicks::heldBack(std::exchange(click_, std::nullopt))) {
            booth_.cancelRecording();
        }
    });
    save_ = new QPushButton;
    save_->setObjectName("save");
    makeProminent(*save_);
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!recordClicks::heldBack(std::exchange(click_, std::nullopt))) {
            booth_.stopRecording();
        }
    });
    recordNext_ = new QPushButton;
    recordNext_->setObjectName("recordNext");
    // The block selected at the click: the same one the bar shows, since it is redrawn on every change.
    connect(recordNext_, &QPushButton::clicked, this, [this] {
        const recordClicks::ClickTime click = std::exchange(click_, std::nullopt);
        if (booth_.blockPosition(booth_.selectedBlockID())) {
            recordClicks::started(click);
            keyboardStart_ = !click;
            booth_.record(booth_.selectedBlockID());
            followKeyboardStart(false);
        }
    });

    for (QPushButton* button : {cancel_, save_, recordNext_}) {
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
        row->addWidget(button);
    }
    return bar;
}

bool BoothView::focusNextPrevChild(bool next)
{
    // While a take is pending, Tab leaves the table past the bar's Cancel to its Save: a Tab after the strip's Save
    // must not land where the next Space throws the take away. Shift+Tab from Save still reaches Cancel.
    if (next && QApplication::focusWidget() == table_ && cancel_->isVisible()) {
        QWidget* following = table_->nextInFocusChain();
        while (following != table_ && following != cancel_
            && !((following->focusPolicy() & Qt::TabFocus) != 0 && following->isVisible() && following->isEnabled())) {
            following = following->nextInFocusChain();
        }
        if (following == cancel_ && save_->isVisible()) {
            save_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

bool BoothView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_) {
        // Escape clears the search, as the field's clear button does, which the keys cannot reach.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && !search_->text().isEmpty()) {
            search_->clear();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == table_) {
        // While a recording started from the keys is starting, the painted buttons it replaces are still there: a Tab
        // waits for the start, and then lands where it lands once the recording runs, whatever the timing.
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if (key != nullptr && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 && keyboardStartAwaited()) {
            heldTab_ = key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier) == 0;
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Whether the bar's buttons are being clicked or pressed with a key.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        click_ = recordClicks::timeOf(*static_cast<QInputEvent*>(event));
    } else if (event->type() == QEvent::KeyPress) {
        click_.reset();
    }
    return QWidget::eventFilter(watched, event);
}

void BoothView::retranslate()
{
    const Strings& s = InterfaceLanguage::shared().s();
    search_->setPlaceholderText(qs(s.searchPlaceholder.view()));
    // The placeholder is only the field's description to assistive technology, and goes once something is typed.
    search_->setAccessibleName(qs(s.searchPlaceholder.view()));
    // The clear button shows an icon alone.
    for (QToolButton* clear : search_->findChildren<QToolButton*>()) {
        clear->setAccessibleName(qs(ShellTexts::of(InterfaceLanguage::shared().language()).clearSearch));
    }
    setButton(*showProject_, qs(s.showProject.view()), QStringLiteral("folder"));
    setButton(*editing_, qs(s.editingToggle.view()), QStringLiteral("film"));
    setButton(*openProject_, qs(s.openProject.view()), QStringLiteral("folder"));
    setButton(*importScript_, qs(s.importScript.view()), QStringLiteral("tablecells"), Qt::white);
    format_->setText(qs(s.formatSpec.view()));
    setButton(*cancel_, qs(s.cancelRecording.view()), QStringLiteral("xmark"), theme::red());
    setButton(*recordNext_, qs(s.recordNextLine.view()), QStringLiteral("mic.fill"));
}

void BoothView::refresh()
{
    Q_ASSERT(QThread::currentThread() == thread());
    const Strings& s = InterfaceLanguage::shared().s();
    const bool recording = booth_.recording();
    const bool locked = booth_.locked();

    projectName_->setText(QString::fromStdString(booth_.projectName()));
    progress_->setText(
        QString::fromStdString(s.voicedProgress(booth_.voicedCount(), static_cast<long long>(booth_.blocks().size()))));
    openProject_->setEnabled(!locked);
    importScript_->setEnabled(!locked);

    dot_->setRecording(recording);
    message_->setText(QString::fromStdString(booth_.message()));
    level_->setVisible(recording);
    level_->setActive(recording);

    const bool pending = booth_.pendingTake().has_value();
    const std::optional<std::size_t> selected = pending ? std::nullopt : booth_.blockPosition(booth_.selectedBlockID());
    const bool canRecord = selected && !locked && !booth_.blockLines(*selected).problem;
    keepFocusInPlace(pending, selected.has_value() && canRecord);
    cancel_->setVisible(pending);
    save_->setVisible(pending);
    setButton(*save_, qs(recording ? s.save.view() : s.retrySave.view()), QStringLiteral("checkmark"), Qt::white);
    recordNext_->setVisible(selected.has_value());
    recordNext_->setEnabled(canRecord);
    followKeyboardStart(canRecord);
    releaseHeldTab();
}

bool BoothView::keyboardStartAwaited() const
{
    return keyboardStart_ || table_->buttonFocus().awaitingStart();
}

void BoothView::releaseHeldTab()
{
    if (!heldTab_ || keyboardStartAwaited()) {
        return;
    }
    // Once this change has been followed everywhere, as a Tab pressed then would be.
    QTimer::singleShot(0, this, [this, next = *std::exchange(heldTab_, std::nullopt)] {
        if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus->window() == window()) {
            QKeyEvent tab(
                QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, next ? Qt::NoModifier : Qt::ShiftModifier);
            QApplication::sendEvent(focus, &tab);
        }
    });
}

void BoothView::focusFirstStep()
{
    // Never the header's first field, where the first Space would filter the table. The window is not shown yet: the
    // button's own state says whether it will be.
    if (!recordNext_->isHidden() && recordNext_->isEnabled()) {
        recordNext_->setFocus(Qt::OtherFocusReason);
    } else {
        table_->setFocus(Qt::OtherFocusReason);
    }
}

void BoothView::followKeyboardStart(bool canRecord)
{
    if (!keyboardStart_ || (booth_.busy() && !booth_.recording())) {
        return;
    }
    keyboardStart_ = false;
    // The focus waited on the table, at the row recorded; where the keys took it meanwhile, it stays.
    if (QApplication::focusWidget() != table_ || table_->buttonFocus().onButton()) {
        return;
    }
    // Space again saves the take; a start that failed leaves "Record next line" to try again.
    if (booth_.recording() && save_->isVisible()) {
        save_->setFocus(Qt::OtherFocusReason);
    } else if (canRecord) {
        recordNext_->setFocus(Qt::OtherFocusReason);
    }
}

void BoothView::keepFocusInPlace(bool pending, bool canRecord)
{
    // A bar button that goes away or turns off with the focus would hand it on along the window's chain, round to
    // the search field, where the next Space filters the table: it goes where the next step is instead.
    QWidget* focus = QApplication::focusWidget();
    const bool stays = focus == recordNext_ ? canRecord : pending;
    if ((focus != cancel_ && focus != save_ && focus != recordNext_) || stays) {
        return;
    }
    if (pending) {
        save_->setVisible(true);
        save_->setFocus(Qt::OtherFocusReason);
    } else if (canRecord) {
        recordNext_->setVisible(true);
        recordNext_->setEnabled(true);
        recordNext_->setFocus(Qt::OtherFocusReason);
    } else {
        // A recording starting, or nothing left to press: the table, at the selected row, which is the one recorded.
        table_->setFocus(Qt::OtherFocusReason);
    }
}

void BoothView::showProject()
{
    if (const std::optional<std::filesystem::path> folder = booth_.projectFolder()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder->string())));
    }
}

} // namespace qb::ui
