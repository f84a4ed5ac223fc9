/*
 * Turns a block's status into what is shown of it: a title and a colour. An imported status brings
 * its own text, which is shown as it came and looked up in the table of known words for its
 * colour, while the other kinds are settled by the switches. `colourOf` then takes the named
 * colour to the theme's.
 */
#include "ui/StatusText.h"

#include "ui/QtText.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {

// The table's entry for an imported status, nothing for any other status or an unknown word.
const VoiceStatusWord* importedWord(const BlockStatus& status)
{
    // The kind is tested first, so the text is asked for only of an imported status.
    return status.kind() == BlockStatus::Case::imported ? findVoiceStatusWord(status.importedText()) : nullptr;
}

} // namespace

QString statusTitle(const BlockStatus& status, const Strings& s)
{
    switch (status.kind()) {
    case BlockStatus::Case::imported:
        return QString::fromStdString(status.importedText());
    case BlockStatus::Case::markerError:
        return qs(s.statusMarkerError.view());
    case BlockStatus::Case::recording:
        return qs(s.statusRecording.view());
    case BlockStatus::Case::approved:
        return qs(s.statusApproved.view());
    case BlockStatus::Case::inProgress:
        return qs(s.statusInProgress.view());
    case BlockStatus::Case::hasTakes:
        return qs(s.statusHasTakes.view());
    case BlockStatus::Case::notRecorded:
        // Left to the return below, without a `default`, so a compiler can warn when a new kind is
        // not handled here.
        break;
    }
    return qs(s.statusNotRecorded.view());
}

StatusColour statusColour(const BlockStatus& status)
{
    switch (status.kind()) {
    case BlockStatus::Case::approved:
        return StatusColour::green;
    case BlockStatus::Case::inProgress:
    case BlockStatus::Case::hasTakes:
        return StatusColour::orange;
    case BlockStatus::Case::markerError:
    case BlockStatus::Case::recording:
    case BlockStatus::Case::notRecorded:
        return StatusColour::red;
    case BlockStatus::Case::imported:
        break;
    }
    const VoiceStatusWord* word = importedWord(status);
    // An imported word the table does not know still gets a title, in the secondary colour.
    return word ? word->colour : StatusColour::secondary;
}

QColor colourOf(StatusColour colour)
{
    switch (colour) {
    case StatusColour::green:
        return theme::green();
    case StatusColour::orange:
        return theme::orange();
    case StatusColour::red:
        return theme::red();
    case StatusColour::secondary:
        break;
    }
    return theme::secondary();
}

} // namespace qb::ui
