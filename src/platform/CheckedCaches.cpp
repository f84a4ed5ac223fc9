/*
 * Holds the process-wide switch that QB_CHECK_CACHE reads, and the report and abort it ends in.
 */
#include "platform/CheckedCaches.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qb::platform {
namespace {

std::atomic<bool> checking {false};

} // namespace

bool checkingCaches() noexcept
{
    // Relaxed order is enough: the flag guards no other data.
    return checking.load(std::memory_order_relaxed);
}

void setCheckingCaches(bool on) noexcept
{
    checking.store(on, std::memory_order_relaxed);
}

void cacheDiffers(std::string_view cache, std::string_view answers, const char* file, int line) noexcept
{
    // The explicit lengths matter, since a string_view need not end in a null.
    std::fprintf(stderr, "%s:%d: the %.*s differs from a plain scan: %.*s\n", file, line,
        static_cast<int>(cache.size()), cache.data(), static_cast<int>(answers.size()), answers.data());
    std::abort();
}

} // namespace qb::platform
