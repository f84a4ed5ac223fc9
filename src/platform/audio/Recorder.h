#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace qb::platform {

class Recorder;
class WavWriter;

// Hears a recording that ended without being asked to. Called on a thread of the recorder's.
class RecorderDelegate {
public:
    // The input ended by itself: `successfully` when the device stopped it, false when it was interrupted.
    virtual void recorderDidFinishRecording(Recorder& recorder, bool successfully) = 0;
    // The take could not be written; `error` is the system's description when there is one.
    virtual void recorderEncodeErrorDidOccur(Recorder& recorder, const std::optional<std::string>& error) = 0;

protected:
    ~RecorderDelegate() = default;
};

// Records one take: a capture stream feeds it, what it captures goes into the take file on the stream's thread as
// soon as 20 ms are at hand or the stream has caught up with its input, with the header made to cover it, and the meter
// measures the samples between two readings. A thread of its own puts the file on the disk now and then. Everything but
// the delegate's reports belongs to one thread (the main thread in the program).
class Recorder final : private CaptureSink {
public:
    // Creates the take file, which must not exist yet. Throws the system's error when it cannot.
    Recorder(const std::filesystem::path& path, std::unique_ptr<CaptureStream> stream);
    ~Recorder();

    // Never reused within the process: tells reports of this recorder from those of a later one.
    std::uint64_t serial() const { return serial_; }

    // Thread-safe. Once it returns, no report to the previous delegate is under way or will come.
    void setDelegate(RecorderDelegate* delegate);

    // Starts capturing into the file; false when the input did not start (also when starting it threw), and the
    // file is then removed.
    bool record();
    // Ends capture, writes every captured sample, finishes the header and closes the file. Nothing is reported.
    // A file without a single frame is removed, whatever ended the recording: it holds no take, only a header.
    void stop();

    // Takes a new meter reading: the average power of the samples since the previous one.
    void updateMeters();
    // dBFS of the last reading; -160 for digital silence and before the first samples.
    float averagePower() const { return averagePower_; }
    // Seconds captured so far, by the input's own clock.
    double currentTime() const;
    // Frames on disk so far.
    std::uint64_t framesWritten() const { return framesWritten_.load(); }

private:
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void captured(std::span<const std::int32_t> samples) override;
    void captureCaughtUp() override;
    // On the stream's thread: writes `due` (new samples, or all that was held back) and holds nothing back any more;
    // a failure ends the writing.
    void write(std::span<const std::int32_t> due);
    void captureEnded(CaptureEnd end) override;

    void syncLoop();
    // After a start that failed: ends capture and the sync thread, and removes the file.
    void abandon();
    // Lets the sync thread put the take on the disk a last time, then ends it.
    void endSync();
    // Nothing more is written after the first failure, which alone is reported.
    void fail(std::string_view text);
    void reportEncodeError(std::string_view text);

    const std::uint64_t serial_;
    std::unique_ptr<WavWriter> writer_;
    std::unique_ptr<CaptureStream> stream_;
    std::thread syncThread_;
    bool started_ = false;
    bool stopped_ = false;

    std::mutex delegateMutex_;
    RecorderDelegate* delegate_ = nullptr;

    // Shared between the capture thread, the sync thread and the owner.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    double meterSum_ = 0; // sum of squares of normalised samples since the last reading
    std::uint64_t meterCount_ = 0;

    std::vector<std::int32_t> held_; // captured and not yet written; the capture thread's while it runs
    std::atomic<bool> failed_ {false};
    std::atomic<std::uint64_t> framesCaptured_ {0};
    std::atomic<std::uint64_t> framesWritten_ {0};
    float averagePower_;
};

} // namespace qb::platform
