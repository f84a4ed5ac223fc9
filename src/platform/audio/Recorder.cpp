#include "platform/audio/Recorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/audio/TakeFormat.h"
#include "platform/audio/WavWriter.h"

namespace qb::platform {

namespace {

std::atomic<std::uint64_t> nextSerial {1};

// How often the take is put on the disk: what a power cut can cost at most.
constexpr auto syncInterval = std::chrono::milliseconds(500);
// Captured samples are written once this many frames (20 ms) are at hand, or earlier when the stream has caught up
// with its input: what a crash of the process can cost at most. A sound server may hand over a few milliseconds at a
// time, and every write also rewrites the header.
constexpr std::size_t writeFrames = TakeFormat::sampleRate / 50;

} // namespace

Recorder::Recorder(const std::filesystem::path& path, std::unique_ptr<CaptureStream> stream)
    : serial_(nextSerial.fetch_add(1))
    , writer_(WavWriter::create(path))
    , stream_(std::move(stream))
    , averagePower_(TakeFormat::silencePower)
{
}

Recorder::~Recorder()
{
    setDelegate(nullptr);
    if (started_) {
        stop();
    } else {
        // Never recorded: the file holds nothing but a header and is no take.
        writer_->discard();
    }
}

void Recorder::setDelegate(RecorderDelegate* delegate)
{
    std::lock_guard lock(delegateMutex_);
    delegate_ = delegate;
}

bool Recorder::record()
{
    if (started_) {
        return !stopped_;
    }
    // A sync thread or a stream that cannot start (no thread, no memory, a stream that throws) is an input that
    // did not start: the caller reports that, not the system's text.
    try {
        syncThread_ = std::thread(&Recorder::syncLoop, this);
    } catch (const std::system_error&) {
        writer_->discard();
        return false;
    }
    started_ = true;
    bool capturing = false;
    try {
        capturing = stream_->start(*this);
    } catch (...) {
        capturing = false;
    }
    if (!capturing) {
        abandon();
    }
    return capturing;
}

void Recorder::abandon()
{
    stream_->stop();
    endSync();
    // A take that never started must not look like a recorded one.
    writer_->discard();
}

void Recorder::stop()
{
    if (!started_ || stopped_) {
        return;
    }
    stream_->stop();
    if (!failed_ && !held_.empty()) {
        failed_ = !writer_->write(held_);
        framesWritten_ = writer_->framesWritten();
    }
    endSync();
    // A file without a single frame holds nothing but the header written here, however the recording ended: it is
    // no take. Any other is kept, whatever its name shows: only its own bytes tell whether it holds the take.
    if (writer_->framesWritten() == 0) {
        writer_->discard();
        return;
    }
    writer_->close();
}

void Recorder::endSync()
{
    stopped_ = true;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    syncThread_.join();
}

void Recorder::updateMeters()
{
    std::lock_guard lock(mutex_);
    if (meterCount_ == 0) {
        return;
    }
    const double meanSquare = meterSum_ / static_cast<double>(meterCount_);
    averagePower_ = meanSquare > 0
        ? static_cast<float>(std::max(10.0 * std::log10(meanSquare), double(TakeFormat::silencePower)))
        : TakeFormat::silencePower;
    meterSum_ = 0;
    meterCount_ = 0;
}

double Recorder::currentTime() const
{
    return static_cast<double>(framesCaptured_.load()) / TakeFormat::sampleRate;
}

void Recorder::captured(std::span<const std::int32_t> samples)
{
    constexpr double fullScale = 1 << 23;
    double sum = 0;
    for (const std::int32_t sample : samples) {
        const double x = std::clamp(sample, TakeFormat::sampleMin, TakeFormat::sampleMax) / fullScale;
        sum += x * x;
    }
    {
        std::lock_guard lock(mutex_);
        meterSum_ += sum;
        meterCount_ += samples.size();
    }
    framesCaptured_ += samples.size();
    if (failed_) {
        return;
    }
    // Written here, on the stream's thread, which is awake for them anyway: samples handed to another thread wait
    // for that thread's round, and are lost with the process if it dies meanwhile.
    std::span<const std::int32_t> due = samples;
    if (!held_.empty() || samples.size() < writeFrames) {
        try {
            held_.insert(held_.end(), samples.begin(), samples.end());
        } catch (const std::bad_alloc&) {
            // Nothing may be thrown on the sound server's thread: samples that cannot be kept are a write error.
            fail(std::strerror(ENOMEM));
            return;
        }
        if (held_.size() < writeFrames) {
            return;
        }
        due = held_;
    }
    write(due);
}

void Recorder::captureCaughtUp()
{
    if (!failed_ && !held_.empty()) {
        write(held_);
    }
}

void Recorder::write(std::span<const std::int32_t> due)
{
    const bool written = writer_->write(due);
    framesWritten_ = writer_->framesWritten();
    held_.clear();
    if (!written) {
        fail(writer_->errorText());
    }
}

void Recorder::captureEnded(CaptureEnd end)
{
    std::lock_guard lock(delegateMutex_);
    if (delegate_ != nullptr) {
        try {
            delegate_->recorderDidFinishRecording(*this, end == CaptureEnd::deviceStopped);
        } catch (...) {
            // Out of memory on a thread of the sound server: the report is lost, nothing may be thrown here.
        }
    }
}

void Recorder::fail(std::string_view text)
{
    if (!failed_.exchange(true)) {
        reportEncodeError(text);
    }
}

void Recorder::reportEncodeError(std::string_view text)
{
    std::lock_guard lock(delegateMutex_);
    if (delegate_ != nullptr) {
        try {
            delegate_->recorderEncodeErrorDidOccur(
                *this, text.empty() ? std::nullopt : std::optional<std::string>(text));
        } catch (...) {
            // As in captureEnded().
        }
    }
}

void Recorder::syncLoop()
{
    std::uint64_t synced = 0;
    for (;;) {
        bool last = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, syncInterval, [this] { return stopping_; });
            last = stopping_;
        }
        // After a failure nothing more is written: the file keeps a valid header for what it holds.
        const std::uint64_t written = framesWritten_;
        if (!failed_ && (written != synced || last)) {
            if (const int error = writer_->sync(); error != 0) {
                fail(std::generic_category().message(error));
            }
            synced = written;
        }
        if (last) {
            return;
        }
    }
}

} // namespace qb::platform
