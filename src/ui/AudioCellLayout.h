#pragma once

#include <QFont>
#include <QRectF>

#include <optional>
#include <vector>

#include "ui/AudioCellState.h"
#include "ui/TextMeasure.h"

namespace qb {
struct Strings;
} // namespace qb

namespace qb::ui {

struct SegmentGeometry {
    QRectF frame; // the highlighted area
    QRectF text;
    QRectF stateLine;
    QRectF actionArea;
    QRectF takeButton, takesMenu, newTake, recordLine;
    QRectF strip, elapsed, waveform, cancel, save;
    friend bool operator==(const SegmentGeometry&, const SegmentGeometry&) = default;
};

struct AudioCellGeometry {
    QRectF issue;
    std::vector<SegmentGeometry> segments;
    std::vector<double> dividers; // y of each divider line
    friend bool operator==(const AudioCellGeometry&, const AudioCellGeometry&) = default;
};

// Fonts and measures shared by the layout, the row heights and the painting.
class AudioCellMetrics final {
public:
    AudioCellMetrics();

    static constexpr double padding = 4; // between the column's edges and the cell
    static constexpr double actionHeight = 32; // every kind of action area takes the strip's height

    QFont lineFont, stateFont, notRecordedFont, controlFont, issueFont, elapsedFont;
    TextMeasure lineMeasure;
    TextMeasure issueMeasure;
    double stateHeight;

    // The cell's height at a column width from texts measured beforehand: the markup problem, else the lines' texts
    // of a marked block (an unmarked block shows none) and the number of lines. It does not depend on takes or on
    // the recorder.
    double height(const std::optional<MeasuredSpan>& issue, std::span<const MeasuredSpan> lineTexts,
        std::size_t lineCount, double width) const;
};

AudioCellGeometry layoutAudioCell(
    const AudioCellState& state, const QRectF& cell, const Strings& s, AudioCellMetrics& metrics);

// The audio column's width at which the recording strip of a marked block's line, the narrowest strip, holds
// `bars` bars of level history beside its Cancel and Save in the language of `s`.
double stripColumnWidth(std::size_t bars, const Strings& s, const AudioCellMetrics& metrics);

} // namespace qb::ui
