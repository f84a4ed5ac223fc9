#pragma once

// What the files of the platform's file operations share, and nothing outside them includes.

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "platform/FileSystem.h"

namespace qb::platform::detail {

// An open descriptor, closed with the object.
class Descriptor final {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

    // Closes now and reports the result: on some file systems a write error only shows here.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

// Writes all of `bytes` to `fd`, going on after an interrupted call (FileWrites.cpp); 0, or the system's error number.
int writeAll(int fd, std::string_view bytes);

// The target of a name made for a temporary file (FileWrites.cpp); nothing for any other name.
std::optional<std::string_view> temporaryTarget(std::string_view name);

// Runs the test's fault hook for `step`, when one is set (FileFaults.cpp).
void fault(std::string_view step, const std::filesystem::path& path);
// The error number of a system call, or of the failure a test's hook makes of it at `step`.
template <typename Call> int attempt(std::string_view step, const std::filesystem::path& path, Call call)
{
    try {
        fault(step, path);
    } catch (const FileError& error) {
        return error.error();
    }
    return call() < 0 ? errno : 0;
}
// The identity to use for the item found at `path`: `found`, or what the test's identity hook makes of it.
FileIdentity seenIdentity(const std::filesystem::path& path, FileIdentity found);
// Lets the test's status hook change the status read for `path`, when one is set.
void seenStatus(const std::filesystem::path& path, struct stat& status);

} // namespace qb::platform::detail
