#include "platform/audio/PulseAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <vector>

#include <pulse/pulseaudio.h>

#include "platform/ProgramName.h"
#include "platform/audio/PulseEventLoop.h"
#include "platform/audio/TakeFormat.h"

namespace qb::platform {

namespace {

constexpr pa_usec_t captureFragmentUsec = 20'000;
constexpr pa_usec_t playbackLatencyUsec = 100'000;
// A server may send the input a few milliseconds at a time; the capture thread lets that long gather before it
// wakes again, rather than waking for every packet. What has arrived and is not yet read is lost with the process,
// as samples held back from the file were before: the recorder writes all it has each time the thread has caught
// up, so a crash costs at most this much either way.
constexpr std::chrono::milliseconds captureGathering {20};

// One connection to the server with its own event thread. Every pa_* call on it is made with the loop locked.
class Connection final {
public:
    explicit Connection(const PulseAudioOptions& options)
        : options_(options)
    {
    }
    ~Connection() { close(); }

    bool hasLoop() const { return loop_ != nullptr; }
    bool started() const { return started_; }
    pa_context* context() const { return context_; }
    const PulseAudioOptions& options() const { return options_; }
    PulseEventLoop& loop() { return *loop_; }

    // Starts the thread and connects; false when the server cannot be reached in time. Once the thread has
    // started (started()), the loop is left locked whatever the outcome, for the caller to go on or clean up.
    bool openLocked()
    {
        loop_ = std::make_unique<PulseEventLoop>();
        if (!loop_->create()) {
            return false;
        }
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, programName.data());
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
        context_ = pa_context_new_with_proplist(loop_->api(), programName.data(), props);
        pa_proplist_free(props);
        if (context_ == nullptr) {
            return false;
        }
        pa_context_set_state_callback(context_, &Connection::signal, loop_.get());
        if (!loop_->start()) {
            return false;
        }
        started_ = true;
        loop_->lock();
        const char* server = options_.server.empty() ? nullptr : options_.server.c_str();
        if (pa_context_connect(context_, server, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
            return false;
        }
        const bool ready = waitLocked([this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        return ready && pa_context_get_state(context_) == PA_CONTEXT_READY;
    }

    void unlock() { loop_->unlock(); }
    void lock() { loop_->lock(); }

    // With the loop locked: waits until `done` holds or the timeout passes; false on timeout.
    template <typename Done> bool waitLocked(Done done)
    {
        timedOut_ = false;
        pa_time_event* timer = pa_context_rttime_new(context_,
            pa_rtclock_now() + static_cast<pa_usec_t>(options_.timeout.count()) * PA_USEC_PER_MSEC, &Connection::timeUp,
            this);
        while (!done() && !timedOut_) {
            loop_->wait();
        }
        if (timer != nullptr) {
            loop_->api()->time_free(timer);
        }
        return !timedOut_ || done();
    }

    // Must be called unlocked, never from the loop's own thread. When it returns no callback runs any more.
    void close()
    {
        if (loop_ == nullptr) {
            return;
        }
        if (started_) {
            loop_->lock();
        }
        if (context_ != nullptr) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
        }
        if (started_) {
            loop_->unlock();
            loop_->stop();
        }
        if (context_ != nullptr) {
            pa_context_unref(context_);
            context_ = nullptr;
        }
        loop_.reset();
        started_ = false;
    }

    static void signal(pa_context*, void* loop) { static_cast<PulseEventLoop*>(loop)->signal(); }

private:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static void timeUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
    {
        auto* connection = static_cast<Connection*>(self);
        connection->timedOut_ = true;
        connection->loop_->signal();
    }

    PulseAudioOptions options_;
    std::unique_ptr<PulseEventLoop> loop_;
    pa_context* context_ = nullptr;
    bool started_ = false;
    bool timedOut_ = false;
};

bool streamSettled(pa_stream* stream)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
}

// What a capture and a playback stream share: a connection of their own, one stream on it, and the client that
// the stream's callbacks serve (a capture sink or a playback source).
template <typename Client> class PulseStream {
protected:
    explicit PulseStream(const PulseAudioOptions& options)
        : connection_(options)
    {
    }
    // The streams close in their own destructors, before their callbacks' members go.
    ~PulseStream() = default;

    // Connects and makes the stream, leaving the loop locked; false (everything dropped) when it cannot.
    bool openLocked(const pa_sample_spec& spec, Client& client)
    {
        if (!connection_.openLocked()) {
            failLocked();
            return false;
        }
        stream_ = pa_stream_new(connection_.context(), "Take", &spec, nullptr);
        if (stream_ == nullptr) {
            failLocked();
            return false;
        }
        client_ = &client;
        pa_stream_set_state_callback(stream_, &PulseStream::stateChanged, this);
        return true;
    }

    // After the stream's connect call: waits until it is ready and unlocks the loop; false (everything dropped)
    // when it did not become ready.
    bool settleLocked(int connectResult)
    {
        if (connectResult < 0 || !connection_.waitLocked([this] { return streamSettled(stream_); })
            || pa_stream_get_state(stream_) != PA_STREAM_READY) {
            failLocked();
            return false;
        }
        running_ = true;
        connection_.unlock();
        return true;
    }

    // When it returns, no callback runs any more. Harmless when never opened or already closed.
    void close()
    {
        if (!connection_.hasLoop()) {
            return;
        }
        connection_.lock();
        dropStreamLocked();
        connection_.unlock();
        connection_.close();
    }

    Connection connection_;
    pa_stream* stream_ = nullptr;
    Client* client_ = nullptr;
    bool running_ = false;

private:
    // A running stream broke and the client is still there: tells the client, once, with the loop locked.
    virtual void brokeLocked() = 0;

    // Wakes whoever waits for the stream to settle, and reports a running stream that broke.
    static void stateChanged(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<PulseStream*>(userdata);
        self->connection_.loop().signal();
        if (!self->running_ || PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
            return;
        }
        self->running_ = false;
        if (self->client_ != nullptr) {
            self->brokeLocked();
        }
    }

    void failLocked()
    {
        if (connection_.started()) {
            dropStreamLocked();
            connection_.unlock();
        }
        connection_.close();
    }

    void dropStreamLocked()
    {
        running_ = false;
        client_ = nullptr;
        if (stream_ != nullptr) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
    }
};

class PulseCaptureStream final : public CaptureStream, private PulseStream<CaptureSink> {
public:
    explicit PulseCaptureStream(const PulseAudioOptions& options)
        : PulseStream(options)
    {
    }
    ~PulseCaptureStream() override { close(); }

    bool start(CaptureSink& sink) override
    {
        const pa_sample_spec spec {PA_SAMPLE_S24LE, TakeFormat::sampleRate, TakeFormat::channels};
        if (!openLocked(spec, sink)) {
            return false;
        }
        pa_stream_set_read_callback(stream_, &PulseCaptureStream::readable, this);
        pa_buffer_attr attr {};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(captureFragmentUsec, &spec));
        // A take stays on the input it began with: when that input goes away the take ends, rather than going
        // on from another microphone.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        const std::string& source = connection_.options().source;
        if (!settleLocked(pa_stream_connect_record(stream_, source.empty() ? nullptr : source.c_str(), &attr, flags))) {
            return false;
        }
        connection_.lock();
        connection_.loop().gather(captureGathering, [this] {
            if (client_ != nullptr) {
                client_->captureCaughtUp();
            }
        });
        connection_.unlock();
        return true;
    }

    void stop() override
    {
        // What the input sent before the stop belongs to the take: it is taken in before the stream goes.
        if (connection_.hasLoop()) {
            connection_.lock();
            if (running_ && client_ != nullptr) {
                connection_.loop().catchUp();
                connection_.waitLocked([this] { return connection_.loop().caughtUp(); });
            }
            connection_.unlock();
        }
        close();
    }

private:
    void brokeLocked() override
    {
        // The server kills a stream whose input was removed; anything else broke the stream or the connection.
        const bool removed = pa_context_errno(connection_.context()) == PA_ERR_KILLED;
        client_->captureEnded(removed ? CaptureEnd::deviceStopped : CaptureEnd::interrupted);
    }

    static void readable(pa_stream* stream, std::size_t, void* userdata)
    {
        auto* self = static_cast<PulseCaptureStream*>(userdata);
        // Until a peek finds nothing: every call into the library asks the system for the process's id.
        for (;;) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
                return;
            }
            if (data != nullptr && self->client_ != nullptr) {
                self->deliver(static_cast<const std::uint8_t*>(data), bytes);
            }
            pa_stream_drop(stream);
        }
    }

    void deliver(const std::uint8_t* bytes, std::size_t size)
    {
        const std::size_t frames = size / TakeFormat::bytesPerFrame;
        try {
            samples_.resize(frames);
        } catch (const std::bad_alloc&) {
            // Nothing may be thrown into the sound server's loop: a take that cannot take its samples ends here.
            running_ = false;
            client_->captureEnded(CaptureEnd::interrupted);
            client_ = nullptr;
            return;
        }
        for (std::size_t i = 0; i < frames; ++i) {
            const std::uint8_t* b = bytes + i * TakeFormat::bytesPerFrame;
            const auto raw = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16));
            samples_[i] = (raw ^ 0x800000) - 0x800000; // sign-extend 24 bits
        }
        client_->captured(samples_);
    }

    std::vector<std::int32_t> samples_;
};

class PulsePlaybackStream final : public PlaybackStream, private PulseStream<PlaybackSource> {
public:
    PulsePlaybackStream(const PulseAudioOptions& options, int sampleRate, int channels)
        : PulseStream(options)
        , sampleRate_(sampleRate)
        , channels_(channels)
    {
    }
    ~PulsePlaybackStream() override { close(); }

    bool start(PlaybackSource& source) override
    {
        const pa_sample_spec spec {
            PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sampleRate_), static_cast<std::uint8_t>(channels_)};
        if (channels_ <= 0 || channels_ > static_cast<int>(PA_CHANNELS_MAX) || !pa_sample_spec_valid(&spec)) {
            return false;
        }
        if (!openLocked(spec, source)) {
            return false;
        }
        pa_stream_set_write_callback(stream_, &PulsePlaybackStream::writable, this);
        pa_buffer_attr attr {};
        attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(playbackLatencyUsec, &spec));
        const std::string& sink = connection_.options().sink;
        return settleLocked(pa_stream_connect_playback(
            stream_, sink.empty() ? nullptr : sink.c_str(), &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr));
    }

    void pause() override { cork(true); }
    bool resume() override { return cork(false); }
    void stop() override { close(); }

private:
    bool cork(bool corked)
    {
        if (!connection_.hasLoop()) {
            return false;
        }
        connection_.lock();
        bool ok = false;
        if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) {
            corkDone_ = false;
            corkSucceeded_ = false;
            pa_operation* op = pa_stream_cork(stream_, corked ? 1 : 0, &PulsePlaybackStream::corked, this);
            if (op != nullptr) {
                connection_.waitLocked(
                    [this] { return corkDone_ || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); });
                pa_operation_unref(op);
                ok = corkDone_ && corkSucceeded_;
            }
        }
        connection_.unlock();
        return ok;
    }

    static void corked(pa_stream*, int success, void* userdata)
    {
        auto* self = static_cast<PulsePlaybackStream*>(userdata);
        self->corkDone_ = true;
        self->corkSucceeded_ = success != 0;
        self->connection_.loop().signal();
    }

    void brokeLocked() override { client_->playbackFailed(); }

    static void writable(pa_stream* stream, std::size_t requested, void* userdata)
    {
        auto* self = static_cast<PulsePlaybackStream*>(userdata);
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(self->channels_);
        while (!self->ended_ && self->client_ != nullptr && requested >= frameBytes) {
            void* buffer = nullptr;
            std::size_t size = requested;
            if (pa_stream_begin_write(stream, &buffer, &size) < 0 || buffer == nullptr) {
                return;
            }
            const std::size_t frames = std::min(size, requested) / frameBytes;
            const std::size_t got = self->client_->render(
                std::span<float>(static_cast<float*>(buffer), frames * static_cast<std::size_t>(self->channels_)));
            if (got > 0) {
                pa_stream_write(stream, buffer, got * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
            } else {
                pa_stream_cancel_write(stream);
            }
            requested -= std::min(requested, frames * frameBytes);
            if (got < frames) {
                // The end of the sound: report it once the server has played everything written.
                self->ended_ = true;
                pa_operation* op = pa_stream_drain(stream, &PulsePlaybackStream::drained, self);
                if (op != nullptr) {
                    pa_operation_unref(op);
                }
            }
        }
    }

    static void drained(pa_stream*, int success, void* userdata)
    {
        auto* self = static_cast<PulsePlaybackStream*>(userdata);
        if (!self->running_ || self->client_ == nullptr) {
            return;
        }
        self->running_ = false;
        if (success) {
            self->client_->playedOut();
        } else {
            self->client_->playbackFailed();
        }
    }

    const int sampleRate_;
    const int channels_;
    bool ended_ = false;
    bool corkDone_ = false;
    bool corkSucceeded_ = false;
};

class PulseAudioDevice final : public AudioDevice {
public:
    explicit PulseAudioDevice(PulseAudioOptions options)
        : options_(std::move(options))
    {
    }

    std::unique_ptr<CaptureStream> makeCaptureStream() override
    {
        return std::make_unique<PulseCaptureStream>(options_);
    }

    std::unique_ptr<PlaybackStream> makePlaybackStream(int sampleRate, int channels) override
    {
        return std::make_unique<PulsePlaybackStream>(options_, sampleRate, channels);
    }

private:
    PulseAudioOptions options_;
};

} // namespace

std::shared_ptr<AudioDevice> makePulseAudioDevice(PulseAudioOptions options)
{
    return std::make_shared<PulseAudioDevice>(std::move(options));
}

} // namespace qb::platform
