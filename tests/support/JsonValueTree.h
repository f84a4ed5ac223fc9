#pragma once

// The JSON forms read and written through the library's value tree: the reference the program's own readers
// and writer are held to in the differential tests and the fuzz targets. It shares the rules and messages of a
// record's fields with them (model/JsonFields.h) and does the rest the plain way.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Json.h"
#include "model/JsonDate.h"
#include "model/JsonFields.h"

namespace qb::json::tree {

namespace detail {

using namespace json::detail;
using nlohmann::json;

inline Kind kindOf(const json& value)
{
    switch (value.type()) {
    case json::value_t::null:
        return Kind::null;
    case json::value_t::object:
        return Kind::object;
    case json::value_t::array:
        return Kind::array;
    case json::value_t::string:
        return Kind::string;
    case json::value_t::boolean:
        return Kind::boolean;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return Kind::number;
    default:
        return Kind::other;
    }
}

inline const json& requireObject(const json& value, const Path& path)
{
    if (!value.is_object()) {
        typeMismatch(path, "an object", kindOf(value));
    }
    return value;
}

// A record's members looked up in a value tree, byte for byte: every key is ASCII.
template <std::size_t N> Members<N> membersOf(const json& object, const std::array<std::string_view, N>& keys)
{
    Members<N> members;
    for (std::size_t i = 0; i < N; ++i) {
        const json::const_iterator found = object.find(keys[i]);
        if (found == object.end()) {
            continue;
        }
        members[i].kind = kindOf(*found);
        if (found->is_string()) {
            members[i].text = found->get_ref<const std::string&>();
        } else if (found->is_boolean()) {
            members[i].flag = found->get<bool>();
        }
    }
    return members;
}

inline ScriptBlock decodeBlock(const json& value, const Path& path)
{
    auto members = membersOf(requireObject(value, path), blockKeys);
    return blockFrom(members, path);
}

inline Take decodeTake(const json& value, const Path& path)
{
    auto members = membersOf(requireObject(value, path), takeKeys);
    return takeFrom(members, path);
}

} // namespace detail

// Parses bytes into a value; invalid JSON, invalid UTF-8 and excessive nesting throw JsonDecodeError.
inline nlohmann::json parse(std::string_view bytes)
{
    json::detail::checkDepth(bytes);
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& error) {
        json::detail::invalidJson(error);
    }
}

inline ScriptBlock decodeBlock(const nlohmann::json& value)
{
    return detail::decodeBlock(value, detail::Path {});
}

// An array of block objects.
inline std::vector<ScriptBlock> decodeScript(const nlohmann::json& value)
{
    const detail::Path root;
    if (!value.is_array()) {
        detail::typeMismatch(root, "an array of blocks", detail::kindOf(value));
    }
    std::vector<ScriptBlock> blocks;
    for (std::size_t i = 0; i < value.size(); ++i) {
        blocks.push_back(detail::decodeBlock(value[i], root.element(i)));
    }
    return blocks;
}

inline Take decodeTake(const nlohmann::json& value)
{
    return detail::decodeTake(value, detail::Path {});
}

inline Manifest decodeManifest(const nlohmann::json& value)
{
    const detail::Path root;
    const nlohmann::json& object = detail::requireObject(value, root);
    const auto found = object.find("takes");
    detail::Member takesMember;
    if (found != object.end()) {
        takesMember.kind = detail::kindOf(*found);
    }
    detail::requirePresent(takesMember, "takes", root);
    const detail::Path takesPath = root.member("takes");
    if (takesMember.kind != detail::Kind::array) {
        detail::typeMismatch(takesPath, "an array of takes", takesMember.kind);
    }
    Manifest manifest;
    for (std::size_t i = 0; i < found->size(); ++i) {
        manifest.takes.push_back(detail::decodeTake((*found)[i], takesPath.element(i)));
    }
    return manifest;
}

inline nlohmann::json encode(const ScriptBlock& block)
{
    nlohmann::json object = nlohmann::json::object();
    object["id"] = block.id;
    object["number"] = block.number;
    if (block.videoRussian) {
        object["videoRussian"] = *block.videoRussian;
    }
    if (block.videoEnglish) {
        object["videoEnglish"] = *block.videoEnglish;
    }
    object["russian"] = block.russian;
    object["english"] = block.english;
    if (block.voiceStatus) {
        object["voiceStatus"] = *block.voiceStatus;
    }
    if (block.voiceNote) {
        object["voiceNote"] = *block.voiceNote;
    }
    return object;
}

inline nlohmann::json encode(const std::vector<ScriptBlock>& blocks)
{
    nlohmann::json array = nlohmann::json::array();
    for (const ScriptBlock& block : blocks) {
        array.push_back(encode(block));
    }
    return array;
}

inline nlohmann::json encode(const Take& take)
{
    nlohmann::json object = nlohmann::json::object();
    object["id"] = take.id.text();
    object["blockID"] = take.blockID;
    object["fileName"] = take.fileName;
    object["createdAt"] = formatDate(take.createdAt);
    object["selected"] = take.selected;
    return object;
}

inline nlohmann::json encode(const Manifest& manifest)
{
    nlohmann::json takes = nlohmann::json::array();
    for (const Take& take : manifest.takes) {
        takes.push_back(encode(take));
    }
    nlohmann::json object = nlohmann::json::object();
    object["takes"] = std::move(takes);
    return object;
}

// Members sorted by key, one per line, "/" escaped as "\/", non-ASCII as UTF-8; ill-formed UTF-8 throws the
// library's type error.
inline std::string write(const nlohmann::json& value)
{
    const std::string dumped = value.dump(2);
    std::string out;
    out.reserve(dumped.size() + dumped.size() / 64);
    // A "/" byte can only stand inside a string here, and never inside a multi-byte UTF-8 sequence.
    for (const char c : dumped) {
        if (c == '/') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

} // namespace qb::json::tree
