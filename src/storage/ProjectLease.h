#pragma once

#include <filesystem>

#include <sys/types.h>

namespace qb {

// The open project's lock: an exclusive flock on the empty file ".quillmoor.lock" in the project folder,
// held for the life of the object. The lock belongs to the open file, so a second lease on the same
// folder fails in this process as in any other. Released by destroying the lease.
class ProjectLease final {
public:
    // Throws a BoothError: errNoFolderAccess when the lock file cannot be opened or created,
    // errProjectAlreadyOpen when the lock is held elsewhere.
    explicit ProjectLease(const std::filesystem::path& root);
    ~ProjectLease();

    ProjectLease(const ProjectLease&) = delete;
    ProjectLease& operator=(const ProjectLease&) = delete;
    ProjectLease(ProjectLease&&) = delete;
    ProjectLease& operator=(ProjectLease&&) = delete;

    // Whether `root` is the very folder this lease locks (the same device and inode), however either path is
    // spelled and wherever its links now lead. A folder that cannot be examined is not.
    bool locks(const std::filesystem::path& root) const;

private:
    int descriptor;
    dev_t folderDevice;
    ino_t folderInode;
};

} // namespace qb
