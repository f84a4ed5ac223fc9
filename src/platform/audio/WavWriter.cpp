#include "platform/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include "platform/audio/AudioFileError.h"
#include "platform/audio/TakeFormat.h"

namespace qb::platform {

namespace {

std::string systemText(int error)
{
    return std::generic_category().message(error);
}

} // namespace

std::unique_ptr<WavWriter> WavWriter::create(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    SF_INFO info {};
    info.samplerate = TakeFormat::sampleRate;
    info.channels = TakeFormat::channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr) {
        const std::string text = sf_strerror(nullptr);
        ::close(fd);
        ::unlink(path.c_str());
        throw AudioFileError(text);
    }
    // Rewrite the header's sizes after every write: a crash then leaves a playable file.
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    return std::unique_ptr<WavWriter>(new WavWriter(path, fd, file));
}

WavWriter::WavWriter(std::filesystem::path path, int fd, SNDFILE* file)
    : path_(std::move(path))
    , fd_(fd)
    , file_(file)
{
}

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::write(std::span<const std::int32_t> samples)
{
    if (file_ == nullptr) {
        fail("The take file is closed");
        return false;
    }
    // libsndfile takes 32-bit integers and keeps their top 24 bits.
    buffer_.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::int32_t s = std::clamp(samples[i], TakeFormat::sampleMin, TakeFormat::sampleMax);
        buffer_[i] = static_cast<int>(static_cast<std::uint32_t>(s) << 8);
    }
    const auto frames = static_cast<sf_count_t>(buffer_.size());
    const sf_count_t written = sf_writef_int(file_, buffer_.data(), frames);
    if (written > 0) {
        framesWritten_ += static_cast<std::uint64_t>(written);
    }
    if (written != frames) {
        fail(sf_error(file_) != SF_ERR_NO_ERROR ? sf_strerror(file_) : "Short write to the take file");
        return false;
    }
    return true;
}

bool WavWriter::sync()
{
    if (fd_ < 0) {
        return true;
    }
    if (::fsync(fd_) != 0) {
        fail(systemText(errno));
        return false;
    }
    if (!folderSynced_) {
        // The file's entry in its folder must reach the disk too, or a power cut can lose the whole take.
        const int folder = ::open(
            path_.parent_path().empty() ? "." : path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        folderSynced_ = true;
    }
    return true;
}

bool WavWriter::close()
{
    bool ok = true;
    if (file_ != nullptr) {
        ok = sf_close(file_) == 0;
        file_ = nullptr;
    }
    if (fd_ >= 0) {
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
    }
    return ok;
}

void WavWriter::discard()
{
    close();
    ::unlink(path_.c_str());
}

void WavWriter::fail(const std::string& text)
{
    errorText_ = text;
}

} // namespace qb::platform
