#pragma once

#include <cstddef>

namespace qb::platform {

// Readies the pages of a large buffer that is about to be filled: backed by huge pages where the system offers
// them, and made present in one call. Faulting a buffer of many megabytes in page by page as it is first written
// costs several times the writing itself. Only advice: buffers under a megabyte, and systems that do not know the
// request, are left as they are; the buffer's contents do not change.
void prefault(void* buffer, std::size_t size);

} // namespace qb::platform
