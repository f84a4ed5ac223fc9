#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "model/Models.h"
#include "platform/FileSystem.h"
#include "storage/CheckedTakes.h"

namespace qb {

class RecordingsFolder;

// The take-list check of one project's "Recordings": unique ids, unique file names (under canonical equivalence),
// every audio path accepted, and how many takes have no audio file. It keeps what makes the next check of a long list
// cheap, and alone decides when that may be used: the listing of the folder, kept current by the kernel's reports of
// every change (platform::WatchedFolder), and the list the last check passed, from which a check that starts from it
// files only the takes that follow the leading ones it shares, and examines again only the shared ones whose files
// were reported changed. Anything it cannot vouch for (a folder read afresh, one it cannot hold, a refused list) makes
// it start over. Copies of a store share one, so it guards itself.
class RecordingsCheck final {
public:
    // Whether a check may start from the list the last one passed, or checks every take (as a load does).
    enum class Start { afresh, fromLastList };

    struct Verdict {
        // How many takes of the whole list have no audio file.
        std::size_t missingAudio = 0;
        // The kept listing answered, not a read of the folder made for this check.
        bool keptListing = false;
        // How many leading takes were taken as checked from the last list.
        std::size_t keptTakes = 0;
    };

    explicit RecordingsCheck(std::filesystem::path folder);
    RecordingsCheck(const RecordingsCheck&) = delete;
    RecordingsCheck& operator=(const RecordingsCheck&) = delete;

    // Checks `takes`; throws the BoothError of the first take that fails (a duplicate anywhere before any path), and
    // keeps nothing of a refused list.
    Verdict check(const TakeListView& takes, Start start);

    // Reads the folder's listing ahead of a check that starts afresh, so that other work may go on meanwhile; that
    // check finds it kept, with every change made since reported. Forgets the list the last check passed. Reads
    // nothing where the listing cannot be kept: the check reads the folder itself there.
    void readListing();

    // Refuses a single take's file name with its BoothError, or tells whether its file exists (any item counts, a
    // folder too; one that cannot be examined does not). Keeps and uses nothing.
    static bool checkOne(const std::filesystem::path& folder, const std::string& fileName);

    // The plain scan the check must agree with: every take looked up on its own, duplicates found in ordinary sets.
    static std::size_t plainCheck(const std::filesystem::path& folder, const TakeListView& takes);

    // Removes the temporary files an interrupted write of a take's audio left; from the kept listing while no name
    // in it changed since it was read.
    void removeLeftovers();

private:
    // The check of a long list, from what is kept; emptied of it when the list is refused.
    Verdict keptCheck(const TakeListView& takes, Start start);
    // What the plain scan makes of the list: its refusal, or "missing " and the count.
    std::string plainOutcome(const TakeListView& takes) const;
    Verdict checkFromKept(const TakeListView& takes, Start start);
    // The leading takes of `takes` still checked: same ids and names at the same places as the last list, and, while
    // the folder is the one listed then, no change reported for their files since.
    std::size_t keepSameLeading(const TakeListView& takes, bool listingKept, Start start);
    // Files the takes from `first` on; a duplicate of any filed take is refused.
    void fileFrom(const TakeListView& takes, std::size_t first, const RecordingsFolder& folder);
    // Examines again those of the first `kept` takes whose files were reported changed or are always asked for.
    void examineAgain(const TakeListView& takes, std::size_t kept, const std::vector<std::string>& changedNames,
        const RecordingsFolder& folder);

    std::filesystem::path folder_;
    std::mutex mutex_;
    platform::WatchedFolder listing_;
    // The list the last check from `listing_` passed, filed only when every take passed.
    CheckedTakes checked_;
};

} // namespace qb
