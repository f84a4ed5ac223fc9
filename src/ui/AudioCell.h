#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "model/Models.h"
#include "ui/PaintedButton.h"
#include "ui/TextMeasure.h"

class QPainter;

namespace qb {
class Booth;
struct Strings;
} // namespace qb

namespace qb::ui {

// What one line's action area shows, the first that applies.
enum class ActionKind { strip, takeRow, onTimeline, checkInPremiere, recordButton };

ActionKind actionKind(bool isRecording, bool hasTakes, const std::optional<std::string>& voiceStatus);

// The take the take button shows (the line's best take, else its oldest) and its number in age order.
struct ShownTake {
    Take take;
    int number = 1;
};
std::optional<ShownTake> shownTake(const std::vector<Take>& takes, const std::optional<Take>& best);

// Everything one line cell is drawn from, read from the controller once per drawing.
struct SegmentState {
    VoiceSegment segment;
    bool showLabel = false;
    bool isRecording = false;
    bool selected = false;
    std::vector<Take> takes; // oldest first
    std::optional<ShownTake> shown;
    bool playing = false; // the shown take is audible
    ActionKind action = ActionKind::recordButton;
};

struct AudioCellState {
    ScriptBlock block;
    std::optional<QString> issue; // the block's markup problem: the cell shows only this
    std::vector<SegmentState> segments;
    bool locked = false;
};

AudioCellState audioCellState(const Booth& booth, const ScriptBlock& block);

// The parts of an audio cell a pointer can be over.
enum class AudioPart { none, segment, takeButton, takesMenu, newTake, recordLine, stripCancel, stripSave };

struct AudioHit {
    int segment = -1;
    AudioPart part = AudioPart::none;
    friend bool operator==(const AudioHit&, const AudioHit&) = default;
};

struct SegmentGeometry {
    QRectF frame; // the highlighted area
    QRectF text;
    QRectF stateLine;
    QRectF actionArea;
    QRectF takeButton, takesMenu, newTake, recordLine;
    QRectF strip, elapsed, waveform, cancel, save;
};

struct AudioCellGeometry {
    QRectF issue;
    std::vector<SegmentGeometry> segments;
    std::vector<double> dividers; // y of each divider line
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

    // The cell's height for a block at a column width; it does not depend on takes or on the recorder.
    double height(const ScriptBlock& block, const std::optional<QString>& issue, double width);
    // The same from texts measured beforehand: the markup problem, else the lines' texts of a marked block (an
    // unmarked block shows none) and the number of lines.
    double height(const std::optional<MeasuredText>& issue, const std::vector<MeasuredText>& lineTexts,
        std::size_t lineCount, double width) const;
};

// The rectangle of a painted button of a laid-out line; empty when the line shows no such button.
QRectF partRect(const SegmentGeometry& geometry, AudioPart part);
// The painted buttons of a line that can take keyboard focus now, in their order from left to right.
std::vector<AudioPart> focusableParts(const SegmentState& line, bool locked);
// What a screen reader says for a painted button: its title, or for an icon alone the title it stands for.
QString buttonName(const SegmentState& line, AudioPart part, const Strings& s);

AudioCellGeometry layoutAudioCell(
    const AudioCellState& state, const QRectF& cell, const Strings& s, AudioCellMetrics& metrics);
AudioHit hitTest(const AudioCellGeometry& geometry, const AudioCellState& state, const QPointF& point);

// The live values of the recording strip.
struct StripValues {
    double duration = 0;
    std::vector<float> levels;
};

void paintAudioCell(QPainter& painter, const AudioCellGeometry& geometry, const AudioCellState& state, const Strings& s,
    AudioCellMetrics& metrics, const StripValues& strip, AudioHit hovered, AudioHit pressed);

// The buttons' looks, shared by their size and their painting.
ButtonLook takeButtonLook(const SegmentState& segment, const Strings& s, bool locked);
ButtonLook takesMenuLook(const SegmentState& segment);
ButtonLook newTakeLook(bool locked);
ButtonLook recordLineLook(const Strings& s, bool locked);
ButtonLook stripCancelLook(const Strings& s);
ButtonLook stripSaveLook(const Strings& s);

} // namespace qb::ui
