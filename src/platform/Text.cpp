#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "platform/Utf8.h"

namespace qb::text {
namespace {

constexpr char32_t invalid = 0xFFFFFFFF;

const std::uint8_t* bytesOf(std::string_view s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Decodes the code point at `i` and advances past it. A byte that does not start a well-formed UTF-8
// sequence is one invalid unit of its own, which belongs to neither character set.
char32_t decode(std::string_view s, std::size_t& i)
{
    const std::size_t start = i;
    const std::int32_t c = utf8::next(bytesOf(s), i, s.size());
    if (c == utf8::illFormed) {
        i = start + 1;
        return invalid;
    }
    return static_cast<char32_t>(c);
}

// Decodes the code point that ends just before `end` and moves `end` to its start; an invalid unit is one byte.
char32_t decodeBefore(std::string_view s, std::size_t& end)
{
    // No sequence is longer than four bytes, so the step back looks at no more than those before `end`; the
    // window keeps ICU's offsets small whatever the length of the text.
    const std::size_t window = std::min<std::size_t>(end, U8_MAX_LENGTH);
    const std::uint8_t* base = bytesOf(s) + (end - window);
    std::int32_t at = static_cast<std::int32_t>(window);
    UChar32 c = 0;
    U8_PREV(base, 0, at, c);
    if (c < 0) {
        end -= 1;
        return invalid;
    }
    end -= window - static_cast<std::size_t>(at);
    return static_cast<char32_t>(c);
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
        std::size_t start = end;
        if (!inSet(decodeBefore(s, start))) {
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

const icu::Normalizer2& normalizer(const icu::Normalizer2* (*instanceOf)(UErrorCode&))
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = instanceOf(status);
    if (U_FAILURE(status) || instance == nullptr) {
        throw std::runtime_error("Unicode normalisation data is not available");
    }
    return *instance;
}

const icu::Normalizer2& nfc()
{
    return normalizer(&icu::Normalizer2::getNFCInstance);
}

const icu::Normalizer2& nfd()
{
    return normalizer(&icu::Normalizer2::getNFDInstance);
}

char loweredAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case folding of well-formed UTF-8 text as a whole. Folding the decomposed form folds the letter under every
// accent; the result is composed again.
std::string foldWhole(std::string_view s)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text
        = nfd().normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), s.size())), status);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString folded = nfc().normalize(text, status);
    if (U_FAILURE(status)) {
        return std::string(s);
    }
    std::string out;
    folded.toUTF8String(out);
    return out;
}

// What a code point folds to wherever it stands, or size 0 when its neighbours may change that. A text folds whole
// as the concatenation of its code points' folds when each code point has a boundary before it in the decomposed
// form (decomposing the text decomposes each one on its own), folding is per code point anyway, and the first
// code point of each folded piece has a boundary before it in the composed form (composing the whole composes
// each piece on its own).
struct FoldedCodePoint {
    std::array<char, 15> bytes {};
    std::uint8_t size = 0;
};
static_assert(sizeof(FoldedCodePoint) == caseFoldKeyMargin && offsetof(FoldedCodePoint, bytes) == 0);

FoldedCodePoint foldAlone(UChar32 c)
{
    FoldedCodePoint point;
    if (!nfd().hasBoundaryBefore(c)) {
        return point;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString folded = nfd().normalize(icu::UnicodeString(c), status);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    if (U_FAILURE(status) || folded.isEmpty() || !nfc().hasBoundaryBefore(folded.char32At(0))) {
        return point;
    }
    const icu::UnicodeString composed = nfc().normalize(folded, status);
    std::string bytes;
    composed.toUTF8String(bytes);
    if (U_FAILURE(status) || bytes.empty() || bytes.size() > point.bytes.size()) {
        return point;
    }
    std::copy(bytes.begin(), bytes.end(), point.bytes.begin());
    point.size = static_cast<std::uint8_t>(bytes.size());
    return point;
}

// The folds of code points, worked out a page of 256 at a time when a text first holds one of them. Pages are
// shared by every thread and kept for the life of the process.
struct FoldPage {
    std::array<FoldedCodePoint, 256> points;
};
std::array<std::atomic<const FoldPage*>, 0x110000 / 256> foldPages {};

const FoldPage& foldPage(char32_t c)
{
    std::atomic<const FoldPage*>& slot = foldPages[c >> 8];
    const FoldPage* page = slot.load(std::memory_order_acquire);
    if (page == nullptr) {
        auto made = std::make_unique<FoldPage>();
        for (char32_t low = 0; low < 256; ++low) {
            made->points[low] = foldAlone(static_cast<UChar32>((c & ~char32_t {0xFF}) | low));
        }
        const FoldPage* expected = nullptr;
        page
            = slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel) ? made.release() : expected;
    }
    return *page;
}

// The folds of U+0080 to U+07FF that are two bytes long, the most common case of text that is not ASCII; an entry
// of zeros for the others.
using TwoByteFolds = std::array<std::array<char, 2>, 0x800>;

const TwoByteFolds& twoByteFolds()
{
    static const TwoByteFolds table = [] {
        TwoByteFolds made {};
        for (char32_t c = 0x80; c < 0x800; ++c) {
            const FoldedCodePoint& folded = foldPage(c).points[c & 0xFF];
            if (folded.size == 2) {
                made[c] = {folded.bytes[0], folded.bytes[1]};
            }
        }
        return made;
    }();
    return table;
}

// The case-fold key of one text, written into `out` after what it held. Folding mostly keeps the length, so the
// key is written in place with room for one whole table entry past the rest of the text, and the room is made again
// only when a fold is longer than its code point.
class FoldedKey final {
public:
    FoldedKey(std::string& out, std::size_t textSize)
        : out_(out)
        , base_(out.size())
    {
        out_.resize(base_ + textSize + caseFoldKeyMargin);
        o_ = out_.data() + base_;
    }

    // Eight ASCII bytes at once where they follow, else one: a byte from 'A' to 'Z' gets bit 0x20. No sum carries into
    // the next byte, as none of them is over 0x7F.
    void foldAscii(const std::uint8_t*& p, const std::uint8_t* end)
    {
        constexpr std::uint64_t ones = 0x0101010101010101;
        std::uint64_t word = 0;
        if (end - p >= 8) {
            std::memcpy(&word, p, sizeof word);
        }
        if (word != 0 && (word & ones * 0x80) == 0) {
            const std::uint64_t fromA = word + ones * (0x80 - 'A');
            const std::uint64_t pastZ = word + ones * (0x80 - 'Z' - 1);
            word |= (fromA & ~pastZ & ones * 0x80) >> 2;
            std::memcpy(o_, &word, sizeof word);
            o_ += sizeof word;
            p += sizeof word;
            return;
        }
        *o_++ = loweredAscii(static_cast<char>(*p++));
    }

    // A two-byte code point (Latin, Greek, Cyrillic letters) whose fold is two bytes, from its table; false for any
    // other.
    bool foldTwoByte(const std::uint8_t*& p, const std::uint8_t* end, const TwoByteFolds& twoByte)
    {
        const std::int32_t c = utf8::twoByte(p, static_cast<std::size_t>(end - p));
        if (c == utf8::illFormed || twoByte[static_cast<std::size_t>(c)][0] == 0) {
            return false;
        }
        std::memcpy(o_, twoByte[static_cast<std::size_t>(c)].data(), 2);
        o_ += 2;
        p += 2;
        return true;
    }

    // Any code point through its page; false when it is ill-formed or may join its neighbours.
    bool foldCodePoint(const std::uint8_t*& p, const std::uint8_t* end)
    {
        std::size_t read = 0;
        const std::int32_t c = utf8::next(p, read, static_cast<std::size_t>(end - p));
        if (c == utf8::illFormed) {
            return false;
        }
        const FoldPage* page = foldPages[static_cast<char32_t>(c) >> 8].load(std::memory_order_acquire);
        const FoldedCodePoint& folded = (page != nullptr ? *page : foldPage(static_cast<char32_t>(c))).points[c & 0xFF];
        if (folded.size == 0) {
            return false;
        }
        p += read;
        if (folded.size > read) {
            makeRoom(folded.size + static_cast<std::size_t>(end - p) + sizeof folded);
        }
        // The whole entry is copied, a constant size that compiles to one move; the key goes on after the fold.
        std::memcpy(o_, &folded, sizeof folded);
        o_ += folded.size;
        return true;
    }

    // The key of the whole text at once, in place of what was written of it: ill-formed bytes would be read as
    // U+FFFD and so match each other, so such a text keeps its own bytes instead.
    void keyWhole(std::string_view s)
    {
        out_.resize(base_);
        out_.append(isValidUtf8(s) ? foldWhole(s) : std::string(s));
    }

    void finish() { out_.resize(static_cast<std::size_t>(o_ - out_.data())); }

private:
    void makeRoom(std::size_t size)
    {
        const auto written = static_cast<std::size_t>(o_ - out_.data());
        if (out_.size() - written < size) {
            out_.resize(std::max(out_.size() * 2, written + size));
            o_ = out_.data() + written;
        }
    }

    std::string& out_;
    std::size_t base_;
    char* o_;
};

} // namespace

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

std::string asciiLowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        c = loweredAscii(c);
    }
    return out;
}

std::string caseFoldKey(std::string_view s)
{
    std::string out;
    appendCaseFoldKey(out, s);
    return out;
}

void appendCaseFoldKey(std::string& out, std::string_view s)
{
    // Most texts fold one code point at a time; a text with a code point that may join its neighbours in either
    // normalisation (a combining mark, a Hangul vowel), or with ill-formed bytes, is keyed whole.
    FoldedKey key(out, s.size());
    const std::uint8_t* p = bytesOf(s);
    const std::uint8_t* const end = p + s.size();
    const TwoByteFolds& twoByte = twoByteFolds();
    while (p != end) {
        if (*p < 0x80) {
            key.foldAscii(p, end);
        } else if (!key.foldTwoByte(p, end, twoByte) && !key.foldCodePoint(p, end)) {
            key.keyWhole(s);
            return;
        }
    }
    key.finish();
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
