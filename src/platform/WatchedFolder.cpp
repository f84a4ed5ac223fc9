#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/FileSystemInternal.h"

namespace qb::platform {
namespace {

// Changes of a name in the folder, and of the folder itself.
constexpr std::uint32_t watchedChanges
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// After these the watch no longer tells every change of the folder at the path.
constexpr std::uint32_t lostSight = IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

std::optional<FileIdentity> identityOfDescriptor(int fd)
{
    struct stat status { };
    if (::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity {status.st_dev, status.st_ino};
}

// Whether the kernel reports every change of a name in the folder open as `fd`, and a name there is one name byte for
// byte. Network and FUSE file systems change behind the kernel's back; a folder that folds letter case answers for
// spellings its listing does not hold.
bool watchable(int fd)
{
    struct statfs system { };
    if (::fstatfs(fd, &system) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        break;
    default:
        return false;
    }
    const detail::Descriptor folder(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    return folder.valid() && ::ioctl(folder.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) == 0;
}

} // namespace

WatchedFolder::~WatchedFolder()
{
    stopWatching();
}

void WatchedFolder::stopWatching()
{
    if (notify_ >= 0) {
        ::close(notify_);
    }
    notify_ = -1;
    watch_ = -1;
    forgotten_ = 0;
    changed_.clear();
}

const FolderHandle& WatchedFolder::listing(FolderHandle opened, Changes* changes)
{
    // The queue is drained first: what was changed before this call is in it.
    const bool kept = folder_ && notify_ >= 0 && drain() && identityOfDescriptor(opened.fd_) == identity_;
    if (!kept) {
        reread(std::move(opened));
    }
    if (changes != nullptr) {
        changes->readAfresh = !kept;
        changes->names = kept ? std::move(changed_) : std::vector<std::string>();
    }
    changed_.clear();
    return *folder_;
}

void WatchedFolder::removeTemporaryFiles(
    const std::filesystem::path& folder, const std::function<bool(std::string_view)>& isTarget)
{
    const std::optional<FolderHandle> opened = FolderHandle::open(folder);
    if (!opened) {
        return;
    }
    const bool current = folder_ && notify_ >= 0 && drain();
    if (!current) {
        // A drain that failed may have dropped queued changes: the next listing is read afresh.
        stopWatching();
    }
    // A name changed since the read may be one the listing lacks.
    if (!current || forgotten_ > 0 || identityOfDescriptor(opened->fd_) != identity_) {
        platform::removeTemporaryFiles(folder, isTarget);
        return;
    }
    std::vector<std::string> leftovers;
    for (TextTable::Number number = 0; number < folder_->listed_.size(); ++number) {
        const std::string_view name = folder_->listedName(number);
        const std::optional<std::string_view> target = detail::temporaryTarget(name);
        if (target && isTarget(*target)) {
            leftovers.emplace_back(name);
        }
    }
    for (const std::string& name : leftovers) {
        ::unlinkat(folder_->fd_, name.c_str(), 0);
    }
}

bool WatchedFolder::watches(const std::filesystem::path& folder)
{
    const std::optional<FolderHandle> opened = FolderHandle::open(folder);
    return opened && watchable(opened->fd_);
}

bool WatchedFolder::drain()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t size = ::read(notify_, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR) {
            continue;
        }
        if (size < 0) {
            return errno == EAGAIN;
        }
        if (size == 0) {
            return false;
        }
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & lostSight) != 0 || event->wd != watch_ || event->len == 0) {
                return false;
            }
            const std::string_view name(event->name, ::strnlen(event->name, event->len));
            folder_->forget(name);
            changed_.emplace_back(name);
            // Past some number of changed names a fresh read costs less than asking for each.
            if (++forgotten_ > 64 + folder_->listed_.size() / 4) {
                return false;
            }
        }
    }
}

void WatchedFolder::reread(FolderHandle opened)
{
    stopWatching();
    folder_ = std::move(opened);
    // Watched before it is read, so that a change made during the read is in the queue.
    if (watchable(folder_->fd_)) {
        notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_ >= 0) {
            // The descriptor's own folder, not whatever now stands at its path.
            const std::string self = "/proc/self/fd/" + std::to_string(folder_->fd_);
            watch_ = ::inotify_add_watch(notify_, self.c_str(), watchedChanges | IN_ONLYDIR);
        }
    }
    const std::optional<FileIdentity> identity = identityOfDescriptor(folder_->fd_);
    if (!folder_->readEntries() || watch_ < 0 || !identity) {
        stopWatching();
        return;
    }
    identity_ = *identity;
}

} // namespace qb::platform
