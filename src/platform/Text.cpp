#include "platform/Text.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace qb::text {
namespace {

constexpr char32_t invalid = 0xFFFFFFFF;

// Decodes the code point at `i` and advances past it. A byte that does not start a well-formed UTF-8
// sequence is one invalid unit of its own, which belongs to neither character set.
char32_t decode(std::string_view s, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return invalid;
    }
    if (i + length > s.size()) {
        ++i;
        return invalid;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return invalid;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return invalid;
    }
    i += length;
    return c;
}

// The start of the code point that ends just before `end`.
std::size_t previousStart(std::string_view s, std::size_t end)
{
    std::size_t start = end - 1;
    for (std::size_t back = 1; back < 4 && start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80; ++back) {
        --start;
    }
    // Only accept the step back when it decodes to exactly the bytes up to `end`.
    std::size_t probe = start;
    if (decode(s, probe) != invalid && probe == end) {
        return start;
    }
    return end - 1;
}

template <typename Predicate> std::string_view trim(std::string_view s, Predicate inSet)
{
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        if (!inSet(decode(s, next))) {
            break;
        }
        begin = next;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t start = previousStart(s, end);
        std::size_t probe = start;
        if (!inSet(decode(s, probe))) {
            break;
        }
        end = start;
    }
    return s.substr(begin, end - begin);
}

bool isAscii(std::string_view s)
{
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        if (decode(s, i) == invalid) {
            return false;
        }
    }
    return true;
}

const icu::Normalizer2& nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || instance == nullptr) {
        throw std::runtime_error("Unicode normalisation data is not available");
    }
    return *instance;
}

} // namespace

std::size_t utf8SequenceLength(std::string_view s, std::size_t at)
{
    std::size_t next = at;
    return decode(s, next) == invalid ? 0 : next - at;
}

bool isWhitespace(char32_t c)
{
    switch (c) {
    case 0x0009:
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isNewline(char32_t c)
{
    return (c >= 0x000A && c <= 0x000D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

std::string_view trimWhitespace(std::string_view s)
{
    return trim(s, isWhitespace);
}

std::string_view trimWhitespaceAndNewlines(std::string_view s)
{
    return trim(s, [](char32_t c) { return isWhitespace(c) || isNewline(c); });
}

bool isBlank(std::string_view s)
{
    return trimWhitespaceAndNewlines(s).empty();
}

std::vector<std::string_view> lines(std::string_view s)
{
    // Byte scan: the newline set is 0x0A..0x0D, C2 85, E2 80 A8 and E2 80 A9, and neither C2 nor E2 can be
    // the continuation of another sequence, so this splits exactly where decoding would.
    std::vector<std::string_view> result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t size = s.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = bytes[i];
        if (b > 0x0D && b != 0xC2 && b != 0xE2) {
            continue;
        }
        std::size_t length = 0;
        if (b >= 0x0A && b <= 0x0D) {
            length = 1;
        } else if (b == 0xC2 && i + 1 < size && bytes[i + 1] == 0x85) {
            length = 2;
        } else if (b == 0xE2 && i + 2 < size && bytes[i + 1] == 0x80
            && (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9)) {
            length = 3;
        } else {
            continue;
        }
        result.emplace_back(s.data() + start, i - start);
        i += length - 1;
        start = i + 1;
    }
    result.emplace_back(s.data() + start, size - start);
    return result;
}

std::string canonicalKey(std::string_view s)
{
    std::optional<std::string> changed = changedCanonicalKey(s);
    return changed ? std::move(*changed) : std::string(s);
}

std::optional<std::string> changedCanonicalKey(std::string_view s)
{
    // ASCII is already in every normal form; ill-formed UTF-8 equals nothing but its own bytes, and no
    // normal form of well-formed text can collide with it.
    if (isAscii(s) || !isValidUtf8(s)) {
        return std::nullopt;
    }
    const icu::Normalizer2& normalizer = nfc();
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), s.size()));
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer.isNormalized(text, status) && U_SUCCESS(status)) {
        return std::nullopt;
    }
    status = U_ZERO_ERROR;
    const icu::UnicodeString normal = normalizer.normalize(text, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::string out;
    normal.toUTF8String(out);
    return out;
}

std::string caseFoldKey(std::string_view s)
{
    if (isAscii(s)) {
        std::string out(s);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    }
    // Ill-formed bytes would be read as U+FFFD and so match each other; they keep their own bytes instead.
    if (!isValidUtf8(s)) {
        return std::string(s);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || nfd == nullptr) {
        throw std::runtime_error("Unicode normalisation data is not available");
    }
    // Folding the decomposed form folds the letter under every accent.
    icu::UnicodeString text
        = nfd->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), s.size())), status);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString folded = nfc().normalize(text, status);
    if (U_FAILURE(status)) {
        return std::string(s);
    }
    std::string out;
    folded.toUTF8String(out);
    return out;
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b) {
        return true;
    }
    if (isAscii(a) && isAscii(b)) {
        return false;
    }
    return canonicalKey(a) == canonicalKey(b);
}

std::string withValidUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        if (decode(s, i) == invalid) {
            out += "\uFFFD";
        } else {
            out.append(s.substr(at, i - at));
        }
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    if (s.substr(0, prefix.size()) != prefix) {
        return false;
    }
    if (s.size() == prefix.size() || prefix.empty()) {
        return true;
    }
    if (static_cast<unsigned char>(s[prefix.size()]) < 0x80) {
        return !(prefix.back() == '\r' && s[prefix.size()] == '\n');
    }
    std::size_t at = prefix.size();
    const char32_t next = decode(s, at);
    if (next == invalid) {
        return true;
    }
    switch (u_getIntPropertyValue(static_cast<UChar32>(next), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK:
        return false;
    default:
        return true;
    }
}

std::size_t graphemeCount(std::string_view s)
{
    if (isAscii(s)) {
        // Every ASCII character is a cluster of its own except CR LF, which is one.
        std::size_t count = s.size();
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            if (s[i] == '\r' && s[i + 1] == '\n') {
                --count;
            }
        }
        return count;
    }
    return graphemeBoundaries(s).size() - 1;
}

std::vector<std::size_t> graphemeBoundaries(std::string_view s)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // A UText over the UTF-8 bytes reports its breaks as byte offsets.
    const std::unique_ptr<UText, decltype(&utext_close)> source(
        utext_openUTF8(nullptr, s.data(), static_cast<std::int64_t>(s.size()), &status), &utext_close);
    if (U_SUCCESS(status) && breaks) {
        breaks->setText(source.get(), status);
    }
    if (U_FAILURE(status) || !breaks) {
        throw std::runtime_error("Unicode character break data is not available");
    }
    std::vector<std::size_t> boundaries {0};
    for (std::int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) {
        boundaries.push_back(static_cast<std::size_t>(at));
    }
    return boundaries;
}

} // namespace qb::text
