#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Json.h"
#include "model/Models.h"

namespace qb {

class RecordingsCheck;

// One project folder, named by its root, with every operation on its files. A value: every operation reads the disk
// afresh and throws on failure (a BoothError for the program's own messages, the platform's or the JSON reader's
// error otherwise). What it keeps, shared by its copies, is the take-list check of "Recordings" (RecordingsCheck),
// which keeps what makes the next check of a long list cheap.
//
// The folder: "scenario.json" (the script), "manifest.json" (the take list), "Recordings" (one audio
// file per take), "pending-take.json" (the take being recorded, if any), ".quillmoor.lock" (the lease).
class ProjectStore final {
public:
    struct Loaded {
        std::vector<ScriptBlock> blocks;
        std::vector<Take> takes;
        // How many listed takes have no audio file, counted in the same pass as the take-list check.
        std::size_t missingAudio = 0;
        // The take of a journal left behind whose file is there but holds no sound: no WAV (empty, or cut inside its
        // header), a header without a frame, or a header claiming frames the file lacks. It is not listed and its
        // journal is gone, while its file stays in "Recordings" for the caller to move away.
        std::optional<Take> unrecovered;
    };

    explicit ProjectStore(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // A new folder in `base` named after `name`, holding the script, an empty take list and an empty
    // "Recordings". The script is checked before anything is made; a later failure leaves what was made.
    static ProjectStore create(
        const std::filesystem::path& base, const std::vector<ScriptBlock>& blocks, std::string_view name);

    // The path of a take's audio file, root/"Recordings"/fileName as written, once the name is a single
    // plain ".wav" name and neither the file nor "Recordings" is a link that could lead elsewhere.
    // Throws a BoothError only. The file need not exist.
    std::filesystem::path audioURL(const Take& take) const;

    // Check, then replace the whole file; a failed check writes nothing, a failed write keeps the old file. With
    // `edit`, the list saved is `takes` as the edit changes it, and `takes` themselves stay as they are.
    void saveTakes(const std::vector<Take>& takes, const json::ManifestEdit& edit = {}) const;
    void saveBlocks(const std::vector<ScriptBlock>& blocks) const;

    // Reads and checks the script and the take list, and settles a journal a crash left behind: its take
    // joins the list when its audio file is a WAV holding sound and is dropped otherwise (see Loaded::unrecovered).
    Loaded load() const;

    // The pending-take journal. `begin` records the take before its audio file is made; `complete`
    // commits it to the take list: it saves `takes` with the take appended unless its id is listed, and tells
    // whether it was appended (the caller's list, which it does not change, is then to follow); `cancel` deletes its
    // audio and the journal.
    void begin(const Take& take) const;
    bool complete(const Take& take, const std::vector<Take>& takes) const;
    void cancel(const Take& take) const;
    // Removes a journal left behind whose take is one of `leaving`, listed takes about to leave the list. Once
    // unlisted, such a journal would read as a take still to be saved: it would refuse every recording and bring
    // the take back at the next load. Any other journal, or one that cannot be read, stays. Throws a failed removal.
    void settleJournal(const std::vector<Take>& leaving) const;

    // Removes the temporary files an interrupted write left in the folder and in "Recordings" (JSON files and
    // new audio files alike). Only while holding the folder's lease: no write of another window is under way then.
    void removeLeftovers() const;

    // The part of a project folder's name taken from `name`: every character that is not a letter, a
    // number, a blank, "_" or "-" becomes "_", and at most 60 user-perceived characters are kept.
    static std::string folderNamePart(std::string_view name);

    friend bool operator==(const ProjectStore& a, const ProjectStore& b) { return a.root_ == b.root_; }

private:
    // The take-list check of every take; returns how many of the takes have no audio file.
    std::size_t validate(const std::vector<Take>& takes) const;
    // The journal's take, the manifest and the script, each replacing its whole file.
    static void write(const Take& take, const std::filesystem::path& file);
    static void write(
        const std::vector<Take>& manifestTakes, const json::ManifestEdit& edit, const std::filesystem::path& file);
    static void write(const std::vector<ScriptBlock>& blocks, const std::filesystem::path& file);

    std::filesystem::path journalURL() const;
    std::filesystem::path manifestURL() const;
    std::filesystem::path scriptURL() const;

    std::filesystem::path root_;
    std::shared_ptr<RecordingsCheck> recordings_;
};

} // namespace qb
