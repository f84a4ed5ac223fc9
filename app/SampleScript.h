#pragma once

#include <optional>
#include <string>

namespace qb::app {

// The bytes of the sample script the program carries, which a first start makes into a project; nothing when
// the resource cannot be read.
std::optional<std::string> builtInSampleScript();

} // namespace qb::app
