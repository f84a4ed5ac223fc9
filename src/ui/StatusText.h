#pragma once

#include <QColor>
#include <QString>

#include <string>
#include <vector>

#include "controller/BlockStatus.h"
#include "localization/Strings.h"
#include "model/VoiceStatusWords.h"

namespace qb {
class Booth;
}

namespace qb::ui {

QString statusTitle(const BlockStatus& status, const Strings& s);
StatusColour statusColour(const BlockStatus& status);
QColor colourOf(StatusColour colour);

// The block's script texts are tinted as still to be recorded.
bool needsRecording(const BlockStatus& status);
// The block counts as voiced in the header's progress.
bool countsAsVoiced(const BlockStatus& status);

// The number of voiced blocks of the whole script: one status lookup per block.
long long voicedCount(const Booth& booth);

} // namespace qb::ui
