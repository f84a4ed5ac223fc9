#pragma once

#include <QColor>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

#include "controller/BlockStatus.h"
#include "localization/Strings.h"

namespace qb {
class Booth;
}

namespace qb::ui {

// The colour family of a status; the painter picks the shade.
enum class StatusColour { green, orange, red, secondary };

QString statusTitle(const BlockStatus& status, const Strings& s);
StatusColour statusColour(const BlockStatus& status);
QColor colourOf(StatusColour colour);

// The block's script texts are tinted as still to be recorded.
bool needsRecording(const BlockStatus& status);
// The block counts as voiced in the header's progress.
bool countsAsVoiced(const BlockStatus& status);

// The takes bucketed by their line id, so that a block's status needs only its own takes: the status rules
// look at no take whose id is neither the block's id nor one of its line ids. Rebuilt whenever the take list
// is replaced.
class TakeIndex final {
public:
    void rebuild(const std::vector<Take>& takes);
    // The takes that count for the block (its id and its line ids), in manifest order.
    std::vector<Take> takesOf(const ScriptBlock& block) const;

private:
    std::unordered_map<std::string, std::vector<std::size_t>> positions_;
    std::vector<Take> takes_;
};

// The number of voiced blocks of the whole script, with the same statuses as Booth::status gives.
long long voicedCount(const Booth& booth, const TakeIndex& index);

} // namespace qb::ui
