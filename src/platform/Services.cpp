#include "platform/Services.h"

namespace qb::platform {
namespace {

struct Installed {
    std::shared_ptr<SettingsStore> settings = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<PreferredLanguages> languages = std::make_shared<FixedPreferredLanguages>();
};

Installed& installed()
{
    static Installed services;
    return services;
}

} // namespace

SettingsStore& settings()
{
    return *installed().settings;
}

PreferredLanguages& preferredLanguages()
{
    return *installed().languages;
}

void installSettings(std::shared_ptr<SettingsStore> store)
{
    installed().settings = std::move(store);
}

void installPreferredLanguages(std::shared_ptr<PreferredLanguages> languages)
{
    installed().languages = std::move(languages);
}

} // namespace qb::platform
