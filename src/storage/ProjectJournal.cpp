// Loading a project and the pending-take journal.
#include <algorithm>
#include <exception>
#include <future>

#include "localization/AppLanguage.h"
#include "model/Json.h"
#include "platform/FileSystem.h"
#include "platform/audio/WavCheck.h"
#include "storage/ProjectStore.h"
#include "storage/RecordingsCheck.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using platform::FinalLink;

bool listed(const std::vector<Take>& takes, const Take& take)
{
    return std::any_of(takes.begin(), takes.end(), [&](const Take& other) { return other.id == take.id; });
}

// An audio file must not be a link (the path checks refuse one), so its existence is asked of the item
// itself.
bool audioExists(const fs::path& file)
{
    return platform::itemExists(file, FinalLink::noFollow);
}

} // namespace

ProjectStore::Loaded ProjectStore::load() const
{
    // The take list and the listing of "Recordings" are read and checked on threads of their own while the script is
    // read here, on the thread whose heap the program readies for it. Each thread is joined before this returns (the
    // futures of std::async wait for theirs), and the script's failure is thrown before the take list's, as when the
    // two were read one after the other.
    std::future<void> listing = std::async(std::launch::async, [this] { recordings_->readListing(); });
    std::future<Loaded> takes = std::async(std::launch::async, [this, &listing] {
        Loaded checked;
        checked.takes = json::readManifest(platform::readFile(manifestURL())).takes;
        listing.get();
        checked.missingAudio = validate(checked.takes);
        return checked;
    });
    Loaded loaded;
    loaded.blocks = json::readScript(platform::readFile(scriptURL()));
    ScriptBlock::validate(loaded.blocks);
    Loaded checked = takes.get();
    loaded.takes = std::move(checked.takes);
    loaded.missingAudio = checked.missingAudio;

    if (!platform::itemExists(journalURL(), FinalLink::follow)) {
        return loaded;
    }
    const Take journalled = json::readTake(platform::readFile(journalURL()));
    validate({journalled});
    // A journal whose take is listed is stale: the save went through and only its removal failed.
    if (!listed(loaded.takes, journalled)) {
        const fs::path audio = audioURL(journalled);
        // A file that holds no sound, or less than its header claims, is no take (a crash before the first frame
        // leaves a bare header); it is not deleted here, since it is all there is of the take.
        if (platform::holdsRecordedAudio(audio)) {
            loaded.takes.push_back(journalled);
            saveTakes(loaded.takes);
        } else if (audioExists(audio)) {
            loaded.unrecovered = journalled;
        }
    }
    // Only after the manifest holds the take (and is on disk) may the journal go.
    platform::removeFile(journalURL());
    return loaded;
}

void ProjectStore::begin(const Take& take) const
{
    if (platform::itemExists(journalURL(), FinalLink::follow)) {
        const Take journalled = json::readTake(platform::readFile(journalURL()));
        const Manifest manifest = json::readManifest(platform::readFile(manifestURL()));
        // Nothing is left to recover when the take is listed (its save went through and only the journal's
        // removal failed) or its audio is gone (the take deleted or split away since, or never recorded).
        if (listed(manifest.takes, journalled) || !audioExists(audioURL(journalled))) {
            platform::removeFile(journalURL());
        }
    }
    if (platform::itemExists(journalURL(), FinalLink::follow)) {
        throw BoothError(currentStrings().errFinishPreviousSave.str());
    }
    if (audioExists(audioURL(take))) {
        throw BoothError(currentStrings().errFinishPreviousSave.str());
    }
    // The write is flushed to disk before it returns, so the journal exists before any audio does.
    write(take, journalURL());
}

bool ProjectStore::complete(const Take& take, const std::vector<Take>& takes) const
{
    // The caller's list as it is, the take written after it: a long list costs more to copy than to check.
    const bool append = !listed(takes, take);
    saveTakes(takes, {{}, append ? &take : nullptr});
    try {
        platform::removeFile(journalURL());
    } catch (const std::exception&) {
        // A journal left behind is stale now: the next begin or load removes it.
    }
    return append;
}

void ProjectStore::cancel(const Take& take) const
{
    const fs::path audio = audioURL(take);
    if (audioExists(audio)) {
        platform::removeFileInFolder(audio.parent_path(), take.fileName);
    }
    if (platform::itemExists(journalURL(), FinalLink::follow)) {
        platform::removeFile(journalURL());
    }
}

void ProjectStore::settleJournal(const std::vector<Take>& leaving) const
{
    Take journalled;
    try {
        if (!platform::itemExists(journalURL(), FinalLink::follow)) {
            return;
        }
        journalled = json::readTake(platform::readFile(journalURL()));
    } catch (const std::exception&) {
        // Not known to be a journal of these takes; the next load or begin tells the user of it.
        return;
    }
    if (listed(leaving, journalled)) {
        platform::removeFile(journalURL());
    }
}

} // namespace qb
