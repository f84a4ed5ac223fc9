#pragma once

#include <filesystem>

namespace qb::platform {

// Whether the item at `file` itself (never a link's target) is a regular file that the audio library opens as a
// WAV, holding at least one frame and every frame its header claims. A missing item, a link, a folder or any other
// kind of item, a file that is empty or cut inside its header, a header with no frame after it, and a header that
// claims more than the file holds are not. Throws FileError when the item cannot be opened for another reason
// (permission, I/O): that is no answer about its content.
bool holdsRecordedAudio(const std::filesystem::path& file);

} // namespace qb::platform
