#include "platform/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/audio/AudioFileError.h"
#include "platform/audio/TakeFormat.h"

namespace qb::platform {

namespace {

std::string systemText(int error)
{
    return std::generic_category().message(error);
}

} // namespace

// libsndfile writes through these, so that a failed write keeps the system's own error.
struct WavFileIO {
    static WavWriter& writer(void* self) { return *static_cast<WavWriter*>(self); }

    static sf_count_t length(void* self) { return writer(self).length_; }

    static sf_count_t seek(sf_count_t offset, int whence, void* self)
    {
        WavWriter& w = writer(self);
        const sf_count_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? w.position_ : w.length_;
        if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || from + offset < 0) {
            errno = EINVAL;
            return -1;
        }
        w.position_ = from + offset;
        return w.position_;
    }

    static sf_count_t read(void* data, sf_count_t count, void* self)
    {
        WavWriter& w = writer(self);
        const ssize_t got = ::pread(w.fd_, data, static_cast<std::size_t>(count), w.position_);
        if (got <= 0) {
            return 0;
        }
        w.position_ += got;
        return got;
    }

    static sf_count_t write(const void* data, sf_count_t count, void* self)
    {
        WavWriter& w = writer(self);
        try {
            testing::faultPoint("write", w.path_);
        } catch (const FileError& error) {
            w.lastSystemError_ = error.error();
            return 0;
        }
        const auto* bytes = static_cast<const char*>(data);
        sf_count_t done = 0;
        while (done < count) {
            const ssize_t n = ::pwrite(w.fd_, bytes + done, static_cast<std::size_t>(count - done), w.position_ + done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                w.lastSystemError_ = n < 0 ? errno : ENOSPC;
                break;
            }
            done += n;
        }
        w.position_ += done;
        w.length_ = std::max(w.length_, w.position_);
        return done;
    }

    static sf_count_t tell(void* self) { return writer(self).position_; }
};

std::unique_ptr<WavWriter> WavWriter::create(const std::filesystem::path& path)
{
    // The take's name only ever holds a file with a whole header: a process killed while the file is being made
    // leaves nothing there, or a header-only take.
    std::optional<NewFile> file;
    try {
        file.emplace(path, 0644);
    } catch (const FileError& error) {
        throw std::system_error(error.error(), std::generic_category());
    }
    std::unique_ptr<WavWriter> writer(new WavWriter(path, file->descriptor()));
    SF_INFO info {};
    info.samplerate = TakeFormat::sampleRate;
    info.channels = TakeFormat::channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SF_VIRTUAL_IO io {&WavFileIO::length, &WavFileIO::seek, &WavFileIO::read, &WavFileIO::write, &WavFileIO::tell};
    writer->file_ = sf_open_virtual(&io, SFM_WRITE, &info, writer.get());
    if (writer->file_ == nullptr) {
        const std::string text
            = writer->lastSystemError_ != 0 ? systemText(writer->lastSystemError_) : std::string(sf_strerror(nullptr));
        writer->fd_ = -1; // the new file's, which goes with it
        throw AudioFileError(text);
    }
    // Rewrite the header's sizes after every write: a crash then leaves a playable file.
    sf_command(writer->file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    // The header written on opening holds placeholder sizes; the one that gets the name is exact.
    sf_command(writer->file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    try {
        file->publish();
    } catch (const FileError& error) {
        // The descriptor may be gone already (the content moved to a hidden name): nothing more is written.
        writer->fd_ = -1;
        sf_close(writer->file_);
        writer->file_ = nullptr;
        throw std::system_error(error.error(), std::generic_category());
    }
    writer->fd_ = file->release();
    writer->named_ = true;
    return writer;
}

WavWriter::WavWriter(std::filesystem::path path, int fd)
    : path_(std::move(path))
    , fd_(fd)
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
    try {
        buffer_.resize(samples.size());
    } catch (const std::bad_alloc&) {
        // Called on the capture stream's thread, which no exception may leave; no text is made without memory.
        errorText_.clear();
        return false;
    }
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
        fail(lastSystemError_ != 0 ? systemText(lastSystemError_) : std::string(sf_strerror(file_)));
        return false;
    }
    return true;
}

int WavWriter::sync()
{
    return fd_ >= 0 && ::fsync(fd_) != 0 ? errno : 0;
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
    if (std::exchange(named_, false)) {
        ::unlink(path_.c_str());
    }
}

void WavWriter::fail(const std::string& text)
{
    errorText_ = text;
}

} // namespace qb::platform
