#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sndfile.h>

#include "TempFolder.h"
#include "audio/AudioController.h"

namespace qb {

// The test's view of the controller's private parts: one meter tick on demand, and the held recorder and player.
class AudioControllerTestAccess {
public:
    static void tick(AudioController& audio) { audio.updateMeter(); }
    static bool meterRunning(const AudioController& audio) { return audio.timer_ && audio.timer_->isActive(); }
    static int meterIntervalMs(const AudioController& audio) { return audio.timer_->interval(); }
    static platform::Recorder* recorder(AudioController& audio) { return audio.recorder_.get(); }
    static platform::Player* player(AudioController& audio) { return audio.player_.get(); }
    static std::optional<Uuid> playerID(const AudioController& audio) { return audio.playerID_; }
    // The report of an encoding error as the recorder would give it.
    static void reportEncodeError(AudioController& audio, const std::optional<std::string>& error)
    {
        audio.recorderEncodeErrorDidOccur(*audio.recorder_, error);
    }
};

namespace test {

// Delivers the reports posted to the controller, and nothing else (no timer fires).
inline void deliverReports(AudioController& audio)
{
    QCoreApplication::sendPostedEvents(&audio, QEvent::MetaCall);
}

// A take whose id ends in the byte n; nothing else of it is read.
inline Take takeWithID(std::uint8_t n)
{
    std::array<std::uint8_t, 16> bytes {};
    bytes[15] = n;
    Take take;
    take.id = Uuid(bytes);
    return take;
}

// Runs the event loop until `done` holds or the time is up; true when it holds.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

inline void runEvents(std::chrono::milliseconds duration)
{
    waitUntil([] { return false; }, duration);
}

// The names of the controller's announcements, in order ("changed" left out).
class Announcements final {
public:
    explicit Announcements(AudioController& audio)
    {
        QObject::connect(&audio, &AudioController::recordingChanged, &context_, [this] { log.push_back("recording"); });
        QObject::connect(&audio, &AudioController::playingIDChanged, &context_,
            [this](const auto& id) { log.push_back(id ? "playingID=" + id->text() : "playingID=nil"); });
        QObject::connect(&audio, &AudioController::levelChanged, &context_, [this] { log.push_back("level"); });
        QObject::connect(
            &audio, &AudioController::levelHistoryChanged, &context_, [this] { log.push_back("levelHistory"); });
        QObject::connect(&audio, &AudioController::recordingDurationChanged, &context_,
            [this] { log.push_back("recordingDuration"); });
        QObject::connect(&audio, &AudioController::changed, &context_, [this] { ++changes; });
    }

    std::vector<std::string> log;
    int changes = 0;

private:
    QObject context_;
};

// A WAV file as it lies on disk: the header fields read byte by byte, the samples through libsndfile.
struct WavFile {
    std::uint64_t fileSize = 0;
    std::uint32_t riffSize = 0;
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataSize = 0;
    std::vector<std::uint8_t> data; // the data chunk's bytes, as far as its size says
    std::vector<std::int32_t> samples; // 24-bit values, as libsndfile reads them
    bool readable = false;

    static WavFile read(const std::filesystem::path& path)
    {
        WavFile wav;
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        wav.fileSize = bytes.size();
        auto u32 = [&](std::size_t at) {
            return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
                | std::uint32_t(bytes[at + 3]) << 24;
        };
        auto u16 = [&](std::size_t at) { return std::uint16_t(bytes[at] | bytes[at + 1] << 8); };
        if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF"
            || std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
            return wav;
        }
        wav.riffSize = u32(4);
        for (std::size_t at = 12; at + 8 <= bytes.size();) {
            const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
            const std::uint32_t size = u32(at + 4);
            if (id == "fmt " && at + 24 <= bytes.size()) {
                wav.formatTag = u16(at + 8);
                wav.channels = u16(at + 10);
                wav.sampleRate = u32(at + 12);
                wav.byteRate = u32(at + 16);
                wav.blockAlign = u16(at + 20);
                wav.bitsPerSample = u16(at + 22);
            } else if (id == "data") {
                wav.dataSize = size;
                const std::size_t end = std::min<std::size_t>(bytes.size(), at + 8 + size);
                wav.data.assign(bytes.begin() + at + 8, bytes.begin() + end);
                break;
            }
            at += 8 + size + (size & 1);
        }
        SF_INFO info {};
        if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info)) {
            std::vector<int> frames(static_cast<std::size_t>(info.frames * info.channels));
            frames.resize(static_cast<std::size_t>(sf_readf_int(file, frames.data(), info.frames) * info.channels));
            for (int v : frames) {
                wav.samples.push_back(v >> 8);
            }
            sf_close(file);
            wav.readable = true;
        }
        return wav;
    }
};

// Writes a mono 24-bit WAV take of a sine (amplitude 0..1 of full scale).
inline void writeTone(const std::filesystem::path& path, double seconds, double amplitude = 0.5, double frequency = 480,
    int sampleRate = 48000)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<double> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = amplitude * std::sin(2 * M_PI * frequency * double(i) / sampleRate);
    }
    sf_writef_double(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

// Writes a mono 24-bit WAV take holding exactly these samples.
inline void writeSamples(const std::filesystem::path& path, const std::vector<std::int32_t>& samples)
{
    SF_INFO info {};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<int> shifted;
    for (auto s : samples) {
        shifted.push_back(static_cast<int>(static_cast<std::uint32_t>(s) << 8));
    }
    sf_writef_int(file, shifted.data(), static_cast<sf_count_t>(shifted.size()));
    sf_close(file);
}

inline double rms(const std::vector<std::int32_t>& samples)
{
    double sum = 0;
    for (auto s : samples) {
        const double x = s / 8388608.0;
        sum += x * x;
    }
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

} // namespace test
} // namespace qb
