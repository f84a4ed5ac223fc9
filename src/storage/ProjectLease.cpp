#include "storage/ProjectLease.h"

#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "localization/AppLanguage.h"
#include "model/BoothError.h"
#include "storage/ProjectFolder.h"

namespace qb {

namespace {

[[noreturn]] void noAccess()
{
    throw BoothError(currentStrings().errNoFolderAccess.str());
}

} // namespace

ProjectLease::ProjectLease(const std::filesystem::path& root)
{
    // The lock file is opened in the folder whose identity is kept, so the two cannot come from different
    // folders should a link along the path change in between.
    const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        noAccess();
    }
    const std::optional<platform::FileIdentity> identity = platform::identityOf(folder, root);
    std::optional<std::filesystem::path> real;
    if (identity) {
        identity_ = *identity;
        real = lockedFolder(root);
    }
    if (!real) {
        ::close(folder);
        noAccess();
    }
    folder_ = std::move(*real);
    // Close-on-exec: a child process (the file browser showing the folder, say) would otherwise inherit the
    // descriptor and keep the project locked after this lease is gone.
    const int fd = ::openat(folder, std::string(projectFolder::lockFile).c_str(),
        O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    ::close(folder);
    if (fd < 0) {
        noAccess();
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

std::optional<std::filesystem::path> ProjectLease::lockedFolder(const std::filesystem::path& root) const
{
    std::filesystem::path real = platform::resolvingSymlinks(root);
    // Resolved, then examined: should a link change in between, the identity tells.
    if (platform::identityOf(real) != identity_) {
        return std::nullopt;
    }
    return real;
}

} // namespace qb
