// Linked into every test program: before main, the caches of a checked build start comparing their answers with a
// plain scan (platform/CheckedCaches.h).
#include "platform/CheckedCaches.h"

namespace {

[[maybe_unused]] const bool checking = [] {
    qb::platform::setCheckingCaches(true);
    return true;
}();

} // namespace
