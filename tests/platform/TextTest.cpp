/*
 * Checks how text is classified, trimmed, split, compared, folded and counted, and how UUID text
 * is parsed and printed. Most cases pair an input with a written-out result, and many inputs hold
 * ill-formed UTF-8, since bytes that decode to nothing must still give a definite answer.
 * Case-fold keys are also compared with a plain ICU reference, over a sweep of code points, random
 * runs and long ASCII stretches. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "platform/Text.h"
#include "platform/Uuid.h"

namespace qb {
namespace {

TEST(Text, CharacterSetsAreExactlyTheListedCodePoints)
{
    // U+2000, U+2005 and U+200A stand for the two ends and the middle of one run. Each listed
    // value is put to both predicates, because the two sets must not overlap.
    for (char32_t c : {0x09, 0x20, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x202F, 0x205F, 0x3000}) {
        EXPECT_TRUE(text::isWhitespace(c)) << std::hex << static_cast<unsigned>(c);
        EXPECT_FALSE(text::isNewline(c)) << std::hex << static_cast<unsigned>(c);
    }
    for (char32_t c : {0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0x2028, 0x2029}) {
        EXPECT_TRUE(text::isNewline(c)) << std::hex << static_cast<unsigned>(c);
        EXPECT_FALSE(text::isWhitespace(c)) << std::hex << static_cast<unsigned>(c);
    }
    // Neighbours that library predicates count as space and the rules do not.
    for (char32_t c : {0x08, 0x0E, 0x1C, 0x1F, 0x180E, 0x200B, 0xFEFF, 0x1FFF, 0x200C}) {
        EXPECT_FALSE(text::isWhitespace(c) || text::isNewline(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(Text, TrimsOnlyTheGivenSetAtBothEnds)
{
    // The newline between the letters stays, as trimming works inward from the ends and stops at
    // the first character outside the set. In the next case that character is the newline itself,
    // so nothing is removed.
    EXPECT_EQ(text::trimWhitespace("\t\u00A0 a \n b\u3000 "), "a \n b");
    EXPECT_EQ(text::trimWhitespace("\na\n"), "\na\n");
    EXPECT_EQ(text::trimWhitespaceAndNewlines("\r\n\u2028 a b \u0085\u2029"), "a b");
    EXPECT_EQ(text::trimWhitespaceAndNewlines("\u200Ba\u200B"), "\u200Ba\u200B");
    EXPECT_EQ(text::trimWhitespaceAndNewlines(" \xFF "), "\xFF");
    EXPECT_TRUE(text::isBlank(""));
    EXPECT_TRUE(text::isBlank(" \t\r\n\u00A0\u2029"));
    EXPECT_FALSE(text::isBlank(" .\n"));
}

// An ill-formed byte is a character of neither set, so trimming stops at it from either end, and the bytes of a
// blank character next to it still trim as that character.
TEST(Text, TrimmingStopsAtIllFormedBytes)
{
    // U+2028 is E2 80 A8 and U+3000 is E3 80 80, so stray 80 and A8 bytes look like the tail of a
    // blank. Trimming "a 80 E3 80 80" from the back must take exactly three bytes and leave the
    // first 80. Some literals are split because a hex escape would otherwise swallow the letter a
    // after it as another digit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a \xE2\x80\xA8", "a"},
        {"\xE2\x80\xA8 a", "a"},
        {"a\xA8", "a\xA8"},
        {"a\x80\x80\x80\x80 ", "a\x80\x80\x80\x80"},
        {"a\x80\xE3\x80\x80", "a\x80"},
        {"\xE3\x80\x80\x80"
         "a",
            "\x80"
            "a"},
        {"a\xC0\xA0", "a\xC0\xA0"}, // an overlong space
        {"\xC0\xA0"
         "a",
            "\xC0\xA0"
            "a"},
        {"a\xE2\x80", "a\xE2\x80"}, // a newline cut short
        {"\xE3\x80\x80", ""},
    };
    for (const auto& [text, trimmed] : cases) {
        EXPECT_EQ(text::trimWhitespaceAndNewlines(text), trimmed) << ::testing::PrintToString(text);
    }
}

TEST(Text, SplitsLinesAtEveryNewlineCharacter)
{
    // Each newline character ends a line, so n of them give n + 1 lines. CR LF counts as two and
    // leaves an empty line between, a final newline leaves an empty last line, and empty text is
    // one empty line.
    const std::vector<std::pair<std::string, std::vector<std::string_view>>> cases = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "", "b"}},
        {"a\n", {"a", ""}},
        {"a\u0085b\u2028c\u2029d\ve\ff", {"a", "b", "c", "d", "e", "f"}},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(text::lines(input), expected);
    }
}

TEST(Text, ComparesByCanonicalEquivalence)
{
    const std::string precomposed = "caf\u00E9";
    const std::string decomposed = "cafe\u0301";
    EXPECT_TRUE(text::canonicallyEqual(precomposed, decomposed));
    EXPECT_EQ(text::canonicalKey(precomposed), text::canonicalKey(decomposed));
    EXPECT_TRUE(text::canonicallyEqual("\u0435\u0308", "\u0451")); // ё
    EXPECT_TRUE(text::canonicallyEqual("\u212A", "K")); // Kelvin sign
    EXPECT_FALSE(text::canonicallyEqual("a1", "A1"));
    EXPECT_FALSE(text::canonicallyEqual(" a", "a"));
    // Replacing ill-formed bytes before comparing would turn both sides into U+FFFD and make them
    // equal, so the bytes themselves have to count.
    EXPECT_FALSE(text::canonicallyEqual("\xFF", "\xFE"));
    EXPECT_TRUE(text::canonicallyEqual("\xFF", "\xFF"));
}

// The reference: the whole text decomposed, folded and composed again at once.
std::string foldedWhole(const std::string& s)
{
    // ICU calls do nothing once the status holds a failure, so the single check at the end covers
    // each step. Pass well-formed text only: fromUTF8 puts U+FFFD in place of bad bytes, while
    // caseFoldKey keeps them.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text
        = icu::Normalizer2::getNFDInstance(status)->normalize(icu::UnicodeString::fromUTF8(s), status);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    icu::Normalizer2::getNFCInstance(status)->normalize(text, status).toUTF8String(out);
    EXPECT_TRUE(U_SUCCESS(status));
    return out;
}

std::string utf8(char32_t c)
{
    std::string out;
    icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(out);
    return out;
}

TEST(Text, CaseFoldKeyIsTheFoldOfTheWholeText)
{
    // One ill-formed byte leaves the whole text unfolded, letters included: "ABCDEFGH" before a
    // cut-off sequence stays in capitals, and "e" with U+0301 before FF is not composed.
    const struct {
        std::string text, key;
    } cases[] = {
        {"STRASSE Stra\u00DFe STRA\u1E9EE", "strasse strasse strasse"},
        {"\u0401\u041B\u041A\u0410 \u0419 \u0418\u0306", "\u0451\u043B\u043A\u0430 \u0439 \u0439"},
        {"Cafe\u0301 CAF\u00C9", "caf\u00E9 caf\u00E9"}, {"\u0130", "i\u0307"},
        {"\u1100\u1161\u11A8", "\uAC01"}, // Hangul jamo compose across code points
        {"A\xC3(", "A\xC3("}, {"e\u0301\xFF", "e\u0301\xFF"}, {"Z\xC1\xBFZ", "Z\xC1\xBFZ"},
        {"ABCDEFGH\xE2\x82", "ABCDEFGH\xE2\x82"}, {"Ab\xED\xA0\x80", "Ab\xED\xA0\x80"},
        {"Q\xE0\x80\xAF", "Q\xE0\x80\xAF"}, {"\xF4\x90\x80\x80Q", "\xF4\x90\x80\x80Q"},
        {"\xF5\x80\x80\x80Q", "\xF5\x80\x80\x80Q"}, // ill-formed bytes stay as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::caseFoldKey(c.text), c.key) << c.text;
    }
    // Every code point of the first two planes alone and between letters.
    for (char32_t c = 1; c < 0x20000; ++c) {
        // Surrogates are not characters and have no well-formed UTF-8, so the reference could not
        // be used for them.
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        // The neighbours show whether a code point is handled together with the text around it.
        // With U+0301 in the middle, the A must be lowered and then composed with the mark into
        // U+00E1.
        const std::string between = "A" + utf8(c) + "b";
        ASSERT_EQ(text::caseFoldKey(between), foldedWhole(between)) << std::hex << static_cast<unsigned>(c);
    }
    // Runs of code points that join their neighbours, change them or fold to several.
    const char32_t pool[]
        = {'A', 'a', 'I', 'K', ' ', 0xC5, 0xDF, 0x130, 0x131, 0x1F0, 0x300, 0x301, 0x306, 0x307, 0x308, 0x340, 0x344,
            0x345, 0x390, 0x3A3, 0x3C2, 0x401, 0x415, 0x418, 0x419, 0x439, 0x451, 0x915, 0x93C, 0x958, 0xF73, 0x1100,
            0x1161, 0x11A8, 0x1E9E, 0x1F80, 0x1F88, 0x2126, 0x212A, 0x212B, 0x2ADC, 0xAC00, 0xFB01, 0x10400, 0x1E900};
    // The fixed seed repeats the same generator output on each run, so a failure can be reproduced
    // with the same standard library.
    std::mt19937 random(19);
    // Both bounds of the distribution are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
    std::uniform_int_distribution<int> length(1, 6);
    for (int run = 0; run < 20000; ++run) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += utf8(pool[pick(random)]);
        }
        ASSERT_EQ(text::caseFoldKey(text), foldedWhole(text)) << text;
    }
}

// Runs of ASCII are lowered a word at a time, at any offset from the letters before them; a fold longer than its
// text grows the key; a key appended to other text leaves that text as it was, whichever way the key was made.
TEST(Text, CaseFoldKeyOfLongRunsAndAfterOtherText)
{
    // The run has 127 bytes, an odd length, so in a doubled run the second copy meets word
    // boundaries at other places than the first.
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
    }
    std::string dottedCapitalIs; // each a fold of three bytes from two
    for (int n = 0; n < 40; ++n) {
        dottedCapitalIs += "\u0130";
    }
    // The characters @ [ ` { sit just outside A-Z and a-z and must come through unchanged. The
    // last text grows from 85 bytes to 125, as each of its 40 dotted capitals adds one.
    const std::string texts[] = {ascii + ascii, "\u0416" + ascii + "Z\u0416" + ascii + "@[`{AZ",
        "\u0416\u0416\u0416" + ascii, "II" + dottedCapitalIs + "I\u0416"};
    for (const std::string& text : texts) {
        ASSERT_EQ(text::caseFoldKey(text), foldedWhole(text)) << text;
    }
    for (const std::string& text :
        {texts[1], texts[3], dottedCapitalIs, std::string("Cafe\u0301"), std::string("A\xC3(")}) {
        // This start would show any change to it: FF is ill-formed, and the capital U+0416 would
        // turn to lower case if folding ran over the whole key.
        std::string key = "\xFF\u0416";
        text::appendCaseFoldKey(key, text);
        EXPECT_EQ(key, "\xFF\u0416" + text::caseFoldKey(text)) << text;
    }
}

TEST(Text, PrefixEndsAtACharacterBoundary)
{
    EXPECT_TRUE(text::startsWith("voice:a", "voice:"));
    EXPECT_TRUE(text::startsWith("voice:", "voice:"));
    EXPECT_TRUE(text::startsWith("voice:\u0444", "voice:"));
    // The accent combines with the colon into one character, so the prefix would end inside it,
    // although the bytes match.
    EXPECT_FALSE(text::startsWith("voice:\u0301a", "voice:"));
    EXPECT_FALSE(text::startsWith("Voice:a", "voice:"));
}

TEST(Text, ReplacesIllFormedBytesForDiagnostics)
{
    EXPECT_EQ(text::withValidUtf8("ok \u0416"), "ok \u0416");
    // Each bad byte gets its own U+FFFD: one for FF, two for C0 AF and three for the encoded
    // surrogate ED A0 80, six in all.
    EXPECT_EQ(text::withValidUtf8("a\xFF\xC0\xAF\xED\xA0\x80z"), "a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz");
    EXPECT_EQ(text::withValidUtf8("\xE2\x80"), "\uFFFD\uFFFD");
}

TEST(Text, CountsUserPerceivedCharacters)
{
    EXPECT_EQ(text::graphemeCount(""), 0u);
    // CR LF is one user-perceived character here, although lines() splits between the two.
    EXPECT_EQ(text::graphemeCount("a\r\nb"), 3u);
    EXPECT_EQ(text::graphemeCount("cafe\u0301"), 4u);
    EXPECT_EQ(text::graphemeCount("\U0001F469\u200D\U0001F467"), 1u);
    EXPECT_EQ(text::graphemeCount("\u041F\u0440\u0438"), 3u);
}

TEST(Uuid, ParsesOnlyTheStrictTextForm)
{
    const auto upper = Uuid::parse("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    const auto lower = Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    // Both results are dereferenced below, so the test has to stop here if either is empty.
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(lower->text(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(Uuid::parse("00000000-0000-0000-0000-000000000000")->text(), "00000000-0000-0000-0000-000000000000");

    // The fourth text lacks its first hyphen but has an extra digit at the end, which keeps it at
    // 36 characters, so a length check alone would let it pass.
    for (const char* bad : {"", "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4",
             "0A1B2C3D4E5F-4A6B-8C7D-9E0F1A2B3C4D0", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G",
             " 0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "0A1B2C3D_4E5F-4A6B-8C7D-9E0F1A2B3C4D",
             "0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
    // Each place of the text takes only what belongs there: a digit of either case, or the hyphen.
    const std::string good = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Despite the name, some of these fit: '0' and 'f' at a digit place, '-' at a hyphen
        // place. The others include the direct neighbours of the digit and letter ranges, such as
        // '/' and ':' around 0-9.
        for (const char wrong : {'-', '0', 'f', 'G', 'g', '/', ':', '@', '`', ' ', '\0', '\xC3', '\xFF'}) {
            std::string text = good;
            text[at] = wrong;
            const bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
            // The cast is needed because isxdigit is undefined for negative values, which C3 and
            // FF give where char is signed.
            const bool fits = hyphen ? wrong == '-' : std::isxdigit(static_cast<unsigned char>(wrong)) != 0;
            EXPECT_EQ(Uuid::parse(text).has_value(), fits) << "at " << at << ": " << static_cast<int>(wrong);
        }
    }
}

TEST(Uuid, RandomIsVersionFourAndDistinct)
{
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    EXPECT_NE(a, b);
    // Index 14 is the first digit of the third group and holds the version. Index 19 starts the
    // fourth group, whose top two bits are 10, which leaves 8, 9, A or B.
    EXPECT_EQ(a.text()[14], '4');
    EXPECT_NE(std::string("89AB").find(a.text()[19]), std::string::npos);
    EXPECT_EQ(Uuid::parse(a.text()), a);
}

} // namespace
} // namespace qb
