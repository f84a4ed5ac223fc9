// The rules and messages of reading a record from its members, whichever reader collected them.
#include <optional>

#include "model/JsonDate.h"
#include "model/JsonFields.h"
#include "platform/Text.h"

namespace qb::json::detail {
namespace {

std::string where(const Path& path)
{
    const std::string text = path.text();
    return text.empty() ? std::string("the top level") : text;
}

std::string_view kindName(Kind kind)
{
    switch (kind) {
    case Kind::null:
        return "null";
    case Kind::object:
        return "an object";
    case Kind::array:
        return "an array";
    case Kind::string:
        return "a string";
    case Kind::boolean:
        return "a boolean";
    case Kind::number:
        return "a number";
    default:
        return "an unsupported value";
    }
}

std::string requiredString(Member& member, std::string_view key, const Path& path)
{
    requirePresent(member, key, path);
    if (member.kind != Kind::string) {
        typeMismatch(path.member(key), "a string", member.kind);
    }
    return std::move(member.text);
}

// Missing and null both read as absent.
std::optional<std::string> optionalString(Member& member, std::string_view key, const Path& path)
{
    if (member.kind == Kind::missing || member.kind == Kind::null) {
        return std::nullopt;
    }
    if (member.kind != Kind::string) {
        typeMismatch(path.member(key), "a string", member.kind);
    }
    return std::move(member.text);
}

} // namespace

JsonDecodeError mismatch(const Path& path, std::string_view expected, Kind found)
{
    return JsonDecodeError("type mismatch at " + where(path) + ": expected " + std::string(expected) + ", found "
        + std::string(kindName(found)));
}

[[noreturn]] void typeMismatch(const Path& path, std::string_view expected, Kind found)
{
    throw mismatch(path, expected, found);
}

void requirePresent(const Member& member, std::string_view key, const Path& path)
{
    if (member.kind == Kind::missing) {
        throw JsonDecodeError("key not found: " + path.member(key).text());
    }
    if (member.kind == Kind::null) {
        throw JsonDecodeError("value not found: " + path.member(key).text() + " is null");
    }
}

ScriptBlock blockFrom(Members<blockFields.size()>& m, const Path& path)
{
    ScriptBlock block;
    for (std::size_t i = 0; i < blockFields.size(); ++i) {
        const BlockField& field = blockFields[i];
        if (field.text) {
            block.*field.text = requiredString(m[i], field.key, path);
        } else {
            block.*field.optionalText = optionalString(m[i], field.key, path);
        }
    }
    return block;
}

Take takeFrom(Members<5>& m, const Path& path)
{
    Take take;
    const auto uuid = Uuid::parse(requiredString(m[0], takeKeys[0], path));
    if (!uuid) {
        throw JsonDecodeError("data corrupted at " + path.member(takeKeys[0]).text() + ": not a UUID text");
    }
    take.id = *uuid;
    take.blockID = requiredString(m[1], takeKeys[1], path);
    take.fileName = requiredString(m[2], takeKeys[2], path);
    const std::string createdAt = requiredString(m[3], takeKeys[3], path);
    try {
        take.createdAt = parseDate(createdAt);
    } catch (const JsonDecodeError& error) {
        throw JsonDecodeError("data corrupted at " + path.member(takeKeys[3]).text() + ": " + error.what());
    }
    requirePresent(m[4], takeKeys[4], path);
    if (m[4].kind != Kind::boolean) {
        typeMismatch(path.member(takeKeys[4]), "true or false", m[4].kind);
    }
    take.selected = m[4].flag;
    return take;
}

JsonDecodeError tooDeep()
{
    return JsonDecodeError("invalid JSON: nested deeper than " + std::to_string(maximumDepth) + " levels");
}

// Counts brackets outside strings, so that a text nested deeper than any project file is refused as such
// whatever else is wrong with it.
void checkDepth(std::string_view bytes)
{
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '\0') {
            // The parser ends the text at a NUL byte outside a string: what follows is never read.
            return;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumDepth) {
                throw tooDeep();
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

[[noreturn]] void invalidJson(const nlohmann::json::exception& error)
{
    std::string_view what = error.what();
    // Drop the library's "[json.exception.parse_error.101] " tag; the rest names the place and fault.
    if (what.starts_with('[')) {
        if (const auto close = what.find("] "); close != std::string_view::npos) {
            what.remove_prefix(close + 2);
        }
    }
    // The library quotes the bytes it last read, which may be the ill-formed ones.
    throw JsonDecodeError("invalid JSON: " + text::withValidUtf8(what));
}

} // namespace qb::json::detail
