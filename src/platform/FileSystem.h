#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// File operations for the project folder. Every descriptor opened here is close-on-exec, so no child
// process inherits one; none of them deletes a folder.
namespace qb::platform {

// A failed file operation. Its description names the operation, the path and the system's reason; it
// reaches the user unchanged.
class FileError final : public std::runtime_error {
public:
    FileError(int error, std::string_view operation, const std::filesystem::path& path);
    FileError(int error, std::string_view operation, const std::filesystem::path& path, std::string_view reason);

    // The errno value of the failure.
    int error() const noexcept { return error_; }

private:
    int error_;
};

// The whole content of a regular file; a symbolic link at the end of the path is followed. Anything
// else at the path (a folder, a FIFO, a device) is refused at once instead of blocking or reading it.
std::string readFile(const std::filesystem::path& file);

// Replaces `file` whole or not at all: the bytes go to a new temporary file in the same folder (created
// exclusively, never through a link), which is flushed to disk and renamed over `file`; then the folder
// is flushed so the rename itself is durable. A link at `file` is replaced, never written through. On
// failure the old file stays as it was and the temporary file is removed.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

enum class FinalLink { follow, noFollow };

// Whether an item exists at `path`. Only "no such file or folder" (ENOENT, ENOTDIR) means absent; any
// other failure (permission, I/O, a link loop) is thrown, so a passing error never reads as "absent".
bool itemExists(const std::filesystem::path& path, FinalLink finalLink);

// Whether the item at `path` is itself a symbolic link, dangling or not. Any failure counts as "not a
// link". The path must not end in a separator (that would follow the link).
bool isSymbolicLink(const std::filesystem::path& path) noexcept;

// The absolute form of `path` with every link in its existing part resolved; steps that do not exist
// (or cannot be examined) stay as written, "." and ".." are removed lexically there, and no separator
// trails. Never fails.
std::filesystem::path resolvingSymlinks(const std::filesystem::path& path);

// Unlinks the file or link at `path`; a folder is refused with EISDIR, never removed.
void removeFile(const std::filesystem::path& path);

// Unlinks the file or link `name` directly inside `folder`, reaching it through a descriptor of `folder`
// opened without following a link, so a link put in the folder's place cannot redirect the removal.
void removeFileInFolder(const std::filesystem::path& folder, std::string_view name);

// Creates `folder` and any missing parents with the default permissions; an existing folder is fine.
// The folder holding each new folder is flushed, so the new folders survive a power cut.
void createDirectories(const std::filesystem::path& folder);

namespace testing {

// A test can make a file operation fail at a named step to see what the failure leaves behind: the
// hook runs before the step and may throw. Steps: "write", "flush" (the temporary file) and "rename" of
// writeFileAtomically (given the target); "flush folder" of writeFileAtomically and createDirectories
// (given the folder); "read" of readFile, once the file is open; "unlink" of removeFile and
// removeFileInFolder (given the item). Unset in the program.
using FaultHook = std::function<void(std::string_view step, const std::filesystem::path& path)>;
void setFaultHook(FaultHook hook);

} // namespace testing

} // namespace qb::platform
