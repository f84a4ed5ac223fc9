#pragma once

#include <filesystem>

#include <sys/types.h>

namespace qb::test {

// While it lives, the file at `path` looks as a FUSE volume that cached its attributes shows it (sshfs keeps them
// 20 s, bindfs and mergerfs 1 s): every status read through its name, or through a descriptor opened read-only by its
// name, gives `size`, and such a descriptor's pread() gets no byte beyond it. The writer's own descriptor is left
// alone. A test program that uses it links StaleSizes.cpp, whose functions of the C library's names (stat, lstat,
// fstat, fstatat, statx, pread) stand in front of its own.
class StaleSize final {
public:
    StaleSize(const std::filesystem::path& path, off_t size);
    ~StaleSize();
    StaleSize(const StaleSize&) = delete;
    StaleSize& operator=(const StaleSize&) = delete;
};

} // namespace qb::test
