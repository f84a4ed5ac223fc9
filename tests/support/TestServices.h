#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MemoryServices.h"
#include "platform/Services.h"

namespace qb::test {

// Installs an empty in-memory settings store and a fixed preferred-language list for the life of the
// object, so that no test depends on the machine's settings or locale.
class ScopedTestServices final {
public:
    explicit ScopedTestServices(std::vector<std::string> languages = {"en-US"})
        : settings_(std::make_shared<MemorySettingsStore>())
        , languages_(std::make_shared<FixedPreferredLanguages>(std::move(languages)))
    {
        platform::installSettings(settings_);
        platform::installPreferredLanguages(languages_);
    }

    ~ScopedTestServices()
    {
        platform::installSettings(std::make_shared<MemorySettingsStore>());
        platform::installPreferredLanguages(std::make_shared<FixedPreferredLanguages>());
    }

    ScopedTestServices(const ScopedTestServices&) = delete;
    ScopedTestServices& operator=(const ScopedTestServices&) = delete;

    MemorySettingsStore& settings() { return *settings_; }
    FixedPreferredLanguages& languages() { return *languages_; }

private:
    std::shared_ptr<MemorySettingsStore> settings_;
    std::shared_ptr<FixedPreferredLanguages> languages_;
};

} // namespace qb::test
