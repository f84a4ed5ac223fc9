#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace qb::platform {

// How a capture stream ended without being asked to: its input went away (unplugged, removed), or the
// stream or the connection to the sound server broke.
enum class CaptureEnd { deviceStopped, interrupted };

// Receives what a capture stream delivers, on the stream's own thread.
class CaptureSink {
public:
    // Mono frames at the take rate; each value is a 24-bit sample (not shifted). Values outside the 24-bit range
    // may arrive from a device and are the receiver's to clamp.
    virtual void captured(std::span<const std::int32_t> samples) = 0;
    // The stream has handed over everything that has arrived and waits for more: what the sink holds back to
    // write in larger pieces is due now. Not every stream says so.
    virtual void captureCaughtUp() {}
    // Called at most once, and never after the stream was stopped.
    virtual void captureEnded(CaptureEnd end) = 0;

protected:
    ~CaptureSink() = default;
};

class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // Connects to the input and starts delivering to the sink; false when capture did not start. Called once.
    virtual bool start(CaptureSink& sink) = 0;
    // When it returns, the sink is called no more. Harmless when not started or already stopped.
    virtual void stop() = 0;
};

// Feeds a playback stream, on the stream's own thread.
class PlaybackSource {
public:
    // Fills `out` with interleaved float frames and returns how many frames it gave; fewer than asked means the
    // end of the sound.
    virtual std::size_t render(std::span<float> out) = 0;
    // Everything rendered up to the end has been played out.
    virtual void playedOut() = 0;
    // The stream broke before the end was played.
    virtual void playbackFailed() = 0;

protected:
    ~PlaybackSource() = default;
};

class PlaybackStream {
public:
    virtual ~PlaybackStream() = default;
    // Connects to the output and starts pulling from the source; false when playback did not start. Called once.
    virtual bool start(PlaybackSource& source) = 0;
    // Holds the sound where it is; resume() goes on from there. resume() is false when playback did not go on.
    virtual void pause() = 0;
    virtual bool resume() = 0;
    // When it returns, the source is called no more. Harmless when not started or already stopped.
    virtual void stop() = 0;
};

// The sound system: makes the streams for one recorder or player each.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::unique_ptr<CaptureStream> makeCaptureStream() = 0;
    virtual std::unique_ptr<PlaybackStream> makePlaybackStream(int sampleRate, int channels) = 0;
};

} // namespace qb::platform
