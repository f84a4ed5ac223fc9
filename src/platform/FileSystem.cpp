#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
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

#include "platform/Memory.h"

namespace qb::platform {
namespace {

namespace fs = std::filesystem;

struct FaultHookSlot {
    std::mutex mutex;
    std::shared_ptr<const testing::FaultHook> hook;
};

FaultHookSlot& faultHookSlot()
{
    static FaultHookSlot slot;
    return slot;
}

struct IdentityHookSlot {
    std::mutex mutex;
    std::shared_ptr<const testing::IdentityHook> hook;
};

IdentityHookSlot& identityHookSlot()
{
    static IdentityHookSlot slot;
    return slot;
}

std::optional<FileIdentity> identityFrom(int result, const struct stat& status, const fs::path& path)
{
    if (result != 0) {
        return std::nullopt;
    }
    const FileIdentity found {status.st_dev, status.st_ino};
    std::shared_ptr<const testing::IdentityHook> hook;
    {
        IdentityHookSlot& slot = identityHookSlot();
        std::lock_guard lock(slot.mutex);
        hook = slot.hook;
    }
    return hook ? (*hook)(path, found) : found;
}

// The hook runs outside the lock: it may throw, or set another hook.
void fault(std::string_view step, const fs::path& path)
{
    std::shared_ptr<const testing::FaultHook> hook;
    {
        FaultHookSlot& slot = faultHookSlot();
        std::lock_guard lock(slot.mutex);
        hook = slot.hook;
    }
    if (hook) {
        (*hook)(step, path);
    }
}

// The error number of a system call, or of the failure a test's hook makes of it at `step`.
template <typename Call> int attempt(std::string_view step, const fs::path& path, Call call)
{
    try {
        fault(step, path);
    } catch (const FileError& error) {
        return error.error();
    }
    return call() < 0 ? errno : 0;
}

std::string describe(std::string_view operation, const fs::path& path, std::string_view reason)
{
    std::string text = "Could not ";
    text += operation;
    text += " \"";
    text += path.native();
    text += "\": ";
    text += reason;
    return text;
}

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
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    // Closes now and reports the result: on some file systems a write error only shows here.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

constexpr std::string_view temporaryInfix = ".tmp-";
constexpr std::size_t temporarySuffixLength = 16;

// The target of a name made by temporaryName(); nothing for any other name.
std::optional<std::string_view> temporaryTarget(std::string_view name)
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
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(errno, "write", file);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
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

} // namespace

FileError::FileError(int error, std::string_view operation, const fs::path& path)
    : FileError(error, operation, path, std::generic_category().message(error))
{
}

FileError::FileError(int error, std::string_view operation, const fs::path& path, std::string_view reason)
    : std::runtime_error(describe(operation, path, reason))
    , error_(error)
{
}

std::string readFile(const fs::path& file)
{
    // O_NONBLOCK keeps a FIFO at the path from stalling the open; it does not affect a regular file.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        throw FileError(errno, "read", file);
    }
    fault("read", file);
    struct stat status { };
    if (::fstat(fd.get(), &status) != 0) {
        throw FileError(errno, "read", file);
    }
    if (S_ISDIR(status.st_mode)) {
        throw FileError(EISDIR, "read", file);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError(EINVAL, "read", file, "not a regular file");
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(status.st_size));
    prefault(content.data(), content.capacity());
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(errno, "read", file);
        }
        if (count == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return content;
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

bool itemExists(const fs::path& path, FinalLink finalLink)
{
    struct stat status { };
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
        if (!existing.has_relative_path()) {
            resolved = existing;
            break;
        }
        rest.push_back(existing.filename());
        existing = existing.parent_path();
    }
    for (auto step = rest.rbegin(); step != rest.rend(); ++step) {
        resolved /= *step;
    }

    std::string text = resolved.lexically_normal().native();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return fs::path(std::move(text));
}

void removeFile(const fs::path& path)
{
    fault("unlink", path);
    // unlink never removes a folder (Linux answers EISDIR), unlike a recursive removal.
    if (::unlink(path.c_str()) != 0) {
        throw FileError(errno, "remove", path);
    }
}

void removeFileInFolder(const fs::path& folder, std::string_view name)
{
    const std::string step(name);
    const fs::path item = folder / step;
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid()) {
        throw FileError(errno, "remove", item);
    }
    fault("unlink", item);
    if (::unlinkat(dir.get(), step.c_str(), 0) != 0) {
        throw FileError(errno, "remove", item);
    }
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
        const std::optional<std::string_view> target = temporaryTarget(entry->d_name);
        if (target && isTarget(*target)) {
            leftovers.emplace_back(entry->d_name);
        }
    }
    for (const std::string& name : leftovers) {
        ::unlinkat(fd, name.c_str(), 0);
    }
    ::closedir(listing);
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
}

void NewFile::moveToHiddenName()
{
    Descriptor unnamed(std::exchange(fd_, -1));
    const off_t position = ::lseek(unnamed.get(), 0, SEEK_CUR);
    openHidden();
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t count = ::pread(unnamed.get(), buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw FileError(errno, "write", file_);
        }
        if (count == 0) {
            break;
        }
        writeAll(fd_, std::string_view(buffer, static_cast<std::size_t>(count)), file_);
        offset += count;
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
        // Nor that (FUSE answers EINVAL): the name is checked free and a plain rename, which every file system
        // offers, takes it. Its failure is the real cause. Nothing else writes in the folder in between: the
        // project's lease keeps every other window out.
        struct stat status { };
        if (::fstatat(folder_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            return EEXIST;
        }
        if (errno != ENOENT) {
            return errno;
        }
        error = attempt(
            "plain rename", file_, [&] { return ::renameat(folder_, temporary_.c_str(), folder_, name.c_str()); });
    }
    if (error == 0) {
        temporary_.clear();
    }
    return error;
}

int NewFile::release()
{
    return std::exchange(fd_, -1);
}

std::optional<FolderHandle> FolderHandle::open(const fs::path& folder) noexcept
{
    const int fd = ::open(folder.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderHandle(fd);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , names_(std::move(other.names_))
    , listed_(std::move(other.listed_))
    , table_(std::move(other.table_))
{
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        names_ = std::move(other.names_);
        listed_ = std::move(other.listed_);
        table_ = std::move(other.table_);
    }
    return *this;
}

FolderHandle::~FolderHandle()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FolderHandle::Item FolderHandle::examine(const std::string& name) const
{
    const auto listed = table_.find(name, [this](TextTable::Number n) { return listedName(n); });
    if (listed && listed_[*listed].kind != DT_UNKNOWN) {
        return listed_[*listed].kind == DT_LNK ? Item::link : Item::other;
    }
    struct stat status { };
    if (::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return Item::absent;
    }
    return S_ISLNK(status.st_mode) ? Item::link : Item::other;
}

std::string_view FolderHandle::listedName(TextTable::Number number) const
{
    const Listed& listed = listed_[number];
    return std::string_view(names_).substr(listed.start, listed.end - listed.start);
}

void FolderHandle::readEntries()
{
    // The descriptor only names the folder; reading needs one opened for reading, through it.
    const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<Listed> listed;
    std::string names;
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::size_t start = names.size();
        names += entry->d_name;
        listed.push_back({start, names.size(), entry->d_type});
    }
    const bool complete = errno == 0;
    ::closedir(folder);
    if (!complete) {
        return;
    }
    names_ = std::move(names);
    listed_ = std::move(listed);
    table_ = TextTable(listed_.size());
    for (TextTable::Number number = 0; number < listed_.size(); ++number) {
        table_.insert(listedName(number), number, [this](TextTable::Number n) { return listedName(n); });
    }
}

namespace testing {

void setFaultHook(FaultHook hook)
{
    FaultHookSlot& slot = faultHookSlot();
    std::lock_guard lock(slot.mutex);
    slot.hook = hook ? std::make_shared<const FaultHook>(std::move(hook)) : nullptr;
}

void setIdentityHook(IdentityHook hook)
{
    IdentityHookSlot& slot = identityHookSlot();
    std::lock_guard lock(slot.mutex);
    slot.hook = hook ? std::make_shared<const IdentityHook>(std::move(hook)) : nullptr;
}

void faultPoint(std::string_view step, const fs::path& path)
{
    fault(step, path);
}

} // namespace testing

} // namespace qb::platform
