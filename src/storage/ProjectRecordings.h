#pragma once

// What the copies of one store share of "Recordings": the listing that the take-list check and the leftovers'
// removal read, the list that check last passed, and the lock that lets one of them use these at a time.
#include <mutex>

#include "platform/FileSystem.h"
#include "storage/CheckedTakes.h"
#include "storage/ProjectStore.h"

namespace qb {

struct ProjectStore::Recordings {
    std::mutex mutex;
    platform::WatchedFolder listing;
    // The list of the last check made from `listing`, filed only when every take passed.
    CheckedTakes checked;
};

} // namespace qb
