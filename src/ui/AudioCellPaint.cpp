/*
 * Paints one audio cell from a geometry and a state worked out beforehand, changing neither of
 * those two. The entry point bundles what all lines share, then paints for each line its frame
 * tint, its text and its action area, in that order, so the tint lies beneath the rest. Geometry
 * and state are paired by index and must therefore describe the same cell. The exposed rectangle
 * only saves work: it decides which lines and pieces are skipped, not where anything goes.
 */
#include "ui/AudioCellPaint.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

#include <algorithm>

#include "localization/Strings.h"
#include "ui/AudioCellLooks.h"
#include "ui/Meters.h"
#include "ui/QtText.h"
#include "ui/TextMeasure.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {

// What every line of a cell is painted with.
struct CellPainting {
    // Holds references to the caller's arguments, so it must not outlive the paint call that built
    // it.
    QPainter& painter;
    const Strings& s;
    AudioCellMetrics& metrics;
    const StripValues& strip;
    AudioHit hovered;
    AudioHit pressed;
    bool locked;
    QRectF exposed;

    // An empty exposed rectangle means no limit. With a limit set, a part with an empty rectangle
    // counts as not shown, since it intersects nothing.
    bool shows(const QRectF& part) const { return exposed.isEmpty() || part.intersects(exposed); }
};

// The icon is 12 wide and the text starts 16 after the left edge: with a left edge of 100 the icon
// covers 100 to 112 and the text begins at 116. Text too long for the remaining width ends in an
// ellipsis.
void paintLabelledIcon(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& text,
    const QFont& font, const QColor& colour)
{
    double x = rect.left();
    if (!symbol.isEmpty()) {
        const QIcon icon = theme::symbol(symbol, colour);
        if (!icon.isNull()) {
            icon.paint(&painter, QRectF(x, rect.center().y() - 6, 12, 12).toAlignedRect());
        }
        // Applied even when the symbol gave no icon, so the text keeps its place. Only an empty
        // symbol name lets the text start at the left edge.
        x += 16;
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.right() - x));
}

void paintIssue(QPainter& painter, const QRectF& rect, const QString& issue, AudioCellMetrics& metrics)
{
    painter.setPen(theme::red());
    drawWrappedText(painter, rect, issue, metrics.issueMeasure, std::nullopt);
}

void paintDividers(QPainter& painter, const AudioCellGeometry& geometry)
{
    for (const double y : geometry.dividers) {
        // Dividers take their width from the first line, so a geometry that has dividers must have
        // at least one segment.
        const QRectF first = geometry.segments.front().frame;
        painter.setPen(QPen(theme::withAlpha(theme::primary(), 0.12), 1));
        painter.drawLine(QPointF(first.left(), y), QPointF(first.right(), y));
    }
}

// The tint of the line being recorded, and the tint and border of the selected line of a marked block.
void paintLineFrame(QPainter& painter, const SegmentGeometry& g, const SegmentState& line)
{
    // Recording is tested first, so a line that is both recording and selected gets the red fill
    // alone, then a red border. Without a label, selection leaves no mark, but the recording tint
    // still shows.
    if (line.isRecording) {
        theme::fillRounded(painter, g.frame, 6, theme::withAlpha(theme::red(), 0.13));
    } else if (line.selected && line.showLabel) {
        theme::fillRounded(painter, g.frame, 6, theme::withAlpha(theme::accent(), 0.13));
    }
    if (line.selected && line.showLabel) {
        theme::strokeRounded(
            painter, g.frame, 6, theme::withAlpha(line.isRecording ? theme::red() : theme::accent(), 0.45));
    }
}

// A marked block's line: its text, then whether it is being recorded, has a take, or has none.
void paintLineText(const CellPainting& c, const SegmentGeometry& g, const SegmentState& line)
{
    c.painter.setPen(theme::primary());
    drawWrappedText(c.painter, g.text, QString::fromStdString(line.segment.text), c.metrics.lineMeasure, std::nullopt);
    // Must come before the test for takes: a line can be recording again while it already has
    // earlier takes.
    if (line.isRecording) {
        paintLabelledIcon(c.painter, g.stateLine, QStringLiteral("record.circle.fill"), qs(c.s.recordingNow.view()),
            c.metrics.stateFont, theme::red());
    } else if (!line.takes.empty()) {
        paintLabelledIcon(c.painter, g.stateLine, QStringLiteral("checkmark.circle.fill"), qs(c.s.hasTake.view()),
            c.metrics.stateFont, theme::green());
    } else {
        paintLabelledIcon(c.painter, g.stateLine, {}, qs(c.s.statusNotRecorded.view()), c.metrics.notRecordedFont,
            theme::secondary());
    }
}

// Paints the recording strip from back to front: the box, the elapsed time, the waveform, then the
// two buttons. The exposed area is tested piece by piece, so a repaint limited to the time or the
// waveform can leave the buttons out.
void paintStrip(const CellPainting& c, const SegmentGeometry& g, int segment)
{
    QPainter& painter = c.painter;
    theme::fillRounded(painter, g.strip, 8, theme::withAlpha(theme::red(), 0.08));
    theme::strokeRounded(painter, g.strip, 8, theme::withAlpha(theme::red(), 0.24));
    if (c.shows(g.elapsed)) {
        painter.setFont(c.metrics.elapsedFont);
        painter.setPen(theme::red());
        painter.drawText(g.elapsed, Qt::AlignLeft | Qt::AlignVCenter, meters::formatElapsed(c.strip.duration));
    }
    if (c.shows(g.waveform)) {
        // The clip keeps the waveform inside its rectangle and has to be undone here, or the
        // buttons painted next would be cut to that rectangle too.
        painter.save();
        painter.setClipRect(g.waveform);
        meters::paintWaveform(painter, g.waveform, c.strip.levels, theme::withAlpha(theme::red(), 0.9));
        painter.restore();
    }
    if (!c.shows(g.cancel) && !c.shows(g.save)) {
        return;
    }
    ButtonLook cancel = stripCancelLook(c.s);
    cancel.hovered = c.hovered == AudioHit {segment, AudioPart::stripCancel};
    cancel.pressed = c.pressed == AudioHit {segment, AudioPart::stripCancel};
    paintButton(painter, g.cancel, cancel, c.metrics.controlFont);
    ButtonLook save = stripSaveLook(c.s);
    save.hovered = c.hovered == AudioHit {segment, AudioPart::stripSave};
    save.pressed = c.pressed == AudioHit {segment, AudioPart::stripSave};
    paintButton(painter, g.save, save, c.metrics.controlFont);
}

void paintActionArea(const CellPainting& c, const SegmentGeometry& g, const SegmentState& line, int segment)
{
    // Adds hover and press to a finished look, but only to an enabled button, so a locked one does
    // not react to the pointer. The look is taken by value, which leaves the caller's copy as it
    // was.
    const auto look = [&](ButtonLook button, AudioPart part) {
        button.hovered = button.enabled && c.hovered == AudioHit {segment, part};
        button.pressed = button.enabled && c.pressed == AudioHit {segment, part};
        return button;
    };
    const QFont& font = c.metrics.controlFont;
    switch (line.action) {
    case ActionKind::strip:
        paintStrip(c, g, segment);
        break;
    case ActionKind::takeRow:
        paintButton(c.painter, g.takeButton, look(takeButtonLook(line, c.s, c.locked), AudioPart::takeButton), font);
        // An empty rectangle is how the geometry says that this line has no takes menu.
        if (!g.takesMenu.isEmpty()) {
            paintButton(c.painter, g.takesMenu, look(takesMenuLook(line), AudioPart::takesMenu), font);
        }
        paintButton(c.painter, g.newTake, look(newTakeLook(c.locked), AudioPart::newTake), font);
        break;
    case ActionKind::onTimeline:
        // Plain text rather than a button, so it takes no hover, press or lock.
        paintLabelledIcon(
            c.painter, g.actionArea, {}, qs(c.s.onTimeline.view()), c.metrics.notRecordedFont, theme::secondary());
        break;
    case ActionKind::checkInPremiere:
        paintLabelledIcon(
            c.painter, g.actionArea, {}, qs(c.s.checkInPremiere.view()), c.metrics.notRecordedFont, theme::orange());
        break;
    case ActionKind::recordButton:
        paintButton(c.painter, g.recordLine, look(recordLineLook(c.s, c.locked), AudioPart::recordLine), font);
        break;
    }
}

} // namespace

void paintAudioCell(QPainter& painter, const AudioCellGeometry& geometry, const AudioCellState& state, const Strings& s,
    AudioCellMetrics& metrics, const StripValues& strip, AudioHit hovered, AudioHit pressed, const QRectF& exposed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An issue replaces the whole content of the cell. This early return needs its own restore to
    // balance the save above.
    if (state.issue) {
        paintIssue(painter, geometry.issue, *state.issue, metrics);
        painter.restore();
        return;
    }
    paintDividers(painter, geometry);
    const CellPainting c {painter, s, metrics, strip, hovered, pressed, state.locked, exposed};
    // Stops at the shorter of the two lists: with 3 geometries and 2 states, 2 lines are painted
    // and nothing is read past the end.
    for (std::size_t i = 0; i < geometry.segments.size() && i < state.segments.size(); ++i) {
        const SegmentGeometry& g = geometry.segments[i];
        const SegmentState& line = state.segments[i];
        // Skipped lines still advance the index, which must stay the segment number that hit
        // testing reports, since hover and press are compared against it.
        if (!c.shows(g.frame)) {
            continue;
        }
        paintLineFrame(painter, g, line);
        // Text and state line are tested as one area, so exposing either repaints both.
        if (line.showLabel && c.shows(g.text.united(g.stateLine))) {
            paintLineText(c, g, line);
        }
        paintActionArea(c, g, line, static_cast<int>(i));
    }
    painter.restore();
}

} // namespace qb::ui
