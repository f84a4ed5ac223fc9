/*
 * Checks that findVoiceStatusWord() finds an entry only for its exact text: a part of a word,
 * another case, an added space or an empty text gives a null pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/VoiceStatusWords.h"

namespace qb {
namespace {

TEST(VoiceStatusWords, AWordIsFoundOnlyAsWrittenInTheTable)
{
    const struct {
        const char* name;
        std::string text;
        const char* word; // the entry found, or nothing
    } cases[] = {
        {"exact word", "Озвучено", "Озвучено"},
        {"two-word status", "Нужно перезаписать", "Нужно перезаписать"},
        {"another word's start", "Нужно", nullptr},
        {"other case", "озвучено", nullptr},
        {"surrounding space", " Озвучено", nullptr},
        {"empty", "", nullptr},
        {"English", "Voiced", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VoiceStatusWord* found = findVoiceStatusWord(c.text);
        if (c.word) {
            // An ASSERT, because the next line reads through the pointer and must not run when
            // nothing was found.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->word, c.word);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
}

} // namespace
} // namespace qb
