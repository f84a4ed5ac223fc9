#include "storage/RecordingsCheck.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "localization/AppLanguage.h"
#include "platform/CheckedCaches.h"
#include "platform/Text.h"
#include "storage/ProjectFolder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(Text message)
{
    throw BoothError(message.str());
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

// One read of the folder costs about as much as a few dozen single lookups.
constexpr std::size_t shortList = 32;

} // namespace

// The path checks of audio files. "Recordings" is held by one descriptor opened without following a link, and each
// file is examined under it without following one: a single name looked up there cannot lead out of the folder, so no
// path needs resolving. Unless handed a held folder, it opens the folder only once a name has passed its tests.
class RecordingsFolder final {
public:
    explicit RecordingsFolder(fs::path path)
        : path_(std::move(path))
    {
    }
    // The folder as `held` (its kept listing), or, without it, as one that cannot be held.
    RecordingsFolder(fs::path path, const platform::FolderHandle* held)
        : path_(std::move(path))
        , folder_(held)
        , opened_(true)
    {
    }

    // Whether the folder itself answers for the name, once held: else its path is examined step by step, and
    // what that finds depends on more than the folder's entries.
    bool answersFor(const std::string& name) const { return path_.native().size() + 1 + name.size() < PATH_MAX; }

    // Refuses the name with its BoothError; otherwise tells whether the audio file exists.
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

RecordingsCheck::RecordingsCheck(fs::path folder)
    : folder_(std::move(folder))
{
}

bool RecordingsCheck::checkOne(const fs::path& folder, const std::string& fileName)
{
    return RecordingsFolder(folder).check(fileName);
}

std::size_t RecordingsCheck::plainCheck(const fs::path& folder, const TakeListView& takes)
{
    // Ordered sets: the names are outside text, which a hash could be made to collide on.
    std::set<Uuid> ids;
    std::set<std::string, std::less<>> names;
    for (std::size_t n = 0; n < takes.size(); ++n) {
        if (!ids.insert(takes[n].id).second || !names.insert(text::canonicalKey(takes[n].fileName)).second) {
            fail(currentStrings().errDuplicateTakes);
        }
    }
    const RecordingsFolder recordings(folder);
    std::size_t missing = 0;
    for (std::size_t n = 0; n < takes.size(); ++n) {
        missing += recordings.check(takes[n].fileName) ? 0 : 1;
    }
    return missing;
}

RecordingsCheck::Verdict RecordingsCheck::check(const TakeListView& takes, Start start)
{
    if (takes.size() <= shortList) {
        return {plainCheck(folder_, takes), false, 0};
    }
    try {
        const Verdict verdict = keptCheck(takes, start);
        QB_CHECK_CACHE("kept take-list check", "missing " + std::to_string(verdict.missingAudio), plainOutcome(takes));
        return verdict;
    } catch (const BoothError& refusal) {
        QB_CHECK_CACHE("kept take-list check", refusal.message(), plainOutcome(takes));
        throw;
    }
}

RecordingsCheck::Verdict RecordingsCheck::keptCheck(const TakeListView& takes, Start start)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    try {
        return checkFromKept(takes, start);
    } catch (...) {
        checked_.clear();
        throw;
    }
}

void RecordingsCheck::readListing()
{
    if (!platform::WatchedFolder::watches(folder_)) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // The changes reported until now are not handed on, so no later check may start from the list kept before.
    checked_.clear();
    if (std::optional<platform::FolderHandle> opened = platform::FolderHandle::open(folder_)) {
        listing_.listing(std::move(*opened));
    }
}

std::string RecordingsCheck::plainOutcome(const TakeListView& takes) const
{
    try {
        return "missing " + std::to_string(plainCheck(folder_, takes));
    } catch (const BoothError& refusal) {
        return refusal.message();
    }
}

RecordingsCheck::Verdict RecordingsCheck::checkFromKept(const TakeListView& takes, Start start)
{
    std::optional<platform::FolderHandle> opened = platform::FolderHandle::open(folder_);
    platform::WatchedFolder::Changes changes;
    const platform::FolderHandle* held = opened ? &listing_.listing(std::move(*opened), &changes) : nullptr;
    const RecordingsFolder folder(folder_, held);

    Verdict verdict;
    verdict.keptListing = held != nullptr && !changes.readAfresh;
    verdict.keptTakes = keepSameLeading(takes, verdict.keptListing, start);
    fileFrom(takes, verdict.keptTakes, folder);
    examineAgain(takes, verdict.keptTakes, changes.names, folder);
    for (std::size_t n = verdict.keptTakes; n < takes.size(); ++n) {
        checked_.setAbsent(n, !folder.check(takes[n].fileName));
    }
    verdict.missingAudio = checked_.absentCount();
    // Without a held folder no report of its changes reaches the next check.
    if (held == nullptr) {
        checked_.clear();
    }
    return verdict;
}

std::size_t RecordingsCheck::keepSameLeading(const TakeListView& takes, bool listingKept, Start start)
{
    if (start == Start::fromLastList && listingKept) {
        checked_.keep(checked_.sameLeading(takes));
        return checked_.size();
    }
    checked_.clear();
    checked_.reserve(takes.size());
    return 0;
}

// Duplicates are decided over the whole list before any path is examined.
void RecordingsCheck::fileFrom(const TakeListView& takes, std::size_t first, const RecordingsFolder& folder)
{
    for (std::size_t n = first; n < takes.size(); ++n) {
        if (!checked_.file(takes[n], !folder.answersFor(takes[n].fileName))) {
            fail(currentStrings().errDuplicateTakes);
        }
    }
}

// Of the leading takes only those whose verdict may differ now are examined again, in list order: each passed every
// test of its name before, so the first of them to fail now fails where the whole list would.
void RecordingsCheck::examineAgain(const TakeListView& takes, std::size_t kept,
    const std::vector<std::string>& changedNames, const RecordingsFolder& folder)
{
    std::vector<std::size_t> again;
    for (const std::uint32_t n : checked_.alwaysAsked()) {
        if (n < kept) {
            again.push_back(n);
        }
    }
    for (const std::string& name : changedNames) {
        if (const std::optional<std::size_t> n = checked_.placeOf(name); n && *n < kept) {
            again.push_back(*n);
        }
    }
    std::sort(again.begin(), again.end());
    again.erase(std::unique(again.begin(), again.end()), again.end());
    for (const std::size_t n : again) {
        checked_.setAbsent(n, !folder.check(takes[n].fileName));
    }
}

void RecordingsCheck::removeLeftovers()
{
    // Loading a project has just read "Recordings" for the take-list check; while no name there changed since, that
    // read serves here too.
    const std::lock_guard<std::mutex> lock(mutex_);
    listing_.removeTemporaryFiles(folder_, projectFolder::endsWithWav);
}

} // namespace qb
