#pragma once

#include <cstdint>

namespace qb::platform {

// The one format of take files: WAVE, linear PCM, 48 kHz, mono, 24-bit little-endian integers (3 bytes a frame).
struct TakeFormat final {
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 1;
    static constexpr int bytesPerFrame = 3;
    static constexpr std::int32_t sampleMin = -(1 << 23);
    static constexpr std::int32_t sampleMax = (1 << 23) - 1;
    static constexpr float silencePower = -160.0f; // dBFS reported for digital silence
};

} // namespace qb::platform
