#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qb {

// The file choosers and alerts the controller shows. Each call makes a new panel or alert, runs it
// application-modally and returns when the user has closed it. The program's implementation lives with the
// widgets; tests script the answers.
class Panels {
public:
    virtual ~Panels() = default;

    // A folder chooser (folders only, one at a time) showing `message`; nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseProjectFolder(const std::string& message) = 0;
    // A chooser for one script file, JSON or XLSX (any letter case), showing `message`; nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseScriptFile(const std::string& message) = 0;
    // A warning with the platform's single default button.
    virtual void showWarning(const std::string& text, const std::string& informativeText) = 0;
    // A warning with two buttons, the first the default; true exactly when the first one closed it.
    virtual bool askWarning(const std::string& text, const std::string& informativeText, const std::string& firstButton,
        const std::string& secondButton)
        = 0;
};

} // namespace qb
