#pragma once

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QRadioButton;

namespace qb::ui {

class ScriptTextLineLimit;

// The settings window: the interface language and how many lines of script text a table cell shows.
// Both take effect at once and are kept in the settings store.
class BoothSettingsView final : public QWidget {
    Q_OBJECT

public:
    explicit BoothSettingsView(ScriptTextLineLimit& scriptTextLineLimit, QWidget* parent = nullptr);

    // The line-limit options, in their order, with their stored values.
    static constexpr int lineLimitOptions[] = {0, 6, 3};

private:
    // The steps of building the window: the form of both settings, the hint below it, and what reacts to the user.
    QFrame* makeForm();
    QWidget* makeLineLimitButtons();
    void styleHint();
    void connectChoices();
    void connectCloseShortcuts();
    void retranslate();
    void showLanguage();
    void showLineLimit();

    ScriptTextLineLimit& scriptTextLineLimit_;
    QLabel* languageLabel_;
    QComboBox* languagePicker_;
    QLabel* cellTextLabel_;
    QButtonGroup* lineLimitGroup_;
    QRadioButton* lineLimitButtons_[3];
    QLabel* hint_;
};

} // namespace qb::ui
