/*
 * Checks that date texts with zone offsets become UTC instants, that these are written back in
 * whole UTC seconds, and that texts outside the accepted form or range are refused.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "model/JsonDate.h"

namespace qb {
namespace {

TEST(JsonDate, DatesReadZoneOffsetsAndFractions)
{
    const Timestamp base = json::parseDate("2025-03-14T09:26:53Z");
    EXPECT_EQ(base.time_since_epoch(), std::chrono::seconds(1741944413));
    // The offset is subtracted: 11:26:53 minus 2:00 is 09:26:53, and 06:56:53 plus 2:30 is the
    // same instant.
    EXPECT_EQ(json::parseDate("2025-03-14T11:26:53+02:00"), base);
    EXPECT_EQ(json::parseDate("2025-03-14T06:56:53-02:30"), base);
    EXPECT_EQ(json::parseDate("2025-03-14T09:26:53.25Z"), base + std::chrono::milliseconds(250));
    EXPECT_EQ(json::parseDate("2024-02-29T00:00:00Z").time_since_epoch(), std::chrono::seconds(1709164800));
    // Half a second before the epoch must round down to -1 s; cutting toward zero would print
    // 1970-01-01T00:00:00Z.
    EXPECT_EQ(json::formatDate(json::parseDate("1969-12-31T23:59:59.5Z")), "1969-12-31T23:59:59Z");
    EXPECT_EQ(json::formatDate(Timestamp {}), "1970-01-01T00:00:00Z");
    // An offset that crosses midnight, the month and a leap day.
    EXPECT_EQ(json::formatDate(json::parseDate("2024-03-01T00:30:00+01:00")), "2024-02-29T23:30:00Z");
    EXPECT_EQ(json::formatDate(json::parseDate("2000-02-29T12:00:00-12:00")), "2000-03-01T00:00:00Z");
    EXPECT_EQ(
        json::formatDate(json::parseDate("1700-03-01T00:00:00Z") - std::chrono::seconds(1)), "1700-02-28T23:59:59Z");
    EXPECT_EQ(json::formatDate(json::parseDate("2261-01-01T00:00:00Z")), "2261-01-01T00:00:00Z");

    // Some of these are well formed but name a day that does not exist, such as 29 February 1900;
    // the 1600 and 9999 rows are real dates that lie outside the accepted years.
    for (const char* bad : {"", "2025-03-14", "2025-03-14 09:26:53Z", "2025-03-14T09:26:53", "2025-02-29T00:00:00Z",
             "2025-13-01T00:00:00Z", "2025-03-14T24:00:00Z", "2025-03-14T09:60:00Z", "2025-03-14T09:26:53.Z",
             "2025-03-14T09:26:53ZZ", "+2025-03-14T09:26:53Z", "2025-3-14T09:26:53Z", "9999-12-31T23:59:59Z",
             "2025-03-14T09:26:53+0200", "1900-02-29T00:00:00Z", "2025-04-31T00:00:00Z", "2025-00-10T00:00:00Z",
             "2025-01-00T00:00:00Z", "2025-03-14T09:26:53+24:00", "1600-01-01T00:00:00Z"}) {
        EXPECT_THROW(json::parseDate(bad), JsonDecodeError) << bad;
    }
}

} // namespace
} // namespace qb
