#pragma once

// Volumes mounted through FUSE for tests that must see what a user's drive does (NTFS and exFAT drives, bindfs,
// mergerfs, sshfs, fusefat): each mount lasts as long as its object, and one that cannot be made says why, for the
// test to skip.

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

// A volume mounted through FUSE at `at` while the object lives, by a shell command that needs `tools`; `failure` says
// why it is not. Mounting needs root.
class FuseMount final {
public:
    enum class Kind { bindfs, mergerfs, sshfs, fusefat };

    struct Plan {
        std::vector<std::string> tools;
        std::string command;
    };

    // One of the volumes a user's files may be on, showing the files kept in `backing` (for fusefat, an image there).
    FuseMount(Kind kind, const std::filesystem::path& backing, const std::filesystem::path& at)
        : FuseMount(at, plan(kind, backing, at))
    {
    }

    FuseMount(const std::filesystem::path& at, const Plan& plan)
        : at_(at)
    {
        if (::geteuid() != 0) {
            failure = "mounting a volume needs root";
            return;
        }
        for (const std::string& tool : plan.tools) {
            if (shellFailure("command -v " + tool)) {
                failure = tool + " is not installed (scripts/install-deps)";
                return;
            }
        }
        std::filesystem::create_directories(at);
        failure = shellFailure(plan.command);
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
        if (mounted_ && shellFailure("umount " + quoted(at_))) {
            shellFailure("umount -l " + quoted(at_));
        }
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    std::optional<std::string> failure;

private:
    static Plan plan(Kind kind, const std::filesystem::path& backing, const std::filesystem::path& at)
    {
        std::filesystem::create_directories(backing);
        switch (kind) {
        case Kind::bindfs:
            return {{"bindfs"}, "bindfs " + quoted(backing) + " " + quoted(at)};
        case Kind::mergerfs:
            return {{"mergerfs"}, "mergerfs " + quoted(backing) + " " + quoted(at)};
        case Kind::sshfs: {
            // No ssh server: the SFTP server's end of the protocol is joined to sshfs's through a pipe and a fifo.
            // Both run on in the background, holding no end of the pipe the command's output is read from.
            const std::string server = "/usr/lib/openssh/sftp-server";
            const std::filesystem::path fifo = backing.parent_path() / (backing.filename().native() + ".fifo");
            return {{"sshfs", server},
                "mkfifo " + quoted(fifo) + " && (" + server + " < " + quoted(fifo) + " 2>/dev/null | sshfs -o passive :"
                    + quoted(backing) + " " + quoted(at) + " > " + quoted(fifo) + " 2>/dev/null &)"};
        }
        case Kind::fusefat: {
            const std::filesystem::path image = backing / "volume.img";
            return {{"mkfs.fat", "fusefat"},
                "mkfs.fat -C " + quoted(image) + " 16384 && fusefat -o rw+ " + quoted(image) + " " + quoted(at)};
        }
        }
        return {};
    }

    std::filesystem::path at_;
    bool mounted_ = false;
};

} // namespace qb::test
