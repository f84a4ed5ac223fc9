#include <gtest/gtest.h>

#include <algorithm>

#include "BoothTestSupport.h"
#include "controller/Booth.h"
#include "localization/AppLanguage.h"
#include "model/Json.h"

namespace qb::test {
namespace {

TEST(BoothState, StartsEmptyAndReadyWithoutLoading)
{
    BoothHarness harness;
    const auto booth = harness.makeBooth();

    EXPECT_TRUE(booth->blocks().empty());
    EXPECT_TRUE(booth->takes().empty());
    EXPECT_EQ(booth->selectedBlockID(), "");
    EXPECT_EQ(booth->selectedRecordingID(), "");
    EXPECT_EQ(booth->message(), "Ready to record");
    EXPECT_FALSE(booth->busy());
    EXPECT_FALSE(booth->pendingTake());
    EXPECT_EQ(booth->projectName(), "Quillmoor Booth");
    EXPECT_FALSE(booth->locked());
    EXPECT_FALSE(booth->selectedBlock());
    EXPECT_FALSE(booth->store());
    EXPECT_FALSE(std::filesystem::exists(harness.dataFolder()));
    EXPECT_FALSE(harness.defaults.value("projectPath:" + harness.dataFolder().string()));
}

TEST(BoothState, AFirstStartMakesTheBuiltInSampleAProject)
{
    BoothHarness harness;
    const auto booth = harness.makeBooth(true);

    ASSERT_TRUE(booth->store()) << booth->message();
    EXPECT_EQ(booth->message(), "Project opened");
    EXPECT_EQ(booth->projectName(), "Scenario");
    EXPECT_GE(booth->blocks().size(), 6u);
    EXPECT_TRUE(std::any_of(booth->blocks().begin(), booth->blocks().end(),
        [](const ScriptBlock& block) { return block.hasVoiceMarkers() && !block.voiceMarkerIssue(); }));
    for (const ScriptBlock& block : booth->blocks()) {
        EXPECT_FALSE(block.russian.empty());
        EXPECT_FALSE(block.english.empty());
    }
}

} // namespace
} // namespace qb::test
