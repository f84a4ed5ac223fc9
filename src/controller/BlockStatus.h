#pragma once

#include <string>

#include "controller/BlockLines.h"
#include "controller/TakeIndex.h"
#include "model/Models.h"

namespace qb {

// A block's recording state. It is derived on demand from the block, the take list, the selected line and
// the recorder's flag, and never stored. `imported` carries the block's own voice status text.
class BlockStatus final {
public:
    enum class Case { imported, markerError, recording, approved, inProgress, hasTakes, notRecorded };

    static BlockStatus imported(std::string voiceStatus) { return BlockStatus(Case::imported, std::move(voiceStatus)); }
    static const BlockStatus markerError;
    static const BlockStatus recording;
    static const BlockStatus approved;
    static const BlockStatus inProgress;
    static const BlockStatus hasTakes;
    static const BlockStatus notRecorded;

    Case kind() const { return case_; }
    // The imported voice status exactly as stored; empty for every other case.
    const std::string& importedText() const { return importedText_; }

    // Same case, and for `imported` canonically equal texts (case-sensitive, untrimmed).
    friend bool operator==(const BlockStatus& a, const BlockStatus& b);

private:
    BlockStatus(Case kind, std::string importedText)
        : case_(kind)
        , importedText_(std::move(importedText))
    {
    }

    Case case_;
    std::string importedText_;
};

inline const BlockStatus BlockStatus::markerError {Case::markerError, {}};
inline const BlockStatus BlockStatus::recording {Case::recording, {}};
inline const BlockStatus BlockStatus::approved {Case::approved, {}};
inline const BlockStatus BlockStatus::inProgress {Case::inProgress, {}};
inline const BlockStatus BlockStatus::hasTakes {Case::hasTakes, {}};
inline const BlockStatus BlockStatus::notRecorded {Case::notRecorded, {}};

// The block counts as voiced in the header's progress: approved here, or imported with a word that says so.
bool countsAsVoiced(const BlockStatus& status);
// The block's script texts are tinted as still to be recorded: not recorded, or imported with a word asking for it.
bool needsRecording(const BlockStatus& status);

// The block's status now: the block as given with its lines worked out beforehand (and numbered by the index, or
// asked by their keys when they are not), the index of the project's takes, the selected line's canonical key and
// whether the recorder runs.
BlockStatus blockStatus(const ScriptBlock& block, const BlockLines& lines, const TakeIndex& takes,
    const std::string& selectedRecordingKey, bool recording);

} // namespace qb
