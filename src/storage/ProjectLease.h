#pragma once

#include <filesystem>
#include <optional>

#include "platform/FileSystem.h"

namespace qb {

// The open project's lock: an exclusive flock on the empty file ".quillmoor.lock" in the project folder,
// held for the life of the object. The lock belongs to the open file, so a second lease on the same
// folder fails in this process as in any other. Released by destroying the lease.
class ProjectLease final {
public:
    // Throws a BoothError: errNoFolderAccess when the lock file cannot be opened or created (or a link on the way
    // to the folder changed while it was being locked), errProjectAlreadyOpen when the lock is held elsewhere.
    explicit ProjectLease(const std::filesystem::path& root);
    ~ProjectLease();

    ProjectLease(const ProjectLease&) = delete;
    ProjectLease& operator=(const ProjectLease&) = delete;
    ProjectLease(ProjectLease&&) = delete;
    ProjectLease& operator=(ProjectLease&&) = delete;

    // The locked folder's own path, every link on the way to it resolved when the lease was taken: a link that
    // later leads elsewhere does not lead the project's reads and writes there.
    const std::filesystem::path& folder() const { return folder_; }

    // The real path of `root` when it is the very folder this lease locks (the same device and inode), however it
    // is spelled and wherever its links now lead; none for another folder or one that cannot be examined.
    std::optional<std::filesystem::path> lockedFolder(const std::filesystem::path& root) const;

private:
    int descriptor;
    platform::FileIdentity identity_;
    std::filesystem::path folder_;
};

} // namespace qb
