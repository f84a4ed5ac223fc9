/*
 * Covers the way from a block's running text to one marker per sentence. sentences() cuts a text,
 * makeMarkers() derives free labels from the block's id and the line IDs already in use, and
 * split() writes the same labels into both languages. The first two are tested on their own
 * without the services; the tests of split() run with them and also cover its refusals, whose
 * messages depend on the current language.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestServices.h"
#include "localization/AppLanguage.h"
#include "model/SentenceSplitter.h"

namespace qb {
namespace {

using Strings = std::vector<std::string>;

ScriptBlock block(std::string id, std::string english, std::string russian)
{
    return ScriptBlock {
        .id = std::move(id), .number = "7", .russian = std::move(russian), .english = std::move(english)};
}

// The split's error message, or nothing when it succeeds.
std::optional<std::string> splitFailure(const ScriptBlock& given)
{
    // The empty second argument says that no line IDs are in use elsewhere, so the outcome depends
    // on the given block alone.
    try {
        SentenceSplitter::split(given, {});
        return std::nullopt;
    } catch (const BoothError& error) {
        return error.message();
    }
}

class Splitter : public ::testing::Test {
protected:
    test::ScopedTestServices services;
};

TEST(Sentences, CutsTrimmedSentencesInTextOrder)
{
    // Blank text, a no-break space included, has to give no sentences at all and not one empty
    // sentence, since a split counts the sentences on each side.
    const std::vector<std::pair<std::string, Strings>> cases = {
        {"", {}},
        {" \n\t\u00A0", {}},
        {"  One sentence only.  ", {"One sentence only."}},
        {"Привет. Это тест! А это? Да.", {"Привет.", "Это тест!", "А это?", "Да."}},
        // The dominant script picks the abbreviation list: "Mr." in English, "ул." and "им." in Russian.
        {"Mr. Smith went to Washington. He left.", {"Mr. Smith went to Washington.", "He left."}},
        {"Живёт на ул. Ленина. Дом 5.", {"Живёт на ул. Ленина.", "Дом 5."}},
        {"Театр им. Пушкина. Мы там были.", {"Театр им. Пушкина.", "Мы там были."}},
        {"First.\n\nSecond.\r\nThird", {"First.", "Second.", "Third"}},
        {"Hi. Привет. Ok.", {"Hi.", "Привет.", "Ok."}},
        {"Wait... what?! Yes.", {"Wait... what?!", "Yes."}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SentenceSplitter::sentences(text), expected);
    }
}

TEST(MakeMarkers, BaseLabelKeepsOnlyLabelCharacters)
{
    // A run of characters that a label can't hold becomes one hyphen, and hyphens and dots at the
    // ends are dropped: the six Cyrillic letters and the space before 7 leave just "7". Hyphens
    // already in the id stay, so "a--b" is unchanged, and an id with nothing left falls back to
    // "line". The row with the bytes FF and FE is written as two literals because a hex escape
    // would take in the following b as another digit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"row-7", "row-7"},
        {"\u0421\u0442\u0440\u043E\u043A\u0430 7", "7"},
        {"a b/c", "a-b-c"},
        {"a--b", "a--b"},
        {".a.", "a"},
        {"___", "___"},
        {"!! ", "line"},
        {"\u0411\u043B\u043E\u043A", "line"},
        {".-.-", "line"},
        {"", "line"},
        {"cafe\u0301", "cafe"},
        {"caf\u00E9x", "caf-x"},
        {"a\xFF\xFE"
         "b",
            "a-b"},
    };
    for (const auto& [id, base] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(SentenceSplitter::makeMarkers(block(id, "", ""), 2, {}), (Strings {base + "-1", base + "-2"}));
    }
}

TEST(MakeMarkers, AvoidsExistingLineIDsAndEachOther)
{
    const ScriptBlock row = block("row-7", "", "");
    // A taken label gets a second counter that starts at 2, and the sentence number stays as it
    // is. With row-7-1 taken the first label is row-7-1-2; with that one taken as well it is
    // row-7-1-3.
    EXPECT_EQ(SentenceSplitter::makeMarkers(row, 3, {"voice:row-7-1"}), (Strings {"row-7-1-2", "row-7-2", "row-7-3"}));
    EXPECT_EQ(SentenceSplitter::makeMarkers(row, 3, {"voice:row-7-1", "voice:row-7-1-2", "voice:row-7-3"}),
        (Strings {"row-7-1-3", "row-7-2", "row-7-3-2"}));
    // An unmarked block whose id reads like a line id takes that line id.
    EXPECT_EQ(SentenceSplitter::makeMarkers(row, 2, {"voice:row-7-2"}), (Strings {"row-7-1", "row-7-2-2"}));
    // Ids that only look alike do not collide.
    EXPECT_EQ(SentenceSplitter::makeMarkers(row, 1, {"row-7-1", "voice:Row-7-1"}), (Strings {"row-7-1"}));
    // Existing ids compare canonically: the Kelvin sign is the letter K.
    EXPECT_EQ(SentenceSplitter::makeMarkers(block("K", "", ""), 1, {"voice:\u212A-1"}), (Strings {"K-1-2"}));
}

TEST_F(Splitter, RewritesBothTextsWithTheSameLabels)
{
    // The optional fields cover three states: videoRussian has text, voiceNote is empty and
    // videoEnglish is absent. Each has to come through unchanged, so an empty note must not turn
    // into a missing one.
    ScriptBlock given = block("row-7", "One. Two. Three.", "Раз. Два. Три.");
    given.videoRussian = "видео";
    given.voiceNote = "";
    const ScriptBlock result = SentenceSplitter::split(given, {"voice:other-1"});
    EXPECT_EQ(result.english, "[voice:row-7-1]\nOne.\n\n[voice:row-7-2]\nTwo.\n\n[voice:row-7-3]\nThree.");
    EXPECT_EQ(result.russian, "[voice:row-7-1]\nРаз.\n\n[voice:row-7-2]\nДва.\n\n[voice:row-7-3]\nТри.");
    EXPECT_EQ(result.id, given.id);
    EXPECT_EQ(result.number, given.number);
    EXPECT_EQ(result.videoRussian, given.videoRussian);
    EXPECT_EQ(result.videoEnglish, std::nullopt);
    EXPECT_EQ(result.voiceNote, std::optional<std::string>(""));
    EXPECT_EQ(result.voiceMarkerIssue(), std::nullopt);
    // The new lines voice:row-7-1 to voice:row-7-3 must also pass the check of a whole script
    // beside another block.
    EXPECT_NO_THROW(ScriptBlock::validate({block("other-1", "Hi", ""), result}));
}

TEST_F(Splitter, ABlankSideBecomesEmptyAndTheOtherCarriesEveryLabel)
{
    const ScriptBlock result = SentenceSplitter::split(block("b", " \n ", "Раз. Два. Три."), {});
    EXPECT_EQ(result.english, "");
    EXPECT_EQ(result.russian, "[voice:b-1]\nРаз.\n\n[voice:b-2]\nДва.\n\n[voice:b-3]\nТри.");
    EXPECT_EQ(result.voiceMarkerIssue(), std::nullopt);
}

TEST_F(Splitter, AMarkedBlockIsCutAgainAndNumberedFromOne)
{
    // Two marked parts hold three sentences, so three labels are needed. The old labels are not in
    // the set passed to split() and may be used again; if voice:row-7-1 counted as taken, the
    // first label would be row-7-1-2.
    const ScriptBlock marked = block("row-7", "[voice:row-7-1]\nOne. Two.\n\n[voice:row-7-2]\nThree.",
        "[voice:row-7-1]\nРаз. Два.\n\n[voice:row-7-2]\nТри.");
    const ScriptBlock result = SentenceSplitter::split(marked, {});
    EXPECT_EQ(result.english, "[voice:row-7-1]\nOne.\n\n[voice:row-7-2]\nTwo.\n\n[voice:row-7-3]\nThree.");
    EXPECT_EQ(result.russian, "[voice:row-7-1]\nРаз.\n\n[voice:row-7-2]\nДва.\n\n[voice:row-7-3]\nТри.");
    // Text before the first marker does not reach the rewritten block.
    const ScriptBlock intro = SentenceSplitter::split(block("i", "Lost intro.\n[voice:a]\nOne. Two.", ""), {});
    EXPECT_EQ(intro.english, "[voice:i-1]\nOne.\n\n[voice:i-2]\nTwo.");
}

TEST_F(Splitter, RefusesSingleSentencesAndMismatchedCounts)
{
    const std::string one = "Block 7 has a single sentence, nothing to split";
    // A blank side counts as no sentences and is not compared, so two English sentences with no
    // Russian split well. With one sentence at most on either side there is nothing to split. One
    // against three is a mismatch, although one side alone would be refused as single.
    const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases = {
        {"", " \n", one},
        {"One.", "Раз.", one},
        {"One.", "", one},
        {"", "Раз.", one},
        {"One. Two.", "Раз. Два. Три.",
            "Block 7: 3 sentences in Russian, 2 in English. Split manually with [voice:...] markers"},
        {"One.", "Раз. Два. Три.",
            "Block 7: 3 sentences in Russian, 1 in English. Split manually with [voice:...] markers"},
        {"One. Two.", "", std::nullopt},
    };
    for (const auto& [english, russian, message] : cases) {
        SCOPED_TRACE(testing::Message() << english << " | " << russian);
        EXPECT_EQ(splitFailure(block("b", english, russian)), message);
    }
}

TEST_F(Splitter, MessagesFollowTheCurrentLanguage)
{
    AppLanguage::setCurrent(AppLanguage::ru);
    EXPECT_EQ(splitFailure(block("b", "One.", "")), "Блок 7 содержит одно предложение, разбивка не нужна");
}

} // namespace
} // namespace qb
