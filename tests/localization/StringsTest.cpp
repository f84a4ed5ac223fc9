/*
 * Checks the interface texts of every language for gaps, mismatched placeholders and exact
 * wording. A table is viewed as a flat array of patterns, so one loop can compare each field with
 * its English counterpart. Builders, which fill numbered placeholders such as {0}, are called with
 * distinctive arguments, and the result is searched for them. The remaining tests pin chosen
 * results and texts word for word.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "localization/AppLanguage.h"

namespace qb {
namespace {

// Must equal the number of fields in Strings. Adding or removing a text changes the size of the
// struct, and the static_assert below stops the build until this number follows.
constexpr std::size_t fieldCount = 98;
using Patterns = std::array<std::string_view, fieldCount>;

// Every field holds exactly one text, so a table can be viewed as its 98 patterns in order.
static_assert(sizeof(Strings) == fieldCount * sizeof(std::string_view));
Patterns patterns(const Strings& table)
{
    // The cast copies the whole struct, so index i is the i-th field in declaration order. The
    // number in a failure trace counts from zero in that order.
    return std::bit_cast<Patterns>(table);
}

// Collects the digits of the placeholders in the order they stand: "{1}: {0}" gives "10", and a
// text with none gives an empty string. Only a single digit between braces counts, so "{voice}" or
// "{12}" is passed over.
std::string placeholders(std::string_view pattern)
{
    std::string found;
    // Adding to i instead of subtracting from size() keeps the unsigned bound from wrapping when
    // the pattern is shorter than two characters.
    for (std::size_t i = 0; i + 2 < pattern.size(); ++i) {
        if (pattern[i] == '{' && pattern[i + 2] == '}' && pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            found += pattern[i + 1];
        }
    }
    return found;
}

TEST(Strings, EveryTableHasEveryFieldWithTheSamePlaceholdersInOrder)
{
    const Patterns english = patterns(Strings::en);
    for (AppLanguage::Value value : AppLanguage::allCases) {
        const Patterns table = patterns(AppLanguage(value).strings());
        for (std::size_t i = 0; i < fieldCount; ++i) {
            SCOPED_TRACE(std::string(AppLanguage(value).rawValue()) + " field " + std::to_string(i));
            EXPECT_FALSE(table[i].empty());
            const std::string found = placeholders(table[i]);
            EXPECT_EQ(found, placeholders(english[i]));
            // The digits must also run 0, 1, 2 without a gap: "{0} {1}" gives "01" and matches,
            // "{1} {0}" gives "10" and does not. Four placeholders would fail as well, since
            // substr has only three digits to give.
            EXPECT_EQ(found, std::string("012").substr(0, found.size()));
        }
    }
}

// Arguments that cannot be mistaken for one another or for a table's own characters.
constexpr std::array<long long, 3> numbers {-9081726354LL, 9182736455LL, 7261534251LL};
constexpr std::array<std::string_view, 3> texts {"\x01", "\x02", "\x03"};

template <typename T> T argument(std::size_t i)
{
    if constexpr (std::is_same_v<T, long long>) {
        return numbers[i];
    } else {
        return texts[i];
    }
}

template <typename T> std::string rendered(std::size_t i)
{
    return std::is_same_v<T, long long> ? std::to_string(numbers[i]) : std::string(texts[i]);
}

std::size_t occurrences(std::string_view haystack, std::string_view needle)
{
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

// Each builder, called with distinct arguments, places each argument exactly once, in parameter order.
template <typename... Args, std::size_t... I>
void expectEachArgumentOnce(TextBuilder<Args...> Strings::*builder, std::index_sequence<I...>)
{
    // Types and indices expand side by side. For a text followed by two numbers this gives "\x01",
    // "9182736455" and "7261534251", so each position has its own value even where types repeat.
    const std::array<std::string, sizeof...(Args)> expected {rendered<Args>(I)...};
    for (AppLanguage::Value value : AppLanguage::allCases) {
        const std::string result = (AppLanguage(value).strings().*builder)(argument<Args>(I)...);
        std::size_t previous = 0;
        for (const std::string& arg : expected) {
            EXPECT_EQ(occurrences(result, arg), 1U) << AppLanguage(value).rawValue() << ": " << result;
            // A missing argument gives npos, which passes here, so the count above is what reports
            // it.
            EXPECT_GE(result.find(arg), previous);
            previous = result.find(arg);
        }
        // No argument contains a brace, so one left in the result belongs to a placeholder that
        // was not filled.
        EXPECT_EQ(result.find('{'), std::string::npos) << result;
    }
}

// Deduces the argument types from the member pointer and numbers them from 0, so a caller names
// only the field.
template <typename... Args> void expectEachArgumentOnce(TextBuilder<Args...> Strings::*builder)
{
    expectEachArgumentOnce(builder, std::index_sequence_for<Args...> {});
}

// A builder is checked here only if it is listed; a new one needs its own line.
TEST(Strings, BuildersPlaceEachArgumentOnce)
{
    expectEachArgumentOnce(&Strings::voicedProgress);
    expectEachArgumentOnce(&Strings::takeN);
    expectEachArgumentOnce(&Strings::playTakeN);
    expectEachArgumentOnce(&Strings::chooseTakeN);
    expectEachArgumentOnce(&Strings::recordingA11y);
    expectEachArgumentOnce(&Strings::maxLines);
    expectEachArgumentOnce(&Strings::missingAudio);
    expectEachArgumentOnce(&Strings::scriptNBlocks);
    expectEachArgumentOnce(&Strings::error);
    expectEachArgumentOnce(&Strings::fixMarkupFirst);
    expectEachArgumentOnce(&Strings::blockSplit);
    expectEachArgumentOnce(&Strings::splitAlertTitle);
    expectEachArgumentOnce(&Strings::errBlockNoText);
    expectEachArgumentOnce(&Strings::blockError);
    expectEachArgumentOnce(&Strings::errDuplicateLineID);
    expectEachArgumentOnce(&Strings::splitOneSentence);
    expectEachArgumentOnce(&Strings::splitMismatch);
}

TEST(Strings, BuilderResults)
{
    struct Case {
        std::string actual;
        std::string expected;
    };
    const Strings& en = Strings::en;
    const Strings& ru = Strings::ru;
    const Strings& es = Strings::es;
    const Strings& fr = Strings::fr;
    // Word forms do not follow the number, hence "1 blocks". Digits are not grouped, and braces
    // inside an argument come out as given: "{1}" and "{0}" passed to blockError are not filled a
    // second time.
    const Case cases[] = {
        {en.voicedProgress(1, 1), "1 of 1 blocks voiced"},
        {en.voicedProgress(0, 0), "0 of 0 blocks voiced"},
        {en.scriptNBlocks(1), "Script · 1 blocks"},
        {en.blockError("12", en.markerUnique), "Block 12: Markers must be unique"},
        {en.splitMismatch("7", 3, 2),
            "Block 7: 3 sentences in Russian, 2 in English. Split manually with [voice:...] markers"},
        {en.takeN(10), "Take 10"},
        {en.missingAudio(1000), "Missing audio files: 1000. Restore them from a backup"},
        {en.missingAudio(-12), "Missing audio files: -12. Restore them from a backup"},
        {en.error(""), "Error: "},
        {en.error("{1}{0}\n"), "Error: {1}{0}\n"},
        {en.blockError("{1}", "{0}"), "Block {1}: {0}"},
        {ru.voicedProgress(2, 5), "2 из 5 блоков озвучено"},
        {es.voicedProgress(2, 5), "2 de 5 bloques grabados"},
        {fr.voicedProgress(2, 5), "2 blocs sur 5 enregistrés"},
        {ru.maxLines(6), "Не более 6 строк"},
        {es.maxLines(6), "Hasta 6 líneas"},
        {fr.maxLines(3), "3 lignes maximum"},
        {ru.splitMismatch("7", 3, 2),
            "Блок 7: предложений в русском тексте 3, в английском 2. Разбейте вручную маркерами [voice:...]"},
        {fr.error("x"), "Erreur : x"},
        {es.error("x"), "Error: x"},
        {ru.error("x"), "Ошибка: x"},
        {ru.scriptNBlocks(1), "Сценарий · 1 блоков"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Strings, TextsWhereATypoWouldHurt)
{
    EXPECT_EQ(Strings::en.formatSpec.view(), "WAV · mono · 48 kHz");
    EXPECT_EQ(Strings::en.recordingInProgress.view(), "Recording…");
    EXPECT_EQ(Strings::en.projectCreated.view(),
        "Created a separate project. The folder is available via \u201CShow Project\u201D");
    EXPECT_EQ(Strings::en.markerInvalid.view(), "Invalid or empty [voice:...] marker");
    EXPECT_EQ(
        Strings::fr.projectCreated.view(), "Projet séparé créé. Le dossier est accessible via « Afficher le projet »");
    EXPECT_EQ(Strings::ru.recordingNow.view(), "Идёт запись");

    // Twins share an English text but not a Russian one.
    EXPECT_EQ(Strings::en.cancel, Strings::en.cancelRecording);
    EXPECT_NE(Strings::ru.cancel, Strings::ru.cancelRecording);
    EXPECT_NE(Strings::ru.statusRecording, Strings::ru.recordingNow);
    EXPECT_NE(Strings::ru.markBest, Strings::ru.markBestRecording);

    // No table holds a no-break space or a typographic apostrophe.
    for (AppLanguage::Value value : AppLanguage::allCases) {
        for (std::string_view text : patterns(AppLanguage(value).strings())) {
            EXPECT_EQ(text.find("\u00A0"), std::string_view::npos) << text;
            EXPECT_EQ(text.find("\u2019"), std::string_view::npos) << text;
        }
    }
}

} // namespace
} // namespace qb
