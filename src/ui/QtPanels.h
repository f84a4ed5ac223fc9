#pragma once

#include "controller/Panels.h"

class QWidget;

namespace qb::ui {

// The controller's file choosers and alerts as Qt dialogs, modal over the main window. Every text is shown as
// plain text: messages carry file names and system errors.
class QtPanels final : public Panels {
public:
    void setParentWindow(QWidget* window) { window_ = window; }

    std::optional<std::filesystem::path> chooseProjectFolder(const std::string& message) override;
    std::optional<std::filesystem::path> chooseScriptFile(const std::string& message) override;
    void showWarning(const std::string& text, const std::string& informativeText) override;
    bool askWarning(const std::string& text, const std::string& informativeText, const std::string& firstButton,
        const std::string& secondButton) override;

private:
    QWidget* window_ = nullptr;
};

} // namespace qb::ui
