// Linked into every test, benchmark and fuzz program: before main, an empty in-memory settings store and an empty
// preferred-language list take the place the program's entry gives the desktop's own, so nothing these programs
// run reads the machine's settings or locale.
#include <memory>

#include "MemoryServices.h"
#include "platform/Services.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    qb::platform::installSettings(std::make_shared<qb::test::MemorySettingsStore>());
    qb::platform::installPreferredLanguages(std::make_shared<qb::test::FixedPreferredLanguages>());
    return true;
}();

} // namespace
