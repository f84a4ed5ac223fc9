/*
 * Logs the calls that flush a file or give it a name, by standing in front of the C library's
 * functions and passing each call on. While recording is set, fsync adds its entry itself and the
 * rename and link calls add theirs through placed, all into one list under a mutex. The list
 * belongs to the process, not to the object: a new SystemCallLog empties it, so two must not
 * overlap.
 */
#include "SystemCallLog.h"

#include "Interposing.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::test {
namespace {

using interposing::pathAt;
using interposing::pathOf;

std::atomic_bool recording {false};
std::mutex mutex;
std::vector<SystemCall> log;

void add(SystemCall call)
{
    std::lock_guard lock(mutex);
    log.push_back(std::move(call));
}

// Runs after the real call, since only then does the new name lead to the item. Failed calls are
// not logged.
void placed(const char* call, int result, int folder, const char* name)
{
    if (!recording || result != 0) {
        return;
    }
    // The lookups below can change errno, so the caller's value is put back at the end.
    const int saved = errno;
    SystemCall made {call, pathAt(folder, name)};
    struct stat status { };
    // lstat gives the inode of a link itself, not of its target. If it fails, the inode stays 0.
    if (::lstat(made.path.c_str(), &status) == 0) {
        made.inode = status.st_ino;
    }
    add(std::move(made));
    errno = saved;
}

} // namespace

SystemCallLog::SystemCallLog()
{
    std::lock_guard lock(mutex);
    log.clear();
    recording = true;
}

SystemCallLog::~SystemCallLog()
{
    recording = false;
}

std::vector<SystemCall> SystemCallLog::calls() const
{
    std::lock_guard lock(mutex);
    return log;
}

} // namespace qb::test

using qb::test::SystemCall;

extern "C" int fsync(int fd)
{
    static const auto next = qb::test::interposing::real<int (*)(int)>("fsync");
    // Noted before the flush, so the entry stands whatever fsync returns, and the size is the one
    // the file had when the flush was asked for.
    if (qb::test::recording) {
        const int saved = errno;
        SystemCall call {"fsync", qb::test::pathOf(fd)};
        struct stat status { };
        if (::fstat(fd, &status) == 0) {
            call.inode = status.st_ino;
            call.size = status.st_size;
        }
        qb::test::add(std::move(call));
        errno = saved;
    }
    return next(fd);
}

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) noexcept
{
    static const auto next = qb::test::interposing::real<int (*)(int, const char*, int, const char*)>("renameat");
    const int result = next(oldFolder, oldName, newFolder, newName);
    qb::test::placed("rename", result, newFolder, newName);
    return result;
}

// Logged as "rename" like renameat, whatever the flags; only the new name is kept, even for an
// exchange of two names.
extern "C" int renameat2(
    int oldFolder, const char* oldName, int newFolder, const char* newName, unsigned flags) noexcept
{
    static const auto next
        = qb::test::interposing::real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int result = next(oldFolder, oldName, newFolder, newName, flags);
    qb::test::placed("rename", result, newFolder, newName);
    return result;
}

extern "C" int linkat(int oldFolder, const char* oldName, int newFolder, const char* newName, int flags) noexcept
{
    static const auto next = qb::test::interposing::real<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = next(oldFolder, oldName, newFolder, newName, flags);
    qb::test::placed("link", result, newFolder, newName);
    return result;
}
