// What a process that died in the middle of a write leaves in a project folder.
#include <algorithm>
#include <array>
#include <string>

#include "platform/FileSystem.h"
#include "storage/ProjectStore.h"

namespace qb {

namespace {

bool isProjectFile(std::string_view name)
{
    static constexpr std::array<std::string_view, 3> files {"scenario.json", "manifest.json", "pending-take.json"};
    return std::find(files.begin(), files.end(), name) != files.end();
}

// No take is named like this: a take's name ends in ".wav", a temporary file's in a random suffix.
bool isAudioFile(std::string_view name)
{
    if (name.size() < 4) {
        return false;
    }
    std::string ending(name.substr(name.size() - 4));
    for (char& c : ending) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return ending == ".wav";
}

} // namespace

void ProjectStore::removeLeftovers() const
{
    platform::removeTemporaryFiles(root_, isProjectFile);
    platform::removeTemporaryFiles(root_ / "Recordings", isAudioFile);
}

} // namespace qb
