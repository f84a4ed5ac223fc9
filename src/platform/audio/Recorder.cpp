#include "platform/audio/Recorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/audio/TakeFormat.h"
#include "platform/audio/WavWriter.h"

namespace qb::platform {

namespace {

std::atomic<std::uint64_t> nextSerial {1};

// How often the writer puts what was captured into the take, its header made to cover it: what a crash of the
// process can cost at most. Writing each packet as it came woke the writer and rewrote the header fifty times a
// second.
constexpr auto writeInterval = std::chrono::milliseconds(250);
// How often the writer puts the take on the disk: what a power cut can cost at most.
constexpr auto syncInterval = std::chrono::milliseconds(500);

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
    // A writer thread or a stream that cannot start (no thread, no memory, a stream that throws) is an input that
    // did not start: the caller reports that, not the system's text.
    try {
        writerThread_ = std::thread(&Recorder::writeLoop, this);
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
    endWriter();
    // A take that never started must not look like a recorded one.
    writer_->discard();
}

void Recorder::stop()
{
    if (!started_ || stopped_) {
        return;
    }
    stream_->stop();
    endWriter();
    if (writeFailed_ && writer_->framesWritten() == 0) {
        writer_->discard();
    } else {
        writer_->close();
    }
}

void Recorder::endWriter()
{
    stopped_ = true;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writerThread_.join();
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
    try {
        std::lock_guard lock(mutex_);
        const std::size_t first = queue_.size();
        queue_.insert(queue_.end(), samples.begin(), samples.end());
        double sum = 0;
        for (std::size_t i = first; i < queue_.size(); ++i) {
            queue_[i] = std::clamp(queue_[i], TakeFormat::sampleMin, TakeFormat::sampleMax);
            const double x = queue_[i] / fullScale;
            sum += x * x;
        }
        meterSum_ += sum;
        meterCount_ += samples.size();
    } catch (const std::bad_alloc&) {
        // On the sound server's thread, where nothing may be thrown: samples that cannot be kept are a write error.
        reportEncodeError(std::strerror(ENOMEM));
        return;
    }
    // Only the first samples wake the writer, so that the take holds sound at once; the rest wait for its round.
    if (framesCaptured_.fetch_add(samples.size()) == 0) {
        wake_.notify_one();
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

void Recorder::writeLoop()
{
    using Clock = std::chrono::steady_clock;
    auto lastSync = Clock::now();
    bool failed = false;
    bool begun = false; // the first samples have been taken
    std::vector<std::int32_t> batch;
    for (;;) {
        bool last = false;
        {
            std::unique_lock lock(mutex_);
            if (!begun) {
                wake_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            } else {
                wake_.wait_for(lock, writeInterval, [this] { return stopping_; });
            }
            batch.swap(queue_);
            last = stopping_;
        }
        begun = begun || !batch.empty();
        if (!failed && !batch.empty()) {
            failed = !writer_->write(batch);
            framesWritten_ = writer_->framesWritten();
            if (failed) {
                reportEncodeError(writer_->errorText());
            }
        }
        batch.clear();
        // After a failure nothing more is written: the file keeps a valid header for what it holds.
        if (!failed && (last || Clock::now() - lastSync >= syncInterval)) {
            failed = !writer_->sync();
            lastSync = Clock::now();
            if (failed) {
                reportEncodeError(writer_->errorText());
            }
        }
        if (last) {
            writeFailed_ = failed;
            return;
        }
    }
}

} // namespace qb::platform
