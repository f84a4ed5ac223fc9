#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Uuid.h"

// The names of a project folder's items, and the rules that tell its files by name.
namespace qb::projectFolder {

inline constexpr std::string_view scriptFile = "scenario.json";
inline constexpr std::string_view manifestFile = "manifest.json";
inline constexpr std::string_view journalFile = "pending-take.json";
inline constexpr std::string_view recordingsFolder = "Recordings";
inline constexpr std::string_view lockFile = ".quillmoor.lock";

// The take's audio file in "Recordings": its id's text and ".wav".
std::string takeFileName(const Uuid& id);

// Whether the name's last four user-perceived characters are ".wav" in any letter case: the ending every take's
// file name must have.
bool endsWithWav(std::string_view name);

// The files in the folder an interrupted write can leave a temporary file of: the three JSON files. In
// "Recordings" they are the files whose names end with ".wav" (a temporary file's own name ends in a random suffix).
bool isJsonFile(std::string_view name);

} // namespace qb::projectFolder
