#pragma once

#include <memory>

#include "platform/PreferredLanguages.h"
#include "platform/SettingsStore.h"

namespace qb::platform {

// The process-wide platform services that code far from the entry point reads (the interface language above
// all). The program's entry installs the desktop's own once at start-up, before any other thread exists; test
// programs install stand-ins. Reading one that was never installed throws std::logic_error.
SettingsStore& settings();
PreferredLanguages& preferredLanguages();

void installSettings(std::shared_ptr<SettingsStore> store);
void installPreferredLanguages(std::shared_ptr<PreferredLanguages> languages);

} // namespace qb::platform
