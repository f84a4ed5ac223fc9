#pragma once

#include <sstream>
#include <string>
#include <string_view>

// Caches that check themselves. In a library built with QB_CHECKED_CACHES (see qb_check_caches in the top
// CMakeLists.txt), each cache also works its answer out by a plain scan of what it was made from, and compares: a
// difference ends the program with a message naming the cache, the place and both answers. The comparisons run while
// checkingCaches() is on, which the test programs turn on before main; the program and the benchmarks, which measure
// it, leave it off. In any other build QB_CHECK_CACHE evaluates nothing.
namespace qb::platform {

bool checkingCaches() noexcept;
void setCheckingCaches(bool on) noexcept;

// Ends the program (std::abort) after writing to stderr which cache differs from its plain scan, where, and how.
[[noreturn]] void cacheDiffers(std::string_view cache, std::string_view answers, const char* file, int line) noexcept;

namespace detail {

// "kept: <value>, scanned: <value>", or the expressions' texts where a value cannot be written out.
template <typename Kept, typename Scanned>
std::string answers(const Kept& kept, const Scanned& scanned, std::string_view keptText, std::string_view scannedText)
{
    std::ostringstream out;
    out << keptText << " against " << scannedText;
    if constexpr (requires(std::ostream & o) { o << kept << scanned; }) {
        out << " (kept: " << kept << ", scanned: " << scanned << ")";
    }
    return out.str();
}

} // namespace detail
} // namespace qb::platform

#ifdef QB_CHECKED_CACHES
// Compares a cache's answer `kept` with `scanned`, the plain scan's; both are evaluated only while checking.
#define QB_CHECK_CACHE(cache, kept, scanned)                                                                           \
    do {                                                                                                               \
        if (::qb::platform::checkingCaches()) {                                                                        \
            const auto& qbKept = (kept);                                                                               \
            const auto& qbScanned = (scanned);                                                                         \
            if (!(qbKept == qbScanned)) {                                                                              \
                ::qb::platform::cacheDiffers(                                                                          \
                    cache, ::qb::platform::detail::answers(qbKept, qbScanned, #kept, #scanned), __FILE__, __LINE__);   \
            }                                                                                                          \
        }                                                                                                              \
    } while (false)
#else
// Compiled, so that both builds keep the comparison well-formed, and never run.
#define QB_CHECK_CACHE(cache, kept, scanned)                                                                           \
    do {                                                                                                               \
        if (false) {                                                                                                   \
            static_cast<void>(cache);                                                                                  \
            static_cast<void>((kept) == (scanned));                                                                    \
        }                                                                                                              \
    } while (false)
#endif
