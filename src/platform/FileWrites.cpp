#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/FileSystemInternal.h"

// Writing files so that a crash or a power cut leaves the old content or the new, never a part: whole-file
// replacement, new files that show up only once written, new folders, and the temporary files those leave.
namespace qb::platform {
namespace {

namespace fs = std::filesystem;
using detail::attempt;
using detail::Descriptor;
using detail::fault;

constexpr std::string_view temporaryInfix = ".tmp-";
constexpr std::size_t temporarySuffixLength = 16;

std::string temporaryName(std::string_view name)
{
    static thread_local std::mt19937_64 generator {std::random_device {}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = ".";
    text += name;
    text += temporaryInfix;
    std::uint64_t value = generator();
    for (std::size_t i = 0; i < temporarySuffixLength; ++i, value >>= 4) {
        text += digits[value & 0xF];
    }
    return text;
}

void writeAll(int fd, std::string_view bytes, const fs::path& file)
{
    if (const int error = detail::writeAll(fd, bytes); error != 0) {
        throw FileError(error, "write", file);
    }
}

fs::path folderOf(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Flushes a folder's entries (names made, renamed or removed in it) to disk. A few file systems cannot
// flush a folder (EINVAL); there is nothing more to do there.
void flushFolder(int fd, const fs::path& folder, const fs::path& reported)
{
    fault("flush folder", folder);
    if (::fsync(fd) != 0 && errno != EINVAL) {
        throw FileError(errno, "write", reported);
    }
}

// Copies the whole content of `from` to the start of `to`, leaving both positions alone; 0 or the error number.
int copyContent(int from, int to)
{
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t count = ::pread(from, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? errno : 0;
        }
        for (ssize_t done = 0; done < count;) {
            const ssize_t written = ::pwrite(to, buffer + done, static_cast<std::size_t>(count - done), offset + done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return written < 0 ? errno : ENOSPC;
            }
            done += written;
        }
        offset += count;
    }
}

} // namespace

int detail::writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::optional<std::string_view> detail::temporaryTarget(std::string_view name)
{
    const std::size_t tail = temporaryInfix.size() + temporarySuffixLength;
    if (name.size() <= 1 + tail || name.front() != '.') {
        return std::nullopt;
    }
    const std::string_view suffix = name.substr(name.size() - temporarySuffixLength);
    if (name.substr(name.size() - tail, temporaryInfix.size()) != temporaryInfix
        || suffix.find_first_not_of("0123456789abcdef") != suffix.npos) {
        return std::nullopt;
    }
    return name.substr(1, name.size() - 1 - tail);
}

void writeFileAtomically(const fs::path& file, std::string_view bytes)
{
    const fs::path folder = folderOf(file);
    const std::string name = file.filename().native();
    if (name.empty() || name == "." || name == "..") {
        throw FileError(EISDIR, "write", file);
    }
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        throw FileError(errno, "write", file);
    }

    std::string temporary;
    int out = -1;
    for (int attempt = 0; out < 0 && attempt < 16; ++attempt) {
        temporary = temporaryName(name);
        out = ::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST) {
            break;
        }
    }
    if (out < 0) {
        throw FileError(errno, "write", file);
    }
    Descriptor temp(out);

    try {
        fault("write", file);
        writeAll(temp.get(), bytes, file);
        // The content must be on disk before the rename can make it the file: otherwise a power cut can
        // leave the new name on an empty file.
        fault("flush", file);
        if (::fsync(temp.get()) != 0) {
            throw FileError(errno, "write", file);
        }
        if (temp.close() != 0) {
            throw FileError(errno, "write", file);
        }
        fault("rename", file);
        if (::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) {
            throw FileError(errno, "replace", file);
        }
    } catch (...) {
        ::unlinkat(dir.get(), temporary.c_str(), 0);
        throw;
    }

    // The rename is durable, and ordered before any later removal in this folder, only once the folder
    // itself is flushed.
    flushFolder(dir.get(), folder, file);
}

void removeTemporaryFiles(const fs::path& folder, const std::function<bool(std::string_view)>& isTarget)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<std::string_view> target = detail::temporaryTarget(entry->d_name);
        if (target && isTarget(*target)) {
            leftovers.emplace_back(entry->d_name);
        }
    }
    for (const std::string& name : leftovers) {
        ::unlinkat(fd, name.c_str(), 0);
    }
    ::closedir(listing);
}

void createDirectories(const fs::path& folder)
{
    // The folders about to be made, deepest first. A failure to examine one is left to the creation.
    std::vector<fs::path> missing;
    fs::path step = folder;
    while (!step.has_filename() && step.has_relative_path()) {
        step = step.parent_path(); // a trailing separator
    }
    for (; step.has_relative_path(); step = step.parent_path()) {
        struct stat status { };
        if (::stat(step.c_str(), &status) == 0 || errno != ENOENT) {
            break;
        }
        missing.push_back(step);
    }

    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw FileError(error.value(), "create the folder", folder);
    }

    // A new folder's name lives in its parent: until the parent is flushed, a power cut can lose the new
    // folder with everything later written and flushed inside it (the recordings of a new project).
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        const fs::path parent = folderOf(*made);
        Descriptor dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid()) {
            throw FileError(errno, "create the folder", folder);
        }
        flushFolder(dir.get(), parent, folder);
    }
}

NewFile::NewFile(const fs::path& file, mode_t mode)
    : file_(file)
    , mode_(mode)
{
    const fs::path folder = folderOf(file);
    const std::string name = file.filename().native();
    if (name.empty() || name == "." || name == "..") {
        throw FileError(EISDIR, "create", file);
    }
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        throw FileError(errno, "create", file);
    }
    try {
        // Asked first, so a taken name costs no write: publish() refuses it all the same.
        struct stat status { };
        if (::fstatat(folder_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            throw FileError(EEXIST, "create", file);
        }
        if (errno != ENOENT) {
            throw FileError(errno, "create", file);
        }
        const int error = attempt("create", file, [&] {
            fd_ = ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
            return fd_;
        });
        if (error != 0) {
            // Many file systems make no unnamed files and each says so its own way (EOPNOTSUPP, EISDIR, EINVAL,
            // EPERM): a hidden name stands in until publish(). A cause that stops that too is the one reported.
            openHidden();
        }
    } catch (...) {
        ::close(folder_);
        throw;
    }
}

void NewFile::openHidden()
{
    const std::string name = file_.filename().native();
    for (int tries = 0; fd_ < 0 && tries < 16; ++tries) {
        temporary_ = temporaryName(name);
        fd_ = ::openat(folder_, temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        throw FileError(error, "create", file_);
    }
}

NewFile::~NewFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!temporary_.empty()) {
        ::unlinkat(folder_, temporary_.c_str(), 0);
    }
    ::close(folder_);
}

void NewFile::publish()
{
    const std::string name = file_.filename().native();
    fault("flush", file_);
    if (::fsync(fd_) != 0) {
        throw FileError(errno, "write", file_);
    }
    int error = 0;
    if (temporary_.empty()) {
        // An unnamed file is linked through its /proc entry; without /proc, by its descriptor, which needs a
        // privilege an ordinary user may lack. Failing both, it takes a hidden name after all.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        error = attempt(
            "link", file_, [&] { return ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW); });
        if (error != 0 && error != EEXIST) {
            error = attempt("link", file_, [&] { return ::linkat(fd_, "", folder_, name.c_str(), AT_EMPTY_PATH); });
        }
        if (error != 0 && error != EEXIST) {
            moveToHiddenName();
            error = nameHidden();
        }
    } else {
        error = nameHidden();
    }
    if (error != 0) {
        throw FileError(error, "create", file_);
    }
    try {
        flushFolder(folder_, folderOf(file_), file_);
    } catch (...) {
        ::unlinkat(folder_, name.c_str(), 0);
        throw;
    }
    writeThroughName();
}

void NewFile::writeThroughName()
{
    // A FUSE volume may keep the name apart from the descriptor the file was made through, with a size it cached
    // when the name was made (sshfs for 20 s): written through the name, the file reads whole under it at once.
    if (openedByName_) {
        return;
    }
    const std::string name = file_.filename().native();
    Descriptor named(::openat(folder_, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status { };
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (!named.valid() || ::fstat(named.get(), &status) != 0 || !S_ISREG(status.st_mode) || position < 0
        || ::lseek(named.get(), position, SEEK_SET) != position) {
        return; // the descriptor at hand still writes the file
    }
    ::close(std::exchange(fd_, named.release()));
}

void NewFile::moveToHiddenName()
{
    Descriptor unnamed(std::exchange(fd_, -1));
    const off_t position = ::lseek(unnamed.get(), 0, SEEK_CUR);
    openHidden();
    if (const int error = copyContent(unnamed.get(), fd_); error != 0) {
        throw FileError(error, "write", file_);
    }
    // The writer goes on where it was.
    if (position < 0 || ::lseek(fd_, position, SEEK_SET) < 0 || ::fsync(fd_) != 0) {
        throw FileError(errno, "write", file_);
    }
}

int NewFile::nameHidden()
{
    const std::string name = file_.filename().native();
    int error = attempt("link", file_, [&] { return ::linkat(folder_, temporary_.c_str(), folder_, name.c_str(), 0); });
    if (error == 0) {
        ::unlinkat(folder_, temporary_.c_str(), 0);
        temporary_.clear();
        return 0;
    }
    if (error != EEXIST) {
        // No hard links here (FAT, exFAT, many FUSE volumes): a rename that refuses to replace does the same.
        error = attempt("exclusive rename", file_,
            [&] { return ::renameat2(folder_, temporary_.c_str(), folder_, name.c_str(), RENAME_NOREPLACE); });
    }
    if (error != 0 && error != EEXIST) {
        // Nor that (FUSE answers EINVAL): a new file made at the name, which refuses to replace anything, takes a copy
        // of the content. A rename would do, but a FUSE volume such as fusefat loses track of a file renamed while
        // open and puts every later write into a file of another name.
        error = copyToName();
    }
    if (error == 0) {
        temporary_.clear();
    }
    return error;
}

int NewFile::copyToName()
{
    const std::string name = file_.filename().native();
    int copy = -1;
    int error = attempt("exclusive create", file_, [&] {
        copy = ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
        return copy;
    });
    if (error != 0) {
        return error;
    }
    Descriptor named(copy);
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    error = copyContent(fd_, named.get());
    if (error == 0 && (position < 0 || ::lseek(named.get(), position, SEEK_SET) < 0 || ::fsync(named.get()) != 0)) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(folder_, name.c_str(), 0);
        return error;
    }
    ::close(std::exchange(fd_, named.release()));
    openedByName_ = true;
    ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    return 0;
}

int NewFile::release()
{
    return std::exchange(fd_, -1);
}

} // namespace qb::platform
