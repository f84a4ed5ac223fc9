// Opening a project: by the folder chooser, at start-up and after an import; and the quit gate.
#include <QMetaObject>
#include <QPointer>

#include "audio/AudioController.h"
#include "controller/ProjectActions.h"
#include "controller/ProjectPaths.h"
#include "controller/RecordingActions.h"
#include "controller/ScriptFile.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"
#include "model/Json.h"
#include "platform/FileSystem.h"
#include "platform/ProgramName.h"
#include "platform/Uuid.h"
#include "storage/ProjectFolder.h"

namespace qb {

namespace {

std::string rememberedProjectKey(const std::filesystem::path& baseRoot)
{
    return "projectPath:" + absoluteFolder(baseRoot).string();
}

// Whether the path leads to an item. One that cannot be examined (a link loop, a folder that may not be searched)
// is no project to open there, and the start goes on to the sample instead of stopping at it.
bool leadsToItem(const std::filesystem::path& path)
{
    try {
        return platform::itemExists(path, platform::FinalLink::follow);
    } catch (const platform::FileError&) {
        return false;
    }
}

} // namespace

ProjectActions::ProjectActions(ProjectState state, AudioController& audio, std::filesystem::path baseRoot,
    platform::SettingsStore& defaults, Panels& panels, platform::Trash& trash, const SampleScript& sampleScript)
    : changes_(state)
    , state_(changes_.state())
    , audio_(audio)
    , baseRoot_(std::move(baseRoot))
    , defaults_(defaults)
    , panels_(panels)
    , trash_(trash)
    , sampleScript_(sampleScript)
{
}

ProjectActions::~ProjectActions()
{
    readers_.waitForDone();
}

void ProjectActions::open(const ProjectStore& requested)
{
    if (state_.locked()) {
        throw BoothError(currentStrings().finishRecordingFirst.str());
    }
    const std::filesystem::path& requestedRoot = requested.root();

    // Every step that can fail comes before the first change; a new lease not kept is released on the way out.
    std::unique_ptr<ProjectLease> newLease;
    // The lock held is kept only for the very folder it locks: a link may now lead elsewhere.
    std::optional<std::filesystem::path> folder = lease_ ? lease_->lockedFolder(requestedRoot) : std::nullopt;
    if (!folder) {
        newLease = std::make_unique<ProjectLease>(requestedRoot);
        folder = newLease->folder();
    }
    // Every later read and write reaches the folder locked, by its own path: a link on the way to it may be pointed
    // elsewhere while the project is open.
    const ProjectStore store(*folder);
    ProjectStore::Loaded loaded = store.load();
    // A project, and locked, so no other window writes there: what a killed process left half-written is garbage.
    store.removeLeftovers();

    audio_.stopPlayback();
    store_ = store;
    if (newLease) {
        // The previous folder's lock goes only now, once the new folder is locked and loaded.
        lease_ = std::move(newLease);
    }
    changes_.setProject(std::move(loaded.blocks), std::move(loaded.takes));
    changes_.setSelectedBlockID(state_.blocks().empty() ? std::string() : state_.blocks().front().id);
    changes_.setSelectedRecordingID(
        state_.blocks().empty() ? std::string() : state_.script().lines(0).lines.front().id);

    // Named and remembered as the folder was asked for.
    const std::string folderName = lastPathComponent(requestedRoot);
    changes_.setProjectName(folderName == platform::programName ? currentStrings().myScript.str() : folderName);
    if (std::optional<std::string> name = withoutUuidSuffix(state_.projectName())) {
        changes_.setProjectName(std::move(*name));
    } else if (Uuid::parse(state_.projectName())) {
        changes_.setProjectName(currentStrings().scriptNBlocks(static_cast<long long>(state_.blocks().size())));
    }

    defaults_.setValue(rememberedProjectKey(baseRoot_), absoluteFolder(requestedRoot).string());

    const auto missing = static_cast<long long>(loaded.missingAudio);
    std::string message = missing == 0 ? currentStrings().projectOpened.str() : currentStrings().missingAudio(missing);
    if (loaded.unrecovered) {
        // A take a crash left unsaved whose file nothing can play: it stays out of the list, and its file goes where
        // the user can still find it. The project is open either way.
        std::string outcome;
        try {
            trash_.moveToTrash(store.audioURL(*loaded.unrecovered));
            outcome = currentStrings().takeMovedToTrash.str();
        } catch (const std::exception& error) {
            outcome = currentStrings().error(error.what());
        }
        message = currentStrings().couldNotSaveTake.str() + ". " + outcome + (missing == 0 ? "" : ". " + message);
    }
    changes_.setMessage(std::move(message));
}

void ProjectActions::openInitialProject()
{
    // Only the first source that applies is tried; its failure ends the start-up with the error shown.
    try {
        if (const std::optional<std::string> remembered = defaults_.string(rememberedProjectKey(baseRoot_))) {
            open(ProjectStore(*remembered));
            return;
        }
        if (leadsToItem(baseRoot_ / projectFolder::scriptFile)) {
            open(ProjectStore(baseRoot_));
            return;
        }
        const std::optional<std::string> sample = sampleScript_();
        if (!sample) {
            throw BoothError(currentStrings().noSampleScript.str());
        }
        const std::vector<ScriptBlock> blocks = json::readScript(*sample);
        open(ProjectStore::create(baseRoot_ / "Projects", blocks, "Scenario"));
    } catch (const std::exception& error) {
        changes_.report(error);
    }
}

void ProjectActions::openProject()
{
    if (state_.locked()) {
        return;
    }
    panels_.chooseProjectFolder(currentStrings().openPanelHint.str(), whenChosen(&ProjectActions::openChosenFolder));
}

Panels::Chosen ProjectActions::whenChosen(void (ProjectActions::*step)(const std::filesystem::path&))
{
    return [this, step, alive = QPointer<QObject>(&mainThread_)](std::optional<std::filesystem::path> chosen) {
        if (alive && chosen) {
            (this->*step)(*chosen);
        }
    };
}

void ProjectActions::openChosenFolder(const std::filesystem::path& folder)
{
    const BoothState::Action action = changes_.action();
    try {
        // Refuses, with a message, should the controller have become locked while the chooser was open.
        open(ProjectStore(folder));
    } catch (const std::exception& error) {
        changes_.report(error);
    }
}

void ProjectActions::importScenario()
{
    if (state_.locked()) {
        return;
    }
    panels_.chooseScriptFile(currentStrings().importPanelHint.str(), whenChosen(&ProjectActions::importChosenFile));
}

void ProjectActions::importChosenFile(const std::filesystem::path& file)
{
    const BoothState::Action action = changes_.action();
    // An operation begun while the chooser was open owns `busy`, which the import would otherwise clear under it.
    if (state_.locked()) {
        return;
    }
    changes_.setBusy(true);
    audio_.stopPlayback();

    // The reader touches only the file; its result comes back as one queued call. The destructor waits for it.
    readers_.start([this, file] {
        std::vector<ScriptBlock> blocks;
        std::exception_ptr error;
        try {
            blocks = readScriptFile(file);
        } catch (...) {
            error = std::current_exception();
        }
        // The script read is moved along, not copied.
        QMetaObject::invokeMethod(
            &mainThread_, [this, file, blocks = std::move(blocks), error] { finishImport(file, blocks, error); },
            Qt::QueuedConnection);
    });
}

void ProjectActions::finishImport(
    const std::filesystem::path& file, const std::vector<ScriptBlock>& blocks, std::exception_ptr error)
{
    const BoothState::Action action = changes_.action();
    try {
        if (error) {
            std::rethrow_exception(error);
        }
        const ProjectStore store = ProjectStore::create(baseRoot_ / "Projects", blocks, nameWithoutExtension(file));
        // Cleared first: open refuses while busy.
        changes_.setBusy(false);
        open(store);
        changes_.setProjectName(nameWithoutExtension(file));
        changes_.setMessage(currentStrings().projectCreated.str());
    } catch (const std::exception& failure) {
        changes_.setBusy(false);
        changes_.report(failure);
    }
}

bool ProjectActions::prepareToQuit(RecordingActions& recording)
{
    if (state_.busy()) {
        changes_.setMessage(currentStrings().waitForOperation.str());
        return false;
    }
    if (state_.pendingTake()) {
        recording.stopRecording();
    }
    if (state_.pendingTake()) {
        // The status line holds why the save failed; a later request tries the save again.
        panels_.showWarning(currentStrings().couldNotSaveTake.str(),
            state_.message() + "\n" + currentStrings().checkFolderAccess.str());
        return false;
    }
    audio_.stopPlayback();
    return true;
}

} // namespace qb
