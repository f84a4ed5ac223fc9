#include <gtest/gtest.h>

#include "platform/CheckedCaches.h"

namespace qb::platform {
namespace {

// A cache that answers otherwise than its plain scan ends the test program at once, naming the cache, the place and
// both answers, so that the test that led to it cannot pass.
TEST(CheckedCaches, ADifferenceEndsTheProgramNamingTheCacheThePlaceAndBothAnswers)
{
#ifdef QB_CHECKED_CACHES
    EXPECT_TRUE(checkingCaches());
    QB_CHECK_CACHE("voiced count", 2, 1 + 1);
    EXPECT_DEATH(QB_CHECK_CACHE("voiced count", 2, 1 + 2),
        "CheckedCachesTest.cpp:[0-9]+: the voiced count differs from a plain scan: 2 against 1 \\+ 2 "
        "\\(kept: 2, scanned: 3\\)");
#else
    GTEST_SKIP() << "built without QB_CHECKED_CACHES";
#endif
}

} // namespace
} // namespace qb::platform
