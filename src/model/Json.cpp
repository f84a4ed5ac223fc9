/*
 * Parses JSON text into a value tree, turns such trees into script blocks, takes and manifests,
 * and converts dates to and from text. A record is decoded in two steps: its members are first
 * copied out of the tree into a fixed array, one slot per key, and the field rules then run over
 * those slots in order. A Path travels along as a chain of pointers to its parents, so a failure
 * can name its place and nothing is rendered until one occurs. Malformed text, wrong forms and bad
 * dates surface as JsonDecodeError, and the first one ends the whole call.
 */
#include "model/Json.h"

#include <array>
#include <charconv>
#include <chrono>
#include <ctime>
#include <optional>

#include "model/JsonFields.h"
#include "platform/Text.h"

namespace qb::json {

namespace detail {

using nlohmann::json;

// The root path renders as an empty text, which would leave a hole in the message, so it gets a
// name in words.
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

// A string in place of a flag in the third take reads "type mismatch at takes[2].selected:
// expected true or false, found a string".
JsonDecodeError mismatch(const Path& path, std::string_view expected, Kind found)
{
    return JsonDecodeError("type mismatch at " + where(path) + ": expected " + std::string(expected) + ", found "
        + std::string(kindName(found)));
}

[[noreturn]] void typeMismatch(const Path& path, std::string_view expected, Kind found)
{
    throw mismatch(path, expected, found);
}

// Passes every kind except missing and null, so callers still have to check the type afterwards.
void requirePresent(const Member& member, std::string_view key, const Path& path)
{
    if (member.kind == Kind::missing) {
        throw JsonDecodeError("key not found: " + path.member(key).text());
    }
    if (member.kind == Kind::null) {
        throw JsonDecodeError("value not found: " + path.member(key).text() + " is null");
    }
}

// An empty string is accepted. The text is moved out, so a member can be read only once.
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

// Slot i of the members belongs to blockKeys[i], so the two indices in a call must change
// together. The order of the calls decides which of several bad fields is reported.
ScriptBlock blockFrom(Members<8>& m, const Path& path)
{
    ScriptBlock block;
    block.id = requiredString(m[0], blockKeys[0], path);
    block.number = requiredString(m[1], blockKeys[1], path);
    block.videoRussian = optionalString(m[2], blockKeys[2], path);
    block.videoEnglish = optionalString(m[3], blockKeys[3], path);
    block.russian = requiredString(m[4], blockKeys[4], path);
    block.english = requiredString(m[5], blockKeys[5], path);
    block.voiceStatus = optionalString(m[6], blockKeys[6], path);
    block.voiceNote = optionalString(m[7], blockKeys[7], path);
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
        // parseDate knows only the text it was given, so its message is wrapped here to add the
        // place, as in "data corrupted at takes[0].createdAt: not an ISO 8601 date: ...".
        throw JsonDecodeError("data corrupted at " + path.member(takeKeys[3]).text() + ": " + error.what());
    }
    requirePresent(m[4], takeKeys[4], path);
    // Only a real JSON boolean counts: 0, 1 and "true" are refused, not converted.
    if (m[4].kind != Kind::boolean) {
        typeMismatch(path.member(takeKeys[4]), "true or false", m[4].kind);
    }
    take.selected = m[4].flag;
    return take;
}

// Counts brackets outside strings, so that a document nested deeper than any project file is refused
// before a value tree is built for it.
JsonDecodeError tooDeep()
{
    return JsonDecodeError("invalid JSON: nested deeper than " + std::to_string(maximumDepth) + " levels");
}

// With a maximum of 512, 512 open brackets pass and the 513th throws. Whether closing brackets
// match their opening ones is not checked, as the parser reports that.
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
            // The depth is unsigned, so a surplus closing bracket must not take it below zero,
            // where it would wrap to a huge value.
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

} // namespace detail

namespace {

using nlohmann::json;
using namespace detail;

// The library's three number types become one kind, since no field here reads a number. The result
// is never Kind::missing, which stands for a key that was not found.
Kind kindOf(const json& value)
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

// Hands back the same reference it was given, so the check can sit inside a call without copying
// the tree.
const json& requireObject(const json& value, const Path& path)
{
    if (!value.is_object()) {
        typeMismatch(path, "an object", kindOf(value));
    }
    return value;
}

// A record's members looked up in a value tree. Keys match byte for byte: every key is ASCII without
// "K", so no other text is canonically equivalent to one.
template <std::size_t N> Members<N> membersOf(const json& object, const std::array<std::string_view, N>& keys)
{
    Members<N> members;
    for (std::size_t i = 0; i < N; ++i) {
        const std::string_view key = keys[i];
        const json::const_iterator found = object.find(key);
        if (found == object.end()) {
            // The slot keeps its default kind, missing. Keys of the object that are not in the
            // list are not looked at, so extra members do no harm.
            continue;
        }
        members[i].kind = kindOf(*found);
        if (found->is_string()) {
            // A copy, because the tree is const: the later move out of the slot leaves the tree
            // intact.
            members[i].text = found->get_ref<const std::string&>();
        } else if (found->is_boolean()) {
            members[i].flag = found->get<bool>();
        }
    }
    return members;
}

// The object check comes first, so that a number or array in a block's place is reported as such
// and not as a missing key.
ScriptBlock decodeBlock(const json& value, const Path& path)
{
    Members<8> members = membersOf(requireObject(value, path), blockKeys);
    return blockFrom(members, path);
}

Take decodeTake(const json& value, const Path& path)
{
    Members<5> members = membersOf(requireObject(value, path), takeKeys);
    return takeFrom(members, path);
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
long long daysFromCivil(long long year, unsigned month, unsigned day)
{
    // Years are counted from 1 March, which puts the leap day last: January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // gives (-1 - 399) / 400 = -1.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // March is month 0 and February month 11; the 153 / 5 step yields the days before each month.
    // Adding -3 to an unsigned month wraps round to the right result.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the year is 1969, the era 4, the year of era 369 and the day of year 306, so
    // the day of era is 135080 and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// So 2000 is a leap year and 1900 is not.
bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table directly.
int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Reads a date's text from the start; each step takes what it matched and stays put when it does not match.
class DateReader final {
public:
    explicit DateReader(std::string_view text)
        : text_(text)
    {
    }

    // Takes exactly `count` digits, with no sign or space. Both `out` and the position change only
    // after all of them matched. The callers ask for at most four, so the int cannot overflow.
    bool digits(std::size_t count, int& out)
    {
        if (at_ + count > text_.size()) {
            return false;
        }
        int value = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const char c = text_[at_ + k];
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        out = value;
        at_ += count;
        return true;
    }

    bool literal(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // Digits as a decimal fraction in nanoseconds (those past the ninth count for nothing); false when there is none.
    bool fraction(std::chrono::nanoseconds& out)
    {
        const std::size_t start = at_;
        long long nanos = 0;
        // The first digit is worth 100,000,000 ns: "25" gives 200,000,000 + 50,000,000. After the
        // ninth digit the scale is 0, so further digits are consumed but add nothing.
        long long scale = 100'000'000;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            nanos += (text_[at_] - '0') * scale;
            scale /= 10;
            ++at_;
        }
        out = std::chrono::nanoseconds(nanos);
        return at_ != start;
    }

    bool atEnd() const { return at_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Numbers as read, in no way checked against the calendar until isValidDate.
struct DateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// YYYY-MM-DDTHH:MM:SS
bool readDateAndTime(DateReader& reader, DateFields& f)
{
    // The chain stops at the first mismatch, leaving the reader part way and some fields set, so a
    // caller must give up on false.
    return reader.digits(4, f.year) && reader.literal('-') && reader.digits(2, f.month) && reader.literal('-')
        && reader.digits(2, f.day) && reader.literal('T') && reader.digits(2, f.hour) && reader.literal(':')
        && reader.digits(2, f.minute) && reader.literal(':') && reader.digits(2, f.second);
}

// The month is checked before daysInMonth uses it as an index. Lower bounds for the time are not
// needed, since digits yields no negative numbers. A leap second, written as 60, is refused.
bool isValidDate(const DateFields& f)
{
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= daysInMonth(f.year, f.month) && f.hour <= 23
        && f.minute <= 59 && f.second <= 59;
}

// An optional fraction of a second: a point and at least one digit.
bool readFraction(DateReader& reader, std::chrono::nanoseconds& fraction)
{
    // Without a point the caller's value stays as it was, so it has to be initialised.
    return !reader.literal('.') || reader.fraction(fraction);
}

// Z, or +HH:MM / -HH:MM, as minutes east of UTC.
bool readOffset(DateReader& reader, long long& offsetMinutes)
{
    if (reader.literal('Z')) {
        offsetMinutes = 0;
        return true;
    }
    const bool plus = reader.literal('+');
    // The end of the text lands here too, so a date without a zone is refused.
    if (!plus && !reader.literal('-')) {
        return false;
    }
    int hour = 0, minute = 0;
    if (!reader.digits(2, hour) || !reader.literal(':') || !reader.digits(2, minute) || hour > 23 || minute > 59) {
        return false;
    }
    // The sign covers hours and minutes alike: -05:30 gives -(5 * 60 + 30) = -330.
    offsetMinutes = (plus ? 1 : -1) * (hour * 60LL + minute);
    return true;
}

} // namespace

nlohmann::json parse(std::string_view bytes)
{
    // Runs before the parser, so a text that is both too deep and malformed within that depth is
    // reported as too deep.
    checkDepth(bytes);
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& error) {
        invalidJson(error);
    }
}

std::string formatDate(Timestamp time)
{
    // Rounds down and not toward zero, so half a second before 1970 becomes 1969-12-31T23:59:59Z.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const std::time_t t = static_cast<std::time_t>(seconds.time_since_epoch().count());
    std::tm parts {};
    // Fills the local struct, where plain gmtime would return a buffer shared by the whole
    // process.
    gmtime_r(&t, &parts);
    char buffer[32];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(buffer, length);
}

Timestamp parseDate(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SS, an optional fraction, then Z or an offset +HH:MM / -HH:MM.
    DateReader reader(text);
    DateFields fields;
    std::chrono::nanoseconds fraction {0};
    long long offsetMinutes = 0;
    // The order follows the text, as each step goes on where the last one stopped. The final atEnd
    // refuses anything left after the zone.
    if (!readDateAndTime(reader, fields) || !isValidDate(fields) || !readFraction(reader, fraction)
        || !readOffset(reader, offsetMinutes) || !reader.atEnd()) {
        throw JsonDecodeError("not an ISO 8601 date: \"" + std::string(text) + "\"");
    }
    const long long days
        = daysFromCivil(fields.year, static_cast<unsigned>(fields.month), static_cast<unsigned>(fields.day));
    // The offset is subtracted to reach UTC: 12:00:00+02:00 is 43200 - 120 * 60 = 36000 seconds
    // into the day, or 10:00:00Z.
    const long long secondsSinceEpoch
        = days * 86400 + fields.hour * 3600LL + fields.minute * 60LL + fields.second - offsetMinutes * 60;
    // Beyond what the clock can hold the date cannot be represented, though it is a well-formed one.
    constexpr long long limit = 9'200'000'000LL;
    // A signed 64-bit count of nanoseconds reaches about 9,223,372,036 seconds either way. The
    // check has to come before the sum below, which is formed in nanoseconds, and the lower limit
    // leaves room for the fraction.
    if (secondsSinceEpoch > limit || secondsSinceEpoch < -limit) {
        throw JsonDecodeError("date outside the years 1678 to 2261: \"" + std::string(text) + "\"");
    }
    return Timestamp(
        std::chrono::duration_cast<Timestamp::duration>(std::chrono::seconds(secondsSinceEpoch) + fraction));
}

// Starts from an empty path, so messages name the bare key, such as "id".
ScriptBlock decodeBlock(const nlohmann::json& value)
{
    return decodeBlock(value, Path {});
}

// An empty array gives an empty script. One bad block fails the whole list, with its index in the
// message, as in "[3].english".
std::vector<ScriptBlock> decodeScript(const nlohmann::json& value)
{
    const Path root;
    if (!value.is_array()) {
        typeMismatch(root, "an array of blocks", kindOf(value));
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
    const auto found = object.find("takes");
    // Built by hand so that a missing or null list gets the same messages as a record's field.
    // Other members of the manifest are ignored.
    Member takesMember;
    if (found != object.end()) {
        takesMember.kind = kindOf(*found);
    }
    requirePresent(takesMember, "takes", root);
    // Needs a name of its own: each element's path keeps a pointer to it while that take is
    // decoded.
    const Path takesPath = root.member("takes");
    if (takesMember.kind != Kind::array) {
        typeMismatch(takesPath, "an array of takes", takesMember.kind);
    }
    // The iterator can be dereferenced here because a missing key has already thrown in
    // requirePresent.
    const json& takes = *found;
    Manifest manifest;
    manifest.takes.reserve(takes.size());
    for (std::size_t i = 0; i < takes.size(); ++i) {
        manifest.takes.push_back(decodeTake(takes[i], takesPath.element(i)));
    }
    return manifest;
}

} // namespace qb::json
