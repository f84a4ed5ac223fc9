#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The take queries of one line, named by its line id (a VoiceSegment id), over a take list in manifest
// order. Ids compare under canonical equivalence; an id no take carries gives false, false, nothing, empty.
bool hasTake(const std::vector<Take>& takes, std::string_view lineID);
bool hasSelectedTake(const std::vector<Take>& takes, std::string_view lineID);
// The first take marked best in manifest order (a hand-edited manifest may mark several).
std::optional<Take> selectedTake(const std::vector<Take>& takes, std::string_view lineID);
// The line's takes, oldest first; takes made at the same moment keep their manifest order.
std::vector<Take> takesFor(const std::vector<Take>& takes, std::string_view lineID);

// The block's status now: the block as given (not looked up in the script), the project's takes, the
// selected line id and whether the recorder runs.
BlockStatus blockStatus(
    const ScriptBlock& block, const std::vector<Take>& takes, std::string_view selectedRecordingID, bool recording);

// The two questions the status rules ask of a take list, answered without a scan. Made once from one take list
// for the status of many blocks at a time (every block of a long script scans the list several times); it
// answers for that list only, so it is made anew whenever the list is replaced.
class TakeIndex final {
public:
    explicit TakeIndex(const std::vector<Take>& takes);

    bool hasTake(std::string_view lineID) const;
    bool hasSelectedTake(std::string_view lineID) const;

private:
    // Canonical line id -> whether one of its takes is marked best.
    std::unordered_map<std::string, bool> lines_;
};

// The same status as above, the take list's answers taken from its index.
BlockStatus blockStatus(
    const ScriptBlock& block, const TakeIndex& takes, std::string_view selectedRecordingID, bool recording);

} // namespace qb
