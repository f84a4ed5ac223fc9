#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BoothTestAccess.h"
#include "FakeAudioDevice.h"
#include "FakeServices.h"
#include "MemoryServices.h"
#include "TempFolder.h"
#include "TestServices.h"
#include "controller/Booth.h"
#include "model/Json.h"
#include "platform/SettingsStore.h"
#include "storage/ProjectStore.h"

namespace qb {

namespace test {

// Choosers and questions that stay open until the test closes them, as the user would, with the answer the test
// put in; and alerts that remember what they showed.
class ScriptedPanels final : public Panels {
public:
    struct Warning {
        std::string text;
        std::string informativeText;
        std::vector<std::string> buttons;
    };

    std::optional<std::filesystem::path> folderAnswer;
    std::optional<std::filesystem::path> scriptAnswer;
    bool askAnswer = false;

    std::vector<std::string> folderMessages;
    std::vector<std::string> scriptMessages;
    std::vector<Warning> warnings;

    void chooseProjectFolder(const std::string& message, Chosen chosen) override
    {
        folderMessages.push_back(message);
        wait([this, chosen = std::move(chosen)] { chosen(folderAnswer); });
    }
    void chooseScriptFile(const std::string& message, Chosen chosen) override
    {
        scriptMessages.push_back(message);
        wait([this, chosen = std::move(chosen)] { chosen(scriptAnswer); });
    }
    void showWarning(const std::string& text, const std::string& informativeText) override
    {
        warnings.push_back({text, informativeText, {}});
    }
    void askWarning(const std::string& text, const std::string& informativeText, const std::string& firstButton,
        const std::string& secondButton, Answered answered) override
    {
        warnings.push_back({text, informativeText, {firstButton, secondButton}});
        wait([this, answered = std::move(answered)] { answered(askAnswer); });
    }

    // A chooser or a question is open, its answer not yet given.
    bool waiting() const { return static_cast<bool>(answer_); }
    // Closes the open chooser or question with the answer put in; false when none is open.
    bool close()
    {
        if (!answer_) {
            return false;
        }
        std::exchange(answer_, nullptr)();
        return true;
    }

private:
    void wait(std::function<void()> answer)
    {
        // The program's dialogs are application-modal: a second one never opens over the first.
        EXPECT_FALSE(answer_) << "a question opened while another was open";
        answer_ = std::move(answer);
    }

    std::function<void()> answer_;
};

// Runs the event loop until `done` holds or the time is up; true when it holds.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline ScriptBlock block(std::string id, std::string number, std::string english, std::string russian = "Текст")
{
    ScriptBlock made;
    made.id = std::move(id);
    made.number = std::move(number);
    made.english = std::move(english);
    made.russian = std::move(russian);
    return made;
}

// A pinned language, a data folder, in-memory defaults, a sound device whose microphone hands over 5 ms as soon as it
// starts (a take without a frame is no take) and scripted panels; the controller is made on demand so a test can
// arrange the data folder first.
class BoothHarness {
public:
    ScopedTestServices services;
    TempFolder folder;
    test::MemorySettingsStore defaults;
    std::shared_ptr<FakeAudioDevice> device = [] {
        auto device = std::make_shared<FakeAudioDevice>();
        device->framesOnStart = framesOnStart;
        return device;
    }();
    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
    std::shared_ptr<FakeTrash> trash = std::make_shared<FakeTrash>();
    std::shared_ptr<FakeMicrophonePermission> microphone = std::make_shared<FakeMicrophonePermission>();
    // What the program's sample resource would hold; none unless the test gives one.
    std::function<std::optional<std::string>()> sampleScript = [] { return std::optional<std::string>(); };

    static constexpr std::size_t framesOnStart = 240;

    std::filesystem::path dataFolder() const { return folder / "data"; }

    // With `otherTrash` (the desktop's, say) in place of the fake one, when given.
    std::unique_ptr<Booth> makeBooth(bool loadInitial = false, std::shared_ptr<platform::Trash> otherTrash = nullptr)
    {
        return std::make_unique<Booth>(dataFolder(), defaults, loadInitial,
            BoothServices {device, panels, otherTrash ? std::move(otherTrash) : trash, microphone, sampleScript});
    }

    // A new project folder under `parent` holding the blocks.
    ProjectStore makeProject(const std::vector<ScriptBlock>& blocks, const std::filesystem::path& parent = {},
        std::string_view name = "Project")
    {
        return ProjectStore::create(parent.empty() ? folder / "projects" : parent, blocks, name);
    }
};

// A controller without a project, over a fresh harness.
class BoothTest : public ::testing::Test {
public:
    BoothHarness harness;
    std::unique_ptr<Booth> booth = harness.makeBooth();
};

// The same with a project of one unmarked block "b1" open.
class OneBlockProjectTest : public BoothTest {
protected:
    ProjectStore store = harness.makeProject({block("b1", "1", "One.")});

    void SetUp() override { booth->open(store); }
};

// A take of the line, with its audio file written when `withAudio`.
inline Take takeOf(const ProjectStore& store, std::string lineID, bool withAudio, bool selected = false)
{
    Take take;
    take.id = Uuid::random();
    take.blockID = std::move(lineID);
    take.fileName = take.id.text() + ".wav";
    // Whole seconds, as the take list keeps them.
    take.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    take.selected = selected;
    if (withAudio) {
        writeBytes(store.audioURL(take), "RIFF");
    }
    return take;
}

// A project folder at exactly `root` (any name), holding the blocks and the takes' list.
inline ProjectStore writeProjectFolder(
    const std::filesystem::path& root, const std::vector<ScriptBlock>& blocks, const std::vector<Take>& takes = {})
{
    std::filesystem::create_directories(root / "Recordings");
    writeBytes(root / "scenario.json", json::writeScript(blocks));
    writeBytes(root / "manifest.json", json::writeManifest(takes));
    return ProjectStore(root);
}

// Makes a take of the line pending in the open project, as a recording start leaves it: journalled, published
// and, when `recording`, with the recorder running into its file.
inline Take makePending(Booth& booth, std::string lineID, bool recording)
{
    const ProjectStore& store = *BoothTestAccess::store(booth);
    Take take = takeOf(store, std::move(lineID), false, true);
    store.begin(take);
    BoothTestAccess::setPendingTake(booth, take);
    if (recording) {
        BoothTestAccess::audio(booth).start(store.audioURL(take));
    }
    return take;
}

} // namespace test
} // namespace qb
