#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Models.h"
#include "platform/Uuid.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Player.h"
#include "platform/audio/Recorder.h"

namespace qb {

// The program's one audio object: records one take at a time with a live input level, plays one take at a time,
// and reports a recording that the sound system ended by itself. Lives on the main thread; recorder and player
// reports from other threads only post a call back to it.
class AudioController final : public QObject, private platform::RecorderDelegate, private platform::PlayerDelegate {
    Q_OBJECT

public:
    static constexpr std::size_t historyLength = 52;
    static constexpr float historyFloor = 0.03f;
    static constexpr std::chrono::milliseconds meterInterval {60};

    // `device`: the sound server the streams go to (the program's entry hands in the desktop's).
    explicit AudioController(std::shared_ptr<platform::AudioDevice> device);
    ~AudioController() override;

    bool recording() const { return recording_; }
    // The take now audible; nothing while nothing plays or playback is paused.
    const std::optional<Uuid>& playingID() const { return playingID_; }
    float level() const { return level_; }
    const std::vector<float>& levelHistory() const { return levelHistory_; }
    double recordingDuration() const { return recordingDuration_; }

    // Called on the main thread with the user-visible reason after a running recording failed and was stopped.
    std::function<void(const std::string&)> onRecordingError;
    // Runs each step the audio object takes on its own on the main thread (a failed recording's stop and hook call,
    // the end of a playback), so that its owner can take the step's changes as one; unset, the step just runs.
    std::function<void(const std::function<void()>& step)> runOwnStep;

    // Starts recording into a new take file. Throws BoothError, or the system's error when the file cannot be made.
    void start(const std::filesystem::path& url);
    void stopRecording();
    void stopPlayback();
    // Starts, pauses or resumes the take. Throws BoothError, or the system's or the audio library's error when the
    // file cannot be opened or is not audio.
    void togglePlayback(const Take& take, const std::filesystem::path& url);

signals:
    // Each published value announces every assignment, after storing it, also when it is unchanged; then changed().
    void recordingChanged(bool recording);
    void playingIDChanged(const std::optional<qb::Uuid>& playingID);
    void levelChanged(float level);
    void levelHistoryChanged(const std::vector<float>& levelHistory);
    void recordingDurationChanged(double recordingDuration);
    void changed();

private:
    Q_DISABLE_COPY_MOVE(AudioController)
    friend class AudioControllerTestAccess;

    void updateMeter();
    void ownStep(const std::function<void()>& step);
    void recordingFailed(platform::Recorder& recorder, std::string message);

    void recorderDidFinishRecording(platform::Recorder& recorder, bool successfully) override;
    void recorderEncodeErrorDidOccur(platform::Recorder& recorder, const std::optional<std::string>& error) override;
    void playerDidFinishPlaying(platform::Player& player, std::uint64_t run, bool successfully) override;

    void setRecording(bool value);
    void setPlayingID(std::optional<Uuid> value);
    void setLevel(float value);
    void setLevelHistory(std::vector<float> value);
    void setRecordingDuration(double value);
    // Stores the value, then announces it through its own signal and changed(): on every assignment.
    template <typename T, typename Signal> void publish(T& field, T value, Signal signal)
    {
        field = std::move(value);
        emit(this->*signal)(field);
        emit changed();
    }

    std::shared_ptr<platform::AudioDevice> device_;

    bool recording_ = false;
    std::optional<Uuid> playingID_;
    float level_ = 0;
    std::vector<float> levelHistory_;
    double recordingDuration_ = 0;

    std::unique_ptr<platform::Recorder> recorder_;
    std::unique_ptr<platform::Player> player_;
    std::optional<Uuid> playerID_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace qb
