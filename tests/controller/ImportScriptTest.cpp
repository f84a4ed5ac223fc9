/*
 * Drives an import through its three stages: importScenario shows the chooser, the panel's close
 * hands over the chosen file and starts a reader, and the new project is opened once the reader
 * has finished. Many tests stop between these stages to check what is playing, open or busy at
 * that moment. The rest send good and bad files the whole way and look at the status line, the
 * Projects folder, the remembered path and the project locks. The rule behind the failure tests is
 * that the previous project stays open and locked until the new one has opened.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "BoothTestSupport.h"
#include "Workbooks.h"

#include <sys/stat.h>

#include "controller/Booth.h"
#include "platform/FileSystem.h"
#include "storage/ProjectLease.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

std::string inlineText(const std::string& reference, const std::string& value)
{
    // The value goes into the XML unescaped, so it must hold no "&" or "<". inlineText("E2",
    // "Row.") gives a cell E2 that carries its own text.
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}

// A workbook in the column template with one block row per English text.
void writeWorkbook(const fs::path& path, const std::vector<std::string>& english)
{
    // The header row names the Russian column D and the English column E. Column A gets no header.
    std::string rows = "<row r=\"1\">" + inlineText("D1", "Русский") + inlineText("E1", "English") + "</row>";
    int row = 2;
    for (const std::string& text : english) {
        // Numbering starts at 2 because row 1 is the header: the first text fills A2 with "2", D2
        // with "Текст 2" and E2 with itself. An empty list leaves only the header, which is how a
        // test gets a workbook without blocks.
        const std::string r = std::to_string(row++);
        rows += "<row r=\"" + r + "\">" + inlineText("A" + r, r) + inlineText("D" + r, "Текст " + r)
            + inlineText("E" + r, text) + "</row>";
    }
    // The sheet is the archive's only entry. There is no shared string table, which is why the
    // cells carry their text inline.
    writeArchive(path,
        {{"xl/worksheets/sheet1.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                + rows + "</sheetData></worksheet>"}});
}

// Holds a script to import and a project that can be open beforehand. The project is made on disk
// but not opened, so a test that needs it open has to do so itself.
class ImportScript : public BoothTest {
protected:
    std::vector<ScriptBlock> script {block("i1", "1", "Imported one."), block("i2", "2", "Imported two.")};
    ProjectStore previous = harness.makeProject({block("p1", "1", "Previous.")}, {}, "Previous");

    // Where an import makes its folders. The previous project lies elsewhere, so as long as this
    // folder is absent no import has created anything.
    fs::path projects() const { return harness.dataFolder() / "Projects"; }

    fs::path scriptFile(const std::string& name, const std::string& bytes)
    {
        const fs::path file = harness.folder / name;
        writeBytes(file, bytes);
        return file;
    }
    fs::path jsonFile(const std::string& name) { return scriptFile(name, json::writeScript(script)); }

    // Chooses the file, waits for the import to end and returns what it left in the status line.
    std::string importFile(const fs::path& file)
    {
        // The answer has to be in place before the panel closes, because closing is what hands it
        // to the controller.
        harness.panels->scriptAnswer = file;
        booth->importScenario();
        EXPECT_TRUE(harness.panels->close());
        // Without this check an import that never began would pass the wait below at once, and the
        // old message would be taken for its result.
        EXPECT_TRUE(booth->busy());
        EXPECT_TRUE(waitFor([&] { return !booth->busy(); }));
        return booth->message();
    }

    // Opens the previous project and plays a take of it.
    void openPreviousPlaying()
    {
        booth->open(previous);
        const fs::path tone = harness.folder / "tone.wav";
        writeTone(tone, 0.5);
        // The take has no audio of its own in the project, so the tone is handed straight to the
        // audio controller by its path.
        BoothTestAccess::audio(*booth).togglePlayback(takeOf(previous, "p1", false), tone);
    }

    // Store and name are both compared, so an import that failed after publishing only part of the
    // new project would be noticed.
    void expectPreviousStillOpen()
    {
        EXPECT_FALSE(booth->busy());
        EXPECT_EQ(BoothTestAccess::store(*booth), previous);
        EXPECT_EQ(booth->projectName(), "Previous");
    }
};

TEST_F(ImportScript, MakesANewProjectOfAJsonScriptAndOpensIt)
{
    openPreviousPlaying();

    harness.panels->scriptAnswer = jsonFile("Episode 3.final.json");
    booth->importScenario();
    EXPECT_FALSE(booth->busy()); // nothing happens until a file is chosen
    EXPECT_TRUE(booth->audio().playingID());
    ASSERT_TRUE(harness.panels->close());
    EXPECT_TRUE(booth->busy());
    EXPECT_FALSE(booth->audio().playingID()); // stopped once the file was chosen
    EXPECT_EQ(BoothTestAccess::store(*booth), previous); // still open while the reader runs
    ASSERT_TRUE(waitFor([&] { return !booth->busy(); }));

    EXPECT_EQ(harness.panels->scriptMessages,
        std::vector<std::string> {"Create a separate project from JSON or XLSX. Existing recordings are kept"});
    EXPECT_EQ(booth->message(), "Created a separate project. The folder is available via “Show Project”");
    // Only the last extension is dropped: "Episode 3.final.json" becomes "Episode 3.final".
    EXPECT_EQ(booth->projectName(), "Episode 3.final");
    ASSERT_TRUE(BoothTestAccess::store(*booth));
    EXPECT_EQ(BoothTestAccess::store(*booth)->root().parent_path(), projects());
    EXPECT_EQ(booth->blocks(), script);
    EXPECT_EQ(booth->selectedBlockID(), "i1");
    EXPECT_EQ(harness.defaults.string("projectPath:" + harness.dataFolder().string()),
        BoothTestAccess::store(*booth)->root().string());
    // The previous project is untouched and released.
    EXPECT_EQ(previous.load().blocks, std::vector<ScriptBlock> {block("p1", "1", "Previous.")});
    // The temporary lease takes the lock and gives it back within the statement. It would throw if
    // the booth still held the folder.
    EXPECT_NO_THROW(ProjectLease {previous.root()});
}

TEST_F(ImportScript, ShowsNothingWhileLocked)
{
    booth->open(previous);
    harness.panels->scriptAnswer = jsonFile("a.json");
    BoothTestAccess::setBusy(*booth, true);
    booth->importScenario();
    // The flag is cleared again so that the second call is refused by the pending take alone. Each
    // of the two locks is thus tried by itself.
    BoothTestAccess::setBusy(*booth, false);
    BoothTestAccess::setPendingTake(*booth, takeOf(previous, "p1", false));
    booth->importScenario();

    EXPECT_TRUE(harness.panels->scriptMessages.empty());
    EXPECT_FALSE(fs::exists(projects()));
}

TEST_F(ImportScript, AnOperationBegunWhileTheChooserWasOpenKeepsItsBusyFlag)
{
    booth->open(previous);
    harness.panels->scriptAnswer = jsonFile("a.json");

    booth->importScenario();
    // The flag is raised after the chooser was shown and before it answers, so the check made on
    // showing it is no longer enough: the controller has to look again when the file arrives.
    BoothTestAccess::setBusy(*booth, true);
    ASSERT_TRUE(harness.panels->close());

    // An import that went on would have ended by now and cleared the flag.
    EXPECT_FALSE(waitFor([&] { return !booth->busy(); }, std::chrono::milliseconds(500)));
    EXPECT_FALSE(fs::exists(projects()));
    EXPECT_EQ(booth->message(), "Project opened");
}

TEST_F(ImportScript, ACancelledChooserLeavesEverythingAsItWas)
{
    openPreviousPlaying();
    int busyChanges = 0;
    // Changes are counted because a flag raised and lowered again would look untouched at the end.
    QObject::connect(booth.get(), &Booth::changed,
        [&](const BoothChange& change) { busyChanges += change.has(BoothChange::busy) ? 1 : 0; });

    // No answer was set, and the panel reports that as a cancelled choice.
    booth->importScenario();
    ASSERT_TRUE(harness.panels->close());

    EXPECT_EQ(harness.panels->scriptMessages.size(), 1u);
    EXPECT_EQ(busyChanges, 0);
    EXPECT_TRUE(booth->audio().playingID());
    EXPECT_EQ(booth->message(), "Project opened");
}

TEST_F(ImportScript, TheExtensionAloneDecidesHowTheFileIsRead)
{
    // The upper-case extension shows that case does not matter when the reader is picked.
    const fs::path workbook = harness.folder / "Script.XLSX";
    writeWorkbook(workbook, {"First row.", "Second row."});
    EXPECT_EQ(importFile(workbook), "Created a separate project. The folder is available via “Show Project”");
    ASSERT_EQ(booth->blocks().size(), 2u);
    EXPECT_EQ(booth->blocks()[1].english, "Second row.");
    EXPECT_EQ(booth->projectName(), "Script");

    // rfind with position 0 looks only at the start of the string, so a result of 0 means "begins
    // with".
    EXPECT_EQ(importFile(jsonFile("data.JSON")).rfind("Created", 0), 0u);
    EXPECT_EQ(booth->projectName(), "data");
    EXPECT_EQ(importFile(jsonFile("no-extension")).rfind("Created", 0), 0u);
    EXPECT_EQ(booth->projectName(), "no-extension");

    // A workbook under another extension is read as JSON, and fails as JSON does.
    const fs::path disguised = harness.folder / "book.json";
    fs::copy_file(workbook, disguised);
    EXPECT_EQ(importFile(disguised).rfind("Error: ", 0), 0u);
    EXPECT_EQ(booth->projectName(), "no-extension");
}

TEST_F(ImportScript, AScriptThatFailsToReadOrCheckCreatesNothing)
{
    booth->open(previous);
    const fs::path emptyBook = harness.folder / "empty.xlsx";
    writeWorkbook(emptyBook, {});
    struct Case {
        fs::path file;
        std::string message; // empty: the decoder's own text
    };
    // The cases fail at different stages: two scripts parse but hold no block, one file is an
    // object where an array is needed, one lacks the "english" key, one repeats an ID and the last
    // does not exist. Only messages of the program's own are compared word for word.
    const std::vector<Case> cases {
        {scriptFile("empty.json", "[]"), "Error: The script is empty"},
        {emptyBook, "Error: The script is empty"},
        {scriptFile("object.json", R"({"id": "a", "number": "1", "russian": "", "english": "x"})"), ""},
        {scriptFile("missing.json", R"([{"id": "a", "number": "1", "russian": "x"}])"), ""},
        {scriptFile("repeated.json",
             R"([{"id": "a", "number": "1", "russian": "x", "english": "x"},
                 {"id": "a", "number": "2", "russian": "y", "english": "y"}])"),
            "Error: Block IDs must be non-empty and unique"},
        {harness.folder / "absent.json", ""},
    };
    for (const Case& c : cases) {
        const std::string message = importFile(c.file);
        if (c.message.empty()) {
            EXPECT_EQ(message.rfind("Error: ", 0), 0u) << c.file;
            // "Error: " is 7 characters long, so a longer message has some text after the prefix.
            EXPECT_GT(message.size(), 7u) << c.file;
        } else {
            EXPECT_EQ(message, c.message) << c.file;
        }
        expectPreviousStillOpen();
        // A folder here would mean it was made before the script had been read and checked.
        EXPECT_FALSE(fs::exists(projects())) << c.file;
    }
}

TEST_F(ImportScript, EveryImportMakesAFolderOfItsOwnNamedAfterTheFile)
{
    const fs::path file = jsonFile("Episode 3 (final).json");
    importFile(file);
    const fs::path firstFolder = BoothTestAccess::store(*booth)->root();
    importFile(file);
    const fs::path secondFolder = BoothTestAccess::store(*booth)->root();

    EXPECT_NE(firstFolder, secondFolder);
    EXPECT_TRUE(fs::exists(firstFolder / "scenario.json"));
    EXPECT_EQ(booth->projectName(), "Episode 3 (final)");
    // Each parenthesis becomes an underscore in the folder name, and a "-" with a distinguishing
    // ending follows. That ending keeps two imports of one file apart.
    EXPECT_EQ(secondFolder.filename().string().rfind("Episode 3 _final_-", 0), 0u);

    // Opened again later, the name comes from the folder.
    booth->open(ProjectStore(firstFolder));
    EXPECT_EQ(booth->projectName(), "Episode 3 _final_");
}

TEST_F(ImportScript, ALongNameIsShortInTheFolderAndWholeInTheProjectName)
{
    const std::string name(70, 'n');
    importFile(jsonFile(name + ".json"));
    EXPECT_EQ(booth->projectName(), name);
    // The 70 letters are cut to 60 in the folder name, so its first 61 characters are those 60 and
    // the "-" before the ending.
    EXPECT_EQ(BoothTestAccess::store(*booth)->root().filename().string().substr(0, 61), std::string(60, 'n') + "-");
}

TEST_F(ImportScript, AFolderThatCannotBeMadeIsReportedAndThePreviousProjectStays)
{
    booth->open(previous);
    fs::create_directories(harness.dataFolder());
    // A regular file at this path makes creating folders below it fail whatever rights the user
    // running the test has.
    writeBytes(projects(), "a file in the folder's place");

    EXPECT_EQ(importFile(jsonFile("a.json")).rfind("Error: ", 0), 0u);
    expectPreviousStillOpen();
}

TEST_F(ImportScript, ANewProjectThatDoesNotOpenStaysOnDiskAndThePreviousOneOpen)
{
    booth->open(previous);
    const fs::path workbook = harness.folder / "book.xlsx";
    writeWorkbook(workbook, {"Row."});
    // The workbook is read without the file helpers; the new project's script is not.
    platform::testing::setFaultHook([](std::string_view step, const fs::path& path) {
        if (step == "read" && path.filename() == "scenario.json") {
            throw platform::FileError(EIO, "read", path);
        }
    });
    const std::string message = importFile(workbook);
    // The hook outlives the import, so it is removed before the checks: the load further down
    // reads scenario.json too and would fail with it.
    platform::testing::setFaultHook({});

    EXPECT_EQ(message.rfind("Error: ", 0), 0u);
    expectPreviousStillOpen();
    ASSERT_TRUE(fs::exists(projects()));
    // The iterator starts at the first entry, and this one import is all that has written here.
    const fs::path made = fs::directory_iterator(projects())->path();
    EXPECT_EQ(ProjectStore(made).load().blocks.size(), 1u);
    // The path is remembered only for a project that has opened, so the next start would still
    // find the previous one.
    EXPECT_EQ(harness.defaults.string("projectPath:" + harness.dataFolder().string()), previous.root().string());
}

// A named pipe chosen by mistake would block the reader for good, and with it every quit request.
TEST_F(ImportScript, ANamedPipeIsRefusedInsteadOfBlockingTheReader)
{
    booth->open(previous);
    // The extension picks between two readers, so each has to refuse a pipe by itself.
    for (const char* name : {"pipe.json", "pipe.xlsx"}) {
        const fs::path pipe = harness.folder / name;
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        EXPECT_EQ(importFile(pipe).rfind("Error: ", 0), 0u) << name;
        expectPreviousStillOpen();
    }
}

TEST_F(ImportScript, WorksWithNoProjectOpen)
{
    EXPECT_EQ(importFile(jsonFile("first.json")).rfind("Created", 0), 0u);
    EXPECT_EQ(booth->projectName(), "first");
}

TEST_F(ImportScript, AControllerGoingAwayMidImportWaitsForItsReader)
{
    harness.panels->scriptAnswer = jsonFile("a.json");
    booth->importScenario();
    ASSERT_TRUE(harness.panels->close());
    // The booth is destroyed right after the reader was started, so the reader may still be at
    // work.
    booth.reset(); // must neither crash nor leave the reader posting to a dead object
    // Delivers whatever the reader had queued, now that the booth is gone. A call left behind for
    // it would run here.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace qb::test
