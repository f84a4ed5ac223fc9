/*
 * Checks how a project store opens a folder, records into it and cleans it up, above all after an
 * interruption midway. The tests centre on the journal, a file holding the one take being
 * recorded. Beginning a take writes it; completing saves the take in the manifest and then removes
 * it; cancelling deletes the audio and then removes it. Loading settles a journal left behind by
 * comparing it with the manifest and the audio on disk. Most tests arrange files by hand, make a
 * store call and compare what is left, some with a rename or unlink made to fail.
 */
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ProjectFixture.h"

namespace qb::test {
namespace {

// What load() made of the folder.
struct Outcome {
    std::string error; // a BoothError's message, "decode", "file", or "" for success
    std::vector<Take> takes;
    std::optional<Take> unrecovered;
};

class Loading : public test::ProjectTest {
protected:
    // Turns a load into a plain value that a table can compare. The takes are assigned only after
    // load() has returned, so a failed load gives an empty list and no unrecovered take. An
    // exception of another type escapes and fails the test.
    Outcome loadOutcome() const
    {
        Outcome outcome;
        try {
            ProjectStore::Loaded loaded = store().load();
            outcome.takes = std::move(loaded.takes);
            outcome.unrecovered = std::move(loaded.unrecovered);
        } catch (const BoothError& error) {
            outcome.error = error.message();
        } catch (const JsonDecodeError&) {
            outcome.error = "decode";
        } catch (const platform::FileError&) {
            outcome.error = "file";
        }
        return outcome;
    }
};

TEST_F(Loading, JournalIsSettledByWhatIsOnDisk)
{
    const Take listed = makeTake("listed.wav");
    const Take journalled = makeTake("new.wav");
    // Keeps the listed take's id and changes other fields, to show that a journalled take is
    // matched by id and that the manifest's version wins.
    Take staleCopy = listed;
    staleCopy.selected = true;
    staleCopy.blockID = "other";
    // A new id with a file name already in the list: adding it would leave two takes sharing one
    // file.
    const Take reusesListedName = makeTake("listed.wav");

    struct Case {
        const char* name;
        std::optional<std::string> journal; // raw content; none for no journal
        std::optional<std::string> audio; // the journal take's audio file; none for no file
        std::string error;
        std::vector<Take> takes;
        bool manifestRewritten;
        bool journalRemains;
        bool unrecovered; // the journal's take is handed back as one whose file holds no sound
    };
    const auto text = [](const Take& take) { return json::writeTake(take); };
    const std::optional<std::string> wav = wavBytes();
    const std::optional<std::string> none;
    // The journal goes without a trace when its take is listed already or its audio is missing. It
    // goes but its take is handed back when the audio holds no sound, and it is merged into the
    // manifest when the audio is good. It stays, with an error, when it cannot be decoded or would
    // break a rule of the take list. The bad name on a listed id shows that the name is checked
    // even when the id would settle the matter.
    const Case cases[] = {
        {"no journal", std::nullopt, none, "", {listed}, false, false, false},
        {"already committed", text(staleCopy), wav, "", {listed}, false, false, false},
        {"audio missing", text(journalled), none, "", {listed}, false, false, false},
        {"audio present", text(journalled), wav, "", {listed, journalled}, true, false, false},
        {"audio empty", text(journalled), "", "", {listed}, false, false, true},
        {"audio cut inside its header", text(journalled), wav->substr(0, 30), "", {listed}, false, false, true},
        {"a header without a frame", text(journalled), wavBytes(0), "", {listed}, false, false, true},
        {"a header claiming a frame the file lacks", text(journalled), wav->substr(0, wav->size() - 3), "", {listed},
            false, false, true},
        {"audio not a WAV", text(journalled), "ID3\x04" + std::string(60, '\0'), "", {listed}, false, false, true},
        {"new id with a listed file name", text(reusesListedName), wav, std::string(Strings::en.errDuplicateTakes), {},
            false, true, false},
        {"bad file name", text(makeTake("../new.wav")), wav, std::string(Strings::en.errBadAudioName), {}, false, true,
            false},
        {"bad file name of a listed take", text(makeTake("../x.wav", listed.id.text())), wav,
            std::string(Strings::en.errBadAudioName), {}, false, true, false},
        {"not JSON", "{\"id\":", wav, "decode", {}, false, true, false},
        {"missing key", R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","blockID":"b1","fileName":"new.wav"})", wav,
            "decode", {}, false, true, false},
        {"date not ISO 8601",
            R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","blockID":"b1","fileName":"new.wav",)"
            R"("createdAt":"14.03.2025","selected":false})",
            wav, "decode", {}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a journal, another audio file or a longer manifest, so
        // all of them are reset.
        fs::remove_all(recordings());
        fs::create_directory(recordings());
        fs::remove(journalFile());
        writeManifest({listed});
        recordAudio(listed);
        if (c.journal) {
            writeBytes(journalFile(), *c.journal);
        }
        if (c.audio) {
            // The audio goes to "new.wav" whatever name the journal holds. The case that reuses a
            // listed name finds its file anyway, because "listed.wav" was written above.
            writeBytes(recordings() / journalled.fileName, *c.audio);
        }
        const std::string manifestBefore = readBytes(manifestFile());
        const auto modifiedBefore = fs::last_write_time(manifestFile());

        const Outcome outcome = loadOutcome();

        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.takes, c.takes);
        EXPECT_EQ(readBytes(manifestFile()) != manifestBefore, c.manifestRewritten);
        // Equal bytes would not reveal a rewrite with the same content, so the modification time
        // must stand still too.
        if (!c.manifestRewritten) {
            EXPECT_EQ(fs::last_write_time(manifestFile()), modifiedBefore);
        } else {
            // The recovered take must be on disk as well as in the returned list; otherwise it
            // would be lost with the journal.
            EXPECT_EQ(manifestTakes(), c.takes);
        }
        EXPECT_EQ(journalExists(), c.journalRemains);
        if (c.journalRemains) {
            // A journal that stays must keep its exact bytes, since it may be the only record of
            // the take.
            EXPECT_EQ(readBytes(journalFile()), *c.journal);
        }
        EXPECT_TRUE(fs::exists(recordings() / "listed.wav"));
        EXPECT_EQ(outcome.unrecovered, c.unrecovered ? std::optional<Take>(journalled) : std::nullopt);
        // Whatever becomes of the take, its file is left where it was.
        if (c.audio) {
            EXPECT_EQ(readBytes(recordings() / journalled.fileName), *c.audio);
        }
    }
}

TEST_F(Loading, JournalThatCannotBeExaminedOrReadStays)
{
    const Take listed = makeTake("listed.wav");
    writeManifest({listed});
    recordAudio(listed);

    // A link loop is not "no journal": the take it may hold must not be skipped over.
    fs::create_symlink("pending-take.json", journalFile());
    // The link's relative target is its own name, so following it never reaches a file and gives
    // an error, not "not found".
    EXPECT_EQ(loadOutcome().error, "file");
    EXPECT_TRUE(fs::is_symlink(journalFile()));

    // A folder in the journal's place exists but cannot be read as a file. The load must fail and
    // leave its content alone.
    fs::remove(journalFile());
    fs::create_directory(journalFile());
    writeBytes(journalFile() / "inside", "kept");
    EXPECT_EQ(loadOutcome().error, "file");
    EXPECT_EQ(readBytes(journalFile() / "inside"), "kept");
}

TEST_F(Loading, AudioThatCannotBeExaminedKeepsTheJournal)
{
    // The name passes every check, but asking for the file fails (name too long for the file system):
    // that is no proof that the recording is gone.
    const Take journalled = makeTake(std::string(300, 'n') + ".wav");
    // The long name is only text inside the journal, so this write succeeds. At 300 + 4 = 304
    // bytes it exceeds the 255 that Linux file systems commonly allow for a name, so the later
    // lookup of the audio fails.
    writeJournal(journalled);
    const std::string journalBefore = readBytes(journalFile());

    EXPECT_EQ(loadOutcome().error, "file");
    EXPECT_EQ(readBytes(journalFile()), journalBefore);
    EXPECT_TRUE(manifestTakes().empty());
}

TEST_F(Loading, BrokenScriptOrManifestFailsBeforeTheJournal)
{
    // This take could be recovered, so a load that settled the journal before checking the other
    // files would remove it and fail the last check.
    const Take journalled = journalledWithAudio("new.wav");

    writeBytes(manifestFile(), R"({"takes":null})");
    EXPECT_EQ(loadOutcome().error, "decode");
    // The two takes have different random ids and clash only by file name.
    writeManifest({makeTake("a.wav"), makeTake("a.wav")});
    EXPECT_EQ(loadOutcome().error, Strings::en.errDuplicateTakes.view());
    fs::remove(manifestFile());
    // A missing manifest is an error and is not read as an empty take list.
    EXPECT_EQ(loadOutcome().error, "file");
    // The manifest is made good again, so the script is the only fault left.
    writeManifest({});
    writeBytes(root() / "scenario.json", "[]");
    EXPECT_EQ(loadOutcome().error, Strings::en.errScriptEmpty.view());

    EXPECT_TRUE(journalExists());
}

// The script and the take list are read side by side; when both are bad, the script's failure is the one thrown,
// whichever way each is bad, as when the script was read and checked first.
TEST_F(Loading, BothFilesBadFailsWithTheScriptsFailure)
{
    const std::string goodScript = readBytes(root() / "scenario.json");
    const std::string goodManifest = readBytes(manifestFile());
    // Written twice below, this block gives a script that decodes well but repeats an id.
    ScriptBlock repeated = oneBlockScript().front();
    const std::vector<std::pair<const char*, std::function<void()>>> badScripts = {
        {"missing", [&] { fs::remove(root() / "scenario.json"); }},
        {"not JSON", [&] { writeBytes(root() / "scenario.json", "[{"); }},
        {"empty", [&] { writeBytes(root() / "scenario.json", "[]"); }},
        {"a repeated id",
            [&] {
                writeBytes(root() / "scenario.json", json::writeScript({repeated, repeated}));
            }},
    };
    const std::vector<std::pair<const char*, std::function<void()>>> badManifests = {
        {"missing", [&] { fs::remove(manifestFile()); }},
        {"a folder",
            [&] {
                fs::remove(manifestFile());
                fs::create_directory(manifestFile());
            }},
        {"not JSON", [&] { writeBytes(manifestFile(), "{"); }},
        {"a repeated take",
            [&] {
                writeManifest({makeTake("a.wav"), makeTake("a.wav")});
            }},
        {"a bad file name", [&] { writeManifest({makeTake("a.mp3")}); }},
    };
    // What the load threw: its type and its message.
    const auto failure = [&] {
        try {
            store().load();
        } catch (const BoothError& error) {
            return "BoothError " + error.message();
        } catch (const std::exception& error) {
            return std::string(typeid(error).name()) + " " + error.what();
        }
        // Spelled as std::string because all returns of the lambda must deduce the same type.
        return std::string("none");
    };
    const auto restore = [&] {
        // One of the faults puts a folder where the manifest was, so the old entries are removed
        // before the files are written again.
        fs::remove_all(root() / "scenario.json");
        fs::remove_all(manifestFile());
        writeBytes(root() / "scenario.json", goodScript);
        writeBytes(manifestFile(), goodManifest);
    };
    for (const auto& [scriptFault, breakScript] : badScripts) {
        restore();
        breakScript();
        // Taken while the manifest is good, this is the failure the script causes alone and the
        // one expected for each pairing below.
        const std::string scriptFailure = failure();
        for (const auto& [manifestFault, breakManifest] : badManifests) {
            SCOPED_TRACE(std::string("script ") + scriptFault + ", manifest " + manifestFault);
            restore();
            breakManifest();
            const std::string manifestFailure = failure();
            ASSERT_NE(manifestFailure, "none");
            // If both faults gave the same text, the comparison below could not show which of them
            // was thrown.
            ASSERT_NE(manifestFailure, scriptFailure);
            // The manifest is still broken here, so from now on both files are bad.
            breakScript();
            EXPECT_EQ(failure(), scriptFailure);
        }
    }
}

TEST_F(Loading, CrashBetweenSavingAndRemovingTheJournalLosesNothing)
{
    const Take journalled = journalledWithAudio("new.wav");
    {
        // With the removal failing, load() stops after the manifest was saved and before the
        // journal went, which is the state a crash at that point leaves.
        const FaultAt fault = journalRemovalFails();
        EXPECT_EQ(loadOutcome().error, "file");
    }
    EXPECT_EQ(manifestTakes(), std::vector<Take> {journalled});
    EXPECT_TRUE(journalExists());

    // The second load finds the journalled id in the manifest, so it adds nothing and only removes
    // the journal. The take appears once, not twice.
    const Outcome again = loadOutcome();
    EXPECT_EQ(again.error, "");
    EXPECT_EQ(again.takes, std::vector<Take> {journalled});
    EXPECT_FALSE(journalExists());
}

using Leftovers = test::ProjectTest;

TEST_F(Leftovers, TheTemporaryFilesOfProjectFilesAndNewTakesGo)
{
    for (const char* name : {".manifest.json.tmp-0123456789abcdef", ".pending-take.json.tmp-0123456789abcdef",
             ".scenario.json.tmp-0123456789abcdef", ".settings.json.tmp-0123456789abcdef"}) {
        writeBytes(root() / name, "");
    }
    // A take's file is told by the rule its name must pass: ".wav" in any case, as characters of their own, so a
    // name whose dot a Prepend character (U+0600) joins is no take's.
    for (const char* name : {".A.wav.tmp-0123456789abcdef", ".B.WAV.tmp-0123456789abcdef", "A.wav",
             ".notes.txt.tmp-0123456789abcdef", ".C\u0600.wav.tmp-0123456789abcdef"}) {
        writeBytes(recordings() / name, "");
    }

    store().removeLeftovers();

    // The temporaries of the manifest, the journal and the script are gone. The one for
    // "settings.json" stays, because that is not one of the project's files.
    EXPECT_EQ(listing(root()), ".settings.json.tmp-0123456789abcdef|Recordings|manifest.json|scenario.json|");
    // "A.wav" stays because it is a finished recording without the temporary suffix; "notes.txt"
    // is no take's name, so its temporary stays.
    EXPECT_EQ(listing(recordings()), ".C\u0600.wav.tmp-0123456789abcdef|.notes.txt.tmp-0123456789abcdef|A.wav|");
}

// A store that listed "Recordings" to check a long take list finds the leftovers there from that listing while no
// name changed since; a leftover made after the listing goes as well.
TEST_F(Leftovers, AStoreThatListedRecordingsRemovesLeftoversMadeBeforeAndAfterTheListing)
{
    std::vector<Take> takes;
    for (int i = 0; i < 40; ++i) {
        takes.push_back(makeTake("take-" + std::to_string(i) + ".wav"));
        recordAudio(takes.back());
    }
    writeManifest(takes);
    for (const bool madeAfter : {false, true}) {
        SCOPED_TRACE(madeAfter ? "a leftover made after the listing" : "all made before it");
        writeBytes(recordings() / ".A.wav.tmp-0123456789abcdef", "");
        writeBytes(recordings() / ".notes.txt.tmp-0123456789abcdef", "");
        // A folder whose name looks like a leftover must survive, since only files are to be
        // removed.
        fs::create_directories(recordings() / ".D.wav.tmp-0123456789abcdef");
        // Both calls below go to this one object. With a new store for each call, the listing made
        // while loading would not be there to reuse.
        const ProjectStore kept = store();
        // Zero missing files shows that the load found the audio of all forty takes.
        ASSERT_EQ(kept.load().missingAudio, 0u);
        if (madeAfter) {
            writeBytes(recordings() / ".B.wav.tmp-0123456789abcdef", "");
        }

        kept.removeLeftovers();

        EXPECT_FALSE(fs::exists(recordings() / ".A.wav.tmp-0123456789abcdef"));
        // In the first round this file was never made, so the check has force only in the second.
        EXPECT_FALSE(fs::exists(recordings() / ".B.wav.tmp-0123456789abcdef"));
        EXPECT_TRUE(fs::exists(recordings() / ".notes.txt.tmp-0123456789abcdef"));
        EXPECT_TRUE(fs::is_directory(recordings() / ".D.wav.tmp-0123456789abcdef"));
        EXPECT_TRUE(fs::exists(recordings() / takes.front().fileName));
    }
}

// What lies where a link in the place of "Recordings" leads is not the project's.
TEST_F(Leftovers, ALinkInThePlaceOfRecordingsIsNotFollowed)
{
    const fs::path elsewhere = folder / "elsewhere";
    fs::create_directories(elsewhere);
    writeBytes(elsewhere / ".A.wav.tmp-0123456789abcdef", "");
    // The real folder has to go first, so that the link can take its name.
    fs::remove_all(recordings());
    fs::create_directory_symlink(elsewhere, recordings());

    store().removeLeftovers();

    // The file's name and suffix would mark it for removal in the real folder, so only the link
    // protects it.
    EXPECT_EQ(listing(elsewhere), ".A.wav.tmp-0123456789abcdef|");
}

using Journal = test::ProjectTest;

TEST_F(Journal, BeginWritesTheTakeBeforeAnyAudioExists)
{
    Take take = makeTake("new.wav");
    // Set away from makeTake's default, so the comparison shows that the flag is written too.
    take.selected = true;
    store().begin(take);
    EXPECT_EQ(json::readTake(readBytes(journalFile())), take);
    // Only the journal is written; creating the audio file is left to the caller.
    EXPECT_TRUE(fs::is_empty(recordings()));
}

// A journal left behind is settled when nothing is left to recover: its take is listed (by id, whatever else
// changed since) or its audio is gone. Only a journalled take with audio still waits to be saved or cancelled.
TEST_F(Journal, BeginClearsASettledJournalAndRefusesAPendingOne)
{
    const Take earlier = makeTake("earlier.wav");
    Take markedBestSince = earlier;
    markedBestSince.selected = true;
    const Take foreign = makeTake("foreign.wav");
    // In the first case the journal has selected false and the manifest true under the same id, so
    // it is settled although its audio exists. The last two journal the same unlisted take, and
    // the audio alone decides: gone means settled, present means refused.
    const struct {
        const char* name;
        Take journalled;
        std::vector<Take> manifest;
        bool journalAudio;
        bool refused;
    } cases[] = {
        {"listed, changed since", earlier, {markedBestSince}, true, false},
        {"deleted since, audio gone", foreign, {markedBestSince}, false, false},
        {"pending with its audio", foreign, {markedBestSince}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(recordings());
        fs::create_directory(recordings());
        writeManifest(c.manifest);
        writeJournal(c.journalled);
        if (c.journalAudio) {
            recordAudio(c.journalled);
        }
        const std::string before = readBytes(journalFile());
        const Take take = makeTake("new.wav");

        if (c.refused) {
            EXPECT_EQ(boothError([&] { store().begin(take); }), Strings::en.errFinishPreviousSave.view());
            // A refusal must not touch the journal, which still describes a recording waiting for
            // a decision.
            EXPECT_EQ(readBytes(journalFile()), before);
        } else {
            store().begin(take);
            EXPECT_EQ(json::readTake(readBytes(journalFile())), take);
        }
        // The manifest stays as it was whether the new take is accepted or refused.
        EXPECT_EQ(manifestTakes(), c.manifest);
    }
}

TEST_F(Journal, BeginRefusesAnExistingAudioFileOrABadName)
{
    const Take take = makeTake("new.wav");
    recordAudio(take);
    // There is no journal here. The audio file alone is enough to refuse, so an existing recording
    // is not overwritten.
    EXPECT_EQ(boothError([&] { store().begin(take); }), Strings::en.errFinishPreviousSave.view());
    EXPECT_EQ(boothError([&] { store().begin(makeTake("new.mp3")); }), Strings::en.errBadAudioName.view());
    // Both refusals come before anything is written, so no journal is left behind.
    EXPECT_FALSE(journalExists());
}

TEST_F(Journal, BeginFailuresLeaveTheJournalAsItWas)
{
    writeBytes(journalFile(), "{\"id\":");
    // An unreadable journal may still stand for a recording, so it is neither overwritten nor
    // taken as settled.
    EXPECT_THROW(store().begin(makeTake("new.wav")), JsonDecodeError);
    EXPECT_EQ(readBytes(journalFile()), "{\"id\":");

    writeJournal(makeTake("foreign.wav"));
    const std::string before = readBytes(journalFile());
    // Whether the journalled take is settled depends on the manifest. Without one the question has
    // no answer, so the old journal must stay although its audio is missing.
    fs::remove(manifestFile());
    EXPECT_THROW(store().begin(makeTake("new.wav")), platform::FileError);
    EXPECT_EQ(readBytes(journalFile()), before);

    fs::remove(journalFile());
    {
        test::FaultAt fault("rename");
        EXPECT_THROW(store().begin(makeTake("new.wav")), platform::FileError);
    }
    // The manifest was removed above, so these two names are all that should remain: no journal
    // and no temporary file.
    EXPECT_EQ(test::listing(root()), "Recordings|scenario.json|");
}

TEST_F(Journal, CompleteCommitsTheTakeAndRemovesTheJournal)
{
    const Take earlier = makeTake("earlier.wav");
    writeManifest({earlier});
    recordAudio(earlier);
    const Take take = makeTake("new.wav");
    store().begin(take);
    recordAudio(take);

    const std::vector<Take> listed = {earlier};
    // True means the take was added. The manifest receives the given list with the take at its
    // end, here {earlier} becoming {earlier, take}.
    EXPECT_TRUE(store().complete(take, listed));
    EXPECT_EQ(listed, std::vector<Take> {earlier});
    EXPECT_EQ(manifestTakes(), (std::vector<Take> {earlier, take}));
    EXPECT_FALSE(journalExists());
    EXPECT_EQ(store().load().takes, (std::vector<Take> {earlier, take}));
}

TEST_F(Journal, CompleteOfAListedTakeKeepsTheListedOne)
{
    const Take listed = makeTake("a.wav");
    Take changed = listed;
    changed.selected = true;
    writeJournal(changed);
    const std::vector<Take> takes = {listed};
    // False means the id was in the list already. The manifest starts empty in this test, so
    // finding the listed take there afterwards shows that the given list is saved even when
    // nothing is added.
    EXPECT_FALSE(store().complete(changed, takes));
    EXPECT_EQ(manifestTakes(), std::vector<Take> {listed});
    EXPECT_FALSE(journalExists());

    // No journal at all is fine too.
    EXPECT_FALSE(store().complete(listed, takes));
    EXPECT_EQ(manifestTakes(), std::vector<Take> {listed});
}

TEST_F(Journal, CompleteThatCannotSaveLeavesBothFiles)
{
    const Take take = makeTake("a.wav");
    writeJournal(take);
    const std::string manifestBefore = readBytes(manifestFile());
    // Another id with the same file name, so adding the journalled take would break the rule
    // against duplicates.
    const std::vector<Take> listed = {makeTake("a.wav")};
    EXPECT_EQ(boothError([&] { store().complete(take, listed); }), Strings::en.errDuplicateTakes.view());
    {
        test::FaultAt fault("rename");
        // The empty list rules out a duplicate, so this call gets as far as saving and fails at
        // the rename.
        EXPECT_THROW(store().complete(take, {}), platform::FileError);
    }
    EXPECT_EQ(readBytes(manifestFile()), manifestBefore);
    EXPECT_TRUE(journalExists());
}

TEST_F(Journal, CompleteIgnoresAFailedJournalRemoval)
{
    const Take take = journalledWithAudio("a.wav");
    {
        test::FaultAt fault("unlink");
        // By the time the removal fails the take is in the manifest, so the save counts as done
        // and the error is not passed on. Loading differs here: it throws when it cannot remove
        // the journal.
        EXPECT_TRUE(store().complete(take, {}));
    }
    EXPECT_TRUE(journalExists());
    // The next load finds the take listed and removes the journal that was left.
    EXPECT_EQ(store().load().takes, std::vector<Take> {take});
    EXPECT_FALSE(journalExists());
}

TEST_F(Journal, CancelDeletesTheAudioAndTheJournal)
{
    const Take take = makeTake("a.wav");
    store().begin(take);
    recordAudio(take);
    store().cancel(take);
    EXPECT_FALSE(journalExists());
    EXPECT_TRUE(fs::is_empty(recordings()));
    // A later load must not bring the cancelled take back.
    EXPECT_TRUE(store().load().takes.empty());

    // Nothing left to delete is no error.
    store().cancel(take);
}

TEST_F(Journal, CancelWithABadNameDeletesNothing)
{
    const Take take = journalledWithAudio("a.wav");
    // The trailing slash makes the name invalid. It is checked before any deletion, so neither
    // "a.wav" nor the journal is touched.
    EXPECT_EQ(boothError([&] { store().cancel(makeTake("a.wav/")); }), Strings::en.errBadAudioName.view());
    EXPECT_TRUE(journalExists());
    EXPECT_TRUE(fs::exists(recordings() / "a.wav"));
}

TEST_F(Journal, CancelNeverRemovesAFolder)
{
    const Take take = makeTake("a.wav");
    writeJournal(take);
    fs::create_directory(recordings() / "a.wav");
    writeBytes(recordings() / "a.wav" / "inside", "kept");
    // The audio is dealt with first, so the failure on the folder stops the call before it reaches
    // the journal.
    EXPECT_THROW(store().cancel(take), platform::FileError);
    EXPECT_EQ(readBytes(recordings() / "a.wav" / "inside"), "kept");
    EXPECT_TRUE(journalExists());
}

TEST_F(Journal, CancelThatCannotRemoveTheJournalIsFinishedByTheNextCancel)
{
    const Take take = journalledWithAudio("a.wav");
    {
        const FaultAt fault = journalRemovalFails();
        // The audio is already deleted when this throws. That order matters: a journal without
        // audio counts as settled for a later load or begin, while audio without a journal would
        // be a recording no record points to.
        EXPECT_THROW(store().cancel(take), platform::FileError);
    }
    EXPECT_FALSE(fs::exists(recordings() / "a.wav"));
    EXPECT_TRUE(journalExists());
    // The audio is gone by now, which is no error, so the call goes on to the journal and finishes
    // the work.
    store().cancel(take);
    EXPECT_FALSE(journalExists());
}

} // namespace
} // namespace qb::test
