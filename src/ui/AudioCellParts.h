#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

#include "localization/AppLanguage.h"
#include "model/Models.h"
#include "ui/AudioCellLayout.h"
#include "ui/AudioCellState.h"

namespace qb {
struct Strings;
} // namespace qb

namespace qb::ui {

// The parts of an audio cell a pointer can be over.
enum class AudioPart { none, segment, takeButton, takesMenu, newTake, recordLine, stripCancel, stripSave };

struct AudioHit {
    int segment = -1;
    AudioPart part = AudioPart::none;
    friend bool operator==(const AudioHit&, const AudioHit&) = default;
};

AudioHit hitTest(const AudioCellGeometry& geometry, const AudioCellState& state, const QPointF& point);

// The rectangle of a painted button of a laid-out line; empty when the line shows no such button.
QRectF partRect(const SegmentGeometry& geometry, AudioPart part);
// The painted buttons of a line that can take keyboard focus now, in their order from left to right.
std::vector<AudioPart> focusableParts(const SegmentState& line, bool locked);
// What a screen reader says for a painted button: its title, or for an icon alone the title it stands for; the
// takes menu, which shows only its count, says what it is.
QString buttonName(const SegmentState& line, AudioPart part, const Strings& s, AppLanguage language);
// What a screen reader says of a line cell, and of each button in it: the line's label and text, or for a block
// without markers "Audio files".
QString lineLabel(const VoiceSegment& segment, bool showLabel, const Strings& s);

} // namespace qb::ui
