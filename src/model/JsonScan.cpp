// The common case of reading a project file: well-formed JSON of the expected form, scanned straight into
// the records. The scanner takes a strict subset of JSON (no numbers, no \u escapes, no byte order mark)
// and gives up on anything else, including every decoding error; the caller then reads the text again
// through the library's parser, whose events give the result and the message. So whatever
// the scanner accepts, the library accepts too, with the same records.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "model/JsonFields.h"
#include "platform/Memory.h"
#include "platform/Utf8.h"

namespace qb::json::detail {
namespace {

// Where the plain run of a string's bytes that starts at `i` ends: at the first '"', '\\' or control character, or
// at `size`. Other bytes are checked by wellFormed().
std::size_t plainEnd(const std::uint8_t* bytes, std::size_t i, std::size_t size)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    // Each test may flag a byte after a real match, never miss one: the word it flags is read byte by byte.
    const auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    for (std::uint64_t word = 0; size - i >= sizeof word; i += sizeof word) {
        std::memcpy(&word, bytes + i, sizeof word);
        if ((((word - ones * 0x20) & ~word & highs) | hasZero(word ^ (ones * '"')) | hasZero(word ^ (ones * '\\')))
            != 0) {
            break;
        }
    }
    while (i != size && bytes[i] >= 0x20 && bytes[i] != '"' && bytes[i] != '\\') {
        ++i;
    }
    return i;
}

// Whether bytes[i, end) are well-formed UTF-8.
bool wellFormed(const std::uint8_t* bytes, std::size_t i, std::size_t end)
{
    constexpr std::uint64_t highs = 0x8080808080808080;
    while (i != end) {
        if (std::uint64_t word = 0; end - i >= sizeof word) {
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & highs) == 0) {
                i += sizeof word;
                continue;
            }
        }
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        if (utf8::next(bytes, i, end) == utf8::illFormed) {
            return false;
        }
    }
    return true;
}

class Scanner final {
public:
    explicit Scanner(std::string_view bytes)
        : begin_(bytes.data())
        , at_(bytes.data())
        , end_(bytes.data() + bytes.size())
    {
    }

    std::optional<std::vector<ScriptBlock>> script()
    {
        skipBlanks();
        std::optional<std::vector<ScriptBlock>> blocks = list<ScriptBlock>(blockKeys, 2, blockFrom);
        return blocks && finished() ? std::move(blocks) : std::nullopt;
    }

    std::optional<std::vector<Take>> manifest()
    {
        std::optional<std::vector<Take>> takes;
        skipBlanks();
        const bool read = object(key_, [&] {
            if (key_ == "takes") {
                // Neither a repeated "takes" nor a list of anything but good takes.
                return !takes && (takes = list<Take>(takeKeys, 3, takeFrom)).has_value();
            }
            return skipValue(2);
        });
        return read && takes && finished() ? std::move(takes) : std::nullopt;
    }

    std::optional<Take> oneTake()
    {
        skipBlanks();
        Members<5> members;
        if (!record(members, takeKeys, 1)) {
            return std::nullopt;
        }
        try {
            Take result = takeFrom(members, Path {});
            return finished() ? std::optional(std::move(result)) : std::nullopt;
        } catch (const JsonDecodeError&) {
            return std::nullopt;
        }
    }

private:
    // Once a few records are read, the rest of the text is taken to hold records of about their length: room for
    // them all is made at once instead of every record being moved at each doubling. A wrong guess costs only
    // that: shorter records grow the list as usual, longer ones leave room unused.
    template <typename Record> void reserveAtPace(std::vector<Record>& records) const
    {
        constexpr std::size_t sample = 64;
        if (records.size() != sample) {
            return;
        }
        const auto bytesPerRecord = static_cast<std::size_t>(at_ - begin_) / sample + 1;
        const auto left = static_cast<std::size_t>(end_ - at_) / bytesPerRecord;
        records.reserve(sample + left + left / 16);
        platform::prefault(records.data() + sample, (records.capacity() - sample) * sizeof(Record));
    }

    // An array whose records stand at `depth`, each made by `from` of its members named by `keys`.
    template <typename Record, std::size_t N>
    std::optional<std::vector<Record>> list(
        const std::array<std::string_view, N>& keys, std::size_t depth, Record (*from)(Members<N>&, const Path&))
    {
        std::vector<Record> records;
        if (!take('[')) {
            return std::nullopt;
        }
        skipBlanks();
        if (take(']')) {
            return records;
        }
        do {
            skipBlanks();
            Members<N> members;
            if (!record(members, keys, depth)) {
                return std::nullopt;
            }
            try {
                records.push_back(from(members, Path {}));
                reserveAtPace(records);
            } catch (const JsonDecodeError&) {
                return std::nullopt;
            }
            skipBlanks();
        } while (take(','));
        return take(']') ? std::optional(std::move(records)) : std::nullopt;
    }

    // An object at `depth` (the top level's value is at 1) whose members named by `keys` go to
    // `members`; a repeated key keeps its last value.
    template <std::size_t N>
    bool record(Members<N>& members, const std::array<std::string_view, N>& keys, std::size_t depth)
    {
        return object(key_, [&] {
            Member* slot = memberNamed(members, keys, key_);
            return slot == nullptr ? skipValue(depth + 1) : memberValue(*slot, depth + 1);
        });
    }

    // An object from its "{" to its "}": each member's key is read into `key`, and `value` then reads the
    // member's value, from just after the colon and its blanks. False as soon as anything is not as it should be.
    template <typename Value> bool object(std::string& key, const Value& value)
    {
        if (!take('{')) {
            return false;
        }
        skipBlanks();
        if (take('}')) {
            return true;
        }
        do {
            skipBlanks();
            if (!string(key)) {
                return false;
            }
            skipBlanks();
            if (!take(':')) {
                return false;
            }
            skipBlanks();
            if (!value()) {
                return false;
            }
            skipBlanks();
        } while (take(','));
        return take('}');
    }

    bool memberValue(Member& member, std::size_t depth)
    {
        if (at_ == end_) {
            return false;
        }
        switch (*at_) {
        case '"':
            member.kind = Kind::string;
            return string(member.text);
        case 't':
            member.kind = Kind::boolean;
            member.flag = true;
            return word("true");
        case 'f':
            member.kind = Kind::boolean;
            member.flag = false;
            return word("false");
        case 'n':
            member.kind = Kind::null;
            return word("null");
        case '{':
            member.kind = Kind::object;
            return skipValue(depth);
        case '[':
            member.kind = Kind::array;
            return skipValue(depth);
        default:
            return false; // a number, or not JSON
        }
    }

    // A value at `depth` whose content is not kept.
    bool skipValue(std::size_t depth)
    {
        if (at_ == end_ || depth > maximumDepth) {
            return false;
        }
        switch (*at_) {
        case '"':
            return string(scratch_);
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        case '{':
            return object(scratch_, [&] { return skipValue(depth + 1); });
        case '[': {
            ++at_;
            skipBlanks();
            if (take(']')) {
                return true;
            }
            do {
                skipBlanks();
                if (!skipValue(depth + 1)) {
                    return false;
                }
                skipBlanks();
            } while (take(','));
            return take(']');
        }
        default:
            return false;
        }
    }

    // A string of printable characters, well-formed UTF-8 and the short escapes.
    bool string(std::string& out)
    {
        out.clear();
        if (!take('"')) {
            return false;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(begin_);
        const auto size = static_cast<std::size_t>(end_ - begin_);
        for (;;) {
            // Plain characters and well-formed UTF-8 sequences are copied as one run: found first, then checked.
            const char* run = at_;
            const auto start = static_cast<std::size_t>(at_ - begin_);
            const std::size_t i = plainEnd(bytes, start, size);
            if (!wellFormed(bytes, start, i)) {
                return false;
            }
            at_ = begin_ + i;
            out.append(run, at_);
            if (at_ == end_) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20 || !shortEscape(out)) {
                return false;
            }
        }
    }

    // A backslash and one character; \u and anything else are left to the library.
    bool shortEscape(std::string& out)
    {
        if (end_ - at_ < 2) {
            return false;
        }
        switch (at_[1]) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            return false;
        }
        at_ += 2;
        return true;
    }

    bool word(std::string_view literal)
    {
        if (static_cast<std::size_t>(end_ - at_) < literal.size() || std::string_view(at_, literal.size()) != literal) {
            return false;
        }
        at_ += literal.size();
        return true;
    }

    void skipBlanks()
    {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
            ++at_;
        }
    }

    bool take(char c)
    {
        if (at_ != end_ && *at_ == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool finished()
    {
        skipBlanks();
        return at_ == end_;
    }

    const char* begin_;
    const char* at_;
    const char* end_;
    std::string key_;
    std::string scratch_;
};

} // namespace

std::optional<std::vector<ScriptBlock>> scanScript(std::string_view bytes)
{
    return Scanner(bytes).script();
}

std::optional<std::vector<Take>> scanManifest(std::string_view bytes)
{
    return Scanner(bytes).manifest();
}

std::optional<Take> scanTake(std::string_view bytes)
{
    return Scanner(bytes).oneTake();
}

} // namespace qb::json::detail
