#pragma once

#include <memory>

#include "platform/PreferredLanguages.h"
#include "platform/SettingsStore.h"

namespace qb::platform {

// The process-wide platform services that code far from the entry point reads (the interface
// language above all). The program installs the real ones once at start-up, before any other thread
// exists; until then, and in tests that install nothing, an empty in-memory store and an empty language
// list answer.
SettingsStore& settings();
PreferredLanguages& preferredLanguages();

void installSettings(std::shared_ptr<SettingsStore> store);
void installPreferredLanguages(std::shared_ptr<PreferredLanguages> languages);

} // namespace qb::platform
