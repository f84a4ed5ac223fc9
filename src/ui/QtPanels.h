#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "controller/Panels.h"

class QDialog;
class QFileDialog;
class QWidget;

namespace qb::ui {

// The controller's file choosers and alerts as Qt dialogs, application-modal, each shown without an event loop of
// its own; its answer comes from the dialog's finished signal. Every text is shown as plain text: messages carry
// file names and system errors.
class QtPanels final : public Panels {
public:
    // The main window, which gets back the activation once a dialog closes, and the focus it had: on the widget that
    // had it, or where `focusFallback` puts it when that widget is gone, hidden or turned off.
    void setParentWindow(QWidget* window, std::function<void()> focusFallback = {})
    {
        window_ = window;
        focusFallback_ = std::move(focusFallback);
    }
    // The data folder: the choosers start in its "Projects" folder until the user has chosen somewhere else.
    void setDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }

    void chooseProjectFolder(const std::string& message, Chosen chosen) override;
    void chooseScriptFile(const std::string& message, Chosen chosen) override;
    void showWarning(const std::string& text, const std::string& informativeText) override;
    void askWarning(const std::string& text, const std::string& informativeText, const std::string& firstButton,
        const std::string& secondButton, Answered answered) override;

private:
    // The folder a chooser opens in: where its last choice was made, else the projects, else the data folder, else
    // home; never the folder the program happened to be started from.
    QString startFolder(const std::optional<std::filesystem::path>& lastChoice) const;
    // Shows the file chooser, starting where `lastChoice` says, and keeps the folder of what it chose there.
    void choose(QFileDialog* dialog, std::optional<std::filesystem::path>& lastChoice, Chosen chosen);
    // Shows the dialog; once it has closed, `closed` runs, the main window is activated and the focus goes back.
    void ask(QDialog* dialog, std::function<void()> closed);
    void giveBackFocus(const QPointer<QWidget>& before) const;

    QPointer<QWidget> window_;
    std::function<void()> focusFallback_;
    std::filesystem::path dataFolder_;
    std::optional<std::filesystem::path> lastProjectChoice_;
    std::optional<std::filesystem::path> lastScriptChoice_;
};

} // namespace qb::ui
