#include "platform/audio/WavCheck.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/FileSystemInternal.h"

namespace qb::platform {

namespace {

std::uint32_t littleEndian(const std::uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8U) | (bytes[2] << 16U) | (static_cast<std::uint32_t>(bytes[3]) << 24U);
}

// Whether the data chunk lies within the file: the audio library opens a file whose header claims more, and reads
// what there is.
bool dataChunkWithin(int fd, off_t fileSize)
{
    off_t at = 12; // past "RIFF", its size and "WAVE"
    std::array<std::uint8_t, 8> chunk {};
    while (at + static_cast<off_t>(chunk.size()) <= fileSize) {
        if (::pread(fd, chunk.data(), chunk.size(), at) != static_cast<ssize_t>(chunk.size())) {
            return false;
        }
        const off_t size = littleEndian(chunk.data() + 4);
        at += static_cast<off_t>(chunk.size());
        if (std::memcmp(chunk.data(), "data", 4) == 0) {
            return at + size <= fileSize;
        }
        at += size + (size & 1);
    }
    return false;
}

// Opens the item itself, without blocking, so that a named pipe in the file's place cannot hang the caller; -1 for an
// item that is missing or a link.
int openItem(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
        throw FileError(errno, "open", file);
    }
    return fd;
}

std::uint16_t littleEndian16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8U));
}

// Whether a RIFF WAVE header that lies within `header` has a data chunk of at least one frame, as its format chunk
// sizes one.
bool claimsFrames(std::span<const std::uint8_t> header)
{
    if (header.size() < 12 || std::memcmp(header.data(), "RIFF", 4) != 0
        || std::memcmp(header.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    std::uint16_t frameBytes = 0;
    for (std::size_t at = 12; at + 8 <= header.size();) {
        const std::uint8_t* chunk = header.data() + at;
        const std::uint32_t size = littleEndian(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= header.size()) {
            frameBytes = littleEndian16(chunk + 8 + 12);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return frameBytes > 0 && size >= frameBytes;
        }
        at += 8 + std::size_t(size) + (size & 1U);
    }
    return false;
}

} // namespace

bool headerClaimsFrames(const std::filesystem::path& file)
{
    const int fd = openItem(file);
    if (fd < 0) {
        return false;
    }
    struct stat st { };
    std::array<std::uint8_t, 4096> header {};
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0) {
        detail::seenStatus(file, st);
        if (S_ISREG(st.st_mode)) {
            do {
                got = ::pread(fd, header.data(), header.size(), 0);
            } while (got < 0 && errno == EINTR);
        }
    }
    ::close(fd);
    return got > 0 && claimsFrames(std::span(header.data(), static_cast<std::size_t>(got)));
}

bool holdsRecordedAudio(const std::filesystem::path& file)
{
    const int fd = openItem(file);
    if (fd < 0) {
        return false;
    }
    struct stat st { };
    bool holds = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        SF_INFO info {};
        if (SNDFILE* sound = sf_open_fd(fd, SFM_READ, &info, SF_FALSE)) {
            const int container = info.format & SF_FORMAT_TYPEMASK;
            holds = (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX) && info.frames > 0
                && dataChunkWithin(fd, st.st_size);
            sf_close(sound);
        }
    }
    ::close(fd);
    return holds;
}

} // namespace qb::platform
