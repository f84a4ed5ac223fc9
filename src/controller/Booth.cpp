#include "controller/Booth.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "controller/ProjectPaths.h"
#include "localization/AppLanguage.h"
#include "platform/ProgramName.h"
#include "platform/Text.h"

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

// Stores the value, then announces it through its own signal and changed(): on every assignment.
template <typename T, typename Signal> void publish(Booth& booth, T& field, T value, Signal signal)
{
    field = std::move(value);
    emit(booth.*signal)(field);
    emit booth.changed();
}

} // namespace

Booth::Booth(
    std::filesystem::path baseRoot, platform::SettingsStore& defaults, bool loadInitial, BoothServices services)
    : message_(currentStrings().readyToRecord.str())
    , projectName_(platform::programName)
    , baseRoot_(std::move(baseRoot))
    , defaults_(defaults)
    , services_(checked(std::move(services)))
{
    Q_ASSERT(onMainThread());
    audio_ = std::make_unique<AudioController>(services_.audioDevice);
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
    audioUpdates_ = {connect(audio_.get(), &AudioController::recordingChanged, this, forward),
        connect(audio_.get(), &AudioController::playingIDChanged, this, forward)};

    audio_->onRecordingError = [booth = QPointer<Booth>(this)](const std::string& reason) {
        if (booth) {
            booth->recordingFailed(reason);
        }
    };

    if (loadInitial) {
        openInitialProject();
    }
}

Booth::~Booth()
{
    // An import's reader posts its result to this object; it must be done before the object goes.
    readers_.waitForDone();
    audio_->onRecordingError = nullptr;
}

std::filesystem::path Booth::defaultRoot()
{
    if (const char* dataDir = std::getenv("QUILLMOOR_BOOTH_DATA_DIR")) {
        return absoluteFolder(dataDir);
    }
    return std::filesystem::path(QDir::homePath().toStdString()) / "Movies" / platform::programName;
}

std::optional<ScriptBlock> Booth::selectedBlock() const
{
    // The selection is matched under canonical equivalence, so the block it matched must be found the same way.
    const std::optional<std::size_t> position = script_.blockPosition(selectedBlockID_);
    if (!position) {
        return std::nullopt;
    }
    return blocks_[*position];
}

void Booth::report(const std::exception& error)
{
    setMessage(currentStrings().error(error.what()));
}

void Booth::recordingFailed(const std::string& reason)
{
    // Saves the take as far as it was recorded; its outcome stays readable behind the reason.
    stopRecording();
    setMessage(reason + ". " + message_);
}

void Booth::setBlocks(std::vector<ScriptBlock> value)
{
    storeBlocks(std::move(value));
    announceBlocks();
}

void Booth::storeBlocks(std::vector<ScriptBlock> value)
{
    script_.update(blocks_, value, takeIndex_);
    blocks_ = std::move(value);
    ++projectChanges_;
}

void Booth::announceBlocks()
{
    emit blocksChanged(blocks_);
    emit changed();
}

void Booth::setTakes(std::vector<Take> value, const TakeChange& change)
{
    const std::size_t before = takes_.size();
    takes_ = std::move(value);
    ++projectChanges_;
    switch (change.kind) {
    case TakeChange::appended:
        if (takes_.size() == before + 1) {
            takeIndex_.appended(takes_);
            break;
        }
        takeIndex_.rebuild(takes_);
        break;
    case TakeChange::marked:
        takeIndex_.marksChanged(takes_, change.lineID);
        break;
    case TakeChange::removed:
        takeIndex_.removed(takes_, change.position, change.lineID);
        break;
    case TakeChange::replaced:
        // Rebuilt rather than made anew: the blocks' lines keep the numbers it gave them.
        takeIndex_.rebuild(takes_);
        break;
    }
    Q_ASSERT(takeIndex_ == TakeIndex(takes_));
    emit takesChanged(takes_);
    emit changed();
}

void Booth::setSelectedBlockID(std::string value)
{
    publish(*this, selectedBlockID_, std::move(value), &Booth::selectedBlockIDChanged);
}

void Booth::setSelectedRecordingID(std::string value)
{
    selectedRecordingKey_ = text::canonicalKey(value);
    publish(*this, selectedRecordingID_, std::move(value), &Booth::selectedRecordingIDChanged);
}

void Booth::setMessage(std::string value)
{
    publish(*this, message_, std::move(value), &Booth::messageChanged);
}

void Booth::setBusy(bool value)
{
    publish(*this, busy_, value, &Booth::busyChanged);
}

void Booth::setPendingTake(std::optional<Take> value)
{
    publish(*this, pendingTake_, std::move(value), &Booth::pendingTakeChanged);
}

void Booth::setProjectName(std::string value)
{
    publish(*this, projectName_, std::move(value), &Booth::projectNameChanged);
}

} // namespace qb
