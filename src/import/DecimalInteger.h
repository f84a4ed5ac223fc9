#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qb {

// An optional "+" or "-", then one or more ASCII digits and nothing else, fitting a signed 64-bit
// integer; anything else (spaces, a lone sign, overflow) gives nothing.
std::optional<std::int64_t> parseDecimalInteger(std::string_view text);

} // namespace qb
