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
    // The lock file is opened in the folder whose identity is kept, so the two cannot come from different
    // folders should a link along the path change in between.
    const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status { };
    if (folder < 0 || ::fstat(folder, &status) != 0) {
        if (folder >= 0) {
            ::close(folder);
        }
        throw BoothError(currentStrings().errNoFolderAccess.str());
    }
    // Close-on-exec: a child process (the file browser showing the folder, say) would otherwise inherit the
    // descriptor and keep the project locked after this lease is gone.
    const int fd = ::openat(folder, ".quillmoor.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    ::close(folder);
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
    folderDevice = status.st_dev;
    folderInode = status.st_ino;
}

ProjectLease::~ProjectLease()
{
    ::close(descriptor);
}

bool ProjectLease::locks(const std::filesystem::path& root) const
{
    struct stat status { };
    return ::stat(root.c_str(), &status) == 0 && status.st_dev == folderDevice && status.st_ino == folderInode;
}

} // namespace qb
