#pragma once

#include <string_view>

namespace qb::platform {

// The program's name as people see it: the window and its menu, the sound server's list of clients, the default
// data folder, the settings file. A literal, so data() is also a C string.
inline constexpr std::string_view programName = "Quillmoor Booth";
// The publisher the settings file is filed under.
inline constexpr std::string_view organisationName = "Quillmoor";

} // namespace qb::platform
