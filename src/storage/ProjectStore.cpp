#include "storage/ProjectStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "localization/AppLanguage.h"
#include "model/Json.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t folderNameLength = 60;

[[noreturn]] void fail(Text message)
{
    throw BoothError(message.str());
}

char lowerASCII(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the name's last four user-perceived characters are ".wav" in any letter case. Only W, A and V
// lower to w, a and v, and nothing else is canonically equivalent to them or to ".", so the bytes decide,
// provided the four are characters of their own: a Prepend character before the dot would join it.
bool endsWithWav(std::string_view name)
{
    if (name.size() < 4) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - 4);
    if (tail[0] != '.' || lowerASCII(tail[1]) != 'w' || lowerASCII(tail[2]) != 'a' || lowerASCII(tail[3]) != 'v') {
        return false;
    }
    return text::graphemeCount(name) == text::graphemeCount(name.substr(0, name.size() - 4)) + 4;
}

bool keptInFolderName(UChar32 c)
{
    if (c == U' ' || c == U'_' || c == U'-') {
        return true;
    }
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

// The first `count` user-perceived characters of valid UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count)
{
    const std::vector<std::size_t> boundaries = text::graphemeBoundaries(text);
    return count + 1 < boundaries.size() ? text.substr(0, boundaries[count]) : text;
}

} // namespace

fs::path ProjectStore::audioURL(const Take& take) const
{
    const std::string_view name = take.fileName;
    if (name.empty() || name == "." || name == ".." || name.find('/') != name.npos || name.find('\\') != name.npos) {
        fail(currentStrings().errBadAudioName);
    }
    // Every system call ends a path at a NUL: "x\0.wav" would name the file "x".
    if (name.find('\0') != name.npos || !endsWithWav(name)) {
        fail(currentStrings().errBadAudioName);
    }

    const fs::path recordings = root_ / "Recordings";
    const fs::path file = recordings / name;

    if (platform::isSymbolicLink(file) || platform::isSymbolicLink(recordings)) {
        fail(currentStrings().errSymlinks);
    }
    if (platform::resolvingSymlinks(file).parent_path() != platform::resolvingSymlinks(recordings)) {
        fail(currentStrings().errOutsideProject);
    }
    return file;
}

void ProjectStore::validate(const std::vector<Take>& takes) const
{
    std::unordered_set<Uuid> ids;
    ids.reserve(takes.size());
    for (const Take& take : takes) {
        if (!ids.insert(take.id).second) {
            fail(currentStrings().errDuplicateTakes);
        }
    }
    std::unordered_set<std::string> names;
    names.reserve(takes.size());
    for (const Take& take : takes) {
        if (!names.insert(text::canonicalKey(take.fileName)).second) {
            fail(currentStrings().errDuplicateTakes);
        }
    }
    for (const Take& take : takes) {
        audioURL(take);
    }
}

void ProjectStore::write(const nlohmann::json& value, const fs::path& file)
{
    platform::writeFileAtomically(file, json::write(value));
}

void ProjectStore::saveTakes(const std::vector<Take>& takes) const
{
    validate(takes);
    write(json::encode(Manifest {takes}), manifestURL());
}

void ProjectStore::saveBlocks(const std::vector<ScriptBlock>& blocks) const
{
    ScriptBlock::validate(blocks);
    write(json::encode(blocks), scriptURL());
}

std::string ProjectStore::folderNamePart(std::string_view name)
{
    std::string replaced;
    replaced.reserve(name.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // An ill-formed byte sequence (names come from file names, which are bytes) counts as a character
        // that is not kept.
        if (c < 0 || !keptInFolderName(c)) {
            replaced += '_';
        } else {
            replaced.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return firstCharacters(replaced, folderNameLength);
}

ProjectStore ProjectStore::create(const fs::path& base, const std::vector<ScriptBlock>& blocks, std::string_view name)
{
    ScriptBlock::validate(blocks);
    ProjectStore store(base / (folderNamePart(name) + "-" + Uuid::random().text()));
    platform::createDirectories(store.root_ / "Recordings");
    store.saveBlocks(blocks);
    store.saveTakes({});
    return store;
}

fs::path ProjectStore::journalURL() const
{
    return root_ / "pending-take.json";
}

fs::path ProjectStore::manifestURL() const
{
    return root_ / "manifest.json";
}

fs::path ProjectStore::scriptURL() const
{
    return root_ / "scenario.json";
}

} // namespace qb
