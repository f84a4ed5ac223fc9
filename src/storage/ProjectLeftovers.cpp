// What a process that died in the middle of a write leaves in a project folder.
#include "platform/FileSystem.h"
#include "storage/ProjectFolder.h"
#include "storage/ProjectRecordings.h"
#include "storage/ProjectStore.h"

namespace qb {

void ProjectStore::removeLeftovers() const
{
    platform::removeTemporaryFiles(root_, projectFolder::isJsonFile);
    // Loading a project has just read "Recordings" for the take-list check; while no name there changed since,
    // that read serves here too.
    const std::lock_guard<std::mutex> lock(recordings_->mutex);
    recordings_->listing.removeTemporaryFiles(root_ / projectFolder::recordingsFolder, projectFolder::endsWithWav);
}

} // namespace qb
