/*
 * Pins the order in which a starting booth looks for its project: the path remembered for this
 * data folder, then a script in the data folder itself, then the sample script. The first
 * candidate that applies settles the matter, and its failure is reported without trying the next.
 * Tests prepare settings, folders and sample through the harness, build the booth with
 * makeBooth(true), then read back its store, its message and what appeared on disk. The
 * DefaultRoot tests fix which data folder is used in the first place.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "BoothTestSupport.h"
#include "FileTestSupport.h"
#include "controller/Booth.h"
#include "storage/ProjectLease.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Counts direct children only. The iterator throws when the folder is missing, so a caller also
// relies on the folder being there.
std::size_t entries(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(DefaultRoot, IsTheEnvironmentsFolderWhenSetEvenIfEmpty)
{
    TempFolder folder;
    const fs::path missing = folder / "no" / "such";
    {
        const ScopedEnvironment dataDir("QUILLMOOR_BOOTH_DATA_DIR", missing.string());
        EXPECT_EQ(Booth::defaultRoot(), missing);
    }
    {
        // fs::path compares such/ and such as unequal, so this holds only if the trailing slash is
        // dropped.
        const ScopedEnvironment dataDir("QUILLMOOR_BOOTH_DATA_DIR", missing.string() + "/");
        EXPECT_EQ(Booth::defaultRoot(), missing);
    }
    {
        // Set but empty still counts as set: the result is the current folder, not the one under
        // the home folder.
        const ScopedEnvironment dataDir("QUILLMOOR_BOOTH_DATA_DIR", "");
        EXPECT_EQ(Booth::defaultRoot(), fs::current_path());
    }
    // Asking for the root must not create it, not even its first missing level.
    EXPECT_FALSE(fs::exists(folder / "no"));
}

TEST(DefaultRoot, IsMoviesQuillmoorBoothInTheHomeFolderOtherwise)
{
    TempFolder home;
    // The variable has to be absent here, since even an empty value would win over the home
    // folder.
    const ScopedEnvironment dataDir("QUILLMOOR_BOOTH_DATA_DIR", std::nullopt);
    const ScopedEnvironment homeDir("HOME", home.path().string());

    EXPECT_EQ(Booth::defaultRoot(), home / "Movies" / "Quillmoor Booth");
    EXPECT_EQ(entries(home.path()), 0u);
}

class StartUp : public ::testing::Test {
protected:
    BoothHarness harness;
    std::vector<ScriptBlock> sample {block("s1", "1", "Sample one."), block("s2", "2", "Sample two.")};

    // The settings entry carries the data folder in its key, so each data folder remembers its own
    // project.
    std::string rememberedKey() const { return "projectPath:" + harness.dataFolder().string(); }
    void useSample(std::optional<std::string> bytes)
    {
        // The lambda holds its own copy of the bytes; nullopt stands for a sample that is not
        // there.
        harness.sampleScript = [bytes] { return bytes; };
    }
};

TEST_F(StartUp, AFirstStartMakesTheSampleAProjectAndTheNextReopensIt)
{
    useSample(json::writeScript(sample));
    // Kept outside the block because the first booth must be gone before the second starts, as a
    // project still held open would be refused.
    fs::path made;
    {
        const auto booth = harness.makeBooth(true);
        ASSERT_TRUE(BoothTestAccess::store(*booth)) << booth->message();
        made = BoothTestAccess::store(*booth)->root();
        EXPECT_EQ(made.parent_path(), harness.dataFolder() / "Projects");
        // The folder name is the 9 characters of the prefix followed by a UUID, while the project
        // name shows just the part before the dash.
        EXPECT_EQ(made.filename().string().substr(0, 9), "Scenario-");
        EXPECT_TRUE(Uuid::parse(made.filename().string().substr(9)));
        EXPECT_TRUE(fs::is_directory(made / "Recordings"));
        const ProjectStore::Loaded loaded = ProjectStore(made).load();
        EXPECT_EQ(loaded.blocks, sample);
        EXPECT_TRUE(loaded.takes.empty());
        EXPECT_EQ(booth->blocks(), sample);
        EXPECT_EQ(booth->projectName(), "Scenario");
        EXPECT_EQ(harness.defaults.string(rememberedKey()), made.string());
    }

    const auto again = harness.makeBooth(true);
    ASSERT_TRUE(BoothTestAccess::store(*again)) << again->message();
    EXPECT_EQ(BoothTestAccess::store(*again)->root(), made);
    // Still one folder: the second start followed the remembered path instead of making another
    // project from the sample.
    EXPECT_EQ(entries(harness.dataFolder() / "Projects"), 1u);
}

TEST_F(StartUp, ARememberedFolderIsTriedEvenWhenGoneAndNothingElseIs)
{
    const fs::path gone = harness.folder / "gone";
    harness.defaults.setValue(rememberedKey(), gone.string());
    writeProjectFolder(harness.dataFolder(), sample); // would apply next, but is not tried

    const auto booth = harness.makeBooth(true);

    EXPECT_FALSE(BoothTestAccess::store(*booth));
    EXPECT_EQ(booth->message(), "Error: No access to the project folder");
    EXPECT_EQ(booth->projectName(), "Quillmoor Booth");
    EXPECT_FALSE(fs::exists(harness.dataFolder() / "Projects"));
    // A failed start does not forget or replace the remembered path.
    EXPECT_EQ(harness.defaults.string(rememberedKey()), gone.string());
}

TEST_F(StartUp, ARememberedFolderOpenElsewhereIsReportedWithoutFallingBack)
{
    const ProjectStore project = harness.makeProject(sample);
    harness.defaults.setValue(rememberedKey(), project.root().string());
    // The lease is held to the end of the test and plays the other instance, so the booth cannot
    // get its own.
    const ProjectLease otherInstance(project.root());

    const auto booth = harness.makeBooth(true);

    EXPECT_FALSE(BoothTestAccess::store(*booth));
    EXPECT_EQ(booth->message(), "Error: This project is already open in another window or app instance");
    EXPECT_FALSE(fs::exists(harness.dataFolder()));
}

TEST_F(StartUp, OnlyTheEntryOfThisDataFolderCounts)
{
    const ProjectStore project = harness.makeProject(sample);
    // A perfectly loadable project, but remembered for a different data folder. If the folder in
    // the key were ignored, the booth would open it instead of asking for the sample.
    harness.defaults.setValue("projectPath:" + (harness.folder / "another").string(), project.root().string());
    useSample(std::nullopt);

    const auto booth = harness.makeBooth(true);
    EXPECT_FALSE(BoothTestAccess::store(*booth));
    EXPECT_EQ(booth->message(), "Error: Sample script not found. Open a project or import JSON/XLSX");
}

TEST_F(StartUp, ADataFolderHoldingAScriptIsOpenedItself)
{
    writeProjectFolder(harness.dataFolder(), sample);

    const auto booth = harness.makeBooth(true);
    ASSERT_TRUE(BoothTestAccess::store(*booth)) << booth->message();
    EXPECT_EQ(BoothTestAccess::store(*booth)->root(), harness.dataFolder());
    // The name comes from the last component of the folder that was opened.
    EXPECT_EQ(booth->projectName(), "data");
    EXPECT_EQ(harness.defaults.string(rememberedKey()), harness.dataFolder().string());
}

TEST_F(StartUp, ADataFolderScriptThatDoesNotLoadIsReportedAndTheSampleNotTried)
{
    fs::create_directories(harness.dataFolder());
    // An empty array is readable JSON, so the complaint is about a script without blocks and not
    // about the format.
    writeBytes(harness.dataFolder() / "scenario.json", "[]");

    const auto booth = harness.makeBooth(true);
    EXPECT_FALSE(BoothTestAccess::store(*booth));
    EXPECT_EQ(booth->message(), "Error: The script is empty");
    EXPECT_FALSE(fs::exists(harness.dataFolder() / "Projects"));
}

TEST_F(StartUp, ADataFolderScriptThatCannotBeExaminedIsNotThereAndTheSampleIsMade)
{
    fs::create_directories(harness.dataFolder());
    // The link points to itself, so following it ends in a loop error and the script's existence
    // cannot be settled. That counts as absent, unlike a script that is found but does not load,
    // and the start goes on to the sample.
    fs::create_symlink("scenario.json", harness.dataFolder() / "scenario.json");
    useSample(json::writeScript(sample));

    const auto booth = harness.makeBooth(true);
    ASSERT_TRUE(BoothTestAccess::store(*booth)) << booth->message();
    EXPECT_EQ(BoothTestAccess::store(*booth)->root().parent_path(), harness.dataFolder() / "Projects");
    EXPECT_EQ(booth->blocks(), sample);
    EXPECT_EQ(booth->message(), "Project opened");
}

TEST_F(StartUp, ASampleThatIsMissingOrUnusableCreatesNothing)
{
    struct Case {
        std::optional<std::string> sample;
        std::string message;
    };
    const std::vector<Case> cases {
        {std::nullopt, "Error: Sample script not found. Open a project or import JSON/XLSX"},
        {"[]", "Error: The script is empty"},
        {R"([{"id": "a", "number": "1", "russian": "", "english": " "}])", "Error: Block 1 has no text"},
    };
    for (const Case& c : cases) {
        // Hides the fixture's harness with a fresh one for each case, so no folder or setting from
        // one case reaches the next.
        BoothHarness harness;
        harness.sampleScript = [bytes = c.sample] { return bytes; };
        const auto booth = harness.makeBooth(true);
        EXPECT_EQ(booth->message(), c.message);
        EXPECT_FALSE(BoothTestAccess::store(*booth));
        EXPECT_FALSE(fs::exists(harness.dataFolder()));
    }

    // Not a script at all: the decoder's own text.
    useSample(R"({"id": "a"})");
    const auto booth = harness.makeBooth(true);
    EXPECT_EQ(booth->message().rfind("Error: ", 0), 0u);
    // The prefix alone is 7 characters, so a longer message proves that some explanation follows
    // it.
    EXPECT_GT(booth->message().size(), 7u);
    EXPECT_FALSE(fs::exists(harness.dataFolder()));
}

TEST_F(StartUp, AFolderThatCannotBeMadeIsReported)
{
    // A file where the data folder should be.
    writeBytes(harness.dataFolder(), "not a folder");
    // The sample itself is good, which leaves making the folder as the only step that can fail.
    useSample(json::writeScript(sample));

    const auto booth = harness.makeBooth(true);
    EXPECT_FALSE(BoothTestAccess::store(*booth));
    EXPECT_EQ(booth->message().rfind("Error: ", 0), 0u);
}

} // namespace
} // namespace qb::test
