#include <memory>
#include <mutex>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/FileSystemInternal.h"

// The seams through which a test makes a file step fail or an item look like another. Unset in the program.
namespace qb::platform {
namespace {

namespace fs = std::filesystem;

struct FaultHookSlot {
    std::mutex mutex;
    std::shared_ptr<const testing::FaultHook> hook;
};

FaultHookSlot& faultHookSlot()
{
    static FaultHookSlot slot;
    return slot;
}

struct IdentityHookSlot {
    std::mutex mutex;
    std::shared_ptr<const testing::IdentityHook> hook;
};

IdentityHookSlot& identityHookSlot()
{
    static IdentityHookSlot slot;
    return slot;
}

} // namespace

namespace detail {

// The hook runs outside the lock: it may throw, or set another hook.
void fault(std::string_view step, const fs::path& path)
{
    std::shared_ptr<const testing::FaultHook> hook;
    {
        FaultHookSlot& slot = faultHookSlot();
        std::lock_guard lock(slot.mutex);
        hook = slot.hook;
    }
    if (hook) {
        (*hook)(step, path);
    }
}

FileIdentity seenIdentity(const fs::path& path, FileIdentity found)
{
    std::shared_ptr<const testing::IdentityHook> hook;
    {
        IdentityHookSlot& slot = identityHookSlot();
        std::lock_guard lock(slot.mutex);
        hook = slot.hook;
    }
    return hook ? (*hook)(path, found) : found;
}

} // namespace detail

namespace testing {

void setFaultHook(FaultHook hook)
{
    FaultHookSlot& slot = faultHookSlot();
    std::lock_guard lock(slot.mutex);
    slot.hook = hook ? std::make_shared<const FaultHook>(std::move(hook)) : nullptr;
}

void setIdentityHook(IdentityHook hook)
{
    IdentityHookSlot& slot = identityHookSlot();
    std::lock_guard lock(slot.mutex);
    slot.hook = hook ? std::make_shared<const IdentityHook>(std::move(hook)) : nullptr;
}

void faultPoint(std::string_view step, const fs::path& path)
{
    detail::fault(step, path);
}

} // namespace testing

} // namespace qb::platform
