#include "platform/audio/WavCheck.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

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

} // namespace

bool holdsRecordedAudio(const std::filesystem::path& file)
{
    // Without blocking, so that a named pipe in the file's place cannot hang the caller.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
            return false;
        }
        throw FileError(errno, "open", file);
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
