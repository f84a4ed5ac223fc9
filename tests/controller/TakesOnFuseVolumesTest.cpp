// Takes recorded into projects on volumes mounted through FUSE as a user's drives are: some keep a file's attributes
// cached for a while after it was named (bindfs, mergerfs, sshfs), one loses track of a file renamed while open
// (fusefat). Each volume is skipped, with the reason, where it cannot be mounted here.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "FuseMounts.h"
#include "TakeTestSupport.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

struct Volume {
    const char* name;
    FuseMount::Kind kind;
    bool filesInBacking; // the volume's files are kept as they are in its backing folder

    friend void PrintTo(const Volume& volume, std::ostream* out) { *out << volume.name; }
};

class TakesOnFuseVolumes : public TakeWorkflowTest, public ::testing::WithParamInterface<Volume> { };

// Short takes and longer ones are saved, listed and kept whole under their names, and nothing else is left in
// "Recordings".
TEST_P(TakesOnFuseVolumes, AreSavedWholeUnderTheirNames)
{
    const Volume& v = GetParam();
    const fs::path backing = harness.folder / "backing";
    const fs::path mounted = harness.folder / "volume";
    std::optional<FuseMount> volume;
    volume.emplace(v.kind, backing, mounted);
    if (volume->failure) {
        GTEST_SKIP() << "cannot mount " << v.name << " here: " << *volume->failure;
    }
    store = harness.makeProject(script, mounted);
    booth->open(*store);
    ASSERT_EQ(booth->message(), "Project opened");

    std::vector<std::string> names;
    for (const std::size_t frames : {14400, 144000}) { // 0.3 s, 3 s
        SCOPED_TRACE(frames);
        booth->record(blockAt(0).id);
        deliverPosted();
        ASSERT_TRUE(booth->pendingTake()) << booth->message();
        const Take recorded = *booth->pendingTake();
        harness.device->feed(std::vector<std::int32_t>(frames, 1000));

        booth->stopRecording();

        EXPECT_EQ(booth->message(), "Take saved");
        ASSERT_FALSE(booth->takes().empty());
        EXPECT_EQ(booth->takes().back(), recorded);
        EXPECT_EQ(WavFile::read(audioFile(recorded)).samples.size(), BoothHarness::framesOnStart + frames);
        names.push_back(recorded.fileName);
    }
    std::ranges::sort(names);
    std::string expected;
    for (const std::string& name : names) {
        expected += name + "|";
    }
    EXPECT_EQ(listing(store->root() / "Recordings"), expected);

    // Once the project is closed and the volume mounted afresh, the files hold the same.
    const std::vector<Take> saved = booth->takes();
    booth.reset();
    const fs::path root = store->root();
    if (v.filesInBacking) {
        volume.reset();
        for (const Take& take : saved) {
            EXPECT_GT(WavFile::read(backing / root.filename() / "Recordings" / take.fileName).samples.size(), 14400u)
                << take.fileName;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, TakesOnFuseVolumes,
    ::testing::Values(Volume {"bindfs", FuseMount::Kind::bindfs, true},
        Volume {"mergerfs", FuseMount::Kind::mergerfs, true}, Volume {"sshfs", FuseMount::Kind::sshfs, true},
        Volume {"fusefat", FuseMount::Kind::fusefat, false}),
    [](const ::testing::TestParamInfo<Volume>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qb::test
