#include <memory>
#include <mutex>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/FileSystemInternal.h"

// The seams through which a test makes a file step fail, an item look like another or a volume keep no permissions.
// Unset in the program.
namespace qb::platform {
namespace {

namespace fs = std::filesystem;

// A hook a test sets, read by any thread. The hook is run outside the lock: it may throw, or set another hook.
template <typename Hook> class HookSlot {
public:
    std::shared_ptr<const Hook> get()
    {
        std::lock_guard lock(mutex_);
        return hook_;
    }
    void set(Hook hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const Hook> hook_;
};

// Constant-initialized, so a hook can be set or run before any dynamic initialization.
constinit HookSlot<testing::FaultHook> faultHook;
constinit HookSlot<testing::IdentityHook> identityHook;
constinit HookSlot<testing::StatusHook> statusHook;

} // namespace

namespace detail {

void fault(std::string_view step, const fs::path& path)
{
    if (const auto hook = faultHook.get()) {
        (*hook)(step, path);
    }
}

FileIdentity seenIdentity(const fs::path& path, FileIdentity found)
{
    const auto hook = identityHook.get();
    return hook ? (*hook)(path, found) : found;
}

void seenStatus(const fs::path& path, struct stat& status)
{
    if (const auto hook = statusHook.get()) {
        (*hook)(path, status);
    }
}

} // namespace detail

namespace testing {

void setFaultHook(FaultHook hook)
{
    faultHook.set(std::move(hook));
}

void setIdentityHook(IdentityHook hook)
{
    identityHook.set(std::move(hook));
}

void setStatusHook(StatusHook hook)
{
    statusHook.set(std::move(hook));
}

void faultPoint(std::string_view step, const fs::path& path)
{
    detail::fault(step, path);
}

} // namespace testing

} // namespace qb::platform
