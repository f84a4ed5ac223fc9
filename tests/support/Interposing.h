#pragma once

// What the test programs' stand-ins for C library functions share: the function they stand in front of, and the
// paths the calls name.

#include <filesystem>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace qb::test::interposing {

// The C library's own function of that name, which the stand-in calls on to.
template <typename Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The path the descriptor was opened by, as the kernel keeps it; empty when it cannot be read.
inline std::filesystem::path pathOf(int fd)
{
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    return length > 0 ? std::filesystem::path(std::string(buffer, static_cast<std::size_t>(length)))
                      : std::filesystem::path();
}

// The path a call given a folder's descriptor and a name under it names.
inline std::filesystem::path pathAt(int folder, const char* name)
{
    if (name[0] == '/' || folder == AT_FDCWD) {
        return name;
    }
    return pathOf(folder) / name;
}

} // namespace qb::test::interposing
