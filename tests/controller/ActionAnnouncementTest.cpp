#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "TakeTestSupport.h"

namespace qb::test {
namespace {

// What an observer of the controller can read.
struct Seen {
    std::vector<ScriptBlock> blocks;
    std::vector<Take> takes;
    std::string selectedBlockID;
    std::string selectedRecordingID;
    std::string message;
    bool busy = false;
    std::optional<Take> pendingTake;
    std::string projectName;
    long long voicedCount = 0;
    bool recording = false;
    std::optional<Uuid> playingID;

    static Seen of(const Booth& booth)
    {
        return {booth.blocks(), booth.takes(), booth.selectedBlockID(), booth.selectedRecordingID(), booth.message(),
            booth.busy(), booth.pendingTake(), booth.projectName(), booth.voicedCount(), booth.recording(),
            booth.playingID()};
    }
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Each action, and each step that ends on its own later (a recording's start, a question's answer, an import's
// result), is announced exactly once, after it has done all it does: an observer reading the controller then sees the
// finished state.
TEST_F(TakeWorkflowTest, EachActionIsAnnouncedOnceWithItsStateFinished)
{
    const Take first = take("b1", true);
    const Take second = take("b1");
    const Take ofSplitBlock = take("b3", true);
    openProject({first, second, ofSplitBlock});
    writeWav(audioFile(first));
    harness.panels->askAnswer = true;
    const ProjectStore other = harness.makeProject({block("o1", "1", "Other.")}, {}, "Other");
    const std::filesystem::path imported = harness.folder / "Imported.json";
    writeBytes(imported, json::writeScript({block("i1", "1", "Imported.")}));
    harness.panels->scriptAnswer = imported;

    int announcements = 0;
    std::optional<Seen> seen;
    QObject::connect(booth.get(), &Booth::changed, booth.get(), [&] {
        ++announcements;
        seen = Seen::of(*booth);
    });

    const struct {
        const char* what;
        std::function<void()> act;
        // A question opens without a loop of its own and changes nothing; its answer is an action of its own.
        int announced = 1;
    } steps[] = {
        {"select a block", [&] { booth->selectBlock("b2"); }},
        {"select a line", [&] { booth->selectSegment("b2", "voice:b2-b"); }},
        {"play a take", [&] { booth->togglePlayback(first.id); }},
        {"mark a take, which stops the playback", [&] { booth->select(second.id); }},
        {"delete a take", [&] { booth->deleteTake(first.id); }},
        {"record", [&] { booth->record("b1"); }},
        {"the recording starts", [&] { deliverPosted(); }},
        {"save",
            [&] {
                harness.device->feed(std::vector<std::int32_t>(480, 1000));
                booth->stopRecording();
            }},
        {"record another line", [&] { booth->record("b2", "voice:b2-a"); }},
        {"that recording starts", [&] { deliverPosted(); }},
        {"cancel", [&] { booth->cancelRecording(); }},
        {"split a block with takes: the question opens", [&] { booth->splitIntoSentences("b3"); }, 0},
        {"the user agrees", [&] { ASSERT_TRUE(harness.panels->close()); }},
        {"open", [&] { booth->open(other); }},
        {"import: the chooser opens", [&] { booth->importScenario(); }, 0},
        {"the file chosen", [&] { ASSERT_TRUE(harness.panels->close()); }},
        {"the import's result", [&] { ASSERT_TRUE(waitFor([&] { return !booth->busy(); })); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        announcements = 0;
        seen.reset();
        const Seen before = Seen::of(*booth);
        step.act();
        EXPECT_EQ(announcements, step.announced);
        EXPECT_EQ(harness.panels->waiting(), step.announced == 0);
        if (step.announced == 0) {
            EXPECT_TRUE(before == Seen::of(*booth));
            continue;
        }
        ASSERT_TRUE(seen);
        EXPECT_TRUE(*seen == Seen::of(*booth)) << booth->message();
    }
    // The story went as meant.
    EXPECT_EQ(booth->projectName(), "Imported");
    EXPECT_EQ(booth->message().rfind("Created", 0), 0u) << booth->message();
}

} // namespace
} // namespace qb::test
