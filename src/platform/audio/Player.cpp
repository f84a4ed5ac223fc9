#include "platform/audio/Player.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/audio/AudioFileError.h"

namespace qb::platform {

namespace {

std::atomic<std::uint64_t> nextSerial {1};

} // namespace

Player::Player(const std::filesystem::path& path, std::shared_ptr<AudioDevice> device)
    : serial_(nextSerial.fetch_add(1))
    , device_(std::move(device))
{
    // Opened here rather than by the library, so that a missing or unreadable file reports the system's own text.
    // Without blocking, and only a regular file: a named pipe in a take's place would hang the program here.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    struct stat st { };
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        ::close(fd_);
        throw std::system_error(error, std::generic_category());
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        if (S_ISDIR(st.st_mode)) {
            throw std::system_error(EISDIR, std::generic_category());
        }
        throw AudioFileError(sf_error_number(SF_ERR_UNRECOGNISED_FORMAT));
    }
    SF_INFO info {};
    file_ = sf_open_fd(fd_, SFM_READ, &info, SF_FALSE);
    if (file_ == nullptr) {
        ::close(fd_);
        throw AudioFileError(sf_strerror(nullptr));
    }
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
}

Player::~Player()
{
    setDelegate(nullptr);
    stop();
    sf_close(file_);
    ::close(fd_);
}

void Player::setDelegate(PlayerDelegate* delegate)
{
    std::lock_guard lock(delegateMutex_);
    delegate_ = delegate;
}

bool Player::play()
{
    if (playing_) {
        return true;
    }
    if (stream_ && !ended_) {
        playing_ = true;
        if (!stream_->resume()) {
            playing_ = false;
            return false;
        }
        return true;
    }
    // First start, or the sound has ended: play the file from its beginning on a fresh stream.
    stop();
    if (sf_seek(file_, 0, SEEK_SET) != 0) {
        return false;
    }
    readFailed_ = false;
    ended_ = false;
    ++run_;
    auto stream = device_->makePlaybackStream(sampleRate_, channels_);
    if (!stream) {
        return false;
    }
    // Set before the start: a very short sound may end before start() returns.
    playing_ = true;
    if (!stream->start(*this)) {
        stream->stop();
        playing_ = false;
        return false;
    }
    stream_ = std::move(stream);
    return true;
}

void Player::pause()
{
    if (stream_ && playing_) {
        stream_->pause();
        playing_ = false;
    }
}

void Player::stop()
{
    if (stream_) {
        stream_->stop();
        stream_.reset();
    }
    playing_ = false;
}

std::size_t Player::render(std::span<float> out)
{
    const auto frames = static_cast<sf_count_t>(out.size() / static_cast<std::size_t>(channels_));
    const sf_count_t got = sf_readf_float(file_, out.data(), frames);
    if (got < frames && sf_error(file_) != SF_ERR_NO_ERROR) {
        readFailed_ = true;
    }
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void Player::playedOut()
{
    finish(!readFailed_);
}

void Player::playbackFailed()
{
    finish(false);
}

void Player::finish(bool successfully)
{
    const std::uint64_t run = run_.load();
    ended_ = true;
    playing_ = false;
    std::lock_guard lock(delegateMutex_);
    if (delegate_ != nullptr) {
        try {
            delegate_->playerDidFinishPlaying(*this, run, successfully);
        } catch (...) {
            // Out of memory on a thread of the sound server: the report is lost, nothing may be thrown here.
        }
    }
}

} // namespace qb::platform
