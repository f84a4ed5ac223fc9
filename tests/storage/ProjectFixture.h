/*
 * Lays out a small project folder on disk for storage tests and supplies the takes and script that
 * go in it. The fixture's constructor writes a one-block script, an empty take list and an empty
 * audio folder. A test then replaces single files through the write helpers, runs a store over the
 * result and reads the files back. The content comes straight from the JSON writers and never
 * passes through the store's own checks.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BoothErrorMessage.h"
#include "FileTestSupport.h"
#include "TestServices.h"
#include "localization/Strings.h"
#include "model/Json.h"
#include "model/JsonDate.h"
#include "model/Models.h"
#include "platform/FileSystem.h"
#include "storage/ProjectStore.h"

namespace qb {

// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of Take
// and not in the test namespace.
inline void PrintTo(const Take& take, std::ostream* out)
{
    *out << "Take{" << take.id.text() << ", " << take.blockID << ", " << take.fileName << ", "
         << json::formatDate(take.createdAt) << ", " << take.selected << "}";
}

} // namespace qb

namespace qb::test {

namespace fs = std::filesystem;

// Without idText each call draws a random id, so two takes with the same file name are still
// different takes. A given idText must be a valid id, because the parse result is dereferenced
// directly.
inline Take makeTake(std::string fileName, std::string idText = "", std::string blockID = "b1")
{
    Take take;
    take.id = idText.empty() ? Uuid::random() : *Uuid::parse(idText);
    take.blockID = std::move(blockID);
    take.fileName = std::move(fileName);
    // A fixed time, 2025-03-14 09:26:53, so takes from different calls do not differ by when the
    // test ran.
    take.createdAt = std::chrono::sys_days {std::chrono::year {2025} / 3 / 14} + std::chrono::hours {9}
        + std::chrono::minutes {26} + std::chrono::seconds {53};
    take.selected = false;
    return take;
}

// The id "b1" matches makeTake's default blockID, so default takes belong to a block of this
// script.
inline std::vector<ScriptBlock> oneBlockScript()
{
    ScriptBlock block;
    block.id = "b1";
    block.number = "1";
    block.russian = "Привет";
    block.english = "Hello";
    return {block};
}

// A project folder with "Recordings", built file by file so a test can also lay out what the program
// itself would refuse to write.
class ProjectTest : public ::testing::Test {
protected:
    ProjectTest()
    {
        std::filesystem::create_directories(recordings());
        writeBytes(root() / "scenario.json", json::writeScript(oneBlockScript()));
        writeManifest({});
    }

    std::filesystem::path root() const { return folder / "project"; }
    std::filesystem::path recordings() const { return root() / "Recordings"; }
    std::filesystem::path manifestFile() const { return root() / "manifest.json"; }
    std::filesystem::path journalFile() const { return root() / "pending-take.json"; }
    // Builds a new store on each call, so a test that needs one store to remember something
    // between calls must keep the returned object.
    ProjectStore store() const { return ProjectStore(root()); }

    void writeManifest(const std::vector<Take>& takes) const { writeBytes(manifestFile(), json::writeManifest(takes)); }
    void writeJournal(const Take& take) const { writeBytes(journalFile(), json::writeTake(take)); }
    void recordAudio(const Take& take) const { writeBytes(recordings() / take.fileName, wavBytes()); }
    // A take as a crash during its recording leaves it: journalled, its audio file written.
    Take journalledWithAudio(std::string fileName) const
    {
        const Take take = makeTake(std::move(fileName));
        writeJournal(take);
        recordAudio(take);
        return take;
    }
    // Removing the journal fails with an I/O error for the life of the returned object.
    FaultAt journalRemovalFails() const { return FaultAt("unlink", journalFile()); }
    std::vector<Take> manifestTakes() const { return json::readManifest(readBytes(manifestFile())).takes; }
    // Looks at the entry itself without following it, so a link that dangles or loops still counts
    // as a journal.
    bool journalExists() const { return std::filesystem::exists(std::filesystem::symlink_status(journalFile())); }

    // Declared before the folder, so the services are set up first and are still in place when the
    // folder is destroyed.
    ScopedTestServices services;
    TempFolder folder;
};

} // namespace qb::test
