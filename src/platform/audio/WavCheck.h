#pragma once

#include <filesystem>

namespace qb::platform {

// Whether the item at `file` itself (never a link's target) is a regular file that the audio library opens as a
// WAV, holding at least one frame and every frame its header claims. A missing item, a link, a folder or any other
// kind of item, a file that is empty or cut inside its header, a header with no frame after it, and a header that
// claims more than the file holds are not. Throws FileError when the item cannot be opened for another reason
// (permission, I/O): that is no answer about its content.
bool holdsRecordedAudio(const std::filesystem::path& file);

// Whether the item at `file` itself is a regular file whose WAV header, read from its first bytes, claims at least one
// frame. Reads no size: a FUSE volume may answer the size it cached when the file was named (sshfs keeps it 20 s) and
// serve no byte beyond it, but the header, rewritten with every write, reads as it is. For the file a recording has
// just written, not for one a crash may have cut short. Throws FileError as holdsRecordedAudio() does.
bool headerClaimsFrames(const std::filesystem::path& file);

} // namespace qb::platform
