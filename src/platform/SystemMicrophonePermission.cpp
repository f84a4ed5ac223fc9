/*
 * Reports microphone access as granted without asking: request calls the answer with true on the
 * caller's thread, before it returns.
 */
#include "platform/MicrophonePermission.h"

namespace qb::platform {

namespace {

class AlwaysAuthorized final : public MicrophonePermission {
public:
    Status status() override { return Status::authorized; }
    void request(std::function<void(bool granted)> answer) override { answer(true); }
};

} // namespace

std::shared_ptr<MicrophonePermission> makeSystemMicrophonePermission()
{
    return std::make_shared<AlwaysAuthorized>();
}

} // namespace qb::platform
