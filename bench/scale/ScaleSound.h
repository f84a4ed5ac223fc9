#pragma once

// The sound the recording figures are taken with: the private test server of the audio tests
// (scripts/audio-test-server), the one PULSE_SERVER names or else one this run starts and stops. Without a server
// the figures run on a synthetic device, and their rows say so.
#include <QProcess>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ScaleProjects.h"
#include "platform/audio/PulseAudioDevice.h"

namespace qb::bench {

class ScaleSound final {
public:
    static ScaleSound& shared()
    {
        static ScaleSound sound;
        return sound;
    }

    bool real() const { return real_; }
    // What the recording rows add to their names.
    std::string rowSuffix() const { return real_ ? std::string() : std::string(" (synthetic device)"); }
    std::shared_ptr<platform::AudioDevice> device() const
    {
        return real_ ? platform::makePulseAudioDevice() : std::shared_ptr<platform::AudioDevice>(new PacedDevice);
    }

    // While it lives, the test microphone hears a level that changes like speech from one meter tick to the next
    // (the server's own tone holds one level, which would leave the level bar still), played by a process of its
    // own so that none of it counts in this one's time.
    class Voice final {
    public:
        Voice()
        {
            if (shared().real_) {
                player_.start(QStringLiteral("pacat"),
                    {QStringLiteral("--playback"), QStringLiteral("--device=qb_tone"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s24le"), QStringLiteral("--rate=48000"),
                        QStringLiteral("--channels=1"), QString::fromStdString(shared().voiceFile().string())});
                player_.waitForStarted();
                runEvents(std::chrono::milliseconds(300));
            }
        }
        ~Voice()
        {
            player_.kill();
            player_.waitForFinished();
        }

    private:
        QProcess player_;
    };

    ~ScaleSound()
    {
        if (!folder_.empty()) {
            std::system(("'" QB_AUDIO_SERVER_SCRIPTS "/stop' '" + folder_ + "'").c_str());
        }
    }

private:
    ScaleSound()
    {
        if (std::getenv("PULSE_SERVER") != nullptr) {
            real_ = true;
            return;
        }
        char folder[] = "/tmp/qb-audio.XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return;
        }
        folder_ = folder;
        if (std::system(("'" QB_AUDIO_SERVER_SCRIPTS "/start' '" + folder_ + "' >/dev/null").c_str()) == 0) {
            setenv("PULSE_SERVER", ("unix:" + folder_ + "/runtime/pulse/native").c_str(), 1);
            real_ = true;
        }
    }

    // A minute of noise under an envelope of syllables (about four a second, each at its own loudness), as raw
    // 24-bit mono at the take rate.
    const std::filesystem::path& voiceFile()
    {
        if (voice_.empty()) {
            voice_ = voiceFolder_.path() / "voice.raw";
            std::ofstream out(voice_, std::ios::binary);
            std::uint32_t random = 12345;
            const auto next = [&random] {
                random = random * 1664525u + 1013904223u;
                return static_cast<double>(random >> 8) / static_cast<double>(1u << 24) * 2 - 1;
            };
            constexpr int rate = 48000;
            constexpr int syllable = rate / 4;
            double loudness = 0;
            for (int i = 0; i < 60 * rate; ++i) {
                if (i % syllable == 0) {
                    loudness = 0.05 + 0.4 * (next() + 1) / 2;
                }
                const double envelope = loudness * std::sin(std::numbers::pi * (i % syllable) / syllable);
                const auto sample = static_cast<std::int32_t>(envelope * next() * (1 << 23));
                const char bytes[3] = {static_cast<char>(sample & 0xff), static_cast<char>((sample >> 8) & 0xff),
                    static_cast<char>((sample >> 16) & 0xff)};
                out.write(bytes, 3);
            }
        }
        return voice_;
    }

    bool real_ = false;
    std::string folder_; // of the server this run started
    BenchFolder voiceFolder_;
    std::filesystem::path voice_;
};

} // namespace qb::bench
