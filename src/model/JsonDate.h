#pragma once

#include <string>
#include <string_view>

#include "model/Json.h"
#include "model/Models.h"

namespace qb::json {

// Dates as "YYYY-MM-DDTHH:MM:SSZ" in UTC; the fraction of a second is dropped.
std::string formatDate(Timestamp time);
// The same text written into `out`, which holds dateLength characters (the clock's range has four-digit years only).
constexpr std::size_t dateLength = 20;
void writeDate(Timestamp time, char* out);
// Also reads a fraction of a second and an offset from UTC ("+02:00"); throws JsonDecodeError.
Timestamp parseDate(std::string_view text);

} // namespace qb::json
