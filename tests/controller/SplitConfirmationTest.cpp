/*
 * Exercises the question asked before a split removes takes. Calling the function from
 * confirmTakeRemoval puts a warning on the scripted panels and returns at once; the answer arrives
 * through the callback when close() ends the alert.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BoothTestSupport.h"
#include "controller/Booth.h"
#include "localization/AppLanguage.h"

namespace qb::test {
namespace {

TEST(SplitConfirmation, TheDefaultAsksAWarningWithTheBlockNumberAndTheCount)
{
    BoothHarness harness;
    const auto booth = harness.makeBooth();
    ScriptBlock split = block("block-id", "12", "One. Two.");

    std::vector<bool> answers;
    const Panels::Answered remember = [&](bool agreed) { answers.push_back(agreed); };
    // The answer is scripted before each question and has reached the callback by the time close()
    // returns, so it can be switched to false for the second one.
    harness.panels->askAnswer = true;
    booth->confirmTakeRemoval()(split, 1, remember);
    EXPECT_TRUE(answers.empty()); // the alert stays open until the user answers
    ASSERT_TRUE(harness.panels->close());
    harness.panels->askAnswer = false;
    booth->confirmTakeRemoval()(split, 3, remember);
    ASSERT_TRUE(harness.panels->close());
    EXPECT_EQ(answers, (std::vector<bool> {true, false}));

    ASSERT_EQ(harness.panels->warnings.size(), 2u);
    const ScriptedPanels::Warning& first = harness.panels->warnings[0];
    EXPECT_EQ(first.text, "Block 12 has takes: 1");
    EXPECT_EQ(first.informativeText, "To split the block into sentences, the takes will be moved to Trash.");
    EXPECT_EQ(first.buttons, (std::vector<std::string> {"Delete takes and split", "Cancel"}));
    EXPECT_EQ(harness.panels->warnings[1].text, "Block 12 has takes: 3");
}

TEST(SplitConfirmation, TheSecondButtonIsTheGeneralCancelText)
{
    BoothHarness harness;
    const auto booth = harness.makeBooth();
    AppLanguage::setCurrent(AppLanguage::ru);
    const Strings& russian = AppLanguage(AppLanguage::ru).strings();
    // The two texts must differ in Russian, or the button check below could not tell which of them
    // was used.
    ASSERT_NE(russian.cancel.view(), russian.cancelRecording.view());

    // The alert is left open here, as its texts are recorded when the question is asked.
    booth->confirmTakeRemoval()(block("b", "4", "One. Two."), 2, [](bool) {});

    ASSERT_EQ(harness.panels->warnings.size(), 1u);
    EXPECT_EQ(harness.panels->warnings[0].text, russian.splitAlertTitle("4", 2));
    EXPECT_EQ(harness.panels->warnings[0].buttons,
        (std::vector<std::string> {russian.splitAlertConfirm.str(), russian.cancel.str()}));
}

TEST(SplitConfirmation, WithoutAWindowNoAnswerComes)
{
    ScopedTestServices services;
    test::MemorySettingsStore defaults;
    // Built directly, without the harness and its scripted panels, so nobody can be asked. The
    // callback is then not called at all, not even with false.
    Booth booth("/nonexistent", defaults, false, standInServices(std::make_shared<FakeAudioDevice>()));
    bool answered = false;
    booth.confirmTakeRemoval()(block("b", "1", "One. Two."), 1, [&](bool) { answered = true; });
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace qb::test
