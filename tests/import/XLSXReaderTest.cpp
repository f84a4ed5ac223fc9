/*
 * Runs XLSXReader::read against small workbooks that each test builds from XML text, then checks
 * the blocks or the failure that comes back. Cell helpers make single cells, sheet and
 * sharedStrings wrap them into members, and the fixture writes the archive into a temporary
 * folder. Results are flattened to tuples so whole blocks compare at once; failures are checked by
 * exception type or by the message text. Tests for damaged and doubly named members first write a
 * good archive and then patch its bytes on disk, so the read has to come after the patch.
 */
#include <atomic>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "BoothErrorMessage.h"
#include "TestServices.h"
#include "Workbooks.h"
#include "import/ImportErrors.h"
#include "import/XLSXReader.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"

namespace qb {
namespace {

using test::boothError;
using test::Member;
using test::TempFolder;
using Fields = std::tuple<std::string, std::string, std::optional<std::string>, std::optional<std::string>, std::string,
    std::string, std::optional<std::string>, std::optional<std::string>>;

// The tuple keeps an absent optional apart from an empty text, which most expectations here depend
// on. Its order after the id follows the sheet columns A, B, C, D, E, F, H.
Fields fields(const ScriptBlock& b)
{
    return {b.id, b.number, b.videoRussian, b.videoEnglish, b.russian, b.english, b.voiceStatus, b.voiceNote};
}

std::vector<Fields> fields(const std::vector<ScriptBlock>& blocks)
{
    std::vector<Fields> result;
    for (const auto& b : blocks)
        result.push_back(fields(b));
    return result;
}

constexpr auto none = std::nullopt;

// The value goes into the XML unescaped, so callers must pass text without markup characters such
// as "<" or "&".
std::string text(const std::string& reference, const std::string& value)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}
// A cell without a type attribute is numeric. The value is taken as a string so that forms such as
// "1.0" and "12.00" reach the reader digit for digit.
std::string number(const std::string& reference, const std::string& value)
{
    return "<c r=\"" + reference + "\"><v>" + value + "</v></c>";
}
// The index counts from zero into the list given to sharedStrings.
std::string shared(const std::string& reference, int index)
{
    return "<c r=\"" + reference + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}
// The cell exists but holds no value. That differs from leaving the cell out: in an optional
// column it gives "" instead of none.
std::string empty(const std::string& reference)
{
    return "<c r=\"" + reference + "\" s=\"1\"/>";
}

// D1 as an empty, style-only cell: the header check asks only that it exists.
const std::string headerRow = "<row r=\"1\">" + empty("D1") + text("E1", "English") + "</row>";

// Rows are inserted as they are, so a test can pass broken markup and have it reach the reader.
std::string sheet(const std::string& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + rows + "</sheetData></worksheet>";
}

// The position in the vector is the index that shared refers to. The root has no namespace here,
// while sheet declares one; the tests expect both to be read.
std::string sharedStrings(const std::vector<std::string>& strings)
{
    std::string xml = "<sst>";
    for (const auto& s : strings)
        xml += "<si><t>" + s + "</t></si>";
    return xml + "</sst>";
}

const char* const sheetMember = "xl/worksheets/sheet1.xml";
const char* const sharedMember = "xl/sharedStrings.xml";

class XLSXReaderTest : public ::testing::Test {
protected:
    // Calls without a name all use the path book.xlsx, so a test has to finish with one archive
    // before it builds the next.
    std::filesystem::path workbook(const std::vector<Member>& members, const std::string& name = "book.xlsx")
    {
        const auto path = folder / name;
        test::writeArchive(path, members);
        return path;
    }

    // Without strings the shared-string member is left out altogether. An empty text would still
    // add the member, and the reader treats those two cases differently.
    std::vector<ScriptBlock> readSheet(const std::string& rows, std::optional<std::string> strings = std::nullopt)
    {
        std::vector<Member> members {{sheetMember, sheet(rows)}};
        if (strings)
            members.push_back({sharedMember, *strings});
        return XLSXReader::read(workbook(members));
    }

    test::ScopedTestServices services;
    // The reference is kept after the temporary AppLanguage is gone, so strings() has to refer to
    // something that outlives it.
    const Strings& en = AppLanguage(AppLanguage::en).strings();
    TempFolder folder;
};

TEST_F(XLSXReaderTest, ReadsATemplateRow)
{
    const auto blocks = readSheet(headerRow + "<row r=\"2\">" + number("A2", "1.0") + shared("D2", 0)
            + text("E2", "Hello") + empty("H2") + "</row>",
        sharedStrings({"Привет"}));

    // "1.0" loses its ".0", index 0 becomes "Привет", and the empty H2 gives "" while the missing
    // B, C and F stay none.
    EXPECT_EQ(fields(blocks), (std::vector<Fields> {{"row-2", "1", none, none, "Привет", "Hello", none, ""}}));
}

// Some writers give every element a prefix; the elements are the same.
TEST_F(XLSXReaderTest, ReadsAWorkbookWrittenWithPrefixes)
{
    const std::string ns = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const auto book = workbook({{sharedMember, "<x:sst " + ns + "><x:si><x:t>Привет</x:t></x:si></x:sst>"},
        {sheetMember,
            "<x:worksheet " + ns + "><x:sheetData><x:row r=\"1\"><x:c r=\"D1\"/><x:c r=\"E1\"/></x:row><x:row r=\"2\">"
                + "<x:c r=\"D2\" t=\"s\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>"}});

    // English is a plain string, so the missing E2 gives "", whereas the missing H2 gives none.
    // With no A2 the number is the row less one, 2 - 1 = 1.
    EXPECT_EQ(
        fields(XLSXReader::read(book)), (std::vector<Fields> {{"row-2", "1", none, none, "Привет", "", none, none}}));
}

// Some writers leave references out: a cell is then the column after the cell before it, a row the row
// after the row before it.
TEST_F(XLSXReaderTest, ReadsAWorkbookWrittenWithoutReferences)
{
    const auto cell = [](const std::string& value) { return "<c t=\"inlineStr\"><is><t>" + value + "</t></is></c>"; };
    // In the second row "7" falls in A, the explicit D2 moves the position on to D, and "Hello"
    // follows in E. In the third row four bare cells fill A to D, so "Bye" lands in E and "note"
    // in H; its empty A makes the number 3 - 1 = 2.
    const std::string rows = "<row>" + cell("№") + cell("Video") + cell("Видео") + cell("RU") + cell("EN") + "</row>"
        + "<row>" + cell("7") + text("D2", "Привет") + cell("Hello") + "</row>" + "<row><c/><c/><c/><c/>" + cell("Bye")
        + cell("Озвучено") + cell("G") + cell("note") + "</row>";

    EXPECT_EQ(fields(readSheet(rows)),
        (std::vector<Fields> {{"row-2", "7", none, none, "Привет", "Hello", none, none},
            {"row-3", "2", "", "", "", "Bye", "Озвучено", "note"}}));
}

// Writers put down a carriage return as "_x000D_", so a cell's line breaks reach the part as
// "_x000D_" and a line feed; undecoded, every marker line would end in that text and be refused.
TEST_F(XLSXReaderTest, LineBreaksWrittenAsEscapesKeepTheMarkupValid)
{
    // The Russian text comes from the shared list and the English one from an inline cell, so the
    // escape must be decoded on both routes.
    const auto blocks = readSheet(headerRow + "<row r=\"2\">" + shared("D2", 0)
            + text("E2", "[voice:1]_x000D_\nHi_x000D_\n[voice:2]_x000D_\nBye") + "</row>",
        sharedStrings({"[voice:1]_x000D_\nПривет_x000D_\n[voice:2]_x000D_\nПока"}));

    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].russian, "[voice:1]\r\nПривет\r\n[voice:2]\r\nПока");
    EXPECT_EQ(blocks[0].english, "[voice:1]\r\nHi\r\n[voice:2]\r\nBye");
    EXPECT_EQ(blocks[0].voiceMarkerIssue(), std::nullopt);
    // Both languages carry the markers 1 and 2, which gives two segments.
    EXPECT_EQ(blocks[0].voiceSegments().size(), 2u);
}

struct TemplateCase {
    const char* name;
    std::string rows; // below the header row
    // Expected blocks stand in the order the reader must return them, which is by row number.
    std::vector<Fields> blocks;
};

// The cell's own reference decides its row, not the row element around it. In the ".0" case all
// cells are wrapped in row 2, yet A3 and D3 still make row-3. A block needs text in D or E: A4 and
// F4 alone give none, but the gap still counts, so row 5 gets the number 4.
TEST_F(XLSXReaderTest, TurnsRowsIntoBlocks)
{
    // The number loses one ".0" at its end as text, not as arithmetic: "3.0.0" becomes "3.0" and
    // "12.00" stays whole. ".0" becomes an empty number without falling back to the row number,
    // because the fallback applies only when the A cell itself is empty or missing.
    const std::vector<TemplateCase> cases = {
        {"rows without D and E give nothing; numbers default to the row less one",
            "<row r=\"2\">" + text("D2", "a") + "</row><row r=\"3\">" + text("D3", "b") + "</row><row r=\"4\">"
                + number("A4", "9") + text("F4", "Озвучено") + "</row><row r=\"5\">" + text("D5", "c") + "</row>",
            {{"row-2", "1", none, none, "a", "", none, none}, {"row-3", "2", none, none, "b", "", none, none},
                {"row-5", "4", none, none, "c", "", none, none}}},
        {"ascending numeric row order whatever the document order",
            "<row r=\"10\">" + text("E10", "ten") + "</row><row r=\"9\">" + text("E9", "nine") + "</row>",
            {{"row-9", "8", none, none, "", "nine", none, none}, {"row-10", "9", none, none, "", "ten", none, none}}},
        {"one trailing .0 removed from the number",
            number("A2", "12.0") + text("D2", "a") + number("A3", "12.00") + text("D3", "b") + number("A4", "7.5")
                + text("D4", "c") + text("A5", ".0") + text("D5", "d") + text("A6", "3.0.0") + text("D6", "e"),
            {{"row-2", "12", none, none, "a", "", none, none}, {"row-3", "12.00", none, none, "b", "", none, none},
                {"row-4", "7.5", none, none, "c", "", none, none}, {"row-5", "", none, none, "d", "", none, none},
                {"row-6", "3.0", none, none, "e", "", none, none}}},
        {"an empty A falls back to the row number", empty("A2") + text("D2", "a"),
            {{"row-2", "1", none, none, "a", "", none, none}}},
        {"a space is text, nothing is trimmed", text("D2", " "), {{"row-2", "1", none, none, " ", "", none, none}}},
        {"empty D and E give no block", empty("D2") + empty("E2") + text("B2", "b"), {}},
        {"present but empty B, C, F, H are empty texts; G and J are never read",
            empty("B2") + empty("C2") + text("D2", "a") + empty("F2") + text("G2", "g") + empty("H2") + text("J2", "j"),
            {{"row-2", "1", "", "", "a", "", "", ""}}},
        {"every column in its field",
            text("A2", "7") + text("B2", "видео") + text("C2", "video") + text("D2", "ру") + text("E2", "en")
                + text("F2", "Проверить и обрезать") + text("H2", "note"),
            {{"row-2", "7", "видео", "video", "ру", "en", "Проверить и обрезать", "note"}}},
        // Where the same place is written again, the later cell counts, even an empty one.
        {"an empty cell written later replaces the one before",
            "<row r=\"3\">" + text("D3", "x") + "</row><row r=\"2\">" + number("A2", "5") + text("D2", "a")
                + text("E2", "b") + empty("D2") + empty("A2") + "</row><row r=\"3\">" + empty("D3") + "</row>",
            {{"row-2", "1", none, none, "", "b", none, none}}},
        {"signed or zero-padded references are not the plain one", text("D+5", "x") + text("D05", "y"), {}},
        {"a row with a cell only in Z gives no block", text("Z7", "z"), {}},
        {"a number cell is its text", number("D2", "42"), {{"row-2", "1", none, none, "42", "", none, none}}},
        {"a shared-string index past the list stays digits", shared("D2", 3),
            {{"row-2", "1", none, none, "3", "", none, none}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may give whole rows or only cells; bare cells are wrapped in row 2 here.
        const auto rows = c.rows.starts_with("<row") ? c.rows : "<row r=\"2\">" + c.rows + "</row>";
        // Every case gets a list with the single entry "s0", so index 3 lies past its end.
        EXPECT_EQ(fields(readSheet(headerRow + rows, sharedStrings({"s0"}))), c.blocks);
    }
}

// A sheet with valid headers and no script is an empty result, not an error.
TEST_F(XLSXReaderTest, OnlyAHeaderRowGivesNoBlocks)
{
    EXPECT_TRUE(readSheet(headerRow).empty());
}

// The three sheets have their headers in row 2, lack E1, and lack D1. Each must be refused,
// although the first two also carry text in D below.
TEST_F(XLSXReaderTest, HeadersMustStandInRowOne)
{
    const std::vector<std::string> sheets = {
        "<row r=\"2\">" + text("D2", "RU") + text("E2", "EN") + "</row><row r=\"3\">" + text("D3", "a") + "</row>",
        "<row r=\"1\">" + text("D1", "RU") + "</row><row r=\"2\">" + text("D2", "a") + "</row>",
        "<row r=\"1\">" + text("E1", "EN") + "</row>",
    };
    for (const auto& rows : sheets)
        EXPECT_EQ(boothError([&] { readSheet(rows); }), en.xlsxTemplate.str()) << rows;
}

TEST_F(XLSXReaderTest, MessagesComeInTheCurrentLanguage)
{
    AppLanguage::setCurrent(AppLanguage::ru);
    // A sheet without rows has neither D1 nor E1, so it fails the header check. The expected text
    // is taken from the Russian strings directly, because en holds the English ones.
    EXPECT_EQ(boothError([&] { readSheet(""); }), AppLanguage(AppLanguage::ru).strings().xlsxTemplate.str());
}

// The shared-string member is optional. Without it an index cannot be resolved, and its digits
// become the text instead of failing the read.
TEST_F(XLSXReaderTest, WithoutSharedStringsMemberIndicesStayDigits)
{
    const auto blocks = readSheet(headerRow + "<row r=\"2\">" + shared("D2", 0) + "</row>");
    EXPECT_EQ(fields(blocks), (std::vector<Fields> {{"row-2", "1", none, none, "0", "", none, none}}));
}

// The exception type shows the order: a missing sheet alone gives FileReadCorruptError, as
// BrokenSheetFails checks, so XmlParseError must come from the string list.
TEST_F(XLSXReaderTest, BrokenSharedStringsFailBeforeTheSheetIsRead)
{
    // The sheet is missing too: reading it first would give a different error.
    EXPECT_THROW(XLSXReader::read(workbook({{sharedMember, "<sst><si><t>a</sst>"}})), XmlParseError);
    // Present but empty is not the same as absent.
    EXPECT_THROW(XLSXReader::read(workbook({{sharedMember, ""}, {sheetMember, sheet(headerRow)}})), XmlParseError);
}

TEST_F(XLSXReaderTest, BrokenSheetFails)
{
    EXPECT_THROW(readSheet(headerRow + "<row>"), XmlParseError);
    EXPECT_THROW(XLSXReader::read(workbook({{sharedMember, sharedStrings({"a"})}})), FileReadCorruptError);
    // A sheet of zero bytes fails like a missing one, unlike an empty shared-string member, which
    // gives XmlParseError.
    EXPECT_THROW(XLSXReader::read(workbook({{sheetMember, ""}})), FileReadCorruptError);
    // Only the exact member name counts.
    EXPECT_THROW(XLSXReader::read(workbook({{"xl/worksheets/Sheet1.xml", sheet(headerRow)}})), FileReadCorruptError);
}

TEST_F(XLSXReaderTest, WhatIsNoWorkbookFailsWithTheReadError)
{
    test::writeFile(folder / "text.xlsx", "just text, no archive");
    EXPECT_THROW(XLSXReader::read(folder / "text.xlsx"), FileReadCorruptError);
    EXPECT_THROW(XLSXReader::read(folder / "missing.xlsx"), FileReadCorruptError);

    // On POSIX a directory can be opened for reading, so a successful open does not yet show that
    // there is a file to read.
    std::filesystem::create_directory(folder / "folder.xlsx");
    EXPECT_THROW(XLSXReader::read(folder / "folder.xlsx"), FileReadCorruptError);

    // A pipe nobody writes to would block a plain open-and-read for ever.
    ASSERT_EQ(::mkfifo((folder / "pipe.xlsx").c_str(), 0600), 0);
    // If the reader ever waited for a writer, this test would hang here rather than fail.
    EXPECT_THROW(XLSXReader::read(folder / "pipe.xlsx"), FileReadCorruptError);
}

// Taken as a glob pattern, "b[1].xlsx" would match b1.xlsx. Both files exist, so the text tells
// which one was opened.
TEST_F(XLSXReaderTest, TheFileNameIsTakenLiterally)
{
    workbook({{sheetMember, sheet(headerRow + "<row r=\"2\">" + text("D2", "chosen") + "</row>")}}, "b[1].xlsx");
    workbook({{sheetMember, sheet(headerRow + "<row r=\"2\">" + text("D2", "other") + "</row>")}}, "b1.xlsx");

    EXPECT_EQ(XLSXReader::read(folder / "b[1].xlsx").at(0).russian, "chosen");
}

// Another thread may start a process while a workbook is read; the descriptor must not pass into it.
TEST_F(XLSXReaderTest, NoStartedProcessInheritsTheWorkbook)
{
    // The links under /proc/self/fd show resolved paths, so the path must be canonical or the
    // comparison could never match. The 17 MiB of spaces keep the reader busy for longer and make
    // it fail in the end, which the loop below expects.
    const auto book = std::filesystem::canonical(workbook({{sheetMember, std::string(17u << 20, ' ')}}));
    std::atomic<bool> reading {true};
    std::atomic<int> seen {0}, inheritable {0};
    std::thread watcher([&] {
        while (reading) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
                // A descriptor may close between the listing and this call. The error code form
                // then yields an empty path, which does not match, instead of throwing in the
                // watcher thread.
                if (std::filesystem::read_symlink(entry.path(), error) != book)
                    continue;
                // F_GETFD gives -1 for a number that is already closed, hence the check for flags
                // >= 0.
                const int flags = ::fcntl(std::stoi(entry.path().filename()), F_GETFD);
                // Looked at again, in case the number was closed and reused in between.
                if (flags >= 0 && std::filesystem::read_symlink(entry.path(), error) == book) {
                    ++seen;
                    // Counts a sighting without FD_CLOEXEC, as such a descriptor would stay open
                    // across an exec.
                    inheritable += (flags & FD_CLOEXEC) ? 0 : 1;
                }
            }
        }
    });
    // Whether the watcher catches the file open is a matter of timing, so the read is repeated up
    // to 20 times and stops after the first sighting.
    for (int attempt = 0; attempt < 20 && seen == 0; ++attempt)
        EXPECT_THROW(XLSXReader::read(book), BoothError);
    // Must be cleared before the join, or the watcher would loop on and the join never return.
    reading = false;
    watcher.join();

    // Without a sighting the zero below would prove nothing. The check stands after the join
    // because ASSERT returns at once, and destroying a joinable thread ends the program.
    ASSERT_GT(seen, 0) << "the workbook was never seen open";
    EXPECT_EQ(inheritable, 0);
}

// Damage one byte inside a stored member: libzip notices the checksum when the member is read out.
void damage(const std::filesystem::path& path, const std::string& marker)
{
    std::string bytes = test::readFile(path);
    // The marker is searched in the raw archive bytes, so it is found only if its member was
    // stored uncompressed.
    const auto at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    // Flipping this bit only changes the case of a letter, "M" to "m". The XML stays well formed,
    // and only the checksum can give the damage away.
    bytes[at] ^= 0x20;
    test::writeFile(path, bytes);
}

// The string list may be absent, but a list that is present and unreadable must not be treated as
// absent; D2 would then silently become "0".
TEST_F(XLSXReaderTest, DamagedMembersFailEvenWhenOptional)
{
    const auto brokenStrings = workbook({{sharedMember, sharedStrings({"MARKER"}), true},
        {sheetMember, sheet(headerRow + "<row r=\"2\">" + shared("D2", 0) + "</row>")}});
    damage(brokenStrings, "MARKER");
    EXPECT_THROW(XLSXReader::read(brokenStrings), FileReadCorruptError);

    const auto brokenSheet
        = workbook({{sheetMember, sheet(headerRow + "<row r=\"2\">" + text("D2", "MARKER") + "</row>"), true}});
    damage(brokenSheet, "MARKER");
    EXPECT_THROW(XLSXReader::read(brokenSheet), FileReadCorruptError);
}

// Gives the member stored as `stand-in` the name `name`, in its local header and in the directory;
// a writer refuses to add a name twice, so an archive with twins is made this way.
void rename(const std::filesystem::path& path, const std::string& standIn, const std::string& name)
{
    // Names of equal length keep every offset and length field in the archive valid.
    ASSERT_EQ(standIn.size(), name.size());
    std::string bytes = test::readFile(path);
    // The search resumes where it just replaced, so the two names must differ or the loop would
    // never end. Every occurrence is replaced, in member contents too.
    for (auto at = bytes.find(standIn); at != std::string::npos; at = bytes.find(standIn, at))
        bytes.replace(at, name.size(), name);
    test::writeFile(path, bytes);
}

// libzip reads the first of two members with one name, other readers the last: which script is meant
// cannot be told, whichever member is the twin.
TEST_F(XLSXReaderTest, AMemberNamedTwiceRefusesTheWorkbook)
{
    const auto rows = [](const char* russian) { return headerRow + "<row r=\"2\">" + text("D2", russian) + "</row>"; };
    for (const std::string twin : {sheetMember, sharedMember, "xl/styles.xml"}) {
        // Changing only the first letter, as in "Xl/styles.xml", gives a distinct name of the same
        // length.
        const std::string standIn = "X" + twin.substr(1);
        std::vector<Member> members {{twin, sheet(rows("first"))}, {standIn, sheet(rows("second"))}};
        // The other twins get a proper sheet beside them, so that a missing sheet cannot be the
        // cause of the failure.
        if (twin != sheetMember)
            members.push_back({sheetMember, sheet(rows("sheet"))});
        const auto book = workbook(members);
        rename(book, standIn, twin);
        EXPECT_THROW(XLSXReader::read(book), FileReadCorruptError) << twin;
    }
}

TEST_F(XLSXReaderTest, EncryptedMembersFailWithoutAskingForAPassword)
{
    // Encryption support depends on how libzip was built; the argument 1 asks about encrypting
    // rather than decrypting.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "this libzip cannot write encrypted members";
    const std::string rows = headerRow + "<row r=\"2\">" + shared("D2", 0) + "</row>";

    // Each member is encrypted in turn, first the optional list beside a plain sheet, then the
    // sheet itself.
    EXPECT_THROW(
        XLSXReader::read(workbook({{sharedMember, sharedStrings({"a"}), false, "pw"}, {sheetMember, sheet(rows)}})),
        FileReadCorruptError);
    EXPECT_THROW(XLSXReader::read(workbook({{sheetMember, sheet(rows), false, "pw"}})), FileReadCorruptError);
}

// A text of `size` bytes that tells one stretch of it from another.
std::string pattern(std::size_t size)
{
    std::string text;
    text.reserve(size);
    // Appends "0 ", "1 ", "2 " and so on until the size is reached; the resize then cuts the
    // surplus. For size 5 the loop stops at the six bytes "0 1 2 " and the result is "0 1 2".
    for (std::size_t i = 0; text.size() < size; ++i)
        text += std::to_string(i) + ' ';
    text.resize(size);
    return text;
}

const std::string sstOpen = "<sst><si><t>", sstClose = "</t></si></sst>";

// A shared-string table of exactly `size` bytes whose one string fills it.
std::string sharedStringsOfSize(std::size_t size)
{
    // The wrapping takes 12 + 15 = 27 bytes, so size must be at least 27 or the unsigned
    // subtraction wraps around. Size 32 leaves 5 bytes of pattern.
    return sstOpen + pattern(size - sstOpen.size() - sstClose.size()) + sstClose;
}

TEST_F(XLSXReaderTest, MembersAreLimitedTo16MiBDecompressed)
{
    const std::string rows = headerRow + "<row r=\"2\">" + shared("D2", 0) + "</row>";

    const auto atLimit = XLSXReader::read(
        workbook({{sharedMember, sharedStringsOfSize(XLSXReader::partLimit)}, {sheetMember, sheet(rows)}}));
    ASSERT_EQ(atLimit.size(), 1u);
    // EXPECT_TRUE keeps a failure from printing two texts of many megabytes, as EXPECT_EQ would.
    EXPECT_TRUE(atLimit[0].russian == pattern(XLSXReader::partLimit - sstOpen.size() - sstClose.size()));

    EXPECT_EQ(boothError([&] {
        XLSXReader::read(
            workbook({{sharedMember, sharedStringsOfSize(XLSXReader::partLimit + 1)}, {sheetMember, sheet(rows)}}));
    }),
        en.xlsxTooBig.str());

    std::string bigSheet = sheet(rows);
    // Pads with spaces between the XML declaration and the root, where whitespace is allowed. The
    // sheet stays well formed and is exactly one byte over the limit.
    bigSheet.insert(bigSheet.find("<worksheet"), XLSXReader::partLimit + 1 - bigSheet.size(), ' ');
    EXPECT_EQ(boothError([&] { XLSXReader::read(workbook({{sheetMember, bigSheet}})); }), en.xlsxTooBig.str());
}

TEST_F(XLSXReaderTest, ACompressedBombIsStoppedAtTheLimit)
{
    const auto bomb = workbook({{sheetMember, std::string(64u << 20, ' ')}});
    // Makes sure the archive itself is small, so that a check of the file size could not be what
    // refuses it.
    ASSERT_LT(std::filesystem::file_size(bomb), 1u << 20);

    // Spaces alone are no XML document either, so this message shows that the limit acts before
    // any parse error.
    EXPECT_EQ(boothError([&] { XLSXReader::read(bomb); }), en.xlsxTooBig.str());
}

TEST_F(XLSXReaderTest, ALongSharedStringRepeatedInEveryRowIsRefused)
{
    // One row more than the whole mebibytes in the limit: if it is N MiB, N + 1 rows of 1 MiB each
    // exceed it. The string is stored only once, so the excess arises when the rows are expanded
    // into blocks.
    const std::size_t rowCount = XLSXReader::scriptLimit / (1u << 20) + 1;
    std::string rows = headerRow;
    for (std::size_t r = 2; r < rowCount + 2; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\">" + shared("D" + std::to_string(r), 0) + "</row>";

    EXPECT_EQ(boothError([&] { readSheet(rows, sharedStrings({std::string(1u << 20, 'x')})); }), en.xlsxTooBig.str());
}

} // namespace
} // namespace qb
