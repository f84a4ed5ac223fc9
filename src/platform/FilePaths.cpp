/*
 * Answers questions about paths with stat, lstat, fstat and realpath, opening nothing and keeping
 * no state between calls. The functions differ in how they treat failure: itemExists throws what
 * does not plainly mean absent, isSymbolicLink says false, identityOf gives nothing, and
 * resolvingSymlinks falls back to the path's text. Both identityOf overloads end in identityFrom,
 * where a test's hook may replace the identity.
 */
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "platform/FileSystem.h"
#include "platform/FileSystemInternal.h"

// Questions about a path: whether an item is there, whether it is a link, where its links lead, which item it is.
namespace qb::platform {
namespace {

namespace fs = std::filesystem;

std::optional<FileIdentity> identityFrom(int result, const struct stat& status, const fs::path& path)
{
    // The hook runs only for an item that was found, so it can change an identity but not make up
    // a missing one.
    if (result != 0) {
        return std::nullopt;
    }
    return detail::seenIdentity(path, FileIdentity {status.st_dev, status.st_ino});
}

} // namespace

bool itemExists(const fs::path& path, FinalLink finalLink)
{
    struct stat status { };
    // A dangling link is where the two differ: stat reports ENOENT for its target, lstat finds the
    // link itself.
    const int result = finalLink == FinalLink::follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result == 0) {
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return false;
    }
    throw FileError(errno, "examine", path);
}

bool isSymbolicLink(const fs::path& path) noexcept
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

fs::path resolvingSymlinks(const fs::path& path)
{
    std::error_code error;
    fs::path existing = fs::absolute(path, error);
    if (error) {
        existing = path;
    }

    // Walk back to the longest prefix the system can resolve; the steps cut off stay as written.
    std::vector<fs::path> rest;
    fs::path resolved;
    for (;;) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(existing.c_str(), nullptr), &std::free);
        if (real) {
            resolved = real.get();
            break;
        }
        // The root is its own parent, so without this stop the loop would not end when even the
        // root cannot be resolved.
        if (!existing.has_relative_path()) {
            resolved = existing;
            break;
        }
        rest.push_back(existing.filename());
        existing = existing.parent_path();
    }
    // The steps were cut off last first, so they go back in reverse: for /a/link/x/y with link
    // leading to /b and no x there, rest holds y, x and the result is /b/x/y.
    for (auto step = rest.rbegin(); step != rest.rend(); ++step) {
        resolved /= *step;
    }

    std::string text = resolved.lexically_normal().native();
    // Normalizing keeps a trailing separator; the size check spares the root "/".
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return fs::path(std::move(text));
}

std::optional<FileIdentity> identityOf(const fs::path& path)
{
    struct stat status { };
    return identityFrom(::stat(path.c_str(), &status), status, path);
}

std::optional<FileIdentity> identityOf(int fd, const fs::path& path)
{
    struct stat status { };
    return identityFrom(::fstat(fd, &status), status, path);
}

} // namespace qb::platform
