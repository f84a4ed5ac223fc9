#pragma once

#include "platform/PreferredLanguages.h"

namespace qb::platform {

// The desktop's preferred interface languages (LANGUAGE, LC_MESSAGES, LANG), as Qt reads them.
class QtPreferredLanguages final : public PreferredLanguages {
public:
    std::vector<std::string> languages() const override;
};

} // namespace qb::platform
