#include "controller/Booth.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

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
    // The recorder starting or stopping changes the status of the block being recorded.
    const auto recordingChanged = [this] {
        Q_ASSERT(onMainThread());
        const long long before = voicedCount_;
        recountVoiced(selectedRecordingID_);
        announceVoicedCount(before);
        emit changed();
    };
    audioUpdates_ = {connect(audio_.get(), &AudioController::recordingChanged, this, recordingChanged),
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
    voicedBefore_ = voicedCount_;
    const bool kept = script_.update(blocks_, value, takeIndex_);
    blocks_ = std::move(value);
    ++projectChanges_;
    if (kept) {
        recountVoicedRenewed();
    } else {
        recountVoiced();
    }
}

void Booth::announceBlocks()
{
    announceVoicedCount(voicedBefore_);
    emit blocksChanged(blocks_);
    emit changed();
}

void Booth::setTakes(std::vector<Take> value, const TakeChange& change)
{
    const std::size_t before = takes_.size();
    const long long voicedBefore = voicedCount_;
    takes_ = std::move(value);
    ++projectChanges_;
    switch (change.kind) {
    case TakeChange::appended:
        if (takes_.size() == before + 1) {
            takeIndex_.appended(takes_);
            recountVoiced(takes_.back().blockID);
            break;
        }
        takeIndex_.rebuild(takes_);
        recountVoiced();
        break;
    case TakeChange::marked:
        takeIndex_.marksChanged(takes_, change.lineID);
        recountVoiced(change.lineID);
        break;
    case TakeChange::removed:
        takeIndex_.removed(takes_, change.position, change.lineID);
        recountVoiced(change.lineID);
        break;
    case TakeChange::replaced:
        // Rebuilt rather than made anew: the blocks' lines keep the numbers it gave them.
        takeIndex_.rebuild(takes_);
        recountVoiced();
        break;
    }
    Q_ASSERT(takeIndex_ == TakeIndex(takes_));
    announceVoicedCount(voicedBefore);
    emit takesChanged(takes_);
    emit changed();
}

void Booth::setSelectedBlockID(std::string value)
{
    publish(*this, selectedBlockID_, std::move(value), &Booth::selectedBlockIDChanged);
}

void Booth::setSelectedRecordingID(std::string value)
{
    const long long voicedBefore = voicedCount_;
    const std::string before = std::exchange(selectedRecordingID_, std::move(value));
    selectedRecordingKey_ = text::canonicalKey(selectedRecordingID_);
    // While the recorder runs, the block of the line it leaves and that of the line it takes change status.
    recountVoiced(before);
    recountVoiced(selectedRecordingID_);
    announceVoicedCount(voicedBefore);
    emit selectedRecordingIDChanged(selectedRecordingID_);
    emit changed();
}

bool Booth::isRecording(std::string_view lineID) const
{
    return audio_->recording() && text::canonicallyEqual(selectedRecordingID_, lineID);
}

void Booth::recountVoiced()
{
    voiced_.assign(blocks_.size(), false);
    voicedCount_ = 0;
    for (std::size_t position = 0; position < blocks_.size(); ++position) {
        recountVoiced(position);
    }
}

void Booth::recountVoicedRenewed()
{
    for (const std::size_t position : script_.renewed()) {
        recountVoiced(position);
    }
}

void Booth::recountVoiced(std::string_view lineID)
{
    if (const std::optional<std::uint32_t> number = takeIndex_.numberOf(lineID)) {
        for (const std::uint32_t position : script_.blocksCounting(*number)) {
            recountVoiced(position);
        }
    }
}

void Booth::recountVoiced(std::size_t position)
{
    const bool voiced = countsAsVoiced(status(position));
    if (voiced_[position] != voiced) {
        voiced_[position] = voiced;
        voicedCount_ += voiced ? 1 : -1;
    }
}

void Booth::announceVoicedCount(long long before)
{
    if (voicedCount_ != before) {
        emit voicedCountChanged(voicedCount_);
    }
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
