/*
 * Keeps the process-wide services in one shared holder, which the install functions fill and the
 * getters read, throwing while a slot is empty. Nothing here locks, so installing must not overlap
 * with reading.
 */
#include "platform/Services.h"

#include <stdexcept>

namespace qb::platform {
namespace {

struct Installed {
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<PreferredLanguages> languages;
};

Installed& installed()
{
    // Built on first use, so it exists even for a call made during static initialisation.
    static Installed services;
    return services;
}

} // namespace

SettingsStore& settings()
{
    if (!installed().settings) {
        throw std::logic_error("no settings store installed");
    }
    return *installed().settings;
}

PreferredLanguages& preferredLanguages()
{
    if (!installed().languages) {
        throw std::logic_error("no preferred-language list installed");
    }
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
