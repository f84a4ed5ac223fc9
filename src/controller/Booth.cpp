#include "controller/Booth.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThread>

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "controller/BoothActions.h"
#include "controller/ProjectPaths.h"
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
    : services_(checked(std::move(services)))
{
    Q_ASSERT(onMainThread());
    audio_ = std::make_unique<AudioController>(services_.audioDevice);
    state_ = std::make_unique<BoothState>(
        *audio_, currentStrings().readyToRecord.str(), std::string(platform::programName));
    // The published state announces through the controller's own signals.
    connect(state_.get(), &BoothState::blocksChanged, this, &Booth::blocksChanged);
    connect(state_.get(), &BoothState::takesChanged, this, &Booth::takesChanged);
    connect(state_.get(), &BoothState::selectedBlockIDChanged, this, &Booth::selectedBlockIDChanged);
    connect(state_.get(), &BoothState::selectedRecordingIDChanged, this, &Booth::selectedRecordingIDChanged);
    connect(state_.get(), &BoothState::messageChanged, this, &Booth::messageChanged);
    connect(state_.get(), &BoothState::busyChanged, this, &Booth::busyChanged);
    connect(state_.get(), &BoothState::pendingTakeChanged, this, &Booth::pendingTakeChanged);
    connect(state_.get(), &BoothState::projectNameChanged, this, &Booth::projectNameChanged);
    connect(state_.get(), &BoothState::voicedCountChanged, this, &Booth::voicedCountChanged);
    connect(state_.get(), &BoothState::changed, this, &Booth::changed);
    project_ = std::make_unique<ProjectActions>(
        *state_, *audio_, std::move(baseRoot), defaults, *services_.panels, *services_.trash, services_.sampleScript);
    recording_ = std::make_unique<RecordingActions>(*state_, project_->store(), *audio_, *services_.microphone);
    selection_ = std::make_unique<SelectionActions>(*state_, *audio_);
    takeActions_ = std::make_unique<TakeActions>(*state_, project_->store(), *audio_, *services_.trash);
    split_ = std::make_unique<SplitActions>(*state_, project_->store(), *audio_, *services_.trash, confirmTakeRemoval);
    confirmTakeRemoval = [panels = services_.panels](const ScriptBlock& block, long long takeCount) {
        const Strings& strings = currentStrings();
        return panels->askWarning(strings.splitAlertTitle(block.number, takeCount), strings.splitAlertBody.str(),
            strings.splitAlertConfirm.str(), strings.cancel.str());
    };

    // A recording starting or stopping and playback changing redraw what observes only the controller; the meter's
    // ticks do not.
    const auto forward = [this] {
        Q_ASSERT(onMainThread());
        emit changed();
    };
    // The recorder starting or stopping changes the status of the block being recorded.
    const auto recordingChanged = [this] {
        Q_ASSERT(onMainThread());
        state_->recorderChanged();
    };
    connect(audio_.get(), &AudioController::recordingChanged, this, recordingChanged);
    connect(audio_.get(), &AudioController::playingIDChanged, this, forward);

    audio_->onRecordingError = [booth = QPointer<Booth>(this)](const std::string& reason) {
        if (booth) {
            booth->recordingFailed(reason);
        }
    };

    if (loadInitial) {
        project_->openInitialProject();
    }
}

Booth::~Booth()
{
    audio_->onRecordingError = nullptr;
}

std::filesystem::path Booth::defaultRoot()
{
    if (const char* dataDir = std::getenv("QUILLMOOR_BOOTH_DATA_DIR")) {
        return absoluteFolder(dataDir);
    }
    return std::filesystem::path(QDir::homePath().toStdString()) / "Movies" / platform::programName;
}

const std::optional<ProjectStore>& Booth::store() const
{
    return project_->store();
}

void Booth::open(const ProjectStore& store)
{
    project_->open(store);
}

void Booth::openProject()
{
    project_->openProject();
}

void Booth::importScenario()
{
    project_->importScenario();
}

bool Booth::prepareToQuit()
{
    return project_->prepareToQuit(*recording_);
}

void Booth::record(std::string_view blockID)
{
    recording_->record(blockID);
}

void Booth::record(std::string_view blockID, std::string_view lineID)
{
    recording_->record(blockID, lineID);
}

void Booth::stopRecording()
{
    recording_->stopRecording();
}

void Booth::cancelRecording()
{
    recording_->cancelRecording();
}

void Booth::selectBlock(std::string_view id)
{
    selection_->selectBlock(id);
}

void Booth::selectSegment(std::string_view blockID, std::string_view lineID)
{
    selection_->selectSegment(blockID, lineID);
}

void Booth::togglePlayback(const Uuid& takeID)
{
    takeActions_->togglePlayback(takeID);
}

void Booth::select(const Uuid& takeID)
{
    takeActions_->select(takeID);
}

void Booth::deleteTake(const Uuid& takeID)
{
    takeActions_->deleteTake(takeID);
}

void Booth::splitIntoSentences(std::string_view blockID)
{
    split_->splitIntoSentences(blockID);
}

void Booth::recordingFailed(const std::string& reason)
{
    // Saves the take as far as it was recorded; its outcome stays readable behind the reason.
    stopRecording();
    state_->setMessage(reason + ". " + state_->message());
}

} // namespace qb
