#pragma once

// Folders mounted through FUSE for tests that must see what a user's volume does (bindfs, mergerfs, sshfs,
// fusefat): each mount lasts as long as its object, and one that cannot be made says why, for the test to skip.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace qb::test {

// Runs a shell command; its output, or none when it succeeded.
inline std::optional<std::string> shellFailure(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return "cannot run " + command;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    if (::pclose(pipe) == 0) {
        return std::nullopt;
    }
    return command + ": " + output;
}

inline std::string quoted(const std::filesystem::path& path)
{
    return "'" + path.native() + "'";
}

// Whether `at` is a mount point now, as the kernel lists them.
inline bool mountedAt(const std::filesystem::path& at)
{
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && fields >> field; ++i) { }
        if (field == at.native()) {
            return true;
        }
    }
    return false;
}

// One FUSE volume mounted at `at`, the files it shows kept in `backing` (for fusefat, an image file there).
class FuseMount final {
public:
    enum class Kind { bindfs, mergerfs, sshfs, fusefat };

    FuseMount(Kind kind, const std::filesystem::path& backing, const std::filesystem::path& at)
        : at_(at)
    {
        if (::geteuid() != 0) {
            failure = "mounting a volume needs root";
            return;
        }
        std::filesystem::create_directories(at);
        std::filesystem::create_directories(backing);
        std::vector<std::string> tools;
        std::string mount;
        switch (kind) {
        case Kind::bindfs:
            tools = {"bindfs"};
            mount = "bindfs " + quoted(backing) + " " + quoted(at);
            break;
        case Kind::mergerfs:
            tools = {"mergerfs"};
            mount = "mergerfs " + quoted(backing) + " " + quoted(at);
            break;
        case Kind::sshfs: {
            // No ssh server: the SFTP server's end of the protocol is joined to sshfs's through a pipe and a fifo.
            const std::filesystem::path server = "/usr/lib/openssh/sftp-server";
            tools = {"sshfs", server.native()};
            const std::filesystem::path fifo = backing.parent_path() / (backing.filename().native() + ".fifo");
            // Both run on in the background, holding no end of the pipe this reads from.
            mount = "mkfifo " + quoted(fifo) + " && (" + server.native() + " < " + quoted(fifo)
                + " 2>/dev/null | sshfs -o passive :" + quoted(backing) + " " + quoted(at) + " > " + quoted(fifo)
                + " 2>/dev/null &)";
            break;
        }
        case Kind::fusefat: {
            tools = {"mkfs.fat", "fusefat"};
            const std::filesystem::path image = backing / "volume.img";
            mount = "mkfs.fat -C " + quoted(image) + " 16384 && fusefat -o rw+ " + quoted(image) + " " + quoted(at);
            break;
        }
        }
        for (const std::string& tool : tools) {
            if (shellFailure("command -v " + tool)) {
                failure = tool + " is not installed (scripts/install-deps)";
                return;
            }
        }
        failure = shellFailure(mount);
        // sshfs mounts from the background; it is given a generous while to show up, or fails.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!failure && !mountedAt(at) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!failure && !mountedAt(at)) {
            failure = "the volume did not show up at " + at.native();
        }
        mounted_ = !failure;
    }
    ~FuseMount()
    {
        if (mounted_ && shellFailure("fusermount -u " + quoted(at_))) {
            shellFailure("fusermount -u -z " + quoted(at_));
        }
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    std::optional<std::string> failure;

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

} // namespace qb::test
