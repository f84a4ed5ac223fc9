#pragma once

#include <QString>

#include "controller/Panels.h"

class QWidget;

namespace qb::ui {

// The controller's file choosers and alerts as Qt dialogs, modal over the main window. Every text is shown as
// plain text: messages carry file names and system errors.
class QtPanels final : public Panels {
public:
    void setParentWindow(QWidget* window) { window_ = window; }
    // The data folder: the choosers start in its "Projects" folder until the user has chosen somewhere else.
    void setDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }

    std::optional<std::filesystem::path> chooseProjectFolder(const std::string& message) override;
    std::optional<std::filesystem::path> chooseScriptFile(const std::string& message) override;
    void showWarning(const std::string& text, const std::string& informativeText) override;
    bool askWarning(const std::string& text, const std::string& informativeText, const std::string& firstButton,
        const std::string& secondButton) override;

private:
    // The folder a chooser opens in: where its last choice was made, else the projects, else the data folder, else
    // home; never the folder the program happened to be started from.
    QString startFolder(const std::optional<std::filesystem::path>& lastChoice) const;

    QWidget* window_ = nullptr;
    std::filesystem::path dataFolder_;
    std::optional<std::filesystem::path> lastProjectChoice_;
    std::optional<std::filesystem::path> lastScriptChoice_;
};

} // namespace qb::ui
