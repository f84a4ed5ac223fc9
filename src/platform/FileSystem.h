#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/TextTable.h"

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

// Removes the temporary files that an interrupted writeFileAtomically (or NewFile) left in `folder`: hidden
// names made of a target name and a random suffix, for the targets `isTarget` accepts. Names that only resemble
// them, folders and a missing folder are left alone, and so is a leftover that cannot be removed: it is garbage,
// never a reason to fail.
void removeTemporaryFiles(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& isTarget);

// A folder held by a descriptor of the folder itself (never of a link in its place), under which single
// names are examined without following a link. A name without "/" looked up here cannot leave the folder.
class FolderHandle final {
public:
    enum class Item { absent, link, other };

    // None when `folder` cannot be opened as a folder: missing, a link, a file, or refused.
    static std::optional<FolderHandle> open(const std::filesystem::path& folder) noexcept;

    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

    // What the item `name` in the folder is, the item itself and not a link's target. Any failure to
    // examine it (no such item, permission, a name too long) reads as absent.
    Item examine(const std::string& name) const;

    // Reads the folder's entries once, so that examine() answers from them for names listed with their
    // kind, instead of asking the system for each. Names not listed, or listed without a kind, are still
    // asked for (a folder that ignores letter case finds names its listing spells otherwise). Does
    // nothing when the folder cannot be read; tells whether every entry was read.
    bool readEntries();

private:
    friend class WatchedFolder;
    // Makes examine() ask the system for `name` again, as for a name not listed.
    void forget(std::string_view name);

    explicit FolderHandle(int fd) noexcept
        : fd_(fd)
    {
    }
    // A listed name: where it starts and ends in names_, and its kind (a d_type value).
    struct Listed {
        std::size_t start;
        std::size_t end;
        unsigned char kind;
    };
    std::string_view listedName(TextTable::Number number) const;

    int fd_;
    // The names as listed, one after another, each found by name through the table under its place in listed_.
    std::string names_;
    std::vector<Listed> listed_;
    TextTable table_;
};

// What tells one file or folder from every other on the machine: its device and its inode (an inode number alone
// repeats from one volume to the next).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// One folder's listing kept from one check to the next, told of every change of a name in it since by the kernel
// (inotify): a name created, removed, moved or changed is asked of the system again, and a lost event, a moved or
// removed folder, or another folder at its path means reading it all again. Every change another process makes is
// queued before its call returns, and the queue is drained before each answer, so the kept listing is as fresh as
// one read at that moment. Kept only where the kernel sees every change and names are told apart byte for byte
// (local file systems, no case folding); elsewhere each use reads the folder again.
class WatchedFolder final {
public:
    WatchedFolder() = default;
    ~WatchedFolder();
    WatchedFolder(const WatchedFolder&) = delete;
    WatchedFolder& operator=(const WatchedFolder&) = delete;

    // What may differ in the folder from what the listing before saw: the names the kernel reported changed (also
    // those drained meanwhile by removeTemporaryFiles), or, when the folder was read afresh (the first listing,
    // another folder, a lost report, no watch), anything at all.
    struct Changes {
        bool readAfresh = true;
        std::vector<std::string> names;
    };

    // The folder `opened` names, just opened by its path, with its entries read: the kept listing when it is that
    // same folder and still current, else `opened` read afresh. Valid until the next call. With `changes`, tells what
    // may have changed since the call before.
    const FolderHandle& listing(FolderHandle opened, Changes* changes = nullptr);
    // Does what removeTemporaryFiles(folder, isTarget) does. The leftovers are found in the kept listing when it is
    // of the folder now at `folder` and no name in it has changed since it was read, so that it holds just the names
    // a read would give; otherwise the folder is read.
    void removeTemporaryFiles(
        const std::filesystem::path& folder, const std::function<bool(std::string_view)>& isTarget);

    // Whether a listing of `folder` would be kept: the kernel reports every change in it and tells its names apart
    // byte for byte.
    static bool watches(const std::filesystem::path& folder);

private:
    // Applies the queued changes to the kept listing; false when it must be read again.
    bool drain();
    void reread(FolderHandle opened);
    void stopWatching();

    std::optional<FolderHandle> folder_;
    FileIdentity identity_;
    int notify_ = -1;
    int watch_ = -1;
    std::size_t forgotten_ = 0;
    // The names drained since the last listing.
    std::vector<std::string> changed_;
};

// The identity of the item at `path`, links followed; none when it cannot be examined.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);
// The identity of the item open as `fd`, which was opened from `path`.
std::optional<FileIdentity> identityOf(int fd, const std::filesystem::path& path);

// Creates `folder` and any missing parents with the default permissions; an existing folder is fine.
// The folder holding each new folder is flushed, so the new folders survive a power cut.
void createDirectories(const std::filesystem::path& folder);

// A new file that shows up under its name only once its first content is on the disk: it is made without a name
// (or, where that cannot be made or linked, under a hidden temporary name in the same folder), written through
// descriptor(), then published: flushed and given its name without replacing anything there (by a link, else a
// non-replacing rename, else a copy into a new file made at the name, which a process that dies meanwhile leaves
// partly written). A process that dies before that leaves nothing at the name. Once published, the file is written
// through a descriptor opened by its name.
class NewFile final {
public:
    // Throws FileError: EEXIST when an item is at `file` already, or the system's error.
    explicit NewFile(const std::filesystem::path& file, mode_t mode = 0666);
    // An unpublished file goes with the object.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int descriptor() const { return fd_; }
    // Flushes the content, names the file (EEXIST when the name was taken meanwhile: nothing is replaced), and
    // flushes the folder so that the name survives a power cut. Throws FileError and then leaves no name behind.
    void publish();
    // Hands the descriptor of the published file over to the caller, who closes it; after publish() it may be
    // another than descriptor() gave before.
    int release();

private:
    void openHidden();
    // The unnamed file's content, copied to a new file under a hidden name, takes its place.
    void moveToHiddenName();
    // Gives the hidden file its name; the error number of the failure, or 0.
    int nameHidden();
    // Where nothing renames without replacing: the content copied into a new file at the name, which takes the hidden
    // file's place. The error number of the failure, or 0.
    int copyToName();
    // Swaps the descriptor for one opened by the file's name, where that can be had.
    void writeThroughName();

    std::filesystem::path file_;
    mode_t mode_;
    int folder_ = -1;
    int fd_ = -1;
    std::string temporary_; // the hidden name while it has one
    bool openedByName_ = false; // the descriptor is of the file made at the name
};

namespace testing {

// A test can make a file operation fail at a named step to see what the failure leaves behind: the
// hook runs before the step and may throw. Steps: "write", "flush" (the temporary file) and "rename" of
// writeFileAtomically (given the target); "flush folder" of writeFileAtomically, createDirectories and
// NewFile (given the folder); "read" of readFile, once the file is open; "unlink" of removeFile and
// removeFileInFolder (given the item); "create" (before the file is made), "flush", "link", "exclusive rename" and
// "exclusive create" of NewFile (given the file); "create" of the system Trash's info file (given that file) and
// "rename", "link" and "plain rename" of its move of the item (given the item's path in the Trash). A FileError the
// hook throws at "create", "link" or a rename stands for that call failing with its error number. Unset in the program;
// the hook may run on any thread.
using FaultHook = std::function<void(std::string_view step, const std::filesystem::path& path)>;
void setFaultHook(FaultHook hook);
// A test can make an item look like another: the hook is given the path each identity was looked up by and the
// identity found, and answers the identity to use. Unset in the program.
using IdentityHook = std::function<FileIdentity(const std::filesystem::path& path, FileIdentity found)>;
void setIdentityHook(IdentityHook hook);
// A test can make items read as a volume that keeps no Unix owners or permissions shows them: the hook is given each
// status the system Trash reads to check its folders, with the path it was read for, and may change it. Unset in
// the program.
using StatusHook = std::function<void(const std::filesystem::path& path, struct stat& status)>;
void setStatusHook(StatusHook hook);
// Runs the hook for a step taken outside this file: "write" of a take file (given the file).
void faultPoint(std::string_view step, const std::filesystem::path& path);

} // namespace testing

} // namespace qb::platform
