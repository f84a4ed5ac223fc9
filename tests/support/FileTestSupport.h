#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "TempFolder.h"
#include "platform/FileSystem.h"

namespace qb::test {

// A take file as the recorder leaves it: a 44-byte WAV header (PCM, 48 kHz, mono, 24 bit) and `frames` frames.
inline std::string wavBytes(std::uint32_t frames = 3)
{
    const auto little = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return out;
    };
    const std::string samples(frames * 3, '\x10');
    return "RIFF" + little(36 + static_cast<std::uint32_t>(samples.size()), 4) + "WAVE" + "fmt " + little(16, 4)
        + little(1, 2) + little(1, 2) + little(48000, 4) + little(48000 * 3, 4) + little(3, 2) + little(24, 2) + "data"
        + little(static_cast<std::uint32_t>(samples.size()), 4) + samples;
}

// The names in a folder, sorted, joined with "|" (for comparing a folder before and after).
inline std::string listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().native());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names) {
        text += name + "|";
    }
    return text;
}

inline int openDescriptorCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// The open descriptors of this process that refer to something under `folder`, with whether each is
// close-on-exec.
inline std::vector<std::pair<std::string, bool>> descriptorsUnder(const std::filesystem::path& folder)
{
    std::vector<std::pair<std::string, bool>> found;
    const std::string prefix = std::filesystem::canonical(folder).native();
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (error || target.native().rfind(prefix, 0) != 0) {
            continue;
        }
        const int fd = std::stoi(entry.path().filename().native());
        found.emplace_back(target.native(), (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    }
    return found;
}

// Makes the file helpers fail with an I/O error (or `error`) at one step (for one path, if given) for the life of
// the object.
class FaultAt final {
public:
    FaultAt(std::string step, std::filesystem::path only = {}, int error = EIO)
    {
        platform::testing::setFaultHook([step = std::move(step), only = std::move(only), error](
                                            std::string_view now, const std::filesystem::path& path) {
            if (now == step && (only.empty() || path == only)) {
                throw platform::FileError(error, "test", path);
            }
        });
    }
    ~FaultAt() { platform::testing::setFaultHook({}); }
    FaultAt(const FaultAt&) = delete;
    FaultAt& operator=(const FaultAt&) = delete;
};

// Sets (or, with nothing, unsets) an environment variable for the life of the object.
class ScopedEnvironment final {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value)
        : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        apply(value);
    }
    ~ScopedEnvironment() { apply(old_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void apply(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> old_;
};

// The user's data folder, and so the home Trash, at `folder` for the life of the object.
class ScopedDataHome final {
public:
    explicit ScopedDataHome(const std::filesystem::path& folder)
        : variable_("XDG_DATA_HOME", folder.native())
    {
    }

private:
    ScopedEnvironment variable_;
};

// The process's current folder is `folder` for the life of the object, so a test can see what lands there.
class ScopedCurrentFolder final {
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder)
        : old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path old_;
};

} // namespace qb::test
