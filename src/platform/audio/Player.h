#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/audio/AudioDevice.h"

typedef struct sf_private_tag SNDFILE;

namespace qb::platform {

class Player;

// Hears the end of a player's sound. Called on a thread of the player's.
class PlayerDelegate {
public:
    // `run` names the playing that ended (see Player::run()); `successfully` is false when the file could not be
    // read to its end or the output broke.
    virtual void playerDidFinishPlaying(Player& player, std::uint64_t run, bool successfully) = 0;

protected:
    ~PlayerDelegate() = default;
};

// Plays one audio file, once, from its beginning; pause keeps the position. Everything but the delegate's report
// belongs to one thread (the main thread in the program).
class Player final : private PlaybackSource {
public:
    // Opens the file; throws the system's error when it cannot be opened, AudioFileError with the audio library's
    // text when it is not audio.
    Player(const std::filesystem::path& path, std::shared_ptr<AudioDevice> device);
    ~Player();

    // Never reused within the process.
    std::uint64_t serial() const { return serial_; }
    // Counts the times the sound was started from its beginning: a report of an earlier run is stale.
    std::uint64_t run() const { return run_.load(); }

    // Thread-safe. Once it returns, no report to the previous delegate is under way or will come.
    void setDelegate(PlayerDelegate* delegate);

    // Starts the sound, resumes it after pause(), or starts it again from the beginning once it has ended.
    // False when the output did not start or go on.
    bool play();
    void pause();
    void stop();
    bool isPlaying() const { return playing_.load(); }

private:
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    std::size_t render(std::span<float> out) override;
    void playedOut() override;
    void playbackFailed() override;
    void finish(bool successfully);

    const std::uint64_t serial_;
    std::shared_ptr<AudioDevice> device_;
    int fd_ = -1;
    SNDFILE* file_ = nullptr;
    int channels_ = 1;
    int sampleRate_ = 0;
    std::unique_ptr<PlaybackStream> stream_;

    std::mutex delegateMutex_;
    PlayerDelegate* delegate_ = nullptr;

    std::atomic<bool> playing_ {false};
    std::atomic<bool> ended_ {false};
    std::atomic<std::uint64_t> run_ {0};
    bool readFailed_ = false; // the stream's thread only
};

} // namespace qb::platform
