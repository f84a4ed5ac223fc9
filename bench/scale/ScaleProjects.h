#pragma once

// The projects the scale figures are measured on, made once per size and kept for the whole run.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeServices.h"
#include "LargeProject.h"
#include "MemoryServices.h"
#include "controller/Booth.h"
#include "platform/audio/AudioDevice.h"
#include "storage/ProjectStore.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/BoothView.h"
#include "ui/LineLimit.h"

namespace qb::bench {

// A project of `size` blocks and `size` takes (each with an empty audio file), and its twin without takes.
class ScaleProject {
public:
    explicit ScaleProject(int size)
        : size_(size)
        , store_(ProjectStore::create(folder_.path() / "projects", largeScript(size), "Scale"))
        , bare_(ProjectStore::create(folder_.path() / "projects", largeScript(size), "Bare"))
        , takes_(manyTakes(size, size))
    {
        for (const Take& take : takes_) {
            std::ofstream(store_.root() / "Recordings" / take.fileName);
        }
        store_.saveTakes(takes_);
    }

    int size() const { return size_; }
    const std::filesystem::path& scratch() const { return folder_.path(); }
    const ProjectStore& store() const { return store_; }
    const ProjectStore& withoutTakes() const { return bare_; }
    const std::vector<Take>& takes() const { return takes_; }

    static ScaleProject& of(int size)
    {
        static std::map<int, std::unique_ptr<ScaleProject>> made;
        std::unique_ptr<ScaleProject>& project = made[size];
        if (!project) {
            project = std::make_unique<ScaleProject>(size);
        }
        return *project;
    }

private:
    int size_;
    BenchFolder folder_;
    ProjectStore store_;
    ProjectStore bare_;
    std::vector<Take> takes_;
};

// A sound device whose microphone delivers silence-like samples at real-time pace (10 ms a packet, as the sound
// server does), and whose playback never starts.
class PacedDevice final : public platform::AudioDevice {
public:
    std::unique_ptr<platform::CaptureStream> makeCaptureStream() override { return std::make_unique<Stream>(); }
    std::unique_ptr<platform::PlaybackStream> makePlaybackStream(int, int) override { return nullptr; }

private:
    class Stream final : public platform::CaptureStream {
    public:
        ~Stream() override { stop(); }
        bool start(platform::CaptureSink& sink) override
        {
            running_ = true;
            thread_ = std::thread([this, &sink] {
                std::vector<std::int32_t> packet(480);
                auto next = std::chrono::steady_clock::now();
                for (std::size_t n = 0; running_; ++n) {
                    for (std::size_t i = 0; i < packet.size(); ++i) {
                        packet[i] = static_cast<std::int32_t>(((n * 480 + i) % 200) * 2000) - 200000;
                    }
                    sink.captured(packet);
                    next += std::chrono::milliseconds(10);
                    std::this_thread::sleep_until(next);
                }
            });
            return true;
        }
        void stop() override
        {
            running_ = false;
            if (thread_.joinable()) {
                thread_.join();
            }
        }

    private:
        std::atomic_bool running_ = false;
        std::thread thread_;
    };
};

// Runs the event loop for the given time.
inline void runEvents(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until nothing is left to do at once.
inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
    }
}

// A controller over the project, with a sound device that never records unless asked to.
struct Controller {
    explicit Controller(
        std::filesystem::path data, std::shared_ptr<platform::AudioDevice> device = std::make_shared<PacedDevice>())
    {
        booth = std::make_unique<Booth>(std::move(data), defaults, false, test::standInServices(std::move(device)));
    }
    Controller(const ProjectStore& store, std::filesystem::path data,
        std::shared_ptr<platform::AudioDevice> device = std::make_shared<PacedDevice>())
        : Controller(std::move(data), std::move(device))
    {
        booth->open(store);
    }
    test::MemorySettingsStore defaults;
    std::unique_ptr<Booth> booth;
};

// Runs the events until the window is at rest: the rows out of view have been measured and the search readied in
// the idle turns.
inline void untilAtRest(ui::BoothView& view)
{
    while (!view.table().rowHeights().complete() || !view.tableModel().searchReady()) {
        QApplication::processEvents();
    }
}

// The main window's content over a controller, shown offscreen at a usual size and at rest, as the figures take it.
struct Window {
    explicit Window(Booth& booth)
        : view(booth, lineLimit)
    {
        view.resize(1320, 760);
        view.show();
        settle();
        untilAtRest(view);
    }
    ui::ScriptTextLineLimit lineLimit;
    ui::BoothView view;
};

} // namespace qb::bench
