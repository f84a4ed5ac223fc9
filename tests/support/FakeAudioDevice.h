#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace qb::test {

// A sound system without sound: a test feeds known samples to the capture stream that is running, pulls what a
// playback stream would play, and ends either one as a device would. Feeding and ending may happen on any thread.
class FakeAudioDevice final : public platform::AudioDevice {
public:
    // What the next stream's start() answers; with captureThrows it throws instead, as a stream that cannot get a
    // thread or memory would.
    bool captureStarts = true;
    bool captureThrows = false;
    // Frames each capture stream hands over as soon as it starts, as a microphone does within milliseconds; zero
    // stands for a server that delivers nothing before the recording ends.
    std::size_t framesOnStart = 0;
    bool playbackStarts = true;

    // What resuming a paused playback stream answers from now on.
    void setResumeSucceeds(bool succeeds)
    {
        std::lock_guard lock(state_->mutex);
        state_->resumes = succeeds;
    }

    void feed(const std::vector<std::int32_t>& samples)
    {
        std::lock_guard lock(state_->mutex);
        if (state_->sink != nullptr) {
            state_->sink->captured(samples);
        }
    }

    // Says that the stream has handed over all that arrived and waits for more.
    void catchUp()
    {
        std::lock_guard lock(state_->mutex);
        if (state_->sink != nullptr) {
            state_->sink->captureCaughtUp();
        }
    }

    void endCapture(platform::CaptureEnd end)
    {
        std::lock_guard lock(state_->mutex);
        if (state_->sink != nullptr) {
            state_->sink->captureEnded(end);
        }
    }

    bool capturing() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->sink != nullptr;
    }

    // Renders up to `frames` frames of the running playback stream (mono), as the output would ask for them.
    std::vector<float> pull(std::size_t frames)
    {
        std::lock_guard lock(state_->mutex);
        std::vector<float> out(frames);
        if (state_->source == nullptr) {
            return {};
        }
        out.resize(state_->source->render(out));
        return out;
    }

    // The running playback stream has played everything out, or broke.
    void playOut()
    {
        std::lock_guard lock(state_->mutex);
        if (state_->source != nullptr) {
            state_->source->playedOut();
        }
    }

    void failPlayback()
    {
        std::lock_guard lock(state_->mutex);
        if (state_->source != nullptr) {
            state_->source->playbackFailed();
        }
    }

    bool playbackRunning() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->source != nullptr;
    }
    bool playbackPaused() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->paused;
    }
    int captureStreamsStarted() const { return state_->captureStarts; }
    int playbackStreamsStarted() const { return state_->playbackStarts; }

    std::unique_ptr<platform::CaptureStream> makeCaptureStream() override
    {
        return std::make_unique<Capture>(state_, captureStarts, captureThrows, framesOnStart);
    }

    std::unique_ptr<platform::PlaybackStream> makePlaybackStream(int, int) override
    {
        return std::make_unique<Playback>(state_, playbackStarts);
    }

private:
    struct State {
        mutable std::mutex mutex;
        platform::CaptureSink* sink = nullptr;
        platform::PlaybackSource* source = nullptr;
        bool paused = false;
        bool resumes = true;
        int captureStarts = 0;
        int playbackStarts = 0;
    };

    class Capture final : public platform::CaptureStream {
    public:
        Capture(std::shared_ptr<State> state, bool starts, bool throws, std::size_t framesOnStart)
            : state_(std::move(state))
            , starts_(starts)
            , throws_(throws)
            , framesOnStart_(framesOnStart)
        {
        }
        ~Capture() override { stop(); }
        bool start(platform::CaptureSink& sink) override
        {
            if (throws_) {
                throw std::runtime_error("No thread for the capture stream");
            }
            if (!starts_) {
                return false;
            }
            std::lock_guard lock(state_->mutex);
            state_->sink = &sink;
            sink_ = &sink;
            ++state_->captureStarts;
            if (framesOnStart_ > 0) {
                sink.captured(std::vector<std::int32_t>(framesOnStart_, 1000));
            }
            return true;
        }
        void stop() override
        {
            std::lock_guard lock(state_->mutex);
            if (sink_ != nullptr && state_->sink == sink_) {
                state_->sink = nullptr;
            }
            sink_ = nullptr;
        }

    private:
        std::shared_ptr<State> state_;
        bool starts_;
        bool throws_;
        std::size_t framesOnStart_;
        platform::CaptureSink* sink_ = nullptr;
    };

    class Playback final : public platform::PlaybackStream {
    public:
        Playback(std::shared_ptr<State> state, bool starts)
            : state_(std::move(state))
            , starts_(starts)
        {
        }
        ~Playback() override { stop(); }
        bool start(platform::PlaybackSource& source) override
        {
            if (!starts_) {
                return false;
            }
            std::lock_guard lock(state_->mutex);
            state_->source = &source;
            state_->paused = false;
            source_ = &source;
            ++state_->playbackStarts;
            return true;
        }
        void pause() override
        {
            std::lock_guard lock(state_->mutex);
            state_->paused = true;
        }
        bool resume() override
        {
            std::lock_guard lock(state_->mutex);
            if (state_->resumes) {
                state_->paused = false;
            }
            return state_->resumes;
        }
        void stop() override
        {
            std::lock_guard lock(state_->mutex);
            if (source_ != nullptr && state_->source == source_) {
                state_->source = nullptr;
            }
            source_ = nullptr;
        }

    private:
        std::shared_ptr<State> state_;
        bool starts_;
        platform::PlaybackSource* source_ = nullptr;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace qb::test
