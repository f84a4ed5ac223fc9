/*
 * Pins down which message, or none, ScriptBlock::voiceMarkerIssue() gives for a pair of English
 * and Russian texts. A table of pairs covers single rules and some pairs that break two at once,
 * which fixes the rule that wins. Two more tests cover the part the block's own id plays and the
 * language of the message. Messages are compared as whole literals, so rewording one in the
 * program fails here.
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

const std::string preamble = "Text before the first marker is not allowed";
const std::string invalid = "Invalid or empty [voice:...] marker";
const std::string unique = "Markers must be unique";
const std::string mismatch = "Markers in the Russian and English texts don't match";

struct MarkupCase {
    std::string english;
    std::string russian;
    std::optional<std::string> issue;
};

class MarkupCheck : public ::testing::Test {
protected:
    test::ScopedTestServices services;
};

ScriptBlock block(std::string english, std::string russian, std::string id = "blk")
{
    return ScriptBlock {
        .id = std::move(id), .number = "12", .russian = std::move(russian), .english = std::move(english)};
}

TEST_F(MarkupCheck, GivesTheFirstProblemInTheOrderOfTheRules)
{
    const std::string blank = " \n\t";
    // Rows with two faults fix the order. Two [voice:a] lines in a row are both an empty marker
    // and a repeat, and the empty one is reported. A Russian text with an extra last marker that
    // has no body reports that marker, not the mismatch with the English side.
    const std::vector<MarkupCase> cases = {
        {"", "", std::nullopt},
        {blank, "\r\n", std::nullopt},
        {"Hello", "Privet", std::nullopt},
        {"[voice:a]\nHello", blank, std::nullopt},
        {blank, "[voice:a]\nPrivet", std::nullopt},
        {"[voice:a]\nHello", "Privet", mismatch},
        {"Hello", "[voice:a]\nPrivet", mismatch},
        {"[voice:a]\nHi\n[voice:b]\nBye", "[voice:b]\nPoka\n[voice:a]\nPrivet", mismatch},
        {"[voice:a]\nHi", "[voice:a]\nPrivet\n[voice:b]\nPoka", mismatch},
        {"[voice:a]\nHi", "[voice:a]\nPrivet, kak dela", std::nullopt},
        {"[voice:A]\nHi", "[voice:a]\nPrivet", mismatch},
        {"[voice:a]\n   ", "", invalid},
        {"[voice:a]\nHi\n[voice:b]", "", invalid},
        {"[voice:a]\nHi\n[voice:a]\nAgain", "", unique},
        {"[voice:a]\n[voice:a]\nHi", "", invalid},
        {"[voice:a]\nHi\n[voice:A]\nBye", "", std::nullopt},
        {"[voice:a] Hi", "", invalid},
        {"[voice:a b]\nHi", "", invalid},
        {"[voice:]\nHi", "", invalid},
        {"[voice:a]\nSay [voice:b] now", "", invalid},
        {"Intro\n[voice:a]\nHi", "", preamble},
        {"Say [voice:a] now", "", preamble},
        {"\n \t\n[voice:a]\nHi", "", std::nullopt},
        {"  [voice:a]\t\nHi", "", std::nullopt},
        {"[Voice:a]\nHi", "", std::nullopt},
        {"Intro\n[voice:a]\nHi", "[voice:a]\nHi\n[voice:x y]", preamble},
        {"[voice:a]\nHi", "Intro\n[voice:a]\nPrivet", preamble},
        {"[voice:a]\nHi", "[voice:a]\nPrivet\n[voice:b]", invalid},
        // Line ends of every kind give the same results as line feeds.
        {"[voice:a]\r\nHi\r\n[voice:b]\r\nBye\r\n", "[voice:a]\r\nPrivet\r\n[voice:b]\r\nPoka", std::nullopt},
        {"[voice:a]\r\nHi\r\n[voice:a]\r\nBye", "", unique},
        {"\u00A0[voice:a]\nHi", "", std::nullopt},
        {"x[voice:a]\nHi", "", preamble},
    };
    for (const auto& [english, russian, issue] : cases) {
        SCOPED_TRACE(testing::Message() << english << " | " << russian);
        EXPECT_EQ(block(english, russian).voiceMarkerIssue(), issue);
    }
}

TEST_F(MarkupCheck, ABlockIDThatLooksLikeALineIDTakesPartInTheComparison)
{
    // An unmarked text yields one line under the block's own id. Here that is voice:z, the same ID
    // as the English marker gives, so both sides agree; under blk the comparison is voice:z
    // against blk and fails.
    EXPECT_EQ(block("[voice:z]\nHi", "Privet", "voice:z").voiceMarkerIssue(), std::nullopt);
    EXPECT_EQ(block("[voice:z]\nHi", "Privet", "blk").voiceMarkerIssue(), mismatch);
    EXPECT_EQ(block("[voice:a]", "", "voice:z").voiceMarkerIssue(), std::nullopt);
}

TEST_F(MarkupCheck, MessageFollowsTheLanguageOfTheMomentItIsRead)
{
    // The block is const and is read before and after the switch, so the second expectation holds
    // only if the message is chosen during the call and not kept with the block.
    const ScriptBlock repeated = block("[voice:a]\nHi\n[voice:a]\nAgain", "");
    EXPECT_EQ(repeated.voiceMarkerIssue(), unique);
    AppLanguage::setCurrent(AppLanguage::ru);
    EXPECT_EQ(repeated.voiceMarkerIssue(), "Маркеры должны быть уникальными");
}

} // namespace
} // namespace qb
