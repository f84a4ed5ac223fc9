#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace qb::test {

// Installs an empty in-memory settings store and a fixed preferred-language list for the life of the
// object, so that no test depends on the machine's settings or locale.
class ScopedTestServices final {
public:
    explicit ScopedTestServices(std::vector<std::string> languages = {"en-US"})
        : settings_(std::make_shared<platform::MemorySettingsStore>())
        , languages_(std::make_shared<platform::FixedPreferredLanguages>(std::move(languages)))
    {
        platform::installSettings(settings_);
        platform::installPreferredLanguages(languages_);
    }

    ~ScopedTestServices()
    {
        platform::installSettings(std::make_shared<platform::MemorySettingsStore>());
        platform::installPreferredLanguages(std::make_shared<platform::FixedPreferredLanguages>());
    }

    ScopedTestServices(const ScopedTestServices&) = delete;
    ScopedTestServices& operator=(const ScopedTestServices&) = delete;

    platform::MemorySettingsStore& settings() { return *settings_; }
    platform::FixedPreferredLanguages& languages() { return *languages_; }

private:
    std::shared_ptr<platform::MemorySettingsStore> settings_;
    std::shared_ptr<platform::FixedPreferredLanguages> languages_;
};

} // namespace qb::test
