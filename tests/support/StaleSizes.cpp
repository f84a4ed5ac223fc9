#include "StaleSizes.h"

#include "Interposing.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::test {
namespace {

using interposing::pathAt;
using interposing::pathOf;

std::atomic_bool active {false};
std::mutex mutex;
std::string stalePath; // canonical
off_t staleSize = 0;

// Resolves the folder but keeps the last name as given, so a symbolic link is matched by its own
// name and not by its target's. When the folder can't be resolved, the path is compared as it
// came.
std::string canonical(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path parent
        = std::filesystem::weakly_canonical(std::filesystem::path(path).parent_path(), error);
    return error ? path : (parent / std::filesystem::path(path).filename()).native();
}

// Set while this thread works out a path: the status calls that takes are answered as they are.
thread_local bool inside = false;

struct Inside {
    Inside() { inside = true; }
    ~Inside() { inside = false; }
};

// The cached size when `path` names the stale file; -1 otherwise.
off_t sizeFor(const char* path)
{
    if (!active || inside || path == nullptr) {
        return -1;
    }
    const Inside guard;
    const std::string named = canonical(path);
    std::lock_guard lock(mutex);
    return named == stalePath ? staleSize : -1;
}

// Gives the stale size only for a descriptor opened read-only, so one that can write sees the real
// size. The kernel's link already holds a resolved path, so it is compared with stalePath
// directly.
off_t sizeForReader(int fd)
{
    if (!active || inside) {
        return -1;
    }
    const Inside guard;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) != O_RDONLY) {
        return -1;
    }
    const std::string path = pathOf(fd).native();
    std::lock_guard lock(mutex);
    return path == stalePath ? staleSize : -1;
}

// Changes only a successful answer about a regular file: folders and links keep their own size,
// and a failure passes through untouched.
int withSize(int result, off_t size, struct stat* status)
{
    if (result == 0 && size >= 0 && S_ISREG(status->st_mode)) {
        status->st_size = size;
    }
    return result;
}

// How many of `count` bytes at `offset` a reader of a file cached at `size` gets.
size_t readable(off_t size, off_t offset, size_t count)
{
    // With a size of 100, a read of 50 bytes at offset 80 gets 20, and one at offset 120 gets 0. A
    // size of -1 leaves the count whole.
    return size < 0 ? count : static_cast<size_t>(std::clamp<off_t>(size - offset, 0, static_cast<off_t>(count)));
}

} // namespace

StaleSize::StaleSize(const std::filesystem::path& path, off_t size)
{
    // Worked out before the lock is taken, because the status calls inside could need the same
    // mutex.
    const std::string named = canonical(path.native());
    std::lock_guard lock(mutex);
    stalePath = named;
    staleSize = size;
    active = true;
}

StaleSize::~StaleSize()
{
    active = false;
}

} // namespace qb::test

using qb::test::interposing::real;

extern "C" int stat(const char* path, struct stat* status) noexcept
{
    static const auto call = real<int (*)(const char*, struct stat*)>("stat");
    return qb::test::withSize(call(path, status), qb::test::sizeFor(path), status);
}

extern "C" int lstat(const char* path, struct stat* status) noexcept
{
    static const auto call = real<int (*)(const char*, struct stat*)>("lstat");
    return qb::test::withSize(call(path, status), qb::test::sizeFor(path), status);
}

extern "C" int fstatat(int folder, const char* name, struct stat* status, int flags) noexcept
{
    static const auto call = real<int (*)(int, const char*, struct stat*, int)>("fstatat");
    const int result = call(folder, name, status, flags);
    if (!qb::test::active) {
        return result;
    }
    // An empty name with AT_EMPTY_PATH asks about the descriptor itself, so the read-only rule
    // applies.
    if (name[0] == '\0' && (flags & AT_EMPTY_PATH) != 0) {
        return qb::test::withSize(result, qb::test::sizeForReader(folder), status);
    }
    return qb::test::withSize(result, qb::test::sizeFor(qb::test::pathAt(folder, name).c_str()), status);
}

extern "C" int fstat(int fd, struct stat* status) noexcept
{
    static const auto call = real<int (*)(int, struct stat*)>("fstat");
    const int result = call(fd, status);
    return qb::test::active ? qb::test::withSize(result, qb::test::sizeForReader(fd), status) : result;
}

extern "C" int statx(int folder, const char* name, int flags, unsigned int mask, struct statx* status) noexcept
{
    static const auto call = real<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    const int result = call(folder, name, flags, mask, status);
    if (result != 0 || !qb::test::active) {
        return result;
    }
    const off_t size
        = name[0] == '\0' ? qb::test::sizeForReader(folder) : qb::test::sizeFor(qb::test::pathAt(folder, name).c_str());
    if (size >= 0 && S_ISREG(status->stx_mode)) {
        status->stx_size = static_cast<std::uint64_t>(size);
    }
    return result;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static const auto call = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    if (qb::test::active) {
        // A count cut to 0 makes the real pread return 0, which a reader takes as the end of the
        // file.
        count = qb::test::readable(qb::test::sizeForReader(fd), offset, count);
    }
    return call(fd, buffer, count, offset);
}
