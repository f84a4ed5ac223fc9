#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <sndfile.h>

#include "BoothTestSupport.h"
#include "FileTestSupport.h"
#include "controller/Booth.h"
#include "model/Json.h"
#include "platform/FileSystem.h"

namespace qb {

inline void PrintTo(const Take& take, std::ostream* out)
{
    *out << "Take{" << take.blockID << ", " << take.fileName << ", " << (take.selected ? "best" : "-") << "}";
}

namespace test {

// Three blocks: an unmarked one, one marked into lines "voice:b2-a" and "voice:b2-b", and an unmarked one of
// three sentences on each side.
inline std::vector<ScriptBlock> workflowScript()
{
    const std::string marked = "[voice:b2-a]\nFirst line.\n[voice:b2-b]\nSecond line.";
    return {block("b1", "1", "Hello there.", "Привет."), block("b2", "2", marked, marked),
        block("b3", "3", "One. Two. Three.", "Раз. Два. Три.")};
}

// Runs what the controller has posted to itself (the start of a recording, a permission answer).
inline void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
}

// Writes a short mono 24-bit WAV take that the player can open.
inline void writeWav(const std::filesystem::path& path)
{
    SF_INFO info {};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const std::vector<int> samples(4800, 1 << 20);
    sf_writef_int(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// A controller and a project made from `script` (workflowScript() unless the test changes it first); the project
// is made at the first take or at the opening, and its takes are listed in the manifest in the order given.
class TakeWorkflowTest : public BoothTest {
public:
    std::vector<ScriptBlock> script = workflowScript();
    std::optional<ProjectStore> store;

    const ProjectStore& project()
    {
        if (!store) {
            store = harness.makeProject(script);
        }
        return *store;
    }

    void openProject(const std::vector<Take>& takes = {})
    {
        project().saveTakes(takes);
        booth->open(*store);
    }

    // A take of the line, its audio file written unless `withAudio` is false.
    Take take(std::string lineID, bool selected = false, bool withAudio = true)
    {
        return takeOf(project(), std::move(lineID), withAudio, selected);
    }

    std::filesystem::path audioFile(const Take& take) const { return store->root() / "Recordings" / take.fileName; }
    std::filesystem::path journal() const { return store->root() / "pending-take.json"; }
    std::filesystem::path manifestFile() const { return store->root() / "manifest.json"; }
    std::string manifestBytes() const { return platform::readFile(manifestFile()); }
    std::vector<Take> manifest() const { return json::readManifest(manifestBytes()).takes; }
    std::vector<ScriptBlock> scriptOnDisk() const
    {
        return json::readScript(platform::readFile(store->root() / "scenario.json"));
    }

    const ScriptBlock& blockAt(std::size_t index) const { return booth->blocks().at(index); }

    // Starts playing a take whose file is a real WAV.
    void play(const Take& take)
    {
        writeWav(audioFile(take));
        booth->togglePlayback(take.id);
        ASSERT_EQ(booth->audio().playingID(), take.id) << booth->message();
    }
};

} // namespace test
} // namespace qb
