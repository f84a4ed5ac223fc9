#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/FileSystemInternal.h"
#include "platform/Trash.h"
#include "platform/Uuid.h"

// The freedesktop.org Trash: the user's home Trash for an item on the data folder's volume, else the Trash at the
// top of the item's own volume. Each step is one system call that answers at once, and a refused step ends the move
// with the item where it was: nothing is retried without bound, copied across volumes or made outside a Trash.
namespace qb::platform {
namespace {

namespace fs = std::filesystem;
using detail::Descriptor;

constexpr std::string_view operation = "move to the Trash";
// Names an item may take in one Trash ("take.wav", "take.2.wav", ...). A name is taken only by an earlier item of
// the same name, so the bound is reached only when something else refuses every name.
constexpr int nameAttempts = 1000;

// The item could not go into the Trash because of `where`, which is named beside the item.
FileError refusal(int error, const fs::path& item, const fs::path& where)
{
    return FileError(
        error, operation, item, std::generic_category().message(error) + " (at \"" + where.native() + "\")");
}

// The user's data folder: $XDG_DATA_HOME when it is absolute (a relative one is to be ignored), else
// ~/.local/share. Never relative, so nothing is made in the current folder.
std::optional<fs::path> dataHome()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return fs::path(data);
    }
    std::string home;
    if (const char* value = std::getenv("HOME"); value != nullptr && value[0] == '/') {
        home = value;
    } else {
        passwd entry {};
        passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr
            && found->pw_dir[0] == '/') {
            home = found->pw_dir;
        }
    }
    if (home.empty()) {
        return std::nullopt;
    }
    return fs::path(home) / ".local" / "share";
}

// Makes the missing folders of `folder` (private to the user, as a new data folder is to be) and opens it, links
// followed: the data folder may well be a link.
Descriptor openDataHome(const fs::path& folder, const fs::path& item)
{
    fs::path existing = folder;
    std::vector<fs::path> missing;
    struct stat status { };
    while (existing.has_relative_path() && ::stat(existing.c_str(), &status) != 0 && errno == ENOENT) {
        missing.push_back(existing);
        existing = existing.parent_path();
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        if (::mkdir(made->c_str(), 0700) != 0 && errno != EEXIST) {
            throw refusal(errno, item, *made);
        }
    }
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        throw refusal(errno, item, folder);
    }
    return fd;
}

// The status of the folder open as `fd`, as the checks of a Trash folder read it.
struct stat folderStatus(int fd, const fs::path& path, const fs::path& item)
{
    struct stat status { };
    if (::fstat(fd, &status) != 0) {
        throw refusal(errno, item, path);
    }
    detail::seenStatus(path, status);
    return status;
}

// What a volume keeps of what its items are given. One that keeps neither owners nor modes (NTFS or exFAT through
// FUSE) shows every item with the owner and mode its mount gives, whatever was asked.
struct Kept {
    bool owners = true;
    bool modes = true;
};

// What the volume of the folder open as `fd` keeps, told by a file made there and read back. The file is made
// exclusively and examined through its own descriptor, so nobody can pass another off as it. Its mode is set once it
// is made: the umask or a default ACL of the folder (which whoever made the folder chose) narrows the mode asked at
// creation on any volume, and would make an ordinary volume pass for one that keeps no modes. Where no file can be
// made nothing is learnt, and the volume counts as keeping both.
Kept keptBy(int fd, const fs::path& path)
{
    const std::string name = ".probe-" + Uuid::random().text();
    const Descriptor probe(::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!probe.valid()) {
        return {};
    }
    // A volume that keeps no modes may refuse the change or ignore it; either way the file reads back otherwise.
    ::fchmod(probe.get(), 0600);
    struct stat status { };
    const bool examined = ::fstat(probe.get(), &status) == 0;
    ::unlinkat(fd, name.c_str(), 0);
    if (!examined) {
        return {};
    }
    detail::seenStatus(path / name, status);
    return {status.st_uid == ::getuid(), (status.st_mode & 0777) == 0600};
}

// The folder `name` in the folder open as `parent`, made private to the user when missing. A link is followed only
// when `followLink`: elsewhere a Trash folder a link stands in for could send the item anywhere.
Descriptor openTrashFolder(
    int parent, const fs::path& parentPath, const std::string& name, const fs::path& item, bool followLink = false)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const auto open = [&] { return ::openat(parent, name.c_str(), flags); };
    int fd = open();
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
            throw refusal(errno, item, parentPath / name);
        }
        fd = open();
    }
    if (fd < 0) {
        throw refusal(errno, item, parentPath / name);
    }
    return Descriptor(fd);
}

// One Trash, ready to take an item: its two folders open, and the folder the original paths it records are
// relative to (none: absolute paths).
struct TrashFolder {
    fs::path path;
    Descriptor files;
    Descriptor info;
    std::optional<fs::path> pathsFrom;
};

// Whose a Trash is: the user's own (the home Trash, or ".Trash-<uid>" on a volume) or the user's folder in the
// administrator's shared ".Trash" of a volume.
enum class Owner { user, shared };

// A Trash folder that someone else owns or can write to would let them read, replace or remove what the user puts in
// it, so it is refused; each is checked as opened, so nothing can be swapped in after the check, and before anything
// is made in it. The user's own Trash is spared a check only where its volume does not keep what it checks (no Unix
// owners, or no modes), where no folder could pass it and none could be kept from others anyway. The home Trash may
// be a link the user made in the user's own data folder (`followLink`); what it leads to is checked as any Trash
// folder.
TrashFolder openTrash(int parent, const fs::path& parentPath, const std::string& name, const fs::path& item,
    std::optional<fs::path> pathsFrom, Owner owner, bool followLink = false)
{
    const fs::path path = parentPath / name;
    const Descriptor trash = openTrashFolder(parent, parentPath, name, item, followLink);
    std::optional<Kept> kept;
    const auto check = [&](int fd, const fs::path& where) {
        const struct stat status = folderStatus(fd, where, item);
        const bool owned = status.st_uid == ::getuid();
        const bool closed = (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
        if (owned && closed) {
            return;
        }
        if (owner == Owner::user && !kept) {
            kept = keptBy(trash.get(), path);
        }
        if (owner == Owner::shared || (!owned && kept->owners) || (!closed && kept->modes)) {
            throw FileError(EACCES, operation, item,
                "the Trash folder is not the user's own, or others can change it (at \"" + where.native() + "\")");
        }
    };
    check(trash.get(), path);
    Descriptor files = openTrashFolder(trash.get(), path, "files", item);
    check(files.get(), path / "files");
    Descriptor info = openTrashFolder(trash.get(), path, "info", item);
    check(info.get(), path / "info");
    return TrashFolder {path, std::move(files), std::move(info), std::move(pathsFrom)};
}

// The highest folder above `folder` (resolved) that is still on `device`: the top of its volume.
fs::path volumeTop(fs::path folder, dev_t device)
{
    while (folder.has_relative_path()) {
        const std::optional<FileIdentity> parent = identityOf(folder.parent_path());
        if (!parent || parent->device != device) {
            break;
        }
        folder = folder.parent_path();
    }
    return folder;
}

// The Trash of the volume whose top is `top`: the user's folder in the administrator's shared ".Trash" when that is
// a real folder with the sticky bit (so nobody can remove another's folder), else the user's own ".Trash-<uid>".
TrashFolder volumeTrash(const fs::path& top, const fs::path& item)
{
    const Descriptor topFolder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.valid()) {
        throw refusal(errno, item, top);
    }
    const std::string uid = std::to_string(::getuid());
    // Checked on the folder as opened, so it cannot be swapped between the check and its use.
    const Descriptor shared(::openat(topFolder.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status { };
    if (shared.valid() && ::fstat(shared.get(), &status) == 0) {
        detail::seenStatus(top / ".Trash", status);
    }
    if (shared.valid() && (status.st_mode & S_ISVTX) != 0) {
        try {
            return openTrash(shared.get(), top / ".Trash", uid, item, top, Owner::shared);
        } catch (const FileError&) {
            // The user's own Trash on the volume is the next place to try.
        }
    }
    return openTrash(topFolder.get(), top, ".Trash-" + uid, item, top, Owner::user);
}

// A path as the info file records it: every byte but the unreserved ones and "/" written as %XX.
std::string percentEncoded(std::string_view path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~' || c == '/') {
            text += c;
        } else {
            text += '%';
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    }
    return text;
}

std::string infoText(const std::string& originalPath)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    char date[32] = "";
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    }
    return "[Trash Info]\nPath=" + percentEncoded(originalPath) + "\nDeletionDate=" + date + "\n";
}

// The n-th name for `name` in a Trash: the name itself, then "take.2.wav", "take.3.wav", ... keeping the extension.
std::string numberedName(const std::string& name, int n)
{
    if (n == 1) {
        return name;
    }
    const std::size_t dot = name.rfind('.');
    const std::size_t stemEnd = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stemEnd) + "." + std::to_string(n) + name.substr(stemEnd);
}

// Writes the info file open as `fd` and flushes it, so the item never lies in the Trash with an empty info file.
int writeInfo(int fd, std::string_view bytes)
{
    if (const int error = detail::writeAll(fd, bytes); error != 0) {
        return error;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The item to move: `from` in the folder open as `source`.
struct Item {
    int source;
    std::string from;
};

// Puts the item at `name` in the folder open as `folder` unless something is there already (EEXIST).
int moveNoReplace(const Item& item, int folder, const std::string& name, const fs::path& target)
{
    const int error = detail::attempt("rename", target,
        [&] { return ::renameat2(item.source, item.from.c_str(), folder, name.c_str(), RENAME_NOREPLACE); });
    if (error != EINVAL && error != ENOSYS) {
        return error;
    }
    // Some file systems (FUSE, older kernels) have no such rename. A hard link is never made over anything, so a file
    // is linked in and then unlinked where it was. A folder is refused: it cannot be linked.
    struct stat status { };
    if (::fstatat(item.source, item.from.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (!S_ISREG(status.st_mode)) {
        return error;
    }
    const int linked = detail::attempt(
        "link", target, [&] { return ::linkat(item.source, item.from.c_str(), folder, name.c_str(), 0); });
    if (linked == 0) {
        if (::unlinkat(item.source, item.from.c_str(), 0) != 0) {
            const int unlinked = errno;
            ::unlinkat(folder, name.c_str(), 0);
            return unlinked;
        }
        return 0;
    }
    if (linked != EPERM && linked != EOPNOTSUPP && linked != ENOSYS) {
        return linked;
    }
    // Nor a link (exFAT through FUSE). The info file, made exclusively, holds the name against every program that
    // trashes by the same rules, so a plain rename moves the item once nothing is seen at the name.
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    if (errno != ENOENT) {
        return errno;
    }
    return detail::attempt(
        "plain rename", target, [&] { return ::renameat(item.source, item.from.c_str(), folder, name.c_str()); });
}

// Moves the item into the Trash under the first free name: its info file is made first, exclusively, and removed
// again when the item cannot follow it.
void moveInto(const TrashFolder& trash, const fs::path& item, const Item& from, const fs::path& original)
{
    const std::string name = original.filename().native();
    const std::string info
        = infoText(trash.pathsFrom ? original.lexically_relative(*trash.pathsFrom).native() : original.native());
    for (int n = 1; n <= nameAttempts; ++n) {
        const std::string trashedName = numberedName(name, n);
        const std::string infoName = trashedName + ".trashinfo";
        const fs::path infoPath = trash.path / "info" / infoName;
        int fd = -1;
        const int made = detail::attempt("create", infoPath, [&] {
            fd = ::openat(
                trash.info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            return fd;
        });
        if (made == EEXIST) {
            continue;
        }
        if (made != 0) {
            throw refusal(made, item, infoPath);
        }
        Descriptor infoFile(fd);
        int error = writeInfo(infoFile.get(), info);
        if (infoFile.close() != 0 && error == 0) {
            error = errno;
        }
        fs::path where = infoPath;
        if (error == 0) {
            where = trash.path / "files" / trashedName;
            error = moveNoReplace(from, trash.files.get(), trashedName, where);
            if (error == 0) {
                return;
            }
        }
        ::unlinkat(trash.info.get(), infoName.c_str(), 0);
        if (error != EEXIST) {
            throw refusal(error, item, where);
        }
    }
    throw refusal(EEXIST, item, trash.path / "files" / name);
}

class SystemTrash final : public Trash {
public:
    void moveToTrash(const fs::path& path) override
    {
        struct stat status { };
        if (::lstat(path.c_str(), &status) != 0) {
            throw FileError(errno, operation, path);
        }
        std::error_code failed;
        const fs::path absolute = fs::absolute(path, failed);
        if (failed) {
            throw FileError(failed.value(), operation, path);
        }
        // The item is moved from its folder as opened here, and the path recorded is checked to lead to that same
        // folder: a folder of the path swapped for a link meanwhile cannot send another item or a wrong path.
        const Descriptor parent(::open(absolute.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent.valid()) {
            throw FileError(errno, operation, path);
        }
        const fs::path folder = resolvingSymlinks(absolute.parent_path());
        const fs::path original = folder / absolute.filename();
        const std::optional<FileIdentity> itemVolume = identityOf(parent.get(), folder);
        if (!itemVolume) {
            throw FileError(errno, operation, path);
        }
        if (identityOf(folder) != itemVolume) {
            throw FileError(EAGAIN, operation, path, "its folder was moved while it was being moved to the Trash");
        }
        const Item item {parent.get(), absolute.filename().native()};

        const std::optional<fs::path> data = dataHome();
        if (!data) {
            throw FileError(ENOENT, operation, path, "the user's data folder is not known");
        }
        // The volume of the data folder, or of the nearest folder above it while it is not made yet.
        fs::path existing = *data;
        std::optional<FileIdentity> dataVolume = identityOf(existing);
        while (!dataVolume && existing.has_relative_path()) {
            existing = existing.parent_path();
            dataVolume = identityOf(existing);
        }
        if (dataVolume && dataVolume->device == itemVolume->device) {
            const Descriptor dataFolder = openDataHome(*data, path);
            moveInto(openTrash(dataFolder.get(), *data, "Trash", path, std::nullopt, Owner::user, true), path, item,
                original);
        } else {
            // Never copied into the home Trash: a copy of a long take would hold the window, and a copy that
            // fails half-way leaves two.
            moveInto(volumeTrash(volumeTop(folder, itemVolume->device), path), path, item, original);
        }
    }
};

} // namespace

std::shared_ptr<Trash> makeSystemTrash()
{
    return std::make_shared<SystemTrash>();
}

} // namespace qb::platform
