#include <gtest/gtest.h>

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

    harness.panels->askAnswer = true;
    EXPECT_TRUE(booth->confirmTakeRemoval()(split, 1));
    harness.panels->askAnswer = false;
    EXPECT_FALSE(booth->confirmTakeRemoval()(split, 3));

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
    ASSERT_NE(russian.cancel.view(), russian.cancelRecording.view());

    booth->confirmTakeRemoval()(block("b", "4", "One. Two."), 2);

    ASSERT_EQ(harness.panels->warnings.size(), 1u);
    EXPECT_EQ(harness.panels->warnings[0].text, russian.splitAlertTitle("4", 2));
    EXPECT_EQ(harness.panels->warnings[0].buttons,
        (std::vector<std::string> {russian.splitAlertConfirm.str(), russian.cancel.str()}));
}

TEST(SplitConfirmation, WithoutAWindowNothingIsRemoved)
{
    ScopedTestServices services;
    test::MemorySettingsStore defaults;
    Booth booth("/nonexistent", defaults, false, standInServices(std::make_shared<FakeAudioDevice>()));
    EXPECT_FALSE(booth.confirmTakeRemoval()(block("b", "1", "One. Two."), 1));
}

} // namespace
} // namespace qb::test
