#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Models.h"

namespace qb {

// A JSON text or value that is not of the expected form. Its message names the problem and, where
// there is one, the member (for instance: "key not found: english").
class JsonDecodeError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

// Parses bytes into a JSON value; invalid JSON, invalid UTF-8 and excessive nesting throw JsonDecodeError.
nlohmann::json parse(std::string_view bytes);

// Writes a value the way every project file is written: members sorted by key, one per line,
// "/" escaped as "\/", non-ASCII as UTF-8.
std::string write(const nlohmann::json& value);

// The same text as write(encode(...)) of the records, written without a value tree in between.
std::string writeScript(const std::vector<ScriptBlock>& blocks);
std::string writeManifest(const std::vector<Take>& takes); // the manifest object holding `takes`
std::string writeTake(const Take& take);

// Dates as "YYYY-MM-DDTHH:MM:SSZ" in UTC; the fraction of a second is dropped.
std::string formatDate(Timestamp time);
Timestamp parseDate(std::string_view text); // throws JsonDecodeError

ScriptBlock decodeBlock(const nlohmann::json& value);
std::vector<ScriptBlock> decodeScript(const nlohmann::json& value); // an array of block objects
Take decodeTake(const nlohmann::json& value);
Manifest decodeManifest(const nlohmann::json& value);

// Parse and decode in one pass over the text, with no value tree in between: the same records, and the
// same errors, as decoding parse(bytes).
std::vector<ScriptBlock> readScript(std::string_view bytes);
Manifest readManifest(std::string_view bytes);
Take readTake(std::string_view bytes);

nlohmann::json encode(const ScriptBlock& block);
nlohmann::json encode(const std::vector<ScriptBlock>& blocks);
nlohmann::json encode(const Take& take);
nlohmann::json encode(const Manifest& manifest);

} // namespace json
} // namespace qb
