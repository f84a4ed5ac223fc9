#pragma once

#include <filesystem>
#include <memory>

namespace qb::platform {

// The user's Trash, where deleted takes go so they can be restored.
class Trash {
public:
    virtual ~Trash() = default;

    // Moves the item at `path` into the Trash. Throws the system's error when it cannot.
    virtual void moveToTrash(const std::filesystem::path& path) = 0;
};

// The desktop's Trash (the freedesktop.org Trash of the user, or of the item's volume).
std::shared_ptr<Trash> makeSystemTrash();

} // namespace qb::platform
