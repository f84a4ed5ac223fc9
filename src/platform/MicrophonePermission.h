#pragma once

#include <functional>
#include <memory>

namespace qb::platform {

// Whether the program may record from the microphone, and asking the user for it.
class MicrophonePermission {
public:
    enum class Status { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

    virtual ~MicrophonePermission() = default;

    virtual Status status() = 0;
    // Asks the user; `answer` receives the choice later, possibly on another thread.
    virtual void request(std::function<void(bool granted)> answer) = 0;
};

// Linux desktops have no per-program microphone permission: always authorised.
std::shared_ptr<MicrophonePermission> makeSystemMicrophonePermission();

} // namespace qb::platform
