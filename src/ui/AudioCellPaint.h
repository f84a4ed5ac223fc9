#pragma once

#include <vector>

#include "ui/AudioCellLayout.h"
#include "ui/AudioCellParts.h"
#include "ui/AudioCellState.h"

class QPainter;

namespace qb {
struct Strings;
} // namespace qb

namespace qb::ui {

// The live values of the recording strip.
struct StripValues {
    double duration = 0;
    std::vector<float> levels;
};

// Parts that lie wholly outside `exposed` are left out; an empty one shows all.
void paintAudioCell(QPainter& painter, const AudioCellGeometry& geometry, const AudioCellState& state, const Strings& s,
    AudioCellMetrics& metrics, const StripValues& strip, AudioHit hovered, AudioHit pressed,
    const QRectF& exposed = {});

} // namespace qb::ui
