#pragma once

#include <stdexcept>
#include <string>

namespace qb::platform {

// A take file that cannot be made, opened or read as audio; the text is the system's or the audio library's own.
class AudioFileError final : public std::runtime_error {
public:
    explicit AudioFileError(const std::string& description)
        : std::runtime_error(description)
    {
    }
};

} // namespace qb::platform
