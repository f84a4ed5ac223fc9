/*
 * Exercises switching projects through a folder chooser that answers later: openProject() only
 * puts the chooser up, and the chosen folder takes effect when the test calls close() on the
 * scripted panels. A test therefore sets folderAnswer, calls openProject(), may change the
 * controller in between, and then closes the chooser. The fixture starts with one project open and
 * a second one ready to be chosen, so an outcome shows in which store the controller holds.
 */
#include <gtest/gtest.h>

#include "BoothTestSupport.h"
#include "controller/Booth.h"
#include "localization/AppLanguage.h"
#include "storage/ProjectLease.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class ChooseProjectFolder : public BoothTest {
protected:
    // Declared before the two stores because their initializers read it, and members are
    // initialized in declaration order.
    std::vector<ScriptBlock> script {block("b1", "1", "One."), block("b2", "2", "Two.")};
    ProjectStore first = harness.makeProject(script, {}, "First");
    ProjectStore second = harness.makeProject(script, {}, "Second");

    // Opening a project selects "b1" and sets its own message, so "b2" and "before" are values
    // that an unwanted reopening would overwrite.
    void SetUp() override
    {
        booth->open(first);
        BoothTestAccess::setSelectedBlockID(*booth, "b2");
        BoothTestAccess::setMessage(*booth, "before");
    }

    // Leaves the message out, since a refused or failed open keeps the project but still reports
    // an error.
    void expectUnchanged()
    {
        EXPECT_EQ(BoothTestAccess::store(*booth), first);
        EXPECT_EQ(booth->selectedBlockID(), "b2");
    }
};

TEST_F(ChooseProjectFolder, OpensTheChosenFolder)
{
    harness.panels->folderAnswer = second.root();
    booth->openProject();
    // The chooser is open, and nothing has changed yet.
    EXPECT_EQ(BoothTestAccess::store(*booth), first);
    ASSERT_TRUE(harness.panels->close());

    EXPECT_EQ(harness.panels->folderMessages,
        std::vector<std::string> {"Choose a folder with scenario.json, manifest.json and Recordings"});
    EXPECT_EQ(BoothTestAccess::store(*booth), second);
    EXPECT_EQ(booth->projectName(), "Second");
    EXPECT_EQ(booth->message(), "Project opened");
}

TEST_F(ChooseProjectFolder, ShowsNothingWhileLocked)
{
    harness.panels->folderAnswer = second.root();
    BoothTestAccess::setBusy(*booth, true);
    booth->openProject();
    // Cleared so that the pending take alone has to keep the chooser from showing.
    BoothTestAccess::setBusy(*booth, false);
    BoothTestAccess::setPendingTake(*booth, takeOf(first, "b1", false));
    booth->openProject();

    EXPECT_TRUE(harness.panels->folderMessages.empty());
    EXPECT_EQ(booth->message(), "before");
    expectUnchanged();
}

TEST_F(ChooseProjectFolder, AControllerLockedWhileTheChooserWasOpenRefusesTheFolder)
{
    harness.panels->folderAnswer = second.root();

    booth->openProject();
    // The lock comes after the chooser is up, so only a second check, made when the answer
    // arrives, can refuse the folder.
    BoothTestAccess::setBusy(*booth, true);
    ASSERT_TRUE(harness.panels->close());

    EXPECT_EQ(booth->message(), "Error: " + currentStrings().finishRecordingFirst.str());
    // An attempted open leaves this file even when it fails, so its absence shows the refusal came
    // first.
    EXPECT_FALSE(fs::exists(second.root() / ".quillmoor.lock"));
    expectUnchanged();
}

TEST_F(ChooseProjectFolder, ACancelledChooserChangesNothing)
{
    booth->openProject();
    ASSERT_TRUE(harness.panels->close());
    EXPECT_EQ(harness.panels->folderMessages.size(), 1u);
    EXPECT_EQ(booth->message(), "before");
    expectUnchanged();
}

TEST_F(ChooseProjectFolder, TheHintFollowsTheLanguageOfTheMoment)
{
    AppLanguage::setCurrent(AppLanguage::fr);
    booth->openProject();
    EXPECT_EQ(harness.panels->folderMessages,
        std::vector<std::string> {AppLanguage(AppLanguage::fr).strings().openPanelHint.str()});
}

TEST_F(ChooseProjectFolder, AFailedOpenIsReportedAndThePreviousProjectStays)
{
    const fs::path plain = harness.folder / "plain";
    fs::create_directories(plain);
    harness.panels->folderAnswer = plain;
    booth->openProject();
    ASSERT_TRUE(harness.panels->close());

    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(booth->message().rfind("Error: ", 0), 0u);
    EXPECT_NE(booth->message().find("scenario.json"), std::string::npos) << booth->message();
    EXPECT_TRUE(fs::exists(plain / ".quillmoor.lock"));
    expectUnchanged();

    // Holds the second project's lease until the test ends, so this open fails on the lease and
    // not on the folder's contents.
    const ProjectLease elsewhere(second.root());
    harness.panels->folderAnswer = second.root();
    booth->openProject();
    ASSERT_TRUE(harness.panels->close());
    EXPECT_EQ(booth->message(), "Error: This project is already open in another window or app instance");
    expectUnchanged();
}

TEST_F(ChooseProjectFolder, AnAnswerAfterTheControllerWentAwayIsDropped)
{
    harness.panels->folderAnswer = second.root();
    booth->openProject();
    booth.reset();
    ASSERT_TRUE(harness.panels->close());
    EXPECT_FALSE(fs::exists(second.root() / ".quillmoor.lock"));
}

TEST_F(ChooseProjectFolder, ChoosingTheOpenFolderOpensItAgain)
{
    harness.panels->folderAnswer = first.root();
    booth->openProject();
    ASSERT_TRUE(harness.panels->close());
    EXPECT_EQ(booth->message(), "Project opened");
    // The selection moving from "b2" back to "b1" shows a real reopening, which the controller's
    // own hold on the folder does not block.
    EXPECT_EQ(booth->selectedBlockID(), "b1");
}

} // namespace
} // namespace qb::test
