/*
 * Fixes how a text with marker lines becomes voice segments and how the records around them
 * compare. VoiceSegment::parse() does the cutting. A ScriptBlock chooses the text to cut, English
 * unless it is blank, and the same lines decide whether it counts as marked. The record tests
 * check that equality and hash agree, that canonically equal spellings are one value, and that an
 * absent field differs from an empty one.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "model/Models.h"

namespace qb {
namespace {

// The segment expected when no marker has a body: the whole text, uncut and untrimmed, under the
// block's id and number. Both literals have to match the arguments the table test passes to
// parse().
VoiceSegment fallback(std::string text)
{
    return {"blk", "12", std::move(text)};
}

VoiceSegment marked(std::string label, std::string text)
{
    return {"voice:" + label, label, std::move(text)};
}

struct ParseCase {
    std::string text;
    std::vector<VoiceSegment> segments;
};

TEST(VoiceSegment, ParseCutsATextByItsMarkerLines)
{
    // A marker without a body is dropped if another has one; if none has, the text comes back
    // whole with its marker lines. A malformed marker after a good one is ordinary body text. CR
    // and LF each end a line, so "Hello", CR LF, "World" gives an empty line between the words.
    // Bodies are trimmed at their ends only, and the zero-width space is not trimmed.
    const std::vector<ParseCase> cases = {
        {"Hello there", {fallback("Hello there")}},
        {"[voice:a]\nHello\n[voice:b]\nWorld", {marked("a", "Hello"), marked("b", "World")}},
        {"Intro\n[voice:a]\nHello", {marked("a", "Hello")}},
        {"[voice:a]\n\n[voice:b]\nWorld", {marked("b", "World")}},
        {"[voice:a]\n \t ", {fallback("[voice:a]\n \t ")}},
        {"[voice:a]\nHello\n[voice:a]\nAgain", {marked("a", "Hello"), marked("a", "Again")}},
        {"[voice:a b]\nHello", {fallback("[voice:a b]\nHello")}},
        {"[voice:a]\n[voice:x y]\nHello", {marked("a", "[voice:x y]\nHello")}},
        {"\t[voice:a]  \nHello", {marked("a", "Hello")}},
        {"[voice:a]\n  one\n  two", {marked("a", "one\n  two")}},
        {"[Voice:a]\nHello", {fallback("[Voice:a]\nHello")}},
        {"[voice:a]Hello", {fallback("[voice:a]Hello")}},
        {"[voice:]\nHello", {fallback("[voice:]\nHello")}},
        {"[voice:a.b_c-1]\nHello", {marked("a.b_c-1", "Hello")}},
        {"", {fallback("")}},
        // Line ends other than LF, and CR LF leaving an empty line inside the body.
        {"[voice:a]\r\nHello\r\nWorld\r\n", {marked("a", "Hello\n\nWorld")}},
        {"[voice:a]\u0085Hi\u2028[voice:b]\u2029Yo\vthere\fnow", {marked("a", "Hi"), marked("b", "Yo\nthere\nnow")}},
        {"[voice:a]\r", {fallback("[voice:a]\r")}},
        {"\u00A0[voice:a]\u3000\nHello", {marked("a", "Hello")}},
        {"[voice:a]]\nHello", {fallback("[voice:a]]\nHello")}},
        {"[voice:\u0430]\nHello", {fallback("[voice:\u0430]\nHello")}},
        {"[voice:a]\n\u200BHi", {marked("a", "\u200BHi")}},
    };
    for (const auto& [text, segments] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(VoiceSegment::parse(text, "blk", "12"), segments);
    }
}

TEST(VoiceSegment, LinesComeFromTheEnglishTextUnlessItIsBlank)
{
    // English holds only white space here, so the lines come from the Russian text. Once English
    // has words, the Russian marker no longer counts.
    ScriptBlock block {.id = "b1", .number = "7", .russian = "[voice:r]\nText", .english = " \r\n\t"};
    EXPECT_EQ(block.voiceSegments(), std::vector<VoiceSegment> {marked("r", "Text")});
    EXPECT_TRUE(block.hasVoiceMarkers());

    block.english = "Plain English";
    EXPECT_EQ(block.voiceSegments(), (std::vector<VoiceSegment> {{"b1", "7", "Plain English"}}));
    EXPECT_FALSE(block.hasVoiceMarkers());

    // Even with both texts empty the list holds one line, with empty text.
    block.english = "";
    block.russian = "";
    EXPECT_EQ(block.voiceSegments(), (std::vector<VoiceSegment> {{"b1", "7", ""}}));
}

TEST(VoiceSegment, HasVoiceMarkersFollowsTheFirstLineID)
{
    // An unmarked block whose own id looks like a line id counts as marked.
    EXPECT_TRUE((ScriptBlock {.id = "voice:x", .number = "1", .russian = "", .english = "Hi"}).hasVoiceMarkers());
    // Markers whose bodies are all empty leave the single whole-text line.
    const ScriptBlock empty {.id = "b", .number = "1", .russian = "", .english = "[voice:a]\n[voice:b]\n"};
    EXPECT_FALSE(empty.hasVoiceMarkers());
    EXPECT_EQ(empty.voiceSegments().front().text, "[voice:a]\n[voice:b]\n");
    // A combining mark after the colon makes a different character.
    EXPECT_FALSE(
        (ScriptBlock {.id = "voice:\u0301x", .number = "1", .russian = "", .english = "Hi"}).hasVoiceMarkers());
}

TEST(Records, EqualityIsCanonicalAndTellsAbsentFromEmpty)
{
    const ScriptBlock block {.id = "caf\u00E9", .number = "1", .russian = "\u0451", .english = "e"};
    ScriptBlock decomposed = block;
    decomposed.id = "cafe\u0301";
    decomposed.russian = "\u0435\u0308";
    EXPECT_EQ(block, decomposed);
    // Equal blocks need equal hashes, or an unordered container could hold both spellings as two
    // entries.
    EXPECT_EQ(std::hash<ScriptBlock> {}(block), std::hash<ScriptBlock> {}(decomposed));

    ScriptBlock withNote = block;
    withNote.voiceNote = "";
    EXPECT_NE(block, withNote);
    // The note goes back to absent so that the empty status is the only difference left.
    withNote.voiceNote = std::nullopt;
    withNote.voiceStatus = "";
    EXPECT_NE(block, withNote);

    ScriptBlock otherCase = block;
    otherCase.english = "E";
    EXPECT_NE(block, otherCase);

    const std::unordered_set<VoiceSegment> segments {marked("a", "caf\u00E9"), marked("a", "cafe\u0301")};
    EXPECT_EQ(segments.size(), 1u);
}

TEST(Records, TakesAreEqualOnlyAtTheSameInstant)
{
    const Take take {Uuid::random(), "voice:a", "x.wav", Timestamp(std::chrono::seconds(1'700'000'000)), true};
    Take later = take;
    // One millisecond is enough to tell takes apart; a comparison in whole seconds would call
    // these two equal.
    later.createdAt += std::chrono::milliseconds(1);
    EXPECT_NE(take, later);

    Take same = take;
    same.fileName = "x.wav";
    EXPECT_EQ(take, same);
    EXPECT_EQ(std::hash<Take> {}(take), std::hash<Take> {}(same));

    Take unselected = take;
    unselected.selected = false;
    EXPECT_NE(take, unselected);
}

TEST(PlainText, DropsMarkerLinesAndPreambleAndKeepsUnmarkedTextWhole)
{
    // The block's own texts are empty, so the results below can come only from the text passed in.
    const ScriptBlock owner {.id = "row-7", .number = "", .russian = "", .english = ""};
    EXPECT_EQ(owner.plainText("  Just text \n"), "  Just text \n");
    EXPECT_EQ(owner.plainText("Intro\n[voice:a]\nOne.\n[voice:b]\nTwo.\nThree."), "One.\nTwo.\nThree.");
    EXPECT_EQ(owner.plainText("[voice:a]\n[voice:b]\n"), "[voice:a]\n[voice:b]\n");
}

} // namespace
} // namespace qb
