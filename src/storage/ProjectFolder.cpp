#include "storage/ProjectFolder.h"

#include <algorithm>

#include "platform/Text.h"

namespace qb::projectFolder {

std::string takeFileName(const Uuid& id)
{
    return id.text() + ".wav";
}

// Only W, A and V lower to w, a and v, and nothing else is canonically equivalent to them or to ".", so the bytes
// decide, provided the four are characters of their own: a Prepend character before the dot would join it.
bool endsWithWav(std::string_view name)
{
    if (name.size() < 4 || text::asciiLowered(name.substr(name.size() - 4)) != ".wav") {
        return false;
    }
    // No ASCII character is a Prepend one, and nothing else joins these four ASCII characters.
    if (name.size() == 4 || static_cast<unsigned char>(name[name.size() - 5]) < 0x80) {
        return true;
    }
    return text::graphemeCount(name) == text::graphemeCount(name.substr(0, name.size() - 4)) + 4;
}

bool isJsonFile(std::string_view name)
{
    static constexpr std::array<std::string_view, 3> files {scriptFile, manifestFile, journalFile};
    return std::find(files.begin(), files.end(), name) != files.end();
}

} // namespace qb::projectFolder
