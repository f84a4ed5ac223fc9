#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "controller/Booth.h"
#include "controller/Panels.h"
#include "platform/MicrophonePermission.h"
#include "platform/Trash.h"

namespace qb::test {

// No chooser or question ever answered: a controller without a window.
class NoPanels final : public Panels {
public:
    void chooseProjectFolder(const std::string&, Chosen) override { }
    void chooseScriptFile(const std::string&, Chosen) override { }
    void showWarning(const std::string&, const std::string&) override { }
    void askWarning(const std::string&, const std::string&, const std::string&, const std::string&, Answered) override
    {
    }
};

// A Trash that remembers what went into it, or refuses.
class FakeTrash final : public platform::Trash {
public:
    bool refuses = false;
    std::vector<std::filesystem::path> trashed;

    void moveToTrash(const std::filesystem::path& path) override
    {
        if (refuses) {
            throw std::runtime_error("The Trash refused " + path.string());
        }
        std::filesystem::remove(path);
        trashed.push_back(path);
    }
};

// A microphone permission with a given status; a request is answered when the test says so.
class FakeMicrophonePermission final : public platform::MicrophonePermission {
public:
    Status current = Status::authorized;
    bool fails = false;
    std::deque<std::function<void(bool)>> requests;

    Status status() override
    {
        if (fails) {
            throw std::runtime_error("The permission service failed");
        }
        return current;
    }
    void request(std::function<void(bool granted)> answer) override { requests.push_back(std::move(answer)); }
};

// The controller's services for a program without a window or a desktop: the given sound device, no panels, a
// fake Trash, an authorised microphone and no sample script.
inline BoothServices standInServices(std::shared_ptr<platform::AudioDevice> device)
{
    return BoothServices {std::move(device), std::make_shared<NoPanels>(), std::make_shared<FakeTrash>(),
        std::make_shared<FakeMicrophonePermission>(), [] { return std::optional<std::string>(); }};
}

} // namespace qb::test
