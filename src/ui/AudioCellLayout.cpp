/*
 * Turns the state of an audio cell into rectangles for painting, and works out the row height and
 * column width that those rectangles need. Layout stacks the lines from top to bottom: each line
 * first gets its frame, then its action kind decides which controls are placed inside the action
 * area. The height calculation repeats the same sums from texts measured beforehand, without
 * building rectangles, so a change to an inset, a gap or the wrapping width has to reach both
 * paths or rows will no longer fit their content. Button sizes come from the shared looks and
 * depend on the language and the control font.
 */
#include "ui/AudioCellLayout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "ui/AudioCellLooks.h"
#include "ui/Meters.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
constexpr double segmentInset = 7;
constexpr double segmentSpacing = 7;
constexpr double stackInset = 6;
constexpr double dividerGap = 6;
constexpr double rowSpacing = 8;
constexpr double stripInsetX = 9;
constexpr double stripInsetY = 5;
constexpr double stripSpacing = 10;
constexpr double elapsedWidth = 38;
} // namespace

// The measures are built from lineFont and issueFont, so those fonts must stay declared before
// them in the class: members are initialized in declaration order, not in the order of this list.
AudioCellMetrics::AudioCellMetrics()
    : lineFont(theme::font(theme::lineText, QFont::Medium))
    , stateFont(theme::font(theme::caption, QFont::DemiBold))
    , notRecordedFont(theme::font(theme::caption))
    , controlFont(theme::font(theme::caption, QFont::Medium))
    , issueFont(theme::font(theme::caption))
    , elapsedFont(theme::font(theme::caption, QFont::DemiBold))
    , lineMeasure(lineFont)
    , issueMeasure(issueFont)
    , stateHeight(std::ceil(std::max(QFontMetricsF(stateFont).lineSpacing(), 14.0)))
{
}

double AudioCellMetrics::height(const std::optional<MeasuredSpan>& issue, std::span<const MeasuredSpan> lineTexts,
    std::size_t lineCount, double width) const
{
    // Must equal the width of `inner` in layoutAudioCell, or texts could wrap into a different
    // number of lines here than in the layout.
    const double inner = width - 2 * padding;
    if (issue) {
        return 2 * stackInset + issueMeasure.lineCount(*issue, inner, std::nullopt) * issueMeasure.lineHeight();
    }
    double height = 2 * stackInset;
    for (std::size_t i = 0; i < lineCount; ++i) {
        if (i > 0) {
            // Room for a divider one point thick with a gap on both sides, 13 points in all; the
            // layout advances by the same amount.
            height += 2 * dividerGap + 1;
        }
        // A line without a measured text counts as unmarked and is just its action area, so an
        // unmarked block with one line is 2 * 6 + 32 = 44 points high. The layout makes this
        // choice by showLabel, so the two must agree.
        if (i < lineTexts.size()) {
            const int lines = lineMeasure.lineCount(lineTexts[i], inner - 2 * segmentInset, std::nullopt);
            // The sum of what layoutLineFrame stacks: inset, text, spacing, state, spacing, action
            // area, inset.
            height += 2 * segmentInset + lines * lineMeasure.lineHeight() + stateHeight + actionHeight
                + 2 * segmentSpacing;
        } else {
            height += actionHeight;
        }
    }
    return height;
}

namespace {

// The markup problem's text, the only thing the cell shows then.
QRectF layoutIssue(const QString& issue, const QRectF& inner, AudioCellMetrics& metrics)
{
    const int lines = metrics.issueMeasure.lineCount(metrics.issueMeasure.measure(issue), inner.width(), std::nullopt);
    return QRectF(inner.left(), inner.top() + stackInset, inner.width(), lines * metrics.issueMeasure.lineHeight());
}

// A line's frame from `top`: a marked block's line shows its text and its state above the action area, inset in a
// frame; an unmarked block's only line is its action area.
SegmentGeometry layoutLineFrame(const SegmentState& line, const QRectF& inner, double top, AudioCellMetrics& metrics)
{
    SegmentGeometry g;
    if (!line.showLabel) {
        g.actionArea = QRectF(inner.left(), top, inner.width(), AudioCellMetrics::actionHeight);
        g.frame = g.actionArea;
        // The text and state rectangles stay empty for such a line.
        return g;
    }
    const int lines
        = metrics.lineMeasure.lineCount(metrics.lineMeasure.measure(QString::fromStdString(line.segment.text)),
            inner.width() - 2 * segmentInset, std::nullopt);
    const double contentLeft = inner.left() + segmentInset;
    const double contentWidth = inner.width() - 2 * segmentInset;
    const double contentTop = top + segmentInset;
    g.text = QRectF(contentLeft, contentTop, contentWidth, lines * metrics.lineMeasure.lineHeight());
    g.stateLine = QRectF(contentLeft, g.text.bottom() + segmentSpacing, contentWidth, metrics.stateHeight);
    g.actionArea
        = QRectF(contentLeft, g.stateLine.bottom() + segmentSpacing, contentWidth, AudioCellMetrics::actionHeight);
    g.frame = QRectF(inner.left(), top, inner.width(), g.actionArea.bottom() + segmentInset - top);
    return g;
}

// The recording strip: the elapsed time on the left, Cancel and Save on the right, the waveform between.
void layoutStrip(SegmentGeometry& g, double buttonTop, const Strings& s, const QFont& controlFont)
{
    const QRectF& area = g.actionArea;
    g.strip = area;
    const QRectF content = area.adjusted(stripInsetX, stripInsetY, -stripInsetX, -stripInsetY);
    const QSizeF save = buttonSize(stripSaveLook(s), controlFont);
    const QSizeF cancel = buttonSize(stripCancelLook(s), controlFont);
    // Placed from the right edge inwards, since Cancel's position depends on Save's width, which
    // varies with the language.
    g.save = QRectF(content.right() - save.width(), buttonTop, save.width(), save.height());
    g.cancel = QRectF(g.save.left() - stripSpacing - cancel.width(), buttonTop, cancel.width(), cancel.height());
    g.elapsed = QRectF(content.left(), content.top(), elapsedWidth, content.height());
    const double waveLeft = g.elapsed.right() + stripSpacing;
    // The waveform takes whatever width is left; the clamp keeps it at zero rather than negative
    // when the column is too narrow.
    g.waveform = QRectF(waveLeft, content.center().y() - meters::waveformHeight / 2,
        std::max(0.0, g.cancel.left() - stripSpacing - waveLeft), meters::waveformHeight);
}

// The take button, the takes menu when there are several takes, and New take, from the left.
void layoutTakeRow(
    SegmentGeometry& g, double buttonTop, const SegmentState& line, bool locked, const Strings& s, const QFont& font)
{
    const QRectF& area = g.actionArea;
    const QSizeF take = buttonSize(takeButtonLook(line, s, locked), font);
    g.takeButton = QRectF(area.left(), buttonTop, take.width(), take.height());
    double x = g.takeButton.right() + rowSpacing;
    if (line.takes.size() >= 2) {
        const QSizeF menu = buttonSize(takesMenuLook(line), font);
        g.takesMenu = QRectF(x, buttonTop, menu.width(), menu.height());
        // With fewer than two takes x is not moved, so New take sits directly beside the take
        // button and leaves no gap for the menu.
        x = g.takesMenu.right() + rowSpacing;
    }
    const QSizeF add = buttonSize(newTakeLook(locked), font);
    g.newTake = QRectF(x, buttonTop, add.width(), add.height());
}

void layoutActionArea(
    SegmentGeometry& g, const SegmentState& line, bool locked, const Strings& s, const AudioCellMetrics& metrics)
{
    // Centres the small buttons vertically, so all controls of a line share one top edge.
    const double buttonTop = g.actionArea.center().y() - smallButtonHeight / 2;
    switch (line.action) {
    case ActionKind::strip:
        layoutStrip(g, buttonTop, s, metrics.controlFont);
        break;
    case ActionKind::takeRow:
        layoutTakeRow(g, buttonTop, line, locked, s, metrics.controlFont);
        break;
    case ActionKind::recordButton: {
        const QSizeF record = buttonSize(recordLineLook(s, locked), metrics.controlFont);
        g.recordLine = QRectF(g.actionArea.left(), buttonTop, record.width(), record.height());
        break;
    }
    // These kinds have no buttons to place; their control rectangles stay empty and the action
    // area itself is all they get.
    case ActionKind::onTimeline:
    case ActionKind::checkInPremiere:
        break;
    }
}

} // namespace

double stripColumnWidth(std::size_t bars, const Strings& s, const AudioCellMetrics& metrics)
{
    // n bars have n - 1 gaps between them. Zero is handled apart because bars - 1 is unsigned and
    // would wrap around to a huge number.
    const double waveform = bars == 0
        ? 0
        : static_cast<double>(bars) * meters::minBarWidth + static_cast<double>(bars - 1) * meters::barGap;
    const double buttons = buttonSize(stripCancelLook(s), metrics.controlFont).width()
        + buttonSize(stripSaveLook(s), metrics.controlFont).width();
    // The columns' widths are whole points: one more keeps the last bar from being rounded away.
    return std::ceil(2 * AudioCellMetrics::padding + 2 * segmentInset + 2 * stripInsetX + elapsedWidth
               + 3 * stripSpacing + waveform + buttons)
        + 1;
}

AudioCellGeometry layoutAudioCell(
    const AudioCellState& state, const QRectF& cell, const Strings& s, AudioCellMetrics& metrics)
{
    AudioCellGeometry geometry;
    const QRectF inner = cell.adjusted(AudioCellMetrics::padding, 0, -AudioCellMetrics::padding, 0);
    if (state.issue) {
        geometry.issue = layoutIssue(*state.issue, inner, metrics);
        return geometry;
    }
    double y = inner.top() + stackInset;
    for (std::size_t i = 0; i < state.segments.size(); ++i) {
        const SegmentState& line = state.segments[i];
        if (i > 0) {
            // The half point is the middle of the one-point divider: with y at 100 the divider is
            // at 106.5 and the next line starts at 113.
            geometry.dividers.push_back(y + dividerGap + 0.5);
            y += 2 * dividerGap + 1;
        }
        SegmentGeometry g = layoutLineFrame(line, inner, y, metrics);
        layoutActionArea(g, line, state.locked, s, metrics);
        // The next line starts from the real bottom of this frame, as the frame's height varies
        // with the wrapped text.
        y = g.frame.bottom();
        geometry.segments.push_back(g);
    }
    return geometry;
}

} // namespace qb::ui
