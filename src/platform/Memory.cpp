#include "platform/Memory.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>

#include <sys/mman.h>
#include <unistd.h>

namespace qb::platform {

void prefault(void* buffer, std::size_t size)
{
    constexpr std::size_t worthIt = std::size_t {1} << 20;
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(buffer) + pageSize - 1) & ~(pageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(pageSize - 1);
    if (size < worthIt || begin >= end) {
        return;
    }
    // Only whole pages inside the buffer: the advice never reaches memory the buffer does not own.
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

void heapOnHugePages()
{
    constexpr std::size_t hugePage = std::size_t {2} << 20;
    constexpr int reach = 1 << 30;
    constexpr int largestFromHeap = 32 << 20;
    constexpr int usualTopPad = 128 << 10;
    // Nothing is given back below the reach, and blocks up to the allocator's own largest threshold come from the
    // heap rather than from a mapping of their own, which would be faulted in page by page again.
    ::mallopt(M_TRIM_THRESHOLD, reach);
    ::mallopt(M_MMAP_THRESHOLD, largestFromHeap);
    // The next growth of the heap takes the whole reach at once; a few blocks make it grow now.
    ::mallopt(M_TOP_PAD, reach);
    char* const before = static_cast<char*>(::sbrk(0));
    std::array<void*, 64> held {};
    std::size_t count = 0;
    while (count < held.size() && static_cast<char*>(::sbrk(0)) == before) {
        held[count++] = std::malloc(64 << 10);
    }
    for (std::size_t at = 0; at < count; ++at) {
        std::free(held[at]);
    }
    ::mallopt(M_TOP_PAD, usualTopPad);
    const auto begin = (reinterpret_cast<std::uintptr_t>(before) + hugePage - 1) & ~(hugePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0)) & ~(hugePage - 1);
    if (before != reinterpret_cast<char*>(-1) && end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

void releaseFreeHeap()
{
    ::malloc_trim(0);
}

} // namespace qb::platform
