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
#include "storage/CheckedTakes.h"
#include "storage/ProjectFolder.h"
#include "storage/ProjectRecordings.h"

namespace qb {
namespace {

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
// name looked up there cannot lead out of the folder, so no path needs resolving. Unless handed a held
// folder, it opens the folder only once a name has passed its tests.
class RecordingsFolder final {
public:
    explicit RecordingsFolder(const fs::path& root)
        : path_(root / projectFolder::recordingsFolder)
    {
    }
    // The folder as `held` (its kept listing), or, without it, as one that cannot be held.
    RecordingsFolder(const fs::path& root, const platform::FolderHandle* held)
        : path_(root / projectFolder::recordingsFolder)
        , folder_(held)
        , opened_(true)
    {
    }

    const fs::path& path() const { return path_; }

    // Whether the folder itself answers for the name, once held: else its path is examined step by step, and
    // what that finds depends on more than the folder's entries.
    bool answersFor(const std::string& name) const { return path_.native().size() + 1 + name.size() < PATH_MAX; }

    // Refuses the name with its BoothError; otherwise tells whether the audio file exists (any item
    // counts, a folder too; one that cannot be examined does not).
    bool check(const std::string& name) const
    {
        checkAudioName(name);
        if (!opened_) {
            opened_ = true;
            handle_ = platform::FolderHandle::open(path_);
            if (handle_) {
                folder_ = &*handle_;
            }
        }
        if (folder_ != nullptr && answersFor(name)) {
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
    return checkTakes(takes, false);
}

void ProjectStore::validateBeforeSave(const std::vector<Take>& takes) const
{
    checkTakes(takes, true);
}

std::size_t ProjectStore::checkTakes(const std::vector<Take>& takes, bool fromChecked) const
{
    // One read of the folder costs about as much as a few dozen single lookups.
    if (takes.size() <= 32) {
        CheckedTakes filed;
        for (const Take& take : takes) {
            if (!filed.file(take, false)) {
                fail(currentStrings().errDuplicateTakes);
            }
        }
        const RecordingsFolder folder(root_);
        return static_cast<std::size_t>(
            std::count_if(takes.begin(), takes.end(), [&](const Take& take) { return !folder.check(take.fileName); }));
    }

    const std::lock_guard<std::mutex> lock(recordings_->mutex);
    CheckedTakes& checked = recordings_->checked;
    std::optional<platform::FolderHandle> opened
        = platform::FolderHandle::open(root_ / projectFolder::recordingsFolder);
    platform::WatchedFolder::Changes changes;
    const platform::FolderHandle* held = opened ? &recordings_->listing.listing(std::move(*opened), &changes) : nullptr;
    const RecordingsFolder folder(root_, held);
    try {
        // The leading takes filed last time stay filed when nothing of theirs changed: same ids and names at the same
        // places, their items in the folder not reported changed since.
        std::size_t same = 0;
        if (fromChecked && held != nullptr && !changes.readAfresh) {
            checked.keep(checked.sameLeading(takes));
            same = checked.size();
        } else {
            checked.clear();
            checked.reserve(takes.size());
        }
        for (std::size_t n = same; n < takes.size(); ++n) {
            if (!checked.file(takes[n], !folder.answersFor(takes[n].fileName))) {
                fail(currentStrings().errDuplicateTakes);
            }
        }

        // Of the leading takes only those whose verdict may differ now are examined again, in list order: each passed
        // every test of its name before, so the first of them to fail now fails where the whole list would.
        std::vector<std::size_t> again;
        for (const std::uint32_t n : checked.alwaysAsked()) {
            if (n < same) {
                again.push_back(n);
            }
        }
        for (const std::string& name : changes.names) {
            if (const std::optional<std::size_t> n = checked.placeOf(name); n && *n < same) {
                again.push_back(*n);
            }
        }
        std::sort(again.begin(), again.end());
        again.erase(std::unique(again.begin(), again.end()), again.end());
        for (const std::size_t n : again) {
            folder.check(takes[n].fileName);
        }
        std::size_t missing = 0;
        for (std::size_t n = same; n < takes.size(); ++n) {
            if (!folder.check(takes[n].fileName)) {
                ++missing;
            }
        }
        // Without a held folder no report of its changes reaches the next check.
        if (held == nullptr) {
            checked.clear();
        }
        return missing;
    } catch (...) {
        checked.clear();
        throw;
    }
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
    validateBeforeSave(takes);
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
