#pragma once

#include <cmath>

namespace qb {

// The input level the meters show for an average power in dBFS: 10^(p/28), capped at 1, then raised to at least
// the floor. The cap comes first, so a power that is not a number shows as full.
inline float levelForPower(float power)
{
    constexpr float floor = 0.03f;
    float level = std::pow(10.0f, power / 28.0f);
    level = level <= 1.0f ? level : 1.0f;
    return level >= floor ? level : floor;
}

} // namespace qb
