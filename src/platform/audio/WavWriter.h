#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace qb::platform {

// Writes one take file. The header's sizes are rewritten after every write, so that a process that dies
// mid-take leaves a file whose header covers everything written; sync() puts it on the disk.
// Not thread-safe: one thread at a time, but for sync(), which may run beside a write.
class WavWriter final {
public:
    // Creates the file, which must not exist yet (an existing take is never overwritten, a symbolic link never
    // followed); it shows up under its name with its header written and on the disk. Throws std::system_error or
    // AudioFileError when it cannot.
    static std::unique_ptr<WavWriter> create(const std::filesystem::path& path);
    ~WavWriter();

    // 24-bit samples, clamped to the 24-bit range. False on a write error; errorText() then says why (empty when
    // memory ran out).
    bool write(std::span<const std::int32_t> samples);
    // Flushes the file to the disk (its name is already there). 0, or the system's error number.
    int sync();
    // Closes the file; false when its final header could not be written.
    bool close();
    // Closes the file and removes it.
    void discard();

    const std::string& errorText() const { return errorText_; }
    std::uint64_t framesWritten() const { return framesWritten_; }

private:
    WavWriter(std::filesystem::path path, int fd);
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void fail(const std::string& text);

    friend struct WavFileIO;

    std::filesystem::path path_;
    int fd_;
    int lastSystemError_ = 0; // of the last failed write, as the system gave it
    // The file's position and length, kept here: this writer alone writes the new file, and the header it rewrites
    // after every write then costs one system call, not five.
    std::int64_t position_ = 0;
    std::int64_t length_ = 0;
    SNDFILE* file_ = nullptr;
    bool named_ = false; // the file has its name, which discard() takes away
    std::uint64_t framesWritten_ = 0;
    std::vector<int> buffer_;
    std::string errorText_;
};

} // namespace qb::platform
