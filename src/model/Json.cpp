#include "model/Json.h"

#include "platform/Text.h"

#include <charconv>
#include <ctime>

namespace qb::json {
namespace {

using nlohmann::json;

constexpr std::size_t maximumDepth = 512;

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

std::string where(const Path& path)
{
    const std::string text = path.text();
    return text.empty() ? std::string("the top level") : text;
}

std::string_view typeName(const json& value)
{
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "an array";
    case json::value_t::string:
        return "a string";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return "a number";
    default:
        return "an unsupported value";
    }
}

[[noreturn]] void typeMismatch(const Path& path, std::string_view expected, const json& found)
{
    throw JsonDecodeError("type mismatch at " + where(path) + ": expected " + std::string(expected) + ", found "
        + std::string(typeName(found)));
}

const json& requireObject(const json& value, const Path& path)
{
    if (!value.is_object()) {
        typeMismatch(path, "an object", value);
    }
    return value;
}

// The member's value, or null when the key is missing or null. Keys match byte for byte: every key is
// ASCII without "K", so no other text is canonically equivalent to one.
const json* member(const json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const json& required(const json& object, std::string_view key, const Path& path)
{
    const auto found = object.find(key);
    if (found == object.end()) {
        throw JsonDecodeError("key not found: " + path.member(key).text());
    }
    if (found->is_null()) {
        throw JsonDecodeError("value not found: " + path.member(key).text() + " is null");
    }
    return *found;
}

std::string requiredString(const json& object, std::string_view key, const Path& path)
{
    const json& value = required(object, key, path);
    if (!value.is_string()) {
        typeMismatch(path.member(key), "a string", value);
    }
    return value.get_ref<const std::string&>();
}

std::optional<std::string> optionalString(const json& object, std::string_view key, const Path& path)
{
    const json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        typeMismatch(path.member(key), "a string", *value);
    }
    return value->get_ref<const std::string&>();
}

ScriptBlock decodeBlock(const json& value, const Path& path)
{
    const json& object = requireObject(value, path);
    ScriptBlock block;
    block.id = requiredString(object, "id", path);
    block.number = requiredString(object, "number", path);
    block.videoRussian = optionalString(object, "videoRussian", path);
    block.videoEnglish = optionalString(object, "videoEnglish", path);
    block.russian = requiredString(object, "russian", path);
    block.english = requiredString(object, "english", path);
    block.voiceStatus = optionalString(object, "voiceStatus", path);
    block.voiceNote = optionalString(object, "voiceNote", path);
    return block;
}

Take decodeTake(const json& value, const Path& path)
{
    const json& object = requireObject(value, path);
    Take take;
    const std::string id = requiredString(object, "id", path);
    const auto uuid = Uuid::parse(id);
    if (!uuid) {
        throw JsonDecodeError("data corrupted at " + path.member("id").text() + ": not a UUID text");
    }
    take.id = *uuid;
    take.blockID = requiredString(object, "blockID", path);
    take.fileName = requiredString(object, "fileName", path);
    const std::string createdAt = requiredString(object, "createdAt", path);
    try {
        take.createdAt = parseDate(createdAt);
    } catch (const JsonDecodeError& error) {
        throw JsonDecodeError("data corrupted at " + path.member("createdAt").text() + ": " + error.what());
    }
    const json& selected = required(object, "selected", path);
    if (!selected.is_boolean()) {
        typeMismatch(path.member("selected"), "true or false", selected);
    }
    take.selected = selected.get<bool>();
    return take;
}

// Counts brackets outside strings, so that a document nested deeper than any project file is refused
// before a value tree is built for it.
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
        } else if (c == '[' || c == '{') {
            if (++depth > maximumDepth) {
                throw JsonDecodeError("invalid JSON: nested deeper than " + std::to_string(maximumDepth) + " levels");
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
long long daysFromCivil(long long year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

} // namespace

nlohmann::json parse(std::string_view bytes)
{
    checkDepth(bytes);
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& error) {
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
}

std::string write(const nlohmann::json& value)
{
    // Ill-formed UTF-8 in a text makes dump() throw: nothing is written rather than something altered.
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

std::string formatDate(Timestamp time)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const std::time_t t = static_cast<std::time_t>(seconds.time_since_epoch().count());
    std::tm parts {};
    gmtime_r(&t, &parts);
    char buffer[32];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(buffer, length);
}

Timestamp parseDate(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SS, an optional fraction, then Z or an offset +HH:MM / -HH:MM.
    const auto fail
        = [&]() -> Timestamp { throw JsonDecodeError("not an ISO 8601 date: \"" + std::string(text) + "\""); };
    std::size_t at = 0;
    const auto digits = [&](std::size_t count, int& out) {
        if (at + count > text.size()) {
            return false;
        }
        out = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const char c = text[at + k];
            if (c < '0' || c > '9') {
                return false;
            }
            out = out * 10 + (c - '0');
        }
        at += count;
        return true;
    };
    const auto literal = [&](char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(4, year) || !literal('-') || !digits(2, month) || !literal('-') || !digits(2, day) || !literal('T')
        || !digits(2, hour) || !literal(':') || !digits(2, minute) || !literal(':') || !digits(2, second)) {
        return fail();
    }
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59) {
        return fail();
    }
    std::chrono::nanoseconds fraction {0};
    if (literal('.')) {
        const std::size_t start = at;
        long long nanos = 0;
        long long scale = 100'000'000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            nanos += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start) {
            return fail();
        }
        fraction = std::chrono::nanoseconds(nanos);
    }
    long long offsetMinutes = 0;
    if (!literal('Z')) {
        const bool plus = literal('+');
        if (!plus && !literal('-')) {
            return fail();
        }
        int offsetHour = 0, offsetMinute = 0;
        if (!digits(2, offsetHour) || !literal(':') || !digits(2, offsetMinute) || offsetHour > 23
            || offsetMinute > 59) {
            return fail();
        }
        offsetMinutes = (plus ? 1 : -1) * (offsetHour * 60LL + offsetMinute);
    }
    if (at != text.size()) {
        return fail();
    }
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const long long secondsSinceEpoch = days * 86400 + hour * 3600LL + minute * 60LL + second - offsetMinutes * 60;
    // Beyond what the clock can hold the date cannot be represented, though it is a well-formed one.
    constexpr long long limit = 9'200'000'000LL;
    if (secondsSinceEpoch > limit || secondsSinceEpoch < -limit) {
        throw JsonDecodeError("date outside the years 1678 to 2261: \"" + std::string(text) + "\"");
    }
    return Timestamp(
        std::chrono::duration_cast<Timestamp::duration>(std::chrono::seconds(secondsSinceEpoch) + fraction));
}

ScriptBlock decodeBlock(const nlohmann::json& value)
{
    return decodeBlock(value, Path {});
}

std::vector<ScriptBlock> decodeScript(const nlohmann::json& value)
{
    const Path root;
    if (!value.is_array()) {
        typeMismatch(root, "an array of blocks", value);
    }
    std::vector<ScriptBlock> blocks;
    blocks.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        blocks.push_back(decodeBlock(value[i], root.element(i)));
    }
    return blocks;
}

Take decodeTake(const nlohmann::json& value)
{
    return decodeTake(value, Path {});
}

Manifest decodeManifest(const nlohmann::json& value)
{
    const Path root;
    const json& object = requireObject(value, root);
    const json& takes = required(object, "takes", root);
    const Path takesPath = root.member("takes");
    if (!takes.is_array()) {
        typeMismatch(takesPath, "an array of takes", takes);
    }
    Manifest manifest;
    manifest.takes.reserve(takes.size());
    for (std::size_t i = 0; i < takes.size(); ++i) {
        manifest.takes.push_back(decodeTake(takes[i], takesPath.element(i)));
    }
    return manifest;
}

nlohmann::json encode(const ScriptBlock& block)
{
    json object = json::object();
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

nlohmann::json encode(const std::vector<ScriptBlock>& blocks)
{
    json array = json::array();
    for (const ScriptBlock& block : blocks) {
        array.push_back(encode(block));
    }
    return array;
}

nlohmann::json encode(const Take& take)
{
    json object = json::object();
    object["id"] = take.id.text();
    object["blockID"] = take.blockID;
    object["fileName"] = take.fileName;
    object["createdAt"] = formatDate(take.createdAt);
    object["selected"] = take.selected;
    return object;
}

nlohmann::json encode(const Manifest& manifest)
{
    json takes = json::array();
    for (const Take& take : manifest.takes) {
        takes.push_back(encode(take));
    }
    json object = json::object();
    object["takes"] = std::move(takes);
    return object;
}

} // namespace qb::json
