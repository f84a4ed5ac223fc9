#include "storage/ProjectStore.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "localization/AppLanguage.h"
#include "model/Json.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "platform/TextTable.h"
#include "storage/ProjectFolder.h"
#include "storage/ProjectRecordings.h"

namespace qb {
namespace {

// A take id's bytes as a key for the table of ids.
std::string_view bytesOf(const Uuid& id)
{
    return {reinterpret_cast<const char*>(id.bytes().data()), id.bytes().size()};
}

namespace fs = std::filesystem;

constexpr std::size_t folderNameLength = 60;

[[noreturn]] void fail(Text message)
{
    throw BoothError(message.str());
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

void checkAudioName(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != name.npos || name.find('\\') != name.npos) {
        fail(currentStrings().errBadAudioName);
    }
    // Every system call ends a path at a NUL: "x\0.wav" would name the file "x".
    if (name.find('\0') != name.npos || !projectFolder::endsWithWav(name)) {
        fail(currentStrings().errBadAudioName);
    }
}

// The path checks of audio files, for one take or a whole list. "Recordings" is held by one descriptor
// opened without following a link, and each file is examined under it without following one: a single
// name looked up there cannot lead out of the folder, so no path needs resolving. The folder is opened
// only once a name has passed its tests.
class RecordingsFolder final {
public:
    // With `listing`, the folder's entries are read (or kept current there) rather than each name asked for.
    explicit RecordingsFolder(const fs::path& root, platform::WatchedFolder* listing = nullptr)
        : path_(root / projectFolder::recordingsFolder)
        , listing_(listing)
    {
    }

    const fs::path& path() const { return path_; }

    // Refuses the name with its BoothError; otherwise tells whether the audio file exists (any item
    // counts, a folder too; one that cannot be examined does not).
    bool check(const std::string& name) const
    {
        checkAudioName(name);
        if (!opened_) {
            opened_ = true;
            handle_ = platform::FolderHandle::open(path_);
            if (handle_ && listing_ != nullptr) {
                folder_ = &listing_->listing(std::move(*handle_));
            } else if (handle_) {
                folder_ = &*handle_;
            }
        }
        if (folder_ != nullptr && path_.native().size() + 1 + name.size() < PATH_MAX) {
            switch (folder_->examine(name)) {
            case platform::FolderHandle::Item::link:
                fail(currentStrings().errSymlinks);
            case platform::FolderHandle::Item::other:
                return true;
            case platform::FolderHandle::Item::absent:
                return false;
            }
        }
        // Path by path where "Recordings" cannot be held (missing, a link, not a folder) or the whole path
        // is longer than the system takes.
        const fs::path file = path_ / name;
        if (platform::isSymbolicLink(file) || platform::isSymbolicLink(path_)) {
            fail(currentStrings().errSymlinks);
        }
        if (platform::resolvingSymlinks(file).parent_path() != platform::resolvingSymlinks(path_)) {
            fail(currentStrings().errOutsideProject);
        }
        try {
            return platform::itemExists(file, platform::FinalLink::follow);
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    fs::path path_;
    platform::WatchedFolder* listing_;
    mutable std::optional<platform::FolderHandle> handle_;
    mutable const platform::FolderHandle* folder_ = nullptr;
    mutable bool opened_ = false;
};

} // namespace

ProjectStore::ProjectStore(fs::path root)
    : root_(std::move(root))
    , recordings_(std::make_shared<Recordings>())
{
}

fs::path ProjectStore::audioURL(const Take& take) const
{
    const RecordingsFolder folder(root_);
    folder.check(take.fileName);
    return folder.path() / take.fileName;
}

std::size_t ProjectStore::validate(const std::vector<Take>& takes) const
{
    platform::TextTable ids(takes.size());
    const auto idOf = [&takes](platform::TextTable::Number n) { return bytesOf(takes[n].id); };
    platform::CanonicalTextSet names(takes.size());
    for (std::size_t n = 0; n < takes.size(); ++n) {
        if (!ids.insert(bytesOf(takes[n].id), static_cast<platform::TextTable::Number>(n), idOf).second
            || !names.insert(takes[n].fileName)) {
            fail(currentStrings().errDuplicateTakes);
        }
    }
    // One read of the folder costs about as much as a few dozen single lookups.
    const bool manyNames = takes.size() > 32;
    std::unique_lock<std::mutex> lock(recordings_->mutex, std::defer_lock);
    if (manyNames) {
        lock.lock();
    }
    const RecordingsFolder folder(root_, manyNames ? &recordings_->listing : nullptr);
    std::size_t missing = 0;
    for (const Take& take : takes) {
        if (!folder.check(take.fileName)) {
            ++missing;
        }
    }
    return missing;
}

void ProjectStore::write(const Take& take, const fs::path& file)
{
    platform::writeFileAtomically(file, json::writeTake(take));
}

void ProjectStore::write(const std::vector<Take>& manifestTakes, const fs::path& file)
{
    platform::writeFileAtomically(file, json::writeManifest(manifestTakes));
}

void ProjectStore::write(const std::vector<ScriptBlock>& blocks, const fs::path& file)
{
    platform::writeFileAtomically(file, json::writeScript(blocks));
}

void ProjectStore::saveTakes(const std::vector<Take>& takes) const
{
    validate(takes);
    write(takes, manifestURL());
}

void ProjectStore::saveBlocks(const std::vector<ScriptBlock>& blocks) const
{
    ScriptBlock::validate(blocks);
    write(blocks, scriptURL());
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
