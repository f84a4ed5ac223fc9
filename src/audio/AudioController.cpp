/*
 * Runs either one recording or one playback and publishes its state through signals. start() ends
 * playback, opens a capture stream and starts a timer whose ticks copy the recorder's level and
 * time into the published values; stopRecording() takes this down again. Reports from the recorder
 * and player are queued to this object's thread with the reporter's serial number, and end in the
 * same stop methods that callers use. While a recording runs, start() and togglePlayback() throw.
 */
#include "audio/AudioController.h"

#include <QCoreApplication>
#include <QThread>

#include "audio/LevelMeter.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"

namespace qb {

AudioController::AudioController(std::shared_ptr<platform::AudioDevice> device)
    : device_(std::move(device))
    , levelHistory_(historyLength, historyFloor)
{
    // With no application object there is no main thread to compare with, so the check passes.
    Q_ASSERT(
        QCoreApplication::instance() == nullptr || QThread::currentThread() == QCoreApplication::instance()->thread());
}

// Resets the members directly instead of calling the stop methods, so none of the change signals
// go out during destruction.
AudioController::~AudioController()
{
    // Detach before the streams stop, so that no report is under way while this object goes.
    if (recorder_) {
        recorder_->setDelegate(nullptr);
        recorder_.reset();
    }
    if (player_) {
        player_->setDelegate(nullptr);
        player_.reset();
    }
}

void AudioController::start(const std::filesystem::path& url)
{
    if (recording_) {
        throw BoothError(currentStrings().errAlreadyRecording.str());
    }
    stopPlayback();

    // Kept in a local until record() succeeds: a throw leaves recorder_ and the published
    // recording state untouched, though playback has already ended.
    auto recorder = std::make_unique<platform::Recorder>(url, device_->makeCaptureStream());
    recorder->setDelegate(this);
    if (!recorder->record()) {
        recorder->setDelegate(nullptr);
        throw BoothError(currentStrings().errMicNoStart.str());
    }

    recorder_ = std::move(recorder);
    setRecording(true);
    setRecordingDuration(0);
    setLevelHistory(std::vector<float>(historyLength, historyFloor));

    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(meterInterval);
    connect(timer_.get(), &QTimer::timeout, this, &AudioController::updateMeter);
    timer_->start();
}

void AudioController::updateMeter()
{
    if (!recorder_ || !recording_) {
        return;
    }
    recorder_->updateMeters();
    const float level = levelForPower(recorder_->averagePower());
    setLevel(level);
    setRecordingDuration(recorder_->currentTime());
    // Edits a copy and publishes it once. At 52 values the new one makes 53, so the oldest is
    // erased and 52 remain.
    std::vector<float> history = levelHistory_;
    history.push_back(level);
    if (history.size() > historyLength) {
        history.erase(history.begin(), history.end() - historyLength);
    }
    setLevelHistory(std::move(history));
}

void AudioController::stopRecording()
{
    if (recorder_) {
        // Detached first: a stop asked for here is never reported as a failure.
        recorder_->setDelegate(nullptr);
        recorder_->stop();
        recorder_.reset();
    }
    timer_.reset();
    // The level history stays as it was; the next start() fills it with the floor again.
    setRecording(false);
    setLevel(0);
    setRecordingDuration(0);
}

// Also works with no player, and still announces an empty playingID then.
void AudioController::stopPlayback()
{
    if (player_) {
        player_->setDelegate(nullptr);
        player_->stop();
    }
    player_.reset();
    playerID_.reset();
    setPlayingID(std::nullopt);
}

void AudioController::togglePlayback(const Take& take, const std::filesystem::path& url)
{
    if (recording_) {
        throw BoothError(currentStrings().errFinishRecording.str());
    }
    // playerID_ outlasts a pause while playingID_ does not, which is how a paused take is
    // recognised. Toggling take A three times plays, pauses and resumes it; toggling B then
    // replaces A.
    if (player_ && playerID_ == take.id) {
        if (player_->isPlaying()) {
            player_->pause();
            setPlayingID(std::nullopt);
            return;
        }
        if (!player_->play()) {
            throw BoothError(currentStrings().errPlayback.str());
        }
        setPlayingID(take.id);
        return;
    }

    stopPlayback();
    auto player = std::make_unique<platform::Player>(url, device_);
    player->setDelegate(this);
    if (!player->play()) {
        player->setDelegate(nullptr);
        throw BoothError(currentStrings().errPlayback.str());
    }
    player_ = std::move(player);
    playerID_ = take.id;
    setPlayingID(take.id);
}

// Recorder and player reports: any thread. They read nothing of this object but post one call to the main
// thread, which acts only when the reporter is still the current one. Qt drops the call if this object is gone.

void AudioController::recorderDidFinishRecording(platform::Recorder& recorder, bool successfully)
{
    const Strings& strings = currentStrings();
    // Even a successful finish counts as a failure here, since stopRecording() detaches the
    // delegate before it stops the recorder.
    recordingFailed(recorder, successfully ? strings.errStoppedByDevice.str() : strings.errInterrupted.str());
}

void AudioController::recorderEncodeErrorDidOccur(platform::Recorder& recorder, const std::optional<std::string>& error)
{
    recordingFailed(recorder, error ? *error : currentStrings().errAudioEncode.str());
}

void AudioController::recordingFailed(platform::Recorder& recorder, std::string message)
{
    // Read now, because the recorder may be gone when the queued call runs; the call carries the
    // number, not the reference.
    const std::uint64_t serial = recorder.serial();
    QMetaObject::invokeMethod(
        this,
        [this, serial, message = std::move(message)] {
            if (!recorder_ || recorder_->serial() != serial) {
                return;
            }
            ownStep([&] {
                // Stopped before the hook runs, so the hook already sees recording() as false.
                stopRecording();
                if (onRecordingError) {
                    // Called through a copy, so the hook may replace or clear onRecordingError
                    // while it runs.
                    const auto hook = onRecordingError;
                    hook(message);
                }
            });
        },
        Qt::QueuedConnection);
}

void AudioController::playerDidFinishPlaying(platform::Player& player, std::uint64_t run, bool)
{
    const std::uint64_t serial = player.serial();
    QMetaObject::invokeMethod(
        this,
        [this, serial, run] {
            // A player that was stopped, replaced, or started again since is not ended by this report.
            if (player_ && player_->serial() == serial && player_->run() == run) {
                ownStep([this] { stopPlayback(); });
            }
        },
        Qt::QueuedConnection);
}

void AudioController::ownStep(const std::function<void()>& step)
{
    if (runOwnStep) {
        // Copied for the same reason: the step may reassign runOwnStep.
        const auto run = runOwnStep;
        run(step);
    } else {
        step();
    }
}

void AudioController::setRecording(bool value)
{
    publish(recording_, value, &AudioController::recordingChanged);
}

void AudioController::setPlayingID(std::optional<Uuid> value)
{
    publish(playingID_, value, &AudioController::playingIDChanged);
}

void AudioController::setLevel(float value)
{
    publish(level_, value, &AudioController::levelChanged);
}

void AudioController::setLevelHistory(std::vector<float> value)
{
    publish(levelHistory_, std::move(value), &AudioController::levelHistoryChanged);
}

void AudioController::setRecordingDuration(double value)
{
    publish(recordingDuration_, value, &AudioController::recordingDurationChanged);
}

} // namespace qb
