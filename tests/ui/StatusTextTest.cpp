/*
 * Checks the colour and the title given to a block's status. Imported statuses carry free text,
 * coloured by a table of known words and shown unchanged; the others have fixed colours and, for
 * the titles checked here, words of the interface language.
 */
#include <gtest/gtest.h>

#include "localization/AppLanguage.h"
#include "model/VoiceStatusWords.h"
#include "ui/StatusText.h"

namespace qb::ui {
namespace {

TEST(StatusColour, ImportedWordsByExactText)
{
    for (const VoiceStatusWord& entry : voiceStatusWords) {
        EXPECT_EQ(statusColour(BlockStatus::imported(std::string(entry.word))), entry.colour) << entry.word;
    }
    // Near misses: a small first letter, a trailing blank, a word not in the table and no word.
    // Matching neither trims nor folds case, so each gets the secondary colour.
    for (const char* other : {"озвучено", "Озвучено ", "Done", ""}) {
        EXPECT_EQ(statusColour(BlockStatus::imported(other)), StatusColour::secondary) << other;
    }
}

TEST(StatusColour, PlainCases)
{
    EXPECT_EQ(statusColour(BlockStatus::approved), StatusColour::green);
    EXPECT_EQ(statusColour(BlockStatus::inProgress), StatusColour::orange);
    EXPECT_EQ(statusColour(BlockStatus::hasTakes), StatusColour::orange);
    EXPECT_EQ(statusColour(BlockStatus::markerError), StatusColour::red);
    EXPECT_EQ(statusColour(BlockStatus::recording), StatusColour::red);
    EXPECT_EQ(statusColour(BlockStatus::notRecorded), StatusColour::red);
}

TEST(StatusTitle, ImportedTextIsShownAsItIsInEveryLanguage)
{
    // The imported word stays Russian in every language, while the other two titles follow the
    // strings.
    for (const AppLanguage::Value language : AppLanguage::allCases) {
        const Strings& s = AppLanguage(language).strings();
        EXPECT_EQ(statusTitle(BlockStatus::imported("Озвучено"), s).toStdString(), "Озвучено");
        EXPECT_EQ(statusTitle(BlockStatus::approved, s).toStdString(), s.statusApproved.view());
        EXPECT_EQ(statusTitle(BlockStatus::recording, s).toStdString(), s.statusRecording.view());
    }
}

} // namespace
} // namespace qb::ui
