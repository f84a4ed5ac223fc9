#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace qb::platform {

struct PulseAudioOptions {
    std::string server; // empty: the client's default (PULSE_SERVER, then the user's own server)
    std::string source; // empty: the server's default input
    std::string sink; // empty: the server's default output
    std::chrono::milliseconds timeout {5000}; // for connecting and for each request to the server
};

// The sound server of the desktop through the PulseAudio client library (PipeWire serves the same API).
// Each stream has a connection and a thread of its own; capture is S24LE, 48 kHz, mono from the default input.
std::shared_ptr<AudioDevice> makePulseAudioDevice(PulseAudioOptions options = {});

} // namespace qb::platform
