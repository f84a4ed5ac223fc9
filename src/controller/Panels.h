#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qb {

// The file choosers and alerts the controller shows. Each call opens a new panel or alert, application-modal, and
// returns at once: none runs an event loop of its own, so no question is ever open in the middle of an action. The
// answer, when one is asked for, comes later from the event loop, once, when the user has closed it. The program's
// implementation lives with the widgets; tests answer by hand.
class Panels {
public:
    using Chosen = std::function<void(std::optional<std::filesystem::path> chosen)>;
    using Answered = std::function<void(bool first)>;

    virtual ~Panels() = default;

    // A folder chooser (folders only, one at a time) showing `message`; nothing when cancelled.
    virtual void chooseProjectFolder(const std::string& message, Chosen chosen) = 0;
    // A chooser for one script file, JSON or XLSX (any letter case), showing `message`; nothing when cancelled.
    virtual void chooseScriptFile(const std::string& message, Chosen chosen) = 0;
    // A warning with the platform's single default button.
    virtual void showWarning(const std::string& text, const std::string& informativeText) = 0;
    // A warning with two buttons, the first the default; true exactly when the first one closed it.
    virtual void askWarning(const std::string& text, const std::string& informativeText, const std::string& firstButton,
        const std::string& secondButton, Answered answered)
        = 0;
};

} // namespace qb
