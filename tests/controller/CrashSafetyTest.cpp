// A take's life killed at each point where a crash can strike it, and what the next opening of the project finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "AudioTestSupport.h"
#include "TakeTestSupport.h"

extern char** environ;

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// The child is killed just before `step` of a file operation on `target` during `phase`; with no step, once some
// audio of the take is on disk.
struct KillPoint {
    const char* name;
    std::string_view phase; // "record", "save", "cancel", "delete"
    std::string_view step;
    std::string_view target; // "take", "Recordings", "journal", "manifest", "project"
    bool recordedListed; // the take recorded in the child is listed afterwards
    bool firstListed; // the take saved before the child started is listed afterwards
};

const KillPoint killPoints[] = {
    {"journal written", "record", "create", "take", false, true},
    {"file created", "record", "write", "take", false, true},
    {"header written", "record", "link", "take", false, true},
    {"file named", "record", "flush folder", "Recordings", false, true}, // a bare header: no take
    {"mid-recording", "record", "", "", true, true},
    {"manifest written", "save", "rename", "manifest", true, true},
    {"before the journal's removal", "save", "unlink", "journal", true, true},
    {"mid-cancel", "cancel", "unlink", "journal", true, true},
    {"mid-delete", "delete", "flush folder", "project", true, false},
};

const KillPoint* killPointNamed(std::string_view name)
{
    const auto found = std::find_if(
        std::begin(killPoints), std::end(killPoints), [&](const KillPoint& point) { return point.name == name; });
    return found != std::end(killPoints) ? found : nullptr;
}

bool isTarget(std::string_view target, const fs::path& path, const fs::path& root, const Take& first)
{
    if (target == "take") {
        return path.parent_path() == root / "Recordings" && path.filename() != first.fileName;
    }
    if (target == "Recordings") {
        return path == root / "Recordings";
    }
    if (target == "journal") {
        return path == root / "pending-take.json";
    }
    if (target == "manifest") {
        return path == root / "manifest.json";
    }
    return path == root;
}

void waitForAudio(const fs::path& file, std::uintmax_t bytes)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code error;
    while (fs::file_size(file, error) < bytes || error) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "no audio reached " << file;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Run only as the child of the test below: records, saves, cancels and deletes through the controller, the real
// storage and the real recorder, until it is killed at the point the environment names.
TEST(CrashChild, DISABLED_LivesATakeUntilKilled)
{
    const char* pointName = std::getenv("QB_KILL_POINT");
    const char* project = std::getenv("QB_KILL_PROJECT");
    ASSERT_TRUE(pointName != nullptr && project != nullptr);
    const KillPoint* point = killPointNamed(pointName);
    ASSERT_NE(point, nullptr) << pointName;
    const fs::path root = project;

    ScopedTestServices services;
    test::MemorySettingsStore defaults;
    auto device = std::make_shared<FakeAudioDevice>();
    Booth booth(root.parent_path() / "data", defaults, false,
        BoothServices {device, std::make_shared<ScriptedPanels>(), std::make_shared<FakeTrash>(),
            std::make_shared<FakeMicrophonePermission>(), [] { return std::optional<std::string>(); }});
    booth.open(ProjectStore(root));
    ASSERT_EQ(booth.takes().size(), 1u);
    const Take first = booth.takes().front();

    const auto enter = [&](std::string_view phase) {
        if (phase != point->phase || point->step.empty()) {
            platform::testing::setFaultHook({});
            return;
        }
        platform::testing::setFaultHook([=, &root, &first](std::string_view step, const fs::path& path) {
            if (step == point->step && isTarget(point->target, path, root, first)) {
                std::raise(SIGKILL);
            }
        });
    };
    const auto recordSome = [&] {
        booth.record(booth.blocks().front().id);
        deliverPosted();
        ASSERT_TRUE(booth.pendingTake()) << booth.message();
        device->feed(std::vector<std::int32_t>(4800, 1 << 20));
        waitForAudio(root / "Recordings" / booth.pendingTake()->fileName, 3 * 4800);
    };

    enter("record");
    recordSome();
    if (point->phase == "record" && point->step.empty()) {
        std::raise(SIGKILL);
    }
    enter("save");
    booth.stopRecording();
    ASSERT_FALSE(booth.pendingTake()) << booth.message();

    enter("cancel");
    recordSome();
    booth.cancelRecording();
    ASSERT_FALSE(booth.pendingTake()) << booth.message();

    enter("delete");
    booth.deleteTake(first.id);
    FAIL() << "never killed at " << point->name << ": " << booth.message();
}

std::vector<std::string> temporaryNames(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().native().find(".tmp-") != std::string::npos) {
            found.push_back(entry.path().filename().native());
        }
    }
    return found;
}

// Wherever a kill strikes, the next opening succeeds with no journal left, every listed take is a WAV that
// plays, and every take that was saved is listed.
TEST(CrashSafety, AKillAnywhereInATakesLifeLeavesAProjectThatOpensWhole)
{
    for (const KillPoint& point : killPoints) {
        SCOPED_TRACE(point.name);
        BoothHarness harness;
        const ProjectStore store = harness.makeProject({block("b1", "1", "One.")});
        const Take first = takeOf(store, "b1", false, true);
        writeWav(store.audioURL(first));
        store.saveTakes({first});

        std::vector<std::string> variables {
            std::string("QB_KILL_POINT=") + point.name, "QB_KILL_PROJECT=" + store.root().native()};
        std::vector<char*> environment;
        for (std::string& variable : variables) {
            environment.push_back(variable.data());
        }
        for (char** inherited = environ; *inherited != nullptr; ++inherited) {
            environment.push_back(*inherited);
        }
        environment.push_back(nullptr);
        char program[] = "controller_tests";
        char filter[] = "--gtest_filter=CrashChild.*";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* arguments[] = {program, filter, disabled, nullptr};

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execve("/proc/self/exe", arguments, environment.data());
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

        const auto booth = harness.makeBooth();
        ASSERT_NO_THROW(booth->open(store)) << point.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(store.root() / "pending-take.json")));
        EXPECT_EQ(temporaryNames(store.root()), std::vector<std::string> {});
        EXPECT_EQ(temporaryNames(store.root() / "Recordings"), std::vector<std::string> {});
        for (const Take& take : booth->takes()) {
            EXPECT_TRUE(WavFile::read(store.audioURL(take)).readable) << take.fileName;
        }
        const auto listedFirst = std::count_if(
            booth->takes().begin(), booth->takes().end(), [&](const Take& take) { return take.id == first.id; });
        EXPECT_EQ(listedFirst, point.firstListed ? 1 : 0);
        EXPECT_EQ(booth->takes().size() - static_cast<std::size_t>(listedFirst), point.recordedListed ? 1u : 0u);
    }
}

} // namespace
} // namespace qb::test
