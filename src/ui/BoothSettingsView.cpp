/*
 * Builds a settings window with a language picker and three line-limit buttons, and keeps it in
 * step with the two objects that hold those values. A user's choice is written straight to one of
 * them, and that object's change signal leads back to the show methods, which set the controls
 * from the stored value. A change made elsewhere therefore appears here by the same path.
 */
#include "ui/BoothSettingsView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "localization/InterfaceLanguage.h"
#include "ui/LineLimit.h"
#include "ui/QtText.h"
#include "ui/ShellTexts.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
// The language names are the same in every interface language.
const char* languageName(AppLanguage language)
{
    // English is returned after the switch so that every path yields a name; with no default, a
    // compiler can warn when a new language has no case.
    switch (language) {
    case AppLanguage::es:
        return "Español";
    case AppLanguage::fr:
        return "Français";
    case AppLanguage::ru:
        return "Русский";
    case AppLanguage::en:
        break;
    }
    return "English";
}
} // namespace

// Qt::Window keeps this a window of its own even with a parent. The line limit is held by
// reference and must outlive the window. Labels and picker get their parent from the layouts; the
// button group is no widget, so it is given one here.
BoothSettingsView::BoothSettingsView(ScriptTextLineLimit& scriptTextLineLimit, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , scriptTextLineLimit_(scriptTextLineLimit)
    , languageLabel_(new QLabel)
    , languagePicker_(new QComboBox)
    , cellTextLabel_(new QLabel)
    , lineLimitGroup_(new QButtonGroup(this))
    , hint_(new QLabel)
{
    // Closing the settings must neither end the program nor keep it alive.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName("settings");
    setFixedWidth(420);

    QFrame* form = makeForm();
    styleHint();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(form);
    layout->addWidget(hint_);

    connectChoices();
    connectCloseShortcuts();

    // Must follow makeForm: the radio button pointers are unset until it has run.
    retranslate();
    showLanguage();
    showLineLimit();
}

// The returned form has no parent yet; the caller's layout takes ownership of it.
QFrame* BoothSettingsView::makeForm()
{
    auto* form = new QFrame;
    form->setFrameShape(QFrame::StyledPanel);
    auto* formLayout = new QFormLayout(form);
    formLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    formLayout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    for (const AppLanguage::Value language : AppLanguage::allCases) {
        // The enum value travels as item data, so the order of the list does not matter to reading
        // or finding a language.
        languagePicker_->addItem(qs(languageName(language)), static_cast<int>(language));
    }
    languagePicker_->setObjectName("languagePicker");
    languageLabel_->setTextFormat(Qt::PlainText);
    formLayout->addRow(languageLabel_, languagePicker_);

    QWidget* radios = makeLineLimitButtons();
    cellTextLabel_->setTextFormat(Qt::PlainText);
    formLayout->addRow(cellTextLabel_, radios);
    return form;
}

QWidget* BoothSettingsView::makeLineLimitButtons()
{
    auto* radios = new QWidget;
    auto* radioLayout = new QVBoxLayout(radios);
    radioLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        lineLimitButtons_[i] = new QRadioButton;
        // The button's id is the limit itself, so a click on the second one reaches the handler as
        // 6. An option of -1 would not work, since QButtonGroup then assigns an id of its own.
        lineLimitGroup_->addButton(lineLimitButtons_[i], lineLimitOptions[i]);
        radioLayout->addWidget(lineLimitButtons_[i]);
    }
    return radios;
}

void BoothSettingsView::styleHint()
{
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setFont(theme::font(theme::caption));
    QPalette hintPalette = hint_->palette();
    hintPalette.setColor(QPalette::WindowText, theme::secondary());
    hint_->setPalette(hintPalette);
}

void BoothSettingsView::connectChoices()
{
    // Only a choice of the user writes the settings: reacting to the shown value being set would store a
    // language the user never chose and stop following the system's languages.
    connect(languagePicker_, &QComboBox::activated, this, [this](int index) {
        // Picking the entry already shown also arrives here, and sets that language again.
        const AppLanguage language(static_cast<AppLanguage::Value>(languagePicker_->itemData(index).toInt()));
        InterfaceLanguage::shared().setLanguage(language);
    });
    connect(
        lineLimitGroup_, &QButtonGroup::idClicked, this, [this](int lines) { scriptTextLineLimit_.setValue(lines); });
    // With the window as context, Qt drops the connection when it is destroyed, so the shared
    // object cannot call into a deleted window.
    connect(&InterfaceLanguage::shared(), &InterfaceLanguage::languageChanged, this, [this] {
        retranslate();
        showLanguage();
    });
    connect(&scriptTextLineLimit_, &ScriptTextLineLimit::changed, this, [this] { showLineLimit(); });
}

// Closing only hides the window, as delete-on-close is not set here; the connections keep its
// controls current until it is shown again.
void BoothSettingsView::connectCloseShortcuts()
{
    // The desktop's close shortcut (Ctrl+W) and Esc close it, as they close any settings window.
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
}

void BoothSettingsView::retranslate()
{
    const Strings& s = InterfaceLanguage::shared().s();
    setWindowTitle(qs(ShellTexts::of(InterfaceLanguage::shared().language()).settingsTitle));
    languageLabel_->setText(qs(s.interfaceLanguage.view()));
    cellTextLabel_->setText(qs(s.cellText.view()));
    // These texts match lineLimitOptions by position: 0, 6, 3. Change both together, or a button
    // will store another limit than it names.
    lineLimitButtons_[0]->setText(escapeMnemonic(qs(s.showFullText.view())));
    lineLimitButtons_[1]->setText(escapeMnemonic(QString::fromStdString(s.maxLines(6))));
    lineLimitButtons_[2]->setText(escapeMnemonic(QString::fromStdString(s.maxLines(3))));
    hint_->setText(qs(s.cellTextHint.view()));
}

void BoothSettingsView::showLanguage()
{
    const QSignalBlocker blocker(languagePicker_);
    // A language missing from the list gives index -1, which leaves the picker with nothing
    // chosen.
    languagePicker_->setCurrentIndex(
        languagePicker_->findData(static_cast<int>(InterfaceLanguage::shared().language())));
}

void BoothSettingsView::showLineLimit()
{
    const int value = scriptTextLineLimit_.value();
    // An exclusive group cannot show "none chosen", which a value the options do not offer needs.
    lineLimitGroup_->setExclusive(false);
    // With 6 stored, only the second button ends up checked; with 4, none does.
    for (int i = 0; i < 3; ++i) {
        lineLimitButtons_[i]->setChecked(lineLimitOptions[i] == value);
    }
    lineLimitGroup_->setExclusive(true);
}

} // namespace qb::ui
