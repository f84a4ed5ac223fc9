/*
 * Feeds short XML texts to the parsers that read a workbook's shared strings and sheets, and
 * compares the texts, cell places and errors that come out. parseXml drives a delegate through
 * element starts, characters and element ends; the two workbook parsers are such delegates and are
 * asked for their results once it has returned. The shared strings are read first in real use of
 * the pair, as a sheet parser takes their list when it is made. The remaining tests cover the
 * decoding of character escapes and the limits at which parseXml gives up on a document.
 */
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Workbooks.h"
#include "import/CharacterEscapes.h"
#include "import/ImportErrors.h"
#include "import/SharedStringsParser.h"
#include "import/SheetParser.h"
#include "import/TextList.h"
#include "import/XmlParser.h"

namespace qb {
namespace {

// Copies the texts out, so that the result outlives the list and the parser holding it.
std::vector<std::string> textsOf(const TextList& list)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < list.size(); ++i)
        texts.emplace_back(list[i]);
    return texts;
}

TextList textListOf(const std::vector<std::string>& texts)
{
    TextList list;
    for (const auto& text : texts)
        list.push_back(text);
    return list;
}

std::vector<std::string> sharedStringsOf(const std::string& xml)
{
    SharedStringsParser parser;
    parseXml(xml, parser);
    return textsOf(parser.strings);
}

// Turns a position back into a reference such as "AB2". Column letters count from 1 and have no
// zero, hence the "- 1" before each division. Column 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1,
// which gives "A" in front: "AB". Column 26 gives "Z" and ends there, as 25 / 26 is 0.
std::string referenceOf(CellPosition position)
{
    std::string letters;
    for (auto column = position.column; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), char('A' + (column - 1) % 26));
    return letters + std::to_string(position.row);
}

// Parses a sheet and returns the text of each cell the parser kept, by reference. A case therefore
// also checks which cells are left out.
std::map<std::string, std::string> cellsOf(const std::string& xml, std::vector<std::string> sharedStrings = {})
{
    SheetParser parser(textListOf(sharedStrings));
    parseXml(xml, parser);
    std::map<std::string, std::string> cells;
    // emplace refuses a key it already has, so a parser that kept two cells at one place fails
    // here instead of having one of them hidden by the map.
    for (const Cell& cell : parser.cells())
        EXPECT_TRUE(cells.emplace(referenceOf(cell.position()), parser.text(cell)).second)
            << "placed twice: " << referenceOf(cell.position());
    return cells;
}

struct SharedStringsCase {
    const char* name;
    std::string xml;
    std::vector<std::string> strings;
};

TEST(SharedStringsParserTest, CollectsTheTextOfEverySi)
{
    // Cells refer to these strings by index, so their number and order matter as much as their
    // text: an empty "si" has to give an empty string. In "si inside an si" the inner start drops
    // the "a" gathered so far and its end adds "b"; the outer one goes on from there with "c" and
    // adds "bc". Elements match by namespace and not by prefix, and elements in no namespace are
    // accepted too.
    const std::vector<SharedStringsCase> cases = {
        {"plain", "<sst><si><t>Привет</t></si><si><t>Hello</t></si></sst>", {"Привет", "Hello"}},
        {"rich-text runs joined", "<sst><si><r><rPr><b/></rPr><t>Hel</t></r><r><t>lo</t></r></si></sst>", {"Hello"}},
        {"phonetic run appended", "<sst><si><t>A</t><rPh sb=\"0\" eb=\"1\"><t>B</t></rPh></si></sst>", {"AB"}},
        {"empty si keeps its place", "<sst><si/><si><t>x</t></si></sst>", {"", "x"}},
        // An "si" ending inside another leaves its text to the enclosing one, which adds it again.
        {"si inside an si", "<sst><si><t>a</t><si><t>b</t></si><t>c</t></si><si><t>d</t></si></sst>", {"b", "bc", "d"}},
        {"text outside t ignored", "<sst>\n <si>\n  <t> a </t>\n </si>\n</sst>", {" a "}},
        {"entities decoded", "<sst><si><t>a&amp;b&#x439;</t></si></sst>", {"a&bй"}},
        {"internal entity expanded", "<!DOCTYPE sst [<!ENTITY n \"Привет\">]><sst><si><t>&n;!</t></si></sst>",
            {"Привет!"}},
        {"escapes decoded in every run",
            "<sst><si><r><t>[voice:A]_x000D_\n</t></r><r><t>Hi_x000a_</t></r><rPh><t>_x005F_</t></rPh></si></sst>",
            {"[voice:A]\r\nHi\n_"}},
        {"CDATA kept", "<sst><si><t><![CDATA[<x>]]></t></si></sst>", {"<x>"}},
        // Text is gathered from the first start of a "t" to the first end, and decoded once.
        {"nested t read once", "<sst><si><t><t><t>abc</t></t></t></si></sst>", {"abc"}},
        {"nested t ends the text at its own end", "<sst><si><t>x<t>y</t>z</t><t>!</t></si></sst>", {"xy!"}},
        {"nested t escapes decoded once", "<sst><si><t><t>_x005F_x0041_</t></t></si></sst>", {"_x0041_"}},
        {"any prefix of the workbook namespace",
            "<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:si><x:t>a</x:t></x:si>"
            "</x:sst>",
            {"a"}},
        {"strict namespace", "<sst xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"><si><t>a</t></si></sst>",
            {"a"}},
        {"another namespace's elements not matched", "<x:sst xmlns:x=\"u\"><x:si><x:t>a</x:t></x:si></x:sst>", {}},
        {"not even without a prefix", "<sst xmlns=\"u\"><si><t>a</t></si></sst>", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sharedStringsOf(c.xml), c.strings) << c.name;
}

// Text comes to the parser in pieces, split anywhere: within a character's bytes or an escape.
TEST(SharedStringsParserTest, ALongTextIsJoinedBeforeItIsDecoded)
{
    // One unit is 9 bytes, two for the letter and seven for the escape, 900,000 in all. Since 9 is
    // odd, pieces of a power-of-two size end at ever different places within the unit. The empty
    // string before and the "b" after show that the long text does not spill into its neighbours.
    std::string escaped, text;
    for (int i = 0; i < 100000; ++i) {
        escaped += "ю_x000D_";
        text += "ю\r";
    }
    EXPECT_EQ(sharedStringsOf("<sst><si/><si><t>" + escaped + "</t></si><si><t>b</t></si></sst>"),
        (std::vector<std::string> {"", text, "b"}));
}

// `cellsXml` is put inside one row or directly inside the sheet data, depending on the test.
// `cells` is the complete result expected, so a cell missing from it must not be kept.
struct SheetCase {
    const char* name;
    std::string cellsXml;
    std::map<std::string, std::string> cells;
};

TEST(SheetParserTest, MapsReferencesToCellTexts)
{
    // Valid indexes are 0 to 4, and each text names its own index, so a wrong lookup shows which
    // string was taken.
    const std::vector<std::string> five = {"s0", "s1", "s2", "s3", "s4"};
    const std::vector<SheetCase> cases = {
        {"shared string", R"(<c r="D2" t="s"><v>1</v></c>)", {{"D2", "s1"}}},
        {"index past the list", R"(<c r="D2" t="s"><v>7</v></c>)", {{"D2", "7"}}},
        {"negative index", R"(<c r="D2" t="s"><v>-1</v></c>)", {{"D2", "-1"}}},
        {"plus sign", R"(<c r="D2" t="s"><v>+2</v></c>)", {{"D2", "s2"}}},
        {"space before digits", R"(<c r="D2" t="s"><v> 2</v></c>)", {{"D2", " 2"}}},
        {"index beyond 64 bits", R"(<c r="D2" t="s"><v>99999999999999999999</v></c>)",
            {{"D2", "99999999999999999999"}}},
        {"type must be exactly s", R"(<c r="D2" t="S"><v>1</v></c>)", {{"D2", "1"}}},
        {"number as written", R"(<c r="A2"><v>1.0</v></c>)", {{"A2", "1.0"}}},
        {"style-only cell present and empty", R"(<c r="B2" s="3"/>)", {{"B2", ""}}},
        // An empty D reads as none and need not be kept, yet the next cell still comes after it.
        {"the column after the cell before", R"(<c r="D2"/><c t="s"><v>1</v></c><c/>)", {{"E2", "s1"}, {"F2", ""}}},
        {"the column after a cell that is not kept", R"(<c r="G2"><v>g</v></c><c><v>h</v></c><c><v>i</v></c>)",
            {{"H2", "h"}}},
        {"the first cell without reference in column A", R"(<c><v>a</v></c><c r="C2"/>)", {{"A2", "a"}, {"C2", ""}}},
        {"references that name no cell place nothing",
            R"(<c r="d2"/><c r="D02"/><c r="D+2"/><c r="D0"/><c r="AAAA2"/><c r="2"/><c r=""/><c r="D"/><c/>)", {}},
        {"the later duplicate wins", R"(<c r="D2"><v>a</v></c><c r="D2"><v>b</v></c>)", {{"D2", "b"}}},
        {"also when placed without reference", R"(<c r="B2"><v>a</v></c><c r="A2"/><c><v>b</v></c>)",
            {{"A2", ""}, {"B2", "b"}}},
        {"cells in any order", R"(<c r="F2"><v>f</v></c><c r="AA2"/><c r="B2"/><c r="A2"><v>a</v></c>)",
            {{"A2", "a"}, {"B2", ""}, {"F2", "f"}}},
        {"an empty cell replaces what was written there before",
            R"(<c r="D2"><v>a</v></c><c r="E2"><v>b</v></c><c r="D2"/><c r="A2"><v>1</v></c><c r="A2"/>)",
            {{"A2", ""}, {"D2", ""}, {"E2", "b"}}},
        {"prefixed cell of the workbook namespace",
            R"(<x:c xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" r="D2" t="inlineStr">)"
            R"(<x:is><x:t>a</x:t></x:is></x:c>)",
            {{"D2", "a"}}},
        {"another namespace's cell not recognised", R"(<x:c xmlns:x="u" r="D2"><x:v>a</x:v></x:c>)", {}},
        {"prefixed reference attribute not read", R"(<c xmlns:x="u" x:r="D2"><v>a</v></c>)", {{"A2", "a"}}},
        {"formula gives its cached value", R"(<c r="D2"><f>1+1</f><v>2</v></c>)", {{"D2", "2"}}},
        {"inline string runs", R"(<c r="E2" t="inlineStr"><is><r><t>Hel</t></r><r><t>lo</t></r></is></c>)",
            {{"E2", "Hello"}}},
        {"inline string escapes decoded", R"(<c r="E2" t="inlineStr"><is><t>a_x000D_b</t></is></c>)", {{"E2", "a\rb"}}},
        {"nested inline t read once", R"(<c r="E2" t="inlineStr"><is><t><t><t>abc</t></t></t></is></c>)",
            {{"E2", "abc"}}},
        {"nested inline t ends the text at its own end",
            R"(<c r="E2" t="inlineStr"><is><t>x<t>y_x005F_x0041_</t>z</t></is></c>)", {{"E2", "xy_x0041_"}}},
        {"formula string escapes decoded", R"(<c r="E2" t="str"><f>A1</f><v>Windows_x000D_&#10;x</v></c>)",
            {{"E2", "Windows\r\nx"}}},
        {"shared-string index not decoded", R"(<c r="D2" t="s"><v>_x0031_</v></c>)", {{"D2", "_x0031_"}}},
        {"number not decoded", R"(<c r="D2"><v>_x0031_</v></c>)", {{"D2", "_x0031_"}}},
        {"a cell without type is no shared string", R"(<c r="D2" t="s"><v>1</v></c><c r="E2"><v>2</v></c>)",
            {{"D2", "s1"}, {"E2", "2"}}},
        {"v and t joined in order", R"(<c r="E2"><v>a</v><is><t>b</t></is></c>)", {{"E2", "ab"}}},
        {"text between cells never stored", R"(<c r="A2"><v>1</v></c>stray<c r="B2"/>)", {{"A2", "1"}, {"B2", ""}}},
        // A "c" ending inside another leaves its value to the enclosing one, stored again where it was.
        {"a cell inside a cell", R"(<c r="A2"><v>x</v><c r="B2"><v>y</v></c><v>z</v></c><c r="C2"><v>w</v></c>)",
            {{"B2", "yz"}, {"C2", "w"}}},
        {"a shared string inside a cell that continues it",
            R"(<c r="B2" t="s"><c r="C2" t="s"><v>1</v></c><v>0</v></c><c r="F2" t="s"><v>2</v></c>)",
            {{"C2", "10"}, {"F2", "s2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 2, because the cells of row 1 are headers and are not kept.
        const std::string xml = "<worksheet><sheetData><row r=\"2\">" + c.cellsXml + "</row></sheetData></worksheet>";
        EXPECT_EQ(cellsOf(xml, five), c.cells);
    }
}

// A row without a number follows the row before it; where a number cannot be read, the rows and cells
// that would count on from it have no place.
TEST(SheetParserTest, RowsWithoutNumberFollowTheRowBefore)
{
    // In "from row 1" the first row is the header row, so only "b" is kept, in A2. A cell's own
    // reference moves the column but not the row: after B9 within row 2 comes C2. "02" is no
    // readable number, so only the cell with its own reference is placed, and counting starts
    // again at row 5. The largest row is 2^63 - 1, the end of a signed 64-bit range, so the row
    // after it gets no number instead of overflowing.
    const std::vector<SheetCase> cases = {
        {"from row 1", R"(<row><c><v>a</v></c></row><row><c><v>b</v></c></row>)", {{"A2", "b"}}},
        {"after a numbered row",
            R"(<row r="7"/><row><c><v>a</v></c></row><row r="3"><c><v>b</v></c></row>)"
            R"(<row><c><v>c</v></c></row>)",
            {{"A8", "a"}, {"A3", "b"}, {"A4", "c"}}},
        {"a cell's own reference overrides its row", R"(<row r="2"><c r="B9"/><c/></row>)", {{"B9", ""}, {"C2", ""}}},
        {"an unreadable number", R"(<row r="02"><c/><c r="B2"/></row><row><c/><c/></row><row r="5"><c/><c/></row>)",
            {{"B2", ""}, {"B5", ""}}},
        {"no row after the last one", R"(<row r="9223372036854775807"><c/><c/></row><row><c/><c/></row>)",
            {{"B9223372036854775807", ""}}},
        {"a cell outside any row has none", R"(<row r="2"/><c/>)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellsOf("<worksheet><sheetData>" + c.cellsXml + "</sheetData></worksheet>"), c.cells) << c.name;
}

// Of the header row only D1 and E1 count, and only that they are there.
TEST(SheetParserTest, HeadersAreFoundWhateverTheyHold)
{
    // The second case has no references at all: the fourth and fifth cells of the first row are D1
    // and E1 by counting. In the third, E2 does not stand in for E1.
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"(<row r="1"><c r="D1"/><c r="E1"><v>EN</v></c></row>)", true},
        {R"(<row><c/><c/><c/><c/><c/></row>)", true},
        {R"(<row r="1"><c r="D1"/></row><row r="2"><c r="E2"/></row>)", false},
        {R"(<row r="1"><c r="E1"/><c r="F1"/></row>)", false},
    };
    for (const auto& [rows, found] : cases) {
        SheetParser parser({});
        parseXml("<worksheet><sheetData>" + rows + "</sheetData></worksheet>", parser);
        EXPECT_EQ(parser.hasHeaders(), found) << rows;
        // Finding the headers must not add them to the cells, or they would be imported as
        // content.
        EXPECT_TRUE(parser.cells().empty()) << rows;
    }
}

TEST(SheetParserTest, WithoutSharedStringsEveryIndexStaysDigits)
{
    // With an empty list even index 0 is past the end. The cell stands outside any row and is
    // placed by its own reference.
    EXPECT_EQ(cellsOf(R"(<worksheet><c r="D2" t="s"><v>0</v></c></worksheet>)"),
        (std::map<std::string, std::string> {{"D2", "0"}}));
}

TEST(CharacterEscapesTest, DecodesUtf16CodeUnitsWrittenAsHex)
{
    // A surrogate pair joins into one character: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200
    // = 0x1F600. Decoding goes once from left to right. In "a_x0000_x0041_" the refused escape
    // keeps its closing "_", so "x0041_" has no opening one and stays text, whereas
    // "_x0000__x0041_" has a "_" for each and gives "_x0000_A". The "x" has to be small, but the
    // hex digits may be of either case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"line_x000D_\nbreak", "line\r\nbreak"},
        {"_x000d__x000a_", "\r\n"},
        {"_x0041__x00e9__x4E2D_", "Aé中"},
        // U+0000 is no character of a text: kept as written, the escape whole.
        {"_x0000_", "_x0000_"},
        {"a_x0000_x0041_", "a_x0000_x0041_"},
        {"_x0000__x0041_", "_x0000_A"},
        {"_xD83D__xDE00_", "😀"},
        // "_x005F_" is the escaped "_": what follows it is text, not another escape.
        {"_x005F_x000D_", "_x000D_"},
        {"_x005F__x005F_", "__"},
        // Surrogates without their partner name no character and stay as written.
        {"_xD83D_", "_xD83D_"},
        {"_xD83D_a", "_xD83D_a"},
        {"_xD83D__x0041_", "_xD83D_A"},
        {"_xDE00__xD83D_", "_xDE00__xD83D_"},
        // Not escapes.
        {"_X000D_ _x00D_ _x000D _x000G_ x000D_ _x_000D_", "_X000D_ _x00D_ _x000D _x000G_ x000D_ _x_000D_"},
        {"snake_case_x", "snake_case_x"},
        {"", ""},
    };
    for (const auto& [escaped, text] : cases)
        EXPECT_EQ(decodeCharacterEscapes(escaped), text) << escaped;
}

TEST(XmlParserTest, MalformedDocumentsFail)
{
    // These fail for different reasons: no root element, an element left open, a wrong end tag, a
    // second root, an undeclared entity. "<x:sst/>" would do as plain XML and fails because its
    // prefix is bound to no namespace.
    for (const std::string xml :
        {"", "   ", "<sst><si>", "<sst></si>", "<sst/><sst/>", "<sst>&undeclared;</sst>", "<x:sst/>"}) {
        // A new parser for each document, so nothing gathered from one that failed carries over.
        SharedStringsParser parser;
        EXPECT_THROW(parseXml(xml, parser), XmlParseError) << xml;
    }
}

TEST(XmlParserTest, EntityExpansionIsRefusedQuickly)
{
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY e0 \"lollollollol\">";
    // Each entity refers ten times to the one before. "e0" has 12 characters, so "e12" would
    // expand to 12 * 10^12, far more than memory holds: without a limit this test would not end in
    // any useful time.
    for (int i = 1; i <= 12; ++i) {
        xml += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            xml += "&e" + std::to_string(i - 1) + ";";
        xml += "\">";
    }
    xml += "]><sst><si><t>&e12;</t></si></sst>";

    SharedStringsParser parser;
    EXPECT_THROW(parseXml(xml, parser), XmlParseError);
}

// Below expat's hundredfold default, yet 16 MiB of such references (a few kilobytes compressed) would
// still expand to gigabytes.
TEST(XmlParserTest, EntitiesMayNotInflateADocumentManyTimesOver)
{
    std::string xml = "<!DOCTYPE sst [<!ENTITY e \"" + std::string(20, 'x') + "\">]><sst><si><t>";
    // Each reference is 3 bytes and expands to 20, so about 1.5 MB becomes 10 MB. That is less
    // than sevenfold, and it has to be refused all the same.
    for (int i = 0; i < 500000; ++i)
        xml += "&e;";
    xml += "</t></si></sst>";

    SharedStringsParser parser;
    EXPECT_THROW(parseXml(xml, parser), XmlParseError);
}

std::string repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// Keeps nothing but the number of starts, which tells how far a parse got before it was stopped.
struct CountingDelegate final : XmlParserDelegate {
    int starts = 0;
    void didStartElement(const XmlName&, const XmlAttributes&) override { ++starts; }
    void foundCharacters(std::string_view) override { }
    void didEndElement(const XmlName&) override { }
};

// The parser keeps every open element: a part of never-closed tags must end the parse at once, not
// when the document runs out.
TEST(XmlParserTest, DeepNestingStopsTheParse)
{
    // 32 open elements are the most allowed. This document and the next differ by one level, so
    // they pin the limit from both sides.
    CountingDelegate deepest;
    EXPECT_NO_THROW(parseXml(repeated("<a>", 32) + repeated("</a>", 32), deepest));

    CountingDelegate tooDeep;
    EXPECT_THROW(parseXml(repeated("<a>", 33) + repeated("</a>", 33), tooDeep), XmlParseError);

    CountingDelegate neverClosed;
    EXPECT_THROW(parseXml(repeated("<a>", 1000000), neverClosed), XmlParseError);
    // The 33rd start is refused before the delegate hears of it. A count near a million would mean
    // that the document had been read to its end first.
    EXPECT_EQ(neverClosed.starts, 32);
}

TEST(XmlParserTest, ExternalEntitiesAreNeverLoaded)
{
    test::TempFolder folder;
    // The file exists and can be read, so its text stays out because the parser does not load it
    // and not because there is nothing to load.
    test::writeFile(folder / "secret.txt", "SECRET");
    const std::string xml = "<!DOCTYPE sst [<!ENTITY x SYSTEM \"file://" + (folder / "secret.txt").string()
        + "\">]><sst><si><t>a&x;b</t></si></sst>";

    SharedStringsParser parser;
    try {
        parseXml(xml, parser);
    } catch (const XmlParseError&) {
        return; // refusing the document is as safe as skipping the entity
    }
    // If the document is accepted, its one string must still be there, so that the check below has
    // a text to search.
    ASSERT_EQ(parser.strings.size(), 1u);
    EXPECT_EQ(parser.strings[0].find("SECRET"), std::string_view::npos);
}

TEST(XmlParserTest, ErrorNamesThePosition)
{
    SharedStringsParser parser;
    try {
        parseXml("<sst>\n<si></t></sst>", parser);
        FAIL() << "no error";
    } catch (const XmlParseError& error) {
        EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
}

// A failure inside a delegate must come out of the parse as itself, not unwind through the C parser.
TEST(XmlParserTest, DelegateFailureStopsTheParseAndComesOut)
{
    // Throws at the second start, "<b/>", with an exception type that parseXml does not use for
    // its own errors, so the two cannot be mixed up.
    struct Failing final : XmlParserDelegate {
        int starts = 0;
        void didStartElement(const XmlName&, const XmlAttributes&) override
        {
            if (++starts == 2)
                throw std::length_error("full");
        }
        void foundCharacters(std::string_view) override { }
        void didEndElement(const XmlName&) override { }
    } delegate;

    EXPECT_THROW(parseXml("<a><b/><c/><d/></a>", delegate), std::length_error);
    // "<c/>" and "<d/>" come after the failure. A count of 4 would mean that the parser went on
    // calling a delegate that had already failed.
    EXPECT_EQ(delegate.starts, 2);
}

} // namespace
} // namespace qb
