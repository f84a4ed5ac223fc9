#pragma once

#include <string>
#include <vector>

namespace qb::platform {

// The user's ordered list of preferred language tags ("ru-RU", "en-US", "es-419"), read afresh on every
// call. Implementations are safe to use from any thread.
class PreferredLanguages {
public:
    virtual ~PreferredLanguages() = default;
    virtual std::vector<std::string> languages() const = 0;
};

} // namespace qb::platform
