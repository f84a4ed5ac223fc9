/*
 * Runs path strings through the helpers that pick the script reader, derive a name and normalise a
 * folder; the tests create none of these paths, so the expected results cannot depend on them
 * existing.
 */
#include <gtest/gtest.h>

#include "controller/ProjectPaths.h"

namespace qb {
namespace {

TEST(ScriptFileName, TheLastExtensionDecidesTheReaderAndLeavesTheName)
{
    struct Case {
        const char* file;
        bool workbook;
        const char* name;
    };
    // Only the last dot counts: book.xlsx.json is no workbook and keeps book.xlsx as its name. A
    // leading dot starts a name, not an extension, so .xlsx stays whole.
    const Case cases[] = {
        {"/in/Script.xlsx", true, "Script"},
        {"/in/Script.XLSX", true, "Script"},
        {"/in/Script.xLsX", true, "Script"},
        {"/in/Episode 3.final.json", false, "Episode 3.final"},
        {"/in/book.xlsx.json", false, "book.xlsx"},
        {"/in/book.json.xlsx", true, "book.json"},
        {"/in/no-extension", false, "no-extension"},
        {"/in/xlsx", false, "xlsx"},
        {"/in/.xlsx", false, ".xlsx"},
        {"/in/Сценарий.json", false, "Сценарий"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(isWorkbookFile(c.file), c.workbook);
        EXPECT_EQ(nameWithoutExtension(c.file), c.name);
    }
}

TEST(FolderPath, TrailingSeparatorsAndDotsDoNotMakeAnotherFolder)
{
    EXPECT_EQ(lastPathComponent("/a/Quillmoor Booth/"), "Quillmoor Booth");
    EXPECT_EQ(lastPathComponent("/"), "/");
    EXPECT_EQ(absoluteFolder("/a/b//"), "/a/b");
}

} // namespace
} // namespace qb
