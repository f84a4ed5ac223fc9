/*
 * Drives prepareToQuit through its outcomes: refused while busy, refused when the pending take
 * cannot be saved, allowed once a recording is saved or when nothing is pending. makePending puts
 * a take in the pending state, and its journal file and the booth's own state are compared after
 * the request. A refusal must keep both, a successful save must clear both.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "BoothTestSupport.h"
#include "controller/Booth.h"
#include "localization/AppLanguage.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class QuitGate : public OneBlockProjectTest {
protected:
    // Looks at the disk rather than the booth, which tells a take forgotten in memory from one
    // whose journal was really removed.
    bool journalled() const { return fs::exists(store.root() / "pending-take.json"); }
};

TEST_F(QuitGate, IsRefusedWhileAnOperationRunsAndTouchesNothingElse)
{
    const Take take = makePending(*booth, "b1", true);
    // Busy is set once the take is pending, so the refusal meets a live recording that has to
    // survive it.
    BoothTestAccess::setBusy(*booth, true);

    EXPECT_FALSE(booth->prepareToQuit());

    EXPECT_EQ(booth->message(), "Wait for the operation to finish");
    EXPECT_EQ(booth->pendingTake(), take);
    EXPECT_TRUE(booth->audio().recording());
    EXPECT_TRUE(journalled());
    EXPECT_TRUE(harness.panels->warnings.empty());
}

TEST_F(QuitGate, SavesARecordingInProgressThenAllowsTheQuit)
{
    const Take take = makePending(*booth, "b1", true);

    EXPECT_TRUE(booth->prepareToQuit());

    EXPECT_FALSE(booth->audio().recording());
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_EQ(booth->takes(), std::vector<Take> {take});
    // Loading again from disk shows that the take reached the manifest and not just the list in
    // memory.
    EXPECT_EQ(store.load().takes, std::vector<Take> {take});
    EXPECT_FALSE(journalled());
    EXPECT_EQ(booth->message(), "Take saved");
    EXPECT_TRUE(harness.panels->warnings.empty());
}

TEST_F(QuitGate, StopsPlaybackAndLeavesTheStatusLineWhenNothingIsPending)
{
    const fs::path tone = harness.folder / "tone.wav";
    writeTone(tone, 0.5);
    BoothTestAccess::audio(*booth).togglePlayback(takeOf(store, "b1", false), tone);
    ASSERT_TRUE(booth->audio().playingID());
    // A marker that must come back unchanged: with nothing pending there is no save to report.
    BoothTestAccess::setMessage(*booth, "before");

    EXPECT_TRUE(booth->prepareToQuit());
    EXPECT_FALSE(booth->audio().playingID());
    EXPECT_EQ(booth->message(), "before");
}

TEST(QuitGateWithoutProject, AllowsTheQuit)
{
    BoothHarness harness;
    EXPECT_TRUE(harness.makeBooth()->prepareToQuit());
}

TEST_F(QuitGate, ATakeThatCannotBeSavedRefusesTheQuitWithAnAlertEveryTime)
{
    const Take take = makePending(*booth, "b1", false); // the recorder never made its file
    const std::string failure = "Error: Audio file wasn't created. Cancel this take and check the microphone";

    // The take and its journal outlive a refusal, so the second request tries the save again and
    // raises its own alert: 1 warning, then 2.
    for (int request = 1; request <= 2; ++request) {
        EXPECT_FALSE(booth->prepareToQuit());
        EXPECT_EQ(booth->message(), failure);
        ASSERT_EQ(harness.panels->warnings.size(), static_cast<std::size_t>(request));
        const ScriptedPanels::Warning& alert = harness.panels->warnings.back();
        EXPECT_EQ(alert.text, "Couldn't save the take");
        EXPECT_EQ(alert.informativeText, failure + "\nCheck access to the project folder and try saving again.");
        EXPECT_TRUE(alert.buttons.empty());
        EXPECT_EQ(booth->pendingTake(), take);
        EXPECT_TRUE(journalled());
    }
}

TEST_F(QuitGate, TheAlertTakesTheStatusLineAsItIsAndItsOwnTextsInTheLanguageOfTheMoment)
{
    makePending(*booth, "b1", false);
    booth->prepareToQuit(); // the failure text in English
    const std::string english = booth->message();
    BoothTestAccess::setMessage(*booth, english);

    AppLanguage::setCurrent(AppLanguage::ru);
    // Drops the English alert, so index 0 below is the one raised after the language change.
    harness.panels->warnings.clear();
    // The save fails again and reports in Russian; the alert adds the Russian texts.
    EXPECT_FALSE(booth->prepareToQuit());
    const Strings& russian = AppLanguage(AppLanguage::ru).strings();
    ASSERT_EQ(harness.panels->warnings.size(), 1u);
    EXPECT_EQ(harness.panels->warnings[0].text, russian.couldNotSaveTake.view());
    EXPECT_EQ(harness.panels->warnings[0].informativeText, booth->message() + "\n" + russian.checkFolderAccess.str());
    // The comparison above would also hold with a stale English status line in both places; this
    // check rules that out.
    EXPECT_NE(booth->message(), english);
}

} // namespace
} // namespace qb::test
