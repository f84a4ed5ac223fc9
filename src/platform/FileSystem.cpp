/*
 * Builds the text of file errors, reads a regular file whole and unlinks single items. Each
 * operation turns a failed system call into a FileError carrying its errno, and runs the test's
 * fault hook before the step it names, so a hook that throws leaves the item untouched.
 * Descriptors are held by Descriptor, which closes them on every way out, exceptions included.
 */
#include "platform/FileSystem.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystemInternal.h"
#include "platform/Memory.h"

// The file errors, reading a file whole and removing one.
namespace qb::platform {
namespace {

namespace fs = std::filesystem;
using detail::Descriptor;
using detail::fault;

// Gives, for example: Could not read "/a/b": Permission denied.
std::string describe(std::string_view operation, const fs::path& path, std::string_view reason)
{
    std::string text = "Could not ";
    text += operation;
    text += " \"";
    text += path.native();
    text += "\": ";
    text += reason;
    return text;
}

} // namespace

FileError::FileError(int error, std::string_view operation, const fs::path& path)
    : FileError(error, operation, path, std::generic_category().message(error))
{
}

FileError::FileError(int error, std::string_view operation, const fs::path& path, std::string_view reason)
    : std::runtime_error(describe(operation, path, reason))
    , error_(error)
{
}

std::string readFile(const fs::path& file)
{
    // O_NONBLOCK keeps a FIFO at the path from stalling the open; it does not affect a regular file.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        throw FileError(errno, "read", file);
    }
    fault("read", file);
    // The status is taken from the open descriptor, not the path, so the item checked is the very
    // one read below even if the path is replaced meanwhile.
    struct stat status { };
    if (::fstat(fd.get(), &status) != 0) {
        throw FileError(errno, "read", file);
    }
    // Opening a folder read-only succeeds, so it has to be refused here.
    if (S_ISDIR(status.st_mode)) {
        throw FileError(EISDIR, "read", file);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError(EINVAL, "read", file, "not a regular file");
    }
    std::string content;
    // The size is only a hint for the allocation: the loop reads until read returns 0, so a file
    // that grows or shrinks meanwhile still comes out as read.
    content.reserve(static_cast<std::size_t>(status.st_size));
    prefault(content.data(), content.capacity());
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(errno, "read", file);
        }
        if (count == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return content;
}

void removeFile(const fs::path& path)
{
    fault("unlink", path);
    // unlink never removes a folder (Linux answers EISDIR), unlike a recursive removal.
    if (::unlink(path.c_str()) != 0) {
        // A missing item is an error too (ENOENT), so a caller that does not mind has to check
        // error().
        throw FileError(errno, "remove", path);
    }
}

void removeFileInFolder(const fs::path& folder, std::string_view name)
{
    // A string_view need not end in a null character, which unlinkat needs.
    const std::string step(name);
    const fs::path item = folder / step;
    // O_NOFOLLOW covers only the last step of the folder's path; links in earlier steps are still
    // followed.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid()) {
        throw FileError(errno, "remove", item);
    }
    fault("unlink", item);
    // With flags 0, without AT_REMOVEDIR, unlinkat refuses a folder.
    if (::unlinkat(dir.get(), step.c_str(), 0) != 0) {
        throw FileError(errno, "remove", item);
    }
}

} // namespace qb::platform
