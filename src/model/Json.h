#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/Models.h"

namespace qb {

// A JSON text or value that is not of the expected form. Its message names the problem and, where
// there is one, the member (for instance: "key not found: english").
class JsonDecodeError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

// The three project files' forms read from their text: the script (an array of blocks), the manifest and one
// take. Invalid JSON, invalid UTF-8, excessive nesting and a value not of the form throw JsonDecodeError; a
// syntax error anywhere wins over a decoding error, and a record's first bad field in field order is the one
// reported.
std::vector<ScriptBlock> readScript(std::string_view bytes);
Manifest readManifest(std::string_view bytes);
Take readTake(std::string_view bytes);

// The same forms written the way every project file is written: members sorted by key, one per line, two
// spaces of indent a level, "/" escaped as "\/", non-ASCII as UTF-8, dates in whole seconds of UTC. A text
// that is not well-formed UTF-8 throws the JSON library's type error and nothing is written.
std::string writeScript(const std::vector<ScriptBlock>& blocks);
std::string writeManifest(const std::vector<Take>& takes); // the manifest object holding `takes`
// A take list as a save changes it, written without a copy of the list: the best-take marks of the takes at
// `flipped` (ascending positions) turned over, and `appended` after the last take.
struct ManifestEdit {
    std::span<const std::size_t> flipped;
    const Take* appended = nullptr;
};
std::string writeManifest(const std::vector<Take>& takes, const ManifestEdit& edit);
std::string writeTake(const Take& take);

} // namespace json
} // namespace qb
