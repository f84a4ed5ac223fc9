#include "platform/audio/WavCheck.h"

#include <cerrno>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace qb::platform {

bool opensAsWav(const std::filesystem::path& file)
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
    bool wav = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        SF_INFO info {};
        if (SNDFILE* sound = sf_open_fd(fd, SFM_READ, &info, SF_FALSE)) {
            const int container = info.format & SF_FORMAT_TYPEMASK;
            wav = container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
            sf_close(sound);
        }
    }
    ::close(fd);
    return wav;
}

} // namespace qb::platform
