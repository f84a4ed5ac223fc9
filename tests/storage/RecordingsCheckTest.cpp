#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProjectFixture.h"
#include "storage/RecordingsCheck.h"

namespace qb::test {
namespace {

// The places a check runs in: the test's own temporary folder and, where there is one, a folder in memory (tmpfs),
// so that the kept listing is exercised wherever the temporary folder is on a file system the kernel cannot watch.
std::vector<std::unique_ptr<TempFolder>> places()
{
    std::vector<std::unique_ptr<TempFolder>> made;
    made.push_back(std::make_unique<TempFolder>());
    if (fs::is_directory("/dev/shm")) {
        made.push_back(std::make_unique<TempFolder>("/dev/shm"));
    }
    return made;
}

std::size_t queuedEventLimit()
{
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    std::size_t events = 16384;
    limit >> events;
    return events;
}

// What a check made of a list: its refusal, or how many takes have no audio file (and its verdict).
std::string outcome(RecordingsCheck& check, const std::vector<Take>& takes, RecordingsCheck::Start start,
    std::optional<RecordingsCheck::Verdict>* verdict = nullptr)
{
    std::optional<RecordingsCheck::Verdict> given;
    const std::string refusal = boothError([&] {
        const RecordingsCheck::Verdict made = check.check(takes, start);
        given = made;
    });
    if (verdict != nullptr) {
        *verdict = given;
    }
    return given ? "missing " + std::to_string(given->missingAudio) : refusal;
}

// A check kept from one save to the next answers for every change of "Recordings" as a check made afresh does, and
// answers from its kept listing wherever the kernel watches the folder for it.
TEST(RecordingsCheck, AKeptCheckAnswersAsAFreshOneAndKeepsItsListingWhereTheFolderIsWatched)
{
    ScopedTestServices services;
    const std::string link(Strings::en.errSymlinks.view());
    for (const std::unique_ptr<TempFolder>& place : places()) {
        const fs::path recordings = *place / "Recordings";
        const fs::path away = *place / "away";
        SCOPED_TRACE(place->path());
        std::vector<Take> takes;
        for (int i = 0; i < 40; ++i) {
            takes.push_back(makeTake("take-" + std::to_string(i) + ".wav"));
        }
        const auto file = [&](std::size_t n) { return recordings / takes[n].fileName; };
        const auto fileNamed = [&](const std::string& name) { std::ofstream(recordings / name) << "RIFF"; };

        struct Case {
            const char* name;
            std::function<void()> change;
            std::string expected;
            bool listingKept; // where the folder is watched and the list passes
        };
        const Case cases[] = {
            {"nothing", [] {}, "missing 2", true},
            {"a missing take's file created", [&] { fileNamed(takes[5].fileName); }, "missing 1", true},
            {"a take's file removed", [&] { fs::remove(file(0)); }, "missing 3", true},
            {"a take's file renamed out of the folder", [&] { fs::rename(file(1), *place / "out.wav"); }, "missing 3",
                true},
            {"a file renamed in as a missing take's",
                [&] {
                    std::ofstream(*place / "in.wav") << "RIFF";
                    fs::rename(*place / "in.wav", file(6));
                },
                "missing 1", true},
            {"a take's file renamed to a missing take's name", [&] { fs::rename(file(2), file(5)); }, "missing 2",
                true},
            {"a link renamed in over a take's file",
                [&] {
                    fs::create_symlink(takes[3].fileName, *place / "link.wav");
                    fs::rename(*place / "link.wav", file(4));
                },
                link, true},
            {"the folder replaced by a link to it",
                [&] {
                    fs::rename(recordings, away);
                    fs::create_directory_symlink(away, recordings);
                },
                link, false},
            {"the folder replaced by a copy of it",
                [&] {
                    fs::rename(recordings, away);
                    fs::copy(away, recordings);
                },
                "missing 2", false},
            {"more names changed than the listing remembers",
                [&] {
                    for (int i = 0; i < 100; ++i) {
                        fileNamed("other-" + std::to_string(i) + ".wav");
                    }
                },
                "missing 2", false},
            {"more changes than the kernel queues",
                [&] {
                    for (std::size_t i = 0; i <= queuedEventLimit() / 2; ++i) {
                        fileNamed("other.wav");
                        fs::remove(recordings / "other.wav");
                    }
                },
                "missing 2", false},
        };
        // A listing read ahead of a check, as a load reads it beside the project files, hides no change from the
        // check that follows, even one that starts from the last list.
        for (const Case& c : cases) {
            for (const bool readAhead : {false, true}) {
                SCOPED_TRACE(c.name);
                SCOPED_TRACE(readAhead ? "listing read ahead" : "no listing read ahead");
                fs::remove_all(recordings);
                fs::remove_all(away);
                fs::create_directory(recordings);
                for (std::size_t n = 0; n < takes.size(); ++n) {
                    if (n != 5 && n != 6) {
                        fileNamed(takes[n].fileName);
                    }
                }
                RecordingsCheck kept(recordings);
                ASSERT_EQ(outcome(kept, takes, RecordingsCheck::Start::afresh), "missing 2");
                ASSERT_EQ(outcome(kept, takes, RecordingsCheck::Start::fromLastList), "missing 2");

                const bool watched = platform::WatchedFolder::watches(recordings);
                c.change();
                if (readAhead) {
                    kept.readListing();
                }
                std::optional<RecordingsCheck::Verdict> verdict;
                EXPECT_EQ(outcome(kept, takes, RecordingsCheck::Start::fromLastList, &verdict), c.expected);
                RecordingsCheck fresh(recordings);
                EXPECT_EQ(outcome(fresh, takes, RecordingsCheck::Start::afresh), c.expected);
                // A refusal gives no verdict; the list's takes are all shared with the list checked before.
                if (watched && verdict && !readAhead) {
                    EXPECT_EQ(verdict->keptListing, c.listingKept);
                    EXPECT_EQ(verdict->keptTakes, c.listingKept ? takes.size() : 0);
                }
            }
        }
    }
}

} // namespace
} // namespace qb::test
