#include "controller/Booth.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThread>

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "controller/ProjectActions.h"
#include "controller/ProjectPaths.h"
#include "controller/RecordingActions.h"
#include "controller/SelectionActions.h"
#include "controller/SplitActions.h"
#include "controller/TakeActions.h"
#include "localization/AppLanguage.h"
#include "platform/ProgramName.h"

namespace qb {

namespace {

bool onMainThread()
{
    return QCoreApplication::instance() == nullptr
        || QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Every service present, or the controller is not made: a missing one must not fall back on the desktop's own.
BoothServices checked(BoothServices services)
{
    if (!services.audioDevice || !services.panels || !services.trash || !services.microphone
        || !services.sampleScript) {
        throw std::invalid_argument("the controller needs every service");
    }
    return services;
}

} // namespace

Booth::Booth(
    std::filesystem::path baseRoot, platform::SettingsStore& defaults, bool loadInitial, BoothServices services)
    : BoothState(currentStrings().readyToRecord.str(), std::string(platform::programName))
    , services_(checked(std::move(services)))
{
    Q_ASSERT(onMainThread());
    audio_ = std::make_unique<AudioController>(services_.audioDevice);
    project_ = std::make_unique<ProjectActions>(ProjectState(*this), *audio_, std::move(baseRoot), defaults,
        *services_.panels, *services_.trash, services_.sampleScript);
    recording_
        = std::make_unique<RecordingActions>(RecordingState(*this), project_->store(), *audio_, *services_.microphone);
    selection_ = std::make_unique<SelectionActions>(SelectionState(*this), *audio_);
    takeActions_ = std::make_unique<TakeActions>(TakeState(*this), project_->store(), *audio_, *services_.trash);
    split_ = std::make_unique<SplitActions>(SplitState(*this), project_->store(), *audio_, *services_.trash,
        [panels = services_.panels](const ScriptBlock& block, long long takeCount, Panels::Answered answered) {
            const Strings& strings = currentStrings();
            panels->askWarning(strings.splitAlertTitle(block.number, takeCount), strings.splitAlertBody.str(),
                strings.splitAlertConfirm.str(), strings.cancel.str(), std::move(answered));
        });

    // The recorder starting or stopping and playback changing are changes of the controller, announced at the end
    // of the action that caused them, or of the step the audio object took on its own; the meter's ticks are not.
    connect(audio_.get(), &AudioController::recordingChanged, this, [this] {
        Q_ASSERT(onMainThread());
        const Action action(*this);
        recorderChanged();
    });
    connect(audio_.get(), &AudioController::playingIDChanged, this, [this] {
        Q_ASSERT(onMainThread());
        const Action action(*this);
        playbackChanged();
    });

    audio_->onRecordingError = [booth = QPointer<Booth>(this)](const std::string& reason) {
        if (booth) {
            booth->recordingFailed(reason);
        }
    };
    // A step the audio object takes on its own is one action: a recording the device ended is announced once, stopped
    // and saved (or refused), with the reason in front.
    audio_->runOwnStep = [this](const std::function<void()>& step) {
        const Action action(*this);
        step();
    };

    if (loadInitial) {
        const Action action(*this);
        project_->openInitialProject();
    }
}

Booth::~Booth()
{
    audio_->onRecordingError = nullptr;
    audio_->runOwnStep = nullptr;
    // The audio object goes first and may stop as it goes: nothing is announced any more.
    audio_->disconnect(this);
}

std::filesystem::path Booth::defaultRoot()
{
    if (const char* dataDir = std::getenv("QUILLMOOR_BOOTH_DATA_DIR")) {
        return absoluteFolder(dataDir);
    }
    return std::filesystem::path(QDir::homePath().toStdString()) / "Movies" / platform::programName;
}

void Booth::announce(const BoothChange& change)
{
    emit changed(change);
}

const Booth::ConfirmTakeRemoval& Booth::confirmTakeRemoval() const
{
    return split_->confirm();
}

void Booth::setConfirmTakeRemoval(ConfirmTakeRemoval confirm)
{
    split_->setConfirm(std::move(confirm));
}

std::optional<std::filesystem::path> Booth::projectFolder() const
{
    if (const std::optional<ProjectStore>& store = project_->store()) {
        return store->root();
    }
    return std::nullopt;
}

void Booth::open(const ProjectStore& store)
{
    const Action action(*this);
    project_->open(store);
}

void Booth::openProject()
{
    const Action action(*this);
    project_->openProject();
}

void Booth::importScenario()
{
    const Action action(*this);
    project_->importScenario();
}

bool Booth::prepareToQuit()
{
    const Action action(*this);
    return project_->prepareToQuit(*recording_);
}

void Booth::record(std::string_view blockID)
{
    const Action action(*this);
    recording_->record(blockID);
}

void Booth::record(std::string_view blockID, std::string_view lineID)
{
    const Action action(*this);
    recording_->record(blockID, lineID);
}

void Booth::stopRecording()
{
    const Action action(*this);
    recording_->stopRecording();
}

void Booth::cancelRecording()
{
    const Action action(*this);
    recording_->cancelRecording();
}

void Booth::selectBlock(std::string_view id)
{
    const Action action(*this);
    selection_->selectBlock(id);
}

void Booth::selectSegment(std::string_view blockID, std::string_view lineID)
{
    const Action action(*this);
    selection_->selectSegment(blockID, lineID);
}

void Booth::togglePlayback(const Uuid& takeID)
{
    const Action action(*this);
    takeActions_->togglePlayback(takeID);
}

void Booth::select(const Uuid& takeID)
{
    const Action action(*this);
    takeActions_->select(takeID);
}

void Booth::deleteTake(const Uuid& takeID)
{
    const Action action(*this);
    takeActions_->deleteTake(takeID);
}

void Booth::splitIntoSentences(std::string_view blockID)
{
    const Action action(*this);
    split_->splitIntoSentences(blockID);
}

void Booth::recordingFailed(const std::string& reason)
{
    const Action action(*this);
    // Saves the take as far as it was recorded; its outcome stays readable behind the reason.
    stopRecording();
    setMessage(reason + ". " + message());
}

} // namespace qb
