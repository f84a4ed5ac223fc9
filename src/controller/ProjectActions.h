#pragma once

#include <QObject>
#include <QThreadPool>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/BoothStateParts.h"
#include "controller/Panels.h"
#include "model/Models.h"
#include "platform/SettingsStore.h"
#include "platform/Trash.h"
#include "storage/ProjectLease.h"
#include "storage/ProjectStore.h"

namespace qb {

class AudioController;
class RecordingActions;

// Opening projects (by the folder chooser, at start-up, after an import) and the quit gate. Owns the open
// project's store and the lease on its folder; the other actions read the store it holds. Projects are made under
// `baseRoot`, and the one opened last is remembered in `defaults` for it. Internal to the controller: the window
// and the tests reach it through `Booth`.
class ProjectActions final {
public:
    using SampleScript = std::function<std::optional<std::string>()>;

    ProjectActions(ProjectState state, AudioController& audio, std::filesystem::path baseRoot,
        platform::SettingsStore& defaults, Panels& panels, platform::Trash& trash, const SampleScript& sampleScript);
    // Waits for an import's reader, which posts its result here.
    ~ProjectActions();
    ProjectActions(const ProjectActions&) = delete;
    ProjectActions& operator=(const ProjectActions&) = delete;

    // The open project; nothing until one has opened.
    const std::optional<ProjectStore>& store() const { return store_; }

    void open(const ProjectStore& requested);
    void openProject();
    void importScenario();
    bool prepareToQuit(RecordingActions& recording);
    void openInitialProject();

private:
    // A chooser's answer: `step` with the path chosen, unless nothing was chosen or the actions are gone.
    Panels::Chosen whenChosen(void (ProjectActions::*step)(const std::filesystem::path&));
    // The answers of the choosers, each an action of its own that checks its guards again.
    void openChosenFolder(const std::filesystem::path& folder);
    void importChosenFile(const std::filesystem::path& file);
    // The end of an import, back on the main thread: the blocks read, or the reader's error.
    void finishImport(
        const std::filesystem::path& file, const std::vector<ScriptBlock>& blocks, std::exception_ptr error);

    ProjectState changes_;
    const BoothState& state_;
    AudioController& audio_;
    const std::filesystem::path baseRoot_;
    platform::SettingsStore& defaults_;
    Panels& panels_;
    platform::Trash& trash_;
    const SampleScript& sampleScript_;
    std::optional<ProjectStore> store_;
    std::unique_ptr<ProjectLease> lease_;
    // Made on the main thread: the import's result is queued to it, and it and a chooser's answer are dropped should
    // it go first.
    QObject mainThread_;
    // The import's background reader.
    QThreadPool readers_;
};

} // namespace qb
