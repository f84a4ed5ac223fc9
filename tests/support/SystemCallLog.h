#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qb::test {

// One call that puts data on the disk or an item in place, as the program really made it.
struct SystemCall {
    std::string call; // "fsync", "rename" or "link"
    std::filesystem::path path; // fsync: what was flushed; rename, link: the new name
    ino_t inode = 0; // of what was flushed, renamed or linked
    off_t size = -1; // fsync: the file's size then
};

// Records the fsync, renameat, renameat2 and linkat calls of every thread while it lives. A test program that
// uses it links SystemCallLog.cpp, whose functions of those names stand in front of the C library's.
class SystemCallLog final {
public:
    SystemCallLog();
    ~SystemCallLog();
    SystemCallLog(const SystemCallLog&) = delete;
    SystemCallLog& operator=(const SystemCallLog&) = delete;

    std::vector<SystemCall> calls() const;
};

} // namespace qb::test
