#pragma once

#include <cstddef>

namespace qb::platform {

// Readies the pages of a large buffer that is about to be filled: backed by huge pages where the system offers
// them, and made present in one call. Faulting a buffer of many megabytes in page by page as it is first written
// costs several times the writing itself. Only advice: buffers under a megabyte, and systems that do not know the
// request, are left as they are; the buffer's contents do not change.
void prefault(void* buffer, std::size_t size);

// Puts the heap that the allocator grows on transparent huge pages, where the system gives them on request. Opening
// a long script writes tens of megabytes of fresh heap in small blocks, and faulting it in page by page costs more
// than building it (on a virtual machine several times more). To be called first thing in main, before any other
// thread: a stretch of address space is reserved at the top of the heap at once (nothing of it is made present), the
// allocator is kept from giving it back and takes every block under 32 MB from it, and the stretch is advised.
// Without the allocator's heap or the system's huge pages the call changes nothing the program can see.
void heapOnHugePages();

// Gives the system back the pages of the heap that hold no block, which the heap keeps since it was put on huge
// pages. For the point where a large piece of work has freed what it needed on the way: a page given back is faulted
// in again only where the program grows into it, so its peak is what it holds rather than what it once held.
void releaseFreeHeap();

} // namespace qb::platform
