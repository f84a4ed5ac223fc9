/*
 * Checks and writes a project's JSON files, and works out the folder's name and the paths inside
 * it. A save runs its check first and replaces the file only once that has passed. The take-list
 * check sits behind a shared pointer, so copies of a store go on from the same kept list. create()
 * depends on this order: folder, script, then an empty take list.
 */
#include "storage/ProjectStore.h"

#include <cstdint>
#include <memory>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "localization/AppLanguage.h"
#include "model/Json.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "platform/TextTable.h"
#include "storage/ProjectFolder.h"
#include "storage/RecordingsCheck.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t folderNameLength = 60;

bool keptInFolderName(UChar32 c)
{
    if (c == U' ' || c == U'_' || c == U'-') {
        return true;
    }
    // Combining marks are not in the list, so an accent stored as a separate mark becomes "_"
    // while the same letter in composed form is kept.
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
    // The list is read as starting with 0 and ending with the text's length: 61 characters give 62
    // boundaries, 61 < 62, and the cut falls at boundaries[60]. With 60 characters the text is
    // returned whole.
    const std::vector<std::size_t> boundaries = text::graphemeBoundaries(text);
    return count + 1 < boundaries.size() ? text.substr(0, boundaries[count]) : text;
}

} // namespace

// `root` is moved from in the first initializer, so the second must read `root_`, which is
// declared before `recordings_`.
ProjectStore::ProjectStore(fs::path root)
    : root_(std::move(root))
    , recordings_(std::make_shared<RecordingsCheck>(root_ / projectFolder::recordingsFolder))
{
}

fs::path ProjectStore::audioURL(const Take& take) const
{
    const fs::path folder = root_ / projectFolder::recordingsFolder;
    // Only the refusal matters here; the result, whether the file exists, is dropped.
    RecordingsCheck::checkOne(folder, take.fileName);
    return folder / take.fileName;
}

std::size_t ProjectStore::validate(const std::vector<Take>& takes) const
{
    return recordings_->check(takes, RecordingsCheck::Start::afresh).missingAudio;
}

void ProjectStore::write(const Take& take, const fs::path& file)
{
    platform::writeFileAtomically(file, json::writeTake(take));
}

void ProjectStore::write(const std::vector<Take>& manifestTakes, const json::ManifestEdit& edit, const fs::path& file)
{
    platform::writeFileAtomically(file, json::writeManifest(manifestTakes, edit));
}

void ProjectStore::write(const std::vector<ScriptBlock>& blocks, const fs::path& file)
{
    platform::writeFileAtomically(file, json::writeScript(blocks));
}

void ProjectStore::saveTakes(const std::vector<Take>& takes, const json::ManifestEdit& edit) const
{
    // The marks are no part of the check.
    recordings_->check(TakeListView(takes, edit.appended), RecordingsCheck::Start::fromLastList);
    write(takes, edit, manifestURL());
}

void ProjectStore::saveBlocks(const std::vector<ScriptBlock>& blocks) const
{
    ScriptBlock::validate(blocks);
    write(blocks, scriptURL());
}

// "A/B: 1" becomes "A_B_ 1". Cutting comes after replacing, so the limit counts the characters
// that end up in the name.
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
    // This makes the root as well, which both saves below write into.
    platform::createDirectories(store.root_ / projectFolder::recordingsFolder);
    store.saveBlocks(blocks);
    store.saveTakes({});
    return store;
}

fs::path ProjectStore::journalURL() const
{
    return root_ / projectFolder::journalFile;
}

fs::path ProjectStore::manifestURL() const
{
    return root_ / projectFolder::manifestFile;
}

fs::path ProjectStore::scriptURL() const
{
    return root_ / projectFolder::scriptFile;
}

} // namespace qb
