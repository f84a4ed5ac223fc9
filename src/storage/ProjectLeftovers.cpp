// What a process that died in the middle of a write leaves in a project folder.
#include "platform/FileSystem.h"
#include "storage/ProjectFolder.h"
#include "storage/ProjectStore.h"
#include "storage/RecordingsCheck.h"

namespace qb {

void ProjectStore::removeLeftovers() const
{
    platform::removeTemporaryFiles(root_, projectFolder::isJsonFile);
    recordings_->removeLeftovers();
}

} // namespace qb
