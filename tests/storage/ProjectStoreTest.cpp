/*
 * Runs a ProjectStore against a real project folder on disk and checks which take lists, audio
 * names and scripts it refuses, what it writes, and what stays on disk when it refuses or fails. A
 * refusal is caught by boothError as text and compared with the English message, while failures of
 * the file system are expected as platform::FileError. Several tests ask one long-lived store and
 * a fresh one the same question after changing "Recordings" behind their backs, and both must
 * agree. Table-driven tests share one project between their rows, so a row either resets the
 * folder first or builds on the row before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProjectFixture.h"

namespace qb::test {
namespace {

using AudioPaths = test::ProjectTest;

// Puts a NUL between two pieces. A plain literal would not do, since conversion from const char*
// stops at the first NUL; appended as a char it is kept, so withNul("x", ".wav") has 1 + 1 + 4 = 6
// bytes.
std::string withNul(std::string_view before, std::string_view after)
{
    return std::string(before) + '\0' + std::string(after);
}

TEST_F(AudioPaths, FileNamesAcceptedAsWritten)
{
    // The extension counts in whatever letter case, and nothing need stand before it. In the last
    // name the accent belongs to the "e", so the dot and the extension stay whole.
    const std::vector<std::string> names = {
        "A.WAV",
        "x.Wav",
        "x.wAV",
        " x.wav",
        ".wav",
        "..wav",
        "a:b.wav",
        "Запись.wav",
        "e\u0301.wav",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Path comparison here is byte for byte, so a store that changed the letter case, trimmed
        // the leading blank or composed the accent would fail.
        EXPECT_EQ(store().audioURL(makeTake(name)), root() / "Recordings" / name);
    }
}

TEST_F(AudioPaths, BadFileNamesAreRefusedBeforeAnyFileIsLookedAt)
{
    // "Recordings" as a link would fail every name that got as far as the file system.
    fs::remove(recordings());
    // The link's target really exists, so a name that slipped through would be answered with the
    // link message, not the bad-name one.
    fs::create_directory(folder / "elsewhere");
    fs::create_directory_symlink(folder / "elsewhere", recordings());

    // The refusals cover empty and dot names, separators of both kinds, something after the
    // extension, an incomplete extension, a NUL, and code points that merge with the dot or with
    // the last letter.
    const std::vector<std::string> names = {
        "", ".", "..", "../x.wav", "sub/x.wav", "/x.wav", "sub\\x.wav", "x.wav ", " ", "x.wav.txt", "x.wa", "wav",
        withNul("x", ".wav"), withNul("", "x.wav"),
        "x.wav\u0301", // the last character is "v" with an accent
        "x\u0600.wav", // a prepended mark joins the dot to the character before it
        "x.wav\u200D", // a joiner after the name
    };
    for (const std::string& name : names) {
        // PrintToString quotes the name and escapes a NUL, so blanks and cut-off names can be told
        // apart in a failure message.
        SCOPED_TRACE(::testing::PrintToString(name));
        EXPECT_EQ(boothError([&] { store().audioURL(makeTake(name)); }), Strings::en.errBadAudioName.view());
    }
}

TEST_F(AudioPaths, LinksAtTheFileOrAtRecordingsAreRefused)
{
    // One way of putting a link in the path; arrange runs on an empty, real "Recordings" folder.
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const fs::path file = recordings() / "x.wav";
    const Case cases[] = {
        {"file links inside Recordings",
            [&] {
                // A relative link is resolved from the folder it lies in, so this one leads to
                // Recordings/other.wav. It is refused although its target stays inside the
                // project.
                writeBytes(recordings() / "other.wav", "");
                fs::create_symlink("other.wav", file);
            }},
        {"file links outside the project",
            [&] {
                writeBytes(folder / "outside.wav", "");
                fs::create_symlink(folder / "outside.wav", file);
            }},
        {"file link dangles", [&] { fs::create_symlink(folder / "nowhere.wav", file); }},
        {"Recordings links elsewhere",
            [&] {
                fs::create_directory(folder / "elsewhere");
                // The real folder has to leave its name before a link can take it; the next round
                // deletes "old".
                fs::rename(recordings(), folder / "old");
                fs::create_directory_symlink(folder / "elsewhere", recordings());
            }},
        {"Recordings link dangles",
            [&] {
                fs::rename(recordings(), folder / "old");
                fs::create_directory_symlink(folder / "nowhere", recordings());
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "old");
        // symlink_status looks at the link itself. A status that follows links would report the
        // target, or nothing at all for the dangling one, and the link would go unnoticed.
        // fs::remove then takes away the link and leaves what it points to.
        if (fs::is_symlink(fs::symlink_status(recordings()))) {
            fs::remove(recordings());
        }
        fs::remove_all(recordings());
        fs::create_directory(recordings());
        c.arrange();
        EXPECT_EQ(boothError([&] { store().audioURL(makeTake("x.wav")); }), Strings::en.errSymlinks.view());
    }
}

TEST_F(AudioPaths, PathsThatStayInsideAreAccepted)
{
    // The same take is asked about throughout, so the expected path changes only with how the
    // project folder is written.
    const Take take = makeTake("x.wav");
    // Not recorded yet.
    EXPECT_EQ(store().audioURL(take), recordings() / "x.wav");
    // Recorded.
    writeBytes(recordings() / "x.wav", "");
    EXPECT_EQ(store().audioURL(take), recordings() / "x.wav");
    // The project folder itself reached through a link, or written with a trailing separator.
    fs::create_directory_symlink(root(), folder / "link");
    // The answer is built on the root as it was given: "link" stays in the path and is not
    // resolved to the real folder. Links are refused from "Recordings" downwards, not above it.
    EXPECT_EQ(ProjectStore(folder / "link").audioURL(take), folder / "link" / "Recordings" / "x.wav");
    // A path ending in a separator has an empty last element; joining must still give the plain
    // path without it.
    EXPECT_EQ(ProjectStore(fs::path(root().native() + "/")).audioURL(take), recordings() / "x.wav");
    // No "Recordings" at all.
    fs::remove_all(recordings());
    EXPECT_EQ(store().audioURL(take), recordings() / "x.wav");
}

using TakeListCheck = test::ProjectTest;

TEST_F(TakeListCheck, RefusedListWritesNothing)
{
    // Two spellings of one UUID. The duplicate check has to compare the ids' values, not their
    // text.
    const std::string id = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
    const std::string sameIDLowerCase = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    writeBytes(recordings() / "linked-target.wav", "");
    // The target exists, so the refusal comes from the file being a link, not from a missing file.
    fs::create_symlink("linked-target.wav", recordings() / "link.wav");

    struct Case {
        const char* name;
        std::vector<Take> takes;
        std::string_view message;
    };
    // The rows also fix the order of the checks. Duplicates are looked for in the whole list
    // first, which is why the pair of "a.wav" wins over the earlier "../x.wav". After that the
    // takes are judged in list order: "a.wav" passes, "link.wav" is refused, and "bad" no longer
    // matters.
    const Case cases[] = {
        {"same id", {makeTake("a.wav", id), makeTake("b.wav", id)}, Strings::en.errDuplicateTakes.view()},
        {"same id in two letter cases", {makeTake("a.wav", id), makeTake("b.wav", sameIDLowerCase)},
            Strings::en.errDuplicateTakes.view()},
        {"same file name", {makeTake("a.wav"), makeTake("a.wav")}, Strings::en.errDuplicateTakes.view()},
        {"canonically equivalent file names", {makeTake("\u00E9.wav"), makeTake("e\u0301.wav")},
            Strings::en.errDuplicateTakes.view()},
        {"a duplicate comes before a bad name", {makeTake("../x.wav"), makeTake("a.wav"), makeTake("a.wav")},
            Strings::en.errDuplicateTakes.view()},
        {"the first failing take decides", {makeTake("a.wav"), makeTake("link.wav"), makeTake("bad")},
            Strings::en.errSymlinks.view()},
        {"NUL in a name", {makeTake(withNul("a", ".wav"))}, Strings::en.errBadAudioName.view()},
    };
    // Read once before the loop, so a write by one row would show in that row and in those after
    // it.
    const std::string before = readBytes(manifestFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boothError([&] { store().saveTakes(c.takes); }), c.message);
        EXPECT_EQ(readBytes(manifestFile()), before);
    }
}

// A long list is checked from one read of "Recordings", a short one name by name: both give the same
// verdict and the same count of takes without audio.
TEST_F(TakeListCheck, LongAndShortListsGiveTheSameVerdictAndMissingCount)
{
    // Four is the smallest list that has the positions 2 and 3 changed further down.
    for (const std::size_t count : {std::size_t {4}, std::size_t {40}}) {
        SCOPED_TRACE(count);
        fs::remove_all(recordings());
        fs::create_directory(recordings());
        std::vector<Take> takes;
        // Counts the odd positions except 1, which gets a folder instead of a file. For 4 takes
        // that is position 3 alone, so 1; for 40 it is 3, 5 and so on to 39, so 19.
        std::size_t missing = 0;
        for (std::size_t i = 0; i < count; ++i) {
            takes.push_back(makeTake("take-" + std::to_string(i) + ".wav"));
            if (i == 1) {
                fs::create_directory(recordings() / takes.back().fileName); // an item, if an odd one
            } else if (i % 2 == 0) {
                recordAudio(takes.back());
            } else {
                ++missing;
            }
        }
        // A file that no take names must not make up for a missing one: the count goes by takes,
        // not by the number of files.
        writeBytes(recordings() / "unlisted.wav", "");
        writeManifest(takes);
        EXPECT_EQ(store().load().missingAudio, missing);

        // Without "Recordings" every take is missing, and none is refused.
        fs::rename(recordings(), root() / "away");
        EXPECT_EQ(store().load().missingAudio, count);
        fs::rename(root() / "away", recordings());

        // The first failing take decides: a link (dangling) before a bad name.
        std::vector<Take> refused = takes;
        fs::create_symlink("nowhere.wav", recordings() / "link.wav");
        refused[2].fileName = "link.wav";
        refused[3].fileName = "bad";
        EXPECT_EQ(boothError([&] { store().saveTakes(refused); }), Strings::en.errSymlinks.view());
        // With the link gone, "link.wav" is merely a well-formed name without a file, which is no
        // reason to refuse. The next failing take, "bad" at position 3, now decides.
        fs::remove(recordings() / "link.wav");
        EXPECT_EQ(boothError([&] { store().saveTakes(refused); }), Strings::en.errBadAudioName.view());
    }
}

// A store kept open checks a long list from a listing of "Recordings" it keeps between saves. Whatever another
// process changes through the path between two saves, the kept store answers as a store made afresh does.
TEST_F(TakeListCheck, KeptStoreSeesEveryChangeMadeBetweenSaves)
{
    std::vector<Take> takes;
    for (int i = 0; i < 40; ++i) {
        takes.push_back(makeTake("take-" + std::to_string(i) + ".wav"));
    }
    writeManifest(takes);
    const fs::path away = root() / "away";
    // Gives every take a file in a newly made folder. When "Recordings" is a link, remove_all
    // deletes the link and not what it leads to, so "away" has to be cleared separately.
    const auto recordAll = [&] {
        fs::remove_all(recordings());
        fs::remove_all(away);
        fs::create_directory(recordings());
        for (const Take& take : takes) {
            recordAudio(take);
        }
    };
    const ProjectStore kept = store();
    // Turns a save into one comparable text: the refusal's message, or the count of missing files
    // from a load after the save was accepted. "(no BoothError)" is what boothError returns when
    // nothing was refused.
    const auto outcome = [&](const ProjectStore& asked) {
        const std::string refusal = boothError([&] { asked.saveTakes(takes); });
        return refusal != "(no BoothError)" ? refusal : "missing " + std::to_string(asked.load().missingAudio);
    };
    const fs::path file = recordings() / takes[3].fileName;
    const std::string link(Strings::en.errSymlinks.view());

    struct Case {
        const char* name;
        std::function<void()> change;
        std::string expected;
    };
    const Case cases[] = {
        {"a link in the file's place",
            [&] {
                fs::remove(file);
                // The link leads to another take's real file in the same folder, so a check that
                // followed links would find nothing wrong.
                fs::create_symlink(takes[4].fileName, file);
            },
            link},
        {"a dangling link moved over the file",
            [&] {
                fs::create_symlink("nowhere.wav", root() / "link.wav");
                // The rename replaces the file in one step, so the name is at no moment absent
                // from the folder.
                fs::rename(root() / "link.wav", file);
            },
            link},
        {"the file removed", [&] { fs::remove(file); }, "missing 1"},
        {"a folder in the file's place",
            [&] {
                fs::remove(file);
                // A folder under a take's name counts as present, hence "missing 0".
                fs::create_directory(file);
            },
            "missing 0"},
        {"the file moved away and back",
            [&] {
                fs::rename(file, root() / "x.wav");
                fs::rename(root() / "x.wav", file);
            },
            "missing 0"},
        {"another folder in place of Recordings, with a link there",
            [&] {
                // The old folder lives on as "away" with its files intact. A store that went on
                // looking at that folder, rather than at what the path now names, would miss the
                // link in the new one.
                fs::rename(recordings(), away);
                fs::create_directory(recordings());
                for (const Take& take : takes) {
                    fs::copy_file(away / take.fileName, recordings() / take.fileName);
                }
                fs::remove(file);
                fs::create_symlink(away / takes[3].fileName, file);
            },
            link},
        {"a link in place of Recordings",
            [&] {
                fs::rename(recordings(), away);
                // Each name still leads to the same file as before, yet the link at "Recordings"
                // is enough to refuse the list.
                fs::create_directory_symlink(away, recordings());
            },
            link},
        {"Recordings moved away", [&] { fs::rename(recordings(), away); }, "missing 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recordAll();
        // Asked twice before the change: the first save meets a folder made anew, the second one a
        // folder unchanged since the first. The change then falls between two saves of a store
        // that has already settled on a listing.
        ASSERT_EQ(outcome(kept), "missing 0");
        ASSERT_EQ(outcome(kept), "missing 0");
        c.change();
        // The kept store is asked first, before the fresh one has saved or loaded the project.
        EXPECT_EQ(outcome(kept), c.expected);
        EXPECT_EQ(outcome(store()), c.expected);
    }
}

// A store kept open starts each save's check from the list it checked before. Whatever list it is handed next, and
// whatever changed in "Recordings" meanwhile, it refuses or accepts the list as a store made afresh does.
TEST_F(TakeListCheck, KeptStoreChecksEveryNextListAsAFreshStoreDoes)
{
    std::vector<Take> saved;
    // Enough takes to be checked from the kept listing, also once a line's takes are gone.
    for (int i = 0; i < 60; ++i) {
        // Take 7 gets a precomposed letter so that a later step can offer the same name in
        // decomposed form. The first 45 takes belong to "b1" and the other 15 to "b2", which the
        // split step drops; 44 of the first 45 are still listed by then.
        saved.push_back(
            makeTake((i == 7 ? "\u00E9-" : "take-") + std::to_string(i) + ".wav", "", i < 45 ? "b1" : "b2"));
        recordAudio(saved.back());
    }
    fs::create_symlink("take-0.wav", recordings() / "link.wav");
    const ProjectStore kept = store();
    // The baseline for the steps. "link.wav" already lies in the folder but no take names it, so
    // the list is accepted.
    kept.saveTakes(saved);

    using Takes = std::vector<Take>;
    // Takes its list by value, so the last saved list stays as it was if the step is refused.
    const auto appended = [](Takes takes, Take take) {
        takes.push_back(std::move(take));
        return takes;
    };
    const auto without = [](Takes takes, std::size_t position) {
        takes.erase(takes.begin() + static_cast<std::ptrdiff_t>(position));
        return takes;
    };
    const auto makeLink = [&](const Take& take) {
        fs::remove(recordings() / take.fileName);
        fs::create_symlink("take-0.wav", recordings() / take.fileName);
    };
    // Undoes makeLink and hands back the last saved list. A refused step does not change that
    // list, so t[2] still names the file that was made a link.
    const auto makeFile = [&](const Takes& t) {
        fs::remove(recordings() / t[2].fileName);
        recordAudio(t[2]);
        return t;
    };
    // Carried from one step to a later one: the take last removed, and the list last refused.
    Take deleted;
    Takes refused;
    const std::string ok = "(no BoothError)";
    const std::string duplicate(Strings::en.errDuplicateTakes.view());
    const std::string link(Strings::en.errSymlinks.view());
    struct Step {
        const char* name;
        std::function<Takes(const Takes&)> change; // from the list last saved
        std::string expected;
    };
    // The order matters, since steps use the list, the files and the variables that earlier ones
    // left behind. Moving or removing a step can change what the following ones test.
    const Step steps[] = {
        {"a new take", [&](const Takes& t) { return appended(t, makeTake("new-1.wav")); }, ok},
        {"a new take with a listed id",
            [&](const Takes& t) { return appended(t, makeTake("new-2.wav", t[3].id.text())); }, duplicate},
        {"a new take with a listed name", [&](const Takes& t) { return appended(t, makeTake("take-3.wav")); },
            duplicate},
        {"a new take named as a listed one, composed otherwise",
            [&](const Takes& t) { return appended(t, makeTake("e\u0301-7.wav")); }, duplicate},
        {"the same list after a refusal", [&](const Takes& t) { return t; }, ok},
        {"a take deleted in the middle",
            [&](const Takes& t) {
                // Remembered so that the next step can put it back. A store that still held its
                // name or id as listed would report a duplicate.
                deleted = t[5];
                return without(t, 5);
            },
            ok},
        {"the deleted take's name and id again", [&](const Takes& t) { return appended(t, deleted); }, ok},
        {"the last take deleted",
            [&](const Takes& t) {
                // The last take is by now the one that was deleted from the middle and appended
                // again.
                deleted = t.back();
                return without(t, t.size() - 1);
            },
            ok},
        {"its id again under another name",
            [&](const Takes& t) { return appended(t, makeTake("new-3.wav", deleted.id.text())); }, ok},
        {"marks moved",
            [&](Takes t) {
                // Id and file name stay the same, so the changed marks alone must not lead to a
                // refusal.
                t[0].selected = !t[0].selected;
                t[1].selected = !t[1].selected;
                return t;
            },
            ok},
        {"a listed take's name changed to a link's",
            [&](Takes t) {
                // The id and the position stay the same; comparing ids alone would pass the take
                // as already checked. The two steps that follow offer this list again, so a
                // refused list must not be remembered as a good one.
                t[3].fileName = "link.wav";
                return t;
            },
            link},
        {"the refused list again", [&](const Takes&) { return refused; }, link},
        {"the refused list with a take appended",
            [&](const Takes&) { return appended(refused, makeTake("new-5.wav")); }, link},
        {"a listed take's id changed to another's",
            [&](Takes t) {
                // The file name is untouched, so here the id alone makes the duplicate, between
                // two takes that were both listed before.
                t[4].id = t[9].id;
                return t;
            },
            duplicate},
        {"a line split away",
            [&](const Takes& t) {
                // Inside this lambda the name stands for the list being built and hides the store.
                Takes kept;
                std::copy_if(t.begin(), t.end(), std::back_inserter(kept),
                    [](const Take& take) { return take.blockID == "b1"; });
                return kept;
            },
            ok},
        {"a listed file made a link behind the store's back, and a bad name appended",
            [&](const Takes& t) {
                // Position 2 comes before the appended take, so its link must decide. A store that
                // checked just the new take would answer with the bad name instead.
                makeLink(t[2]);
                return appended(t, makeTake("bad"));
            },
            link},
        {"the link made a file again", makeFile, ok},
        {"a listed file made a link, and the leftovers swept before the save",
            [&](const Takes& t) {
                makeLink(t[2]);
                // The sweep runs between the change and the save, and must not use up the news of
                // the change before the check sees it.
                kept.removeLeftovers();
                return t;
            },
            link},
        {"the link made a file again, once more", makeFile, ok},
        {"reopened, and a new take",
            [&](const Takes& t) {
                // Loading again likewise has to leave the store able to judge the next list
                // correctly.
                kept.load();
                return appended(t, makeTake("new-4.wav"));
            },
            ok},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Worked out once, because a step may also change files on disk; both stores then judge
        // the same list against the same folder.
        const Takes next = step.change(saved);
        EXPECT_EQ(boothError([&] { kept.saveTakes(next); }), step.expected);
        EXPECT_EQ(boothError([&] { store().saveTakes(next); }), step.expected);
        // Goes by the expected outcome, not the actual one, so a failed expectation does not shift
        // the lists that later steps start from.
        if (step.expected == ok) {
            saved = next;
        } else {
            refused = next;
        }
    }
}

TEST_F(TakeListCheck, NamesThatDifferInCaseAreTwoNames)
{
    // File names are compared with their letter case, unlike the text of ids.
    const std::vector<Take> takes = {makeTake("a.wav"), makeTake("A.wav")};
    store().saveTakes(takes);
    EXPECT_EQ(manifestTakes(), takes);
}

TEST_F(TakeListCheck, EmptyListLooksAtNoFile)
{
    // fs::remove deletes a folder only when it is empty, so the project must start without
    // recordings. The dangling link put in its place would refuse a list holding even one take.
    fs::remove(recordings());
    fs::create_directory_symlink(folder / "nowhere", recordings());
    store().saveTakes({});
    EXPECT_TRUE(manifestTakes().empty());
}

using Saving = test::ProjectTest;

TEST_F(Saving, SavedManifestReadsBackAsWritten)
{
    // The slash in the block id is there for the escape: the JSON is expected to hold it as \/.
    Take take = makeTake("x.wav", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "voice:a/b");
    // 750 ms would round up to the next second. The file is expected to say :53, so the fraction
    // is cut off, not rounded.
    take.createdAt += std::chrono::milliseconds {750};
    take.selected = true;
    store().saveTakes({take});

    const std::string bytes = readBytes(manifestFile());
    EXPECT_EQ(bytes, json::writeManifest({take}));
    EXPECT_NE(bytes.find("voice:a\\/b"), std::string::npos);
    EXPECT_NE(bytes.find("\"2025-03-14T09:26:53Z\""), std::string::npos);
    // The keys must appear in alphabetical order: each is found further on than the one before.
    // With a single take, the first match is the only entry's.
    std::size_t at = 0;
    for (const char* key : {"\"blockID\"", "\"createdAt\"", "\"fileName\"", "\"id\"", "\"selected\""}) {
        const std::size_t next = bytes.find(key);
        // This has to stop the test, because npos is the largest value and would pass the
        // comparison below.
        ASSERT_NE(next, std::string::npos) << key;
        EXPECT_GT(next, at) << key;
        at = next;
    }

    // What comes back is the take with its time cut to whole seconds; the other fields survive
    // unchanged.
    Take whole = take;
    whole.createdAt = std::chrono::floor<std::chrono::seconds>(take.createdAt);
    EXPECT_EQ(store().load().takes, std::vector<Take> {whole});
}

TEST_F(Saving, FailedWriteKeepsTheOldFile)
{
    const std::vector<Take> old = {makeTake("old.wav")};
    store().saveTakes(old);
    const std::string before = readBytes(manifestFile());
    {
        // The fault lasts until the closing brace, so the reads after it work on an undisturbed
        // file system. Failing at the rename leaves the old manifest under its name.
        test::FaultAt fault("rename");
        EXPECT_THROW(store().saveTakes({makeTake("new.wav")}), platform::FileError);
    }
    EXPECT_EQ(readBytes(manifestFile()), before);
    // The full listing shows that no temporary file stays behind either.
    EXPECT_EQ(test::listing(root()), "Recordings|manifest.json|scenario.json|");

    // Saving does not create a project folder that is missing, not even for an empty list.
    EXPECT_THROW(ProjectStore(folder / "missing").saveTakes({}), platform::FileError);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(Saving, RefusedScriptWritesNothing)
{
    const std::string before = readBytes(root() / "scenario.json");
    EXPECT_EQ(boothError([&] { store().saveBlocks({}); }), Strings::en.errScriptEmpty.view());
    std::vector<ScriptBlock> twice = test::oneBlockScript();
    // A copy of the first block repeats its id, which is what gets the script refused.
    twice.push_back(twice.front());
    EXPECT_EQ(boothError([&] { store().saveBlocks(twice); }), Strings::en.errBlockIDs.view());
    EXPECT_EQ(readBytes(root() / "scenario.json"), before);
}

TEST(FolderNamePart, KeepsLettersNumbersBlanksAndDashes)
{
    // Three code points of three bytes each, but one character to a reader. It tells a limit
    // counted in characters from one counted in code points or bytes.
    const std::string hangul = "\u1100\u1161\u11A8"; // one syllable of three jamo
    std::string sixtyOneSyllables;
    for (int i = 0; i < 61; ++i) {
        sixtyOneSyllables += hangul;
    }
    struct Case {
        std::string name;
        std::string part;
    };
    // Replacement goes by code point: an accent after "e" gives one "_", an emoji with its skin
    // tone two. The limit of 60 goes by whole characters: 61 syllables are 183 code points, and 60
    // of them, 540 bytes, are kept. A no-break space is replaced although a plain blank stays, and
    // an invalid byte becomes one "_".
    const Case cases[] = {
        {"", ""},
        {".", "_"},
        {"..", "__"},
        {"a/b", "a_b"},
        {" Scenario ", " Scenario "},
        {"tab\there", "tab_here"},
        {"no\u00A0break", "no_break"},
        {"e\u0301", "e_"},
        {"\U0001F44D\U0001F3FD", "__"},
        {"Сценарий 2 Σ 中文 ٣ ² Ⅻ _-", "Сценарий 2 Σ 中文 ٣ ² Ⅻ _-"},
        {"a:b\\c", "a_b_c"},
        {"bad\xFFutf8", "bad_utf8"},
        {std::string(100, 'x'), std::string(60, 'x')},
        {std::string(60, 'x'), std::string(60, 'x')},
        {sixtyOneSyllables, sixtyOneSyllables.substr(0, 60 * hangul.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name));
        EXPECT_EQ(ProjectStore::folderNamePart(c.name), c.part);
    }
}

// Whether a folder name is `part`, "-" and the upper-case text of a new random (version 4) UUID.
bool namedWithNewUuid(const std::string& name, std::string_view part)
{
    // 37 is the dash plus the 36 characters of a UUID. The length is tested first, so the reads of
    // name further on stay in range.
    if (name.size() != part.size() + 37 || name.compare(0, part.size(), part) != 0 || name[part.size()] != '-') {
        return false;
    }
    const std::string text = name.substr(part.size() + 1);
    const std::optional<Uuid> id = Uuid::parse(text);
    // Comparing with the id's own text rules out lower-case letters. In 8-4-4-4-12 form, index 14
    // is the version digit and 19 the variant, which is 8, 9, A or B: in
    // "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D" they are "4" and "8".
    return id && id->text() == text && text[14] == '4'
        && std::string_view("89AB").find(text[19]) != std::string_view::npos;
}

using Creation = test::ProjectTest;

TEST_F(Creation, NewProjectHoldsTheScriptAnEmptyTakeListAndEmptyRecordings)
{
    // The test makes neither of these folders; create has to make the parents as well.
    const fs::path base = folder / "data" / "Projects";
    const ProjectStore created = ProjectStore::create(base, test::oneBlockScript(), "My script.xlsx");

    EXPECT_EQ(created.root().parent_path(), base);
    const std::string name = created.root().filename().native();
    EXPECT_TRUE(namedWithNewUuid(name, "My script_xlsx")) << name;
    EXPECT_EQ(test::listing(created.root()), "Recordings|manifest.json|scenario.json|");
    EXPECT_TRUE(fs::is_empty(created.root() / "Recordings"));
    // Compared as parsed JSON, so blanks and line breaks in the file do not matter.
    EXPECT_EQ(
        nlohmann::json::parse(readBytes(created.root() / "manifest.json")), nlohmann::json::parse(R"({"takes":[]})"));

    const ProjectStore::Loaded loaded = created.load();
    EXPECT_EQ(loaded.blocks, test::oneBlockScript());
    EXPECT_TRUE(loaded.takes.empty());

    const ProjectStore again = ProjectStore::create(base, test::oneBlockScript(), "My script.xlsx");
    // The same script and title give a second folder, since the random UUID tells the names apart.
    // With an empty title the name is just the dash and the UUID.
    EXPECT_NE(again.root(), created.root());
    EXPECT_TRUE(namedWithNewUuid(ProjectStore::create(base, test::oneBlockScript(), "").root().filename(), ""));
}

TEST_F(Creation, RefusedScriptCreatesNothing)
{
    const fs::path base = folder / "data" / "Projects";
    EXPECT_EQ(boothError([&] { ProjectStore::create(base, {}, "x"); }), Strings::en.errScriptEmpty.view());
    // Even the parent folder is absent, so the script is checked before anything is created.
    EXPECT_FALSE(fs::exists(folder / "data"));
}

TEST_F(Creation, FailureLeavesWhatWasMade)
{
    const fs::path base = folder / "Projects";
    {
        test::FaultAt fault("rename");
        EXPECT_THROW(ProjectStore::create(base, test::oneBlockScript(), "x"), platform::FileError);
    }
    // The folders stay; the script was not written and no temporary file is left.
    ASSERT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 1);
    // The assertion above guarantees one entry; dereferencing the iterator of an empty folder
    // would be undefined.
    const fs::path made = fs::directory_iterator(base)->path();
    EXPECT_EQ(test::listing(made), "Recordings|");

    // A plain file where the base folder should be makes creating folders below it fail, which is
    // reported as a file error.
    writeBytes(base / "file", "");
    EXPECT_THROW(ProjectStore::create(base / "file", test::oneBlockScript(), "x"), platform::FileError);
}

} // namespace
} // namespace qb::test
