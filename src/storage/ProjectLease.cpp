#include "storage/ProjectLease.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "localization/AppLanguage.h"
#include "model/BoothError.h"

namespace qb {

ProjectLease::ProjectLease(const std::filesystem::path& root)
{
    const std::filesystem::path path = root / ".quillmoor.lock";
    // Close-on-exec: a child process (the file browser showing the folder, say) would otherwise inherit
    // the descriptor and keep the project locked after this lease is gone.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        throw BoothError(currentStrings().errNoFolderAccess.str());
    }
    // flock, not fcntl locks: those belong to the process, so a second lease in this process would pass
    // and closing any descriptor of the file would drop the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw BoothError(currentStrings().errProjectAlreadyOpen.str());
    }
    descriptor = fd;
}

ProjectLease::~ProjectLease()
{
    ::close(descriptor);
}

} // namespace qb
