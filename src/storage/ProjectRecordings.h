#pragma once

// What the copies of one store share of "Recordings": the listing that the take-list check and the leftovers'
// removal read, and the lock that lets one of them use it at a time.
#include <mutex>

#include "platform/FileSystem.h"
#include "storage/ProjectStore.h"

namespace qb {

struct ProjectStore::Recordings {
    std::mutex mutex;
    platform::WatchedFolder listing;
};

} // namespace qb
