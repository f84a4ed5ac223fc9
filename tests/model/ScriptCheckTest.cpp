/*
 * Checks at which message ScriptBlock::validate() stops for a whole list of blocks, or that it
 * accepts the list. check() turns the thrown BoothError into an optional message, so one table can
 * hold passing and failing scripts. Rows with two faults fix the order: an earlier block before a
 * later one, a block's id before its text or markup, and markup before a line ID shared between
 * blocks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestServices.h"
#include "localization/AppLanguage.h"
#include "model/Models.h"

namespace qb {
namespace {

// The default number N differs from the ids used here, so "Block N has no text" shows that
// messages name a block by its number.
ScriptBlock block(std::string id, std::string english, std::string russian = "", std::string number = "N")
{
    return ScriptBlock {
        .id = std::move(id), .number = std::move(number), .russian = std::move(russian), .english = std::move(english)};
}

// The message of the check, or nothing when the script passes.
std::optional<std::string> check(const std::vector<ScriptBlock>& blocks)
{
    // Only BoothError becomes a message. Any other exception leaves this function and fails the
    // test that called it.
    try {
        ScriptBlock::validate(blocks);
        return std::nullopt;
    } catch (const BoothError& error) {
        return error.message();
    }
}

struct ScriptCase {
    const char* name;
    std::vector<ScriptBlock> blocks;
    std::optional<std::string> message;
};

class ScriptCheck : public ::testing::Test {
protected:
    test::ScopedTestServices services;
};

TEST_F(ScriptCheck, FailsAtTheFirstProblemInListOrder)
{
    const std::string ids = "Block IDs must be non-empty and unique";
    // Ids compare canonically: the two spellings of the accented e count as a repeat, while case
    // and a leading space keep ids apart. Line IDs come from the text a block is read from, so a
    // block whose English is a single space contributes voice:r from its Russian text and clashes
    // with the next block's English marker. An unmarked block contributes its own id, which
    // clashes when it reads voice:x.
    const std::vector<ScriptCase> cases = {
        {"empty script", {}, "The script is empty"},
        {"empty id", {block("", "Hi")}, ids},
        {"repeated id", {block("a", "Hi"), block("a", "Yo")}, ids},
        {"ids of one space", {block(" ", "Hi"), block(" ", "Yo")}, ids},
        {"ids differ in case and spaces", {block("a", "Hi"), block("A", "Yo"), block(" a", "Ho")}, std::nullopt},
        {"ids differ only in normalisation", {block("caf\u00E9", "Hi"), block("cafe\u0301", "Yo")}, ids},
        {"id with a line break", {block("a\nb", "Hi")}, std::nullopt},
        {"no text", {block("a", "Hi"), block("b", "", " \r\n", "7")}, "Block 7 has no text"},
        {"empty number", {block("b", " ", "", "")}, "Block  has no text"},
        {"russian only", {block("a", "", "Privet")}, std::nullopt},
        {"markers alone are text", {block("a", "[voice:a]", "", "3")}, "Block 3: Invalid or empty [voice:...] marker"},
        {"id before text", {block("a", "Hi"), block("a", "")}, ids},
        {"id before markup", {block("a", "Hi"), block("a", "Intro\n[voice:x]\nHi")}, ids},
        {"markup before line ids", {block("a", "[voice:x]\nHi"), block("b", "[voice:x]\nHi\n[voice:x]\nYo", "", "9")},
            "Block 9: Markers must be unique"},
        {"text before a later empty id", {block("a", "Hi"), block("b", ""), block("", "Hi")}, "Block N has no text"},
        {"same label in two blocks", {block("a", "[voice:x]\nHi"), block("b", "[voice:y]\nHo\n[voice:x]\nYo")},
            "Duplicate line ID: voice:x"},
        {"unmarked id after the label", {block("a", "[voice:x]\nHi"), block("voice:x", "Yo")},
            "Duplicate line ID: voice:x"},
        {"unmarked id before the label", {block("voice:x", "Yo"), block("a", "[voice:x]\nHi")},
            "Duplicate line ID: voice:x"},
        {"marked id equal to its own line", {block("voice:x", "[voice:x]\nHi", "[voice:x]\nPrivet")}, std::nullopt},
        {"label in both texts of one block", {block("a", "[voice:x]\nHi", "[voice:x]\nPrivet")}, std::nullopt},
        {"blank english takes russian lines", {block("a", " ", "[voice:r]\nPrivet"), block("b", "[voice:r]\nHi")},
            "Duplicate line ID: voice:r"},
        {"unmarked id equal to another block's id is one line", {block("a", "Hi"), block("b", "[voice:q]\nHi")},
            std::nullopt},
        {"shared numbers", {block("a", "Hi", "", "1"), block("b", "Yo", "", "1")}, std::nullopt},
    };
    for (const auto& [name, blocks, message] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(check(blocks), message);
    }
}

TEST_F(ScriptCheck, MessagesComeFromTheLanguageAtTheMomentOfFailure)
{
    // The switch has to precede both calls, because check() runs the validation and reads the
    // message in one go.
    AppLanguage::setCurrent(AppLanguage::ru);
    EXPECT_EQ(check({}), "Сценарий пуст");
    EXPECT_EQ(check({block("a", "[voice:x]\nHi\n[voice:x]\nYo", "", "4")}), "Блок 4: Маркеры должны быть уникальными");
}

} // namespace
} // namespace qb
