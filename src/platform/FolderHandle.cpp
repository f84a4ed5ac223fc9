/*
 * Keeps a folder open by descriptor and tells whether an entry in it is a symbolic link, something
 * else or absent. readEntries takes one listing of the folder, with the names joined in a single
 * string and table_ finding an entry's number by its name. examine answers from that listing where
 * the type is known and asks the system otherwise. A listed kind is not refreshed by itself, so
 * forget has to be called once an entry may have changed.
 */
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace qb::platform {

namespace fs = std::filesystem;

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
        // Leaving -1 in the source keeps its destructor from closing the descriptor that now
        // belongs here.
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
    // Offsets stay valid when names_ is moved or its buffer reallocated, which views would not:
    // after "." and "..", an entry "a.wav" has start 3 and end 8.
    return std::string_view(names_).substr(listed.start, listed.end - listed.start);
}

void FolderHandle::forget(std::string_view name)
{
    if (const auto listed = table_.find(name, [this](TextTable::Number n) { return listedName(n); })) {
        // The entry stays in the table, but an unknown kind sends the next examine to fstatat.
        listed_[*listed].kind = DT_UNKNOWN;
    }
}

bool FolderHandle::readEntries()
{
    // The descriptor only names the folder; reading needs one opened for reading, through it.
    const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return false;
    }
    std::vector<Listed> listed;
    std::string names;
    // readdir returns null both at the end and on failure; only errno tells them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::size_t start = names.size();
        names += entry->d_name;
        listed.push_back({start, names.size(), entry->d_type});
    }
    const bool complete = errno == 0;
    ::closedir(folder);
    if (!complete) {
        return false;
    }
    // Replaced only after a complete read, so a failed one leaves the earlier listing usable.
    // Names and spans go in before the table is filled, because its callback reads both through
    // listedName.
    names_ = std::move(names);
    listed_ = std::move(listed);
    table_ = TextTable(listed_.size());
    for (TextTable::Number number = 0; number < listed_.size(); ++number) {
        table_.insert(listedName(number), number, [this](TextTable::Number n) { return listedName(n); });
    }
    return true;
}

} // namespace qb::platform
