#pragma once

// What the readers of the JSON forms share: the scanner and the one that reads the parser's events both
// collect a record's members and leave the rules and messages to these.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Json.h"

namespace qb::json::detail {

// Where in the document a value sits, rendered only when something fails there.
struct Path {
    const Path* parent = nullptr;
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;

    Path member(std::string_view name) const { return Path {this, name, 0, false}; }
    Path element(std::size_t at) const { return Path {this, {}, at, true}; }

    std::string text() const
    {
        std::string out = parent ? parent->text() : std::string();
        if (isIndex) {
            out += '[' + std::to_string(index) + ']';
        } else if (!key.empty()) {
            if (!out.empty()) {
                out += '.';
            }
            out += key;
        }
        return out;
    }
};

// What a member's value is, as far as decoding a record asks.
enum class Kind : unsigned char { missing, null, string, boolean, number, object, array, other };

// One member of a record's object, looked up by its key: missing, or its value's kind with the text of a
// string and the truth of a boolean. Every reader fills these, so the rules and messages below are the same
// for all of them.
struct Member {
    Kind kind = Kind::missing;
    bool flag = false;
    std::string text;
};

constexpr std::array<std::string_view, blockFields.size()> blockKeys = [] {
    std::array<std::string_view, blockFields.size()> keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = blockFields[i].key;
    }
    return keys;
}();
constexpr std::array<std::string_view, 5> takeKeys = {"id", "blockID", "fileName", "createdAt", "selected"};

template <std::size_t N> using Members = std::array<Member, N>;

// The member of `members` that `key` names; none for a key the record does not read.
template <std::size_t N>
Member* memberNamed(Members<N>& members, const std::array<std::string_view, N>& keys, std::string_view key)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (key == keys[i]) {
            return &members[i];
        }
    }
    return nullptr;
}

JsonDecodeError mismatch(const Path& path, std::string_view expected, Kind found);
[[noreturn]] void typeMismatch(const Path& path, std::string_view expected, Kind found);
// Fails for a missing member ("key not found") and a null one ("value not found").
void requirePresent(const Member& member, std::string_view key, const Path& path);

// The records from their members, fields checked in field order: the first bad one in that order is
// the one reported.
ScriptBlock blockFrom(Members<blockFields.size()>& members, const Path& path);
Take takeFrom(Members<5>& members, const Path& path);

// Refuses a text nested deeper than any project file: counts brackets outside strings, so also in a text that
// is not JSON.
inline constexpr std::size_t maximumDepth = 512;
void checkDepth(std::string_view bytes);
JsonDecodeError tooDeep();
// The library's parse error as the program reports it.
[[noreturn]] void invalidJson(const nlohmann::json::exception& error);

// Well-formed text of the expected form read straight into records; none for anything else (malformed
// text, a decoding error, or JSON beyond the scanner's subset), which the parser's events then decide.
std::optional<std::vector<ScriptBlock>> scanScript(std::string_view bytes);
std::optional<std::vector<Take>> scanManifest(std::string_view bytes);
std::optional<Take> scanTake(std::string_view bytes);

} // namespace qb::json::detail
