/*
 * Turns a script block into its audio cell: what each voice line shows, how tall the cell is,
 * where its parts lie, which part a point hits and how it is painted. audioCellState() gathers the
 * data from the Booth, layoutAudioCell() makes rectangles of it, and hitTest() and
 * paintAudioCell() read both side by side, segment i with segment i. The functions that build a
 * button's look serve measuring and painting alike, so the two agree on its size. A part that a
 * line lacks keeps an empty rectangle.
 */
#include "ui/AudioCell.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "controller/Booth.h"
#include "localization/Strings.h"
#include "model/VoiceStatusWords.h"
#include "platform/Text.h"
#include "ui/Meters.h"
#include "ui/QtText.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
// The first four distances enter both AudioCellMetrics::height() and layoutAudioCell(), which must
// add them up alike, or the cell's height no longer fits its contents.
constexpr double segmentInset = 7;
constexpr double segmentSpacing = 7;
constexpr double stackInset = 6;
constexpr double dividerGap = 6;
// From here on the distances lie inside the action area, whose height is fixed, so they do not
// change the height of the cell.
constexpr double rowSpacing = 8;
constexpr double stripInsetX = 9;
constexpr double stripInsetY = 5;
constexpr double stripSpacing = 10;
constexpr double elapsedWidth = 38;

// An empty rectangle stands for a part that was not laid out. The test also excludes negative
// sizes, which a very narrow cell can produce and which QRectF::contains would normalise and
// accept.
bool contains(const QRectF& rect, const QPointF& point)
{
    return !rect.isEmpty() && rect.contains(point);
}
} // namespace

// The order is the rule: a running recording hides the takes, and existing takes hide the imported
// status. The status therefore counts only for a line without takes, and a missing or unknown word
// leads to the record button.
ActionKind actionKind(bool isRecording, bool hasTakes, const std::optional<std::string>& voiceStatus)
{
    if (isRecording) {
        return ActionKind::strip;
    }
    if (hasTakes) {
        return ActionKind::takeRow;
    }
    const VoiceStatusWord* word = voiceStatus ? findVoiceStatusWord(*voiceStatus) : nullptr;
    switch (word ? word->action : ImportedAction::record) {
    case ImportedAction::onTimeline:
        return ActionKind::onTimeline;
    case ImportedAction::checkInPremiere:
        return ActionKind::checkInPremiere;
    case ImportedAction::record:
        break;
    }
    return ActionKind::recordButton;
}

// Picks the best take, or the first one when there is no best, and numbers it by its place in the
// list from 1: with takes A, B, C and best C the number is 3. A best take that is not in the list
// keeps the number 1. There is no result only when both inputs are empty, so a line with takes has
// a shown take.
std::optional<ShownTake> shownTake(const std::vector<Take>& takes, const std::optional<Take>& best)
{
    if (!best && takes.empty()) {
        return std::nullopt;
    }
    ShownTake shown {best ? *best : takes.front(), 1};
    const auto found = std::find(takes.begin(), takes.end(), shown.take);
    if (found != takes.end()) {
        shown.number = static_cast<int>(found - takes.begin()) + 1;
    }
    return shown;
}

AudioCellState audioCellState(const Booth& booth, const ScriptBlock& block)
{
    AudioCellState state;
    state.block = block;
    state.locked = booth.locked();
    // A block of the script has its lines worked out already; a copy is examined as it is.
    const std::optional<std::size_t> position = booth.positionOf(block);
    const BlockLines lines = position ? BlockLines {} : BlockLines::of(block);
    // `known` refers either to the booth's own lines or to the local `lines`, so `lines` has to
    // stay in scope as long as `known` is read.
    const BlockLines& known = position ? booth.blockLines(*position) : lines;
    // A block with an issue returns without segments; the layout and the painting then deal with
    // the issue text alone.
    if (const std::optional<std::string> issue = known.issue()) {
        state.issue = QString::fromStdString(*issue);
        return state;
    }
    const bool recording = booth.audio().recording();
    const std::optional<Uuid>& playingID = booth.audio().playingID();
    for (const VoiceSegment& segment : known.lines) {
        SegmentState line;
        line.selected = text::canonicallyEqual(booth.selectedRecordingID(), segment.id);
        // The recording flag belongs to the whole booth, so the selected line is taken as the one
        // being recorded. As a result isRecording implies selected, which the painting relies on
        // for its colours.
        line.isRecording = recording && line.selected;
        line.takes = booth.takes(segment.id);
        line.shown = shownTake(line.takes, booth.selectedTake(segment.id));
        // Playing means that the shown take itself is heard; when another take of the same line
        // plays, the button keeps its play symbol.
        line.playing = line.shown && playingID && *playingID == line.shown->take.id;
        // This needs isRecording and takes, so both must be filled in before it.
        line.action = actionKind(line.isRecording, !line.takes.empty(), block.voiceStatus);
        // The label goes by the block, not by the line: either all lines of a block show their
        // text or none does.
        line.showLabel = known.marked;
        line.segment = segment;
        state.segments.push_back(std::move(line));
    }
    return state;
}

// The number falls back to 1 when no take is shown. Green marks a take flagged as selected; one
// shown merely because it comes first stays in the secondary colour.
ButtonLook takeButtonLook(const SegmentState& segment, const Strings& s, bool locked)
{
    ButtonLook look;
    look.style = ButtonStyle::bordered;
    look.symbol = segment.playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    look.text = QString::fromStdString(s.takeN(segment.shown ? segment.shown->number : 1));
    look.tint = segment.shown && segment.shown->take.selected ? theme::green() : theme::secondary();
    look.enabled = !locked;
    return look;
}

// There is no `locked` parameter, in step with focusableParts(), which keeps the menu reachable in
// a locked project.
ButtonLook takesMenuLook(const SegmentState& segment)
{
    ButtonLook look;
    look.style = ButtonStyle::borderless;
    look.text = QString::number(segment.takes.size());
    look.chevron = true;
    return look;
}

// The button is an icon without text, so buttonName() has to supply its name from the strings.
ButtonLook newTakeLook(bool locked)
{
    ButtonLook look;
    look.style = ButtonStyle::borderless;
    look.symbol = QStringLiteral("mic.badge.plus");
    look.enabled = !locked;
    return look;
}

ButtonLook recordLineLook(const Strings& s, bool locked)
{
    ButtonLook look;
    look.style = ButtonStyle::bordered;
    look.symbol = QStringLiteral("mic");
    look.text = qs(s.recordThisLine.view());
    look.enabled = !locked;
    return look;
}

ButtonLook stripCancelLook(const Strings& s)
{
    ButtonLook look;
    look.style = ButtonStyle::bordered;
    look.symbol = QStringLiteral("xmark");
    look.text = qs(s.cancelRecording.view());
    look.tint = theme::red();
    return look;
}

ButtonLook stripSaveLook(const Strings& s)
{
    ButtonLook look;
    look.style = ButtonStyle::prominent;
    look.symbol = QStringLiteral("checkmark");
    look.text = qs(s.save.view());
    return look;
}

// The measures are built from the fonts, which must therefore be declared before them in the
// class: members are initialized in the order of declaration, not in the order written here. The
// state line is rounded up to a whole number and is at least 14 high, which leaves room for its 12
// unit icon: a line spacing of 12.3 gives 14, one of 15.2 gives 16.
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

// Measures the texts and hands them to the overload below. Line texts are measured only for a
// block with voice markers, so `lineTexts` holds either one entry per line or nothing; the
// overload takes a line without an entry as one without a label.
double AudioCellMetrics::height(const ScriptBlock& block, const std::optional<QString>& issue, double width)
{
    std::optional<MeasuredText> measuredIssue;
    std::vector<MeasuredText> lineTexts;
    std::size_t lineCount = 0;
    if (issue) {
        measuredIssue = issueMeasure.measure(*issue);
    } else {
        const std::vector<VoiceSegment> segments = block.voiceSegments();
        lineCount = segments.size();
        if (block.hasVoiceMarkers()) {
            for (const VoiceSegment& segment : segments) {
                lineTexts.push_back(lineMeasure.measure(QString::fromStdString(segment.text)));
            }
        }
    }
    return height(measuredIssue, lineTexts, lineCount, width);
}

// Adds up the same steps as layoutAudioCell(), without making rectangles; a change to one needs
// the same change in the other. Two lines without labels give 12 for the stack insets, 13 for the
// divider and twice the action height.
double AudioCellMetrics::height(const std::optional<MeasuredText>& issue, const std::vector<MeasuredText>& lineTexts,
    std::size_t lineCount, double width) const
{
    const double inner = width - 2 * padding;
    if (issue) {
        return 2 * stackInset + issueMeasure.lineCount(*issue, inner, std::nullopt) * issueMeasure.lineHeight();
    }
    double height = 2 * stackInset;
    for (std::size_t i = 0; i < lineCount; ++i) {
        if (i > 0) {
            // A gap on each side of a divider one unit thick: 6 + 1 + 6 = 13.
            height += 2 * dividerGap + 1;
        }
        if (i < lineTexts.size()) {
            const int lines = lineMeasure.lineCount(lineTexts[i], inner - 2 * segmentInset, std::nullopt);
            // A labelled line holds text, state line and action area one below the other, with an
            // inset of 7 above and below and two spacings of 7 between: 28 on top of the three
            // heights.
            height += 2 * segmentInset + lines * lineMeasure.lineHeight() + stateHeight + actionHeight
                + 2 * segmentSpacing;
        } else {
            height += actionHeight;
        }
    }
    return height;
}

// A whole segment also gives an empty rectangle here, although hitTest() can report one; its area
// is the geometry's `frame`.
QRectF partRect(const SegmentGeometry& geometry, AudioPart part)
{
    switch (part) {
    case AudioPart::takeButton:
        return geometry.takeButton;
    case AudioPart::takesMenu:
        return geometry.takesMenu;
    case AudioPart::newTake:
        return geometry.newTake;
    case AudioPart::recordLine:
        return geometry.recordLine;
    case AudioPart::stripCancel:
        return geometry.cancel;
    case AudioPart::stripSave:
        return geometry.save;
    case AudioPart::segment:
    case AudioPart::none:
        break;
    }
    return {};
}

// The parts come in their order from left to right in the layout. Locking removes the buttons that
// play or record but not the takes menu: a locked line with three takes leaves just the menu, and
// one with a single take leaves nothing. The recording strip keeps both its buttons whatever
// `locked` says.
std::vector<AudioPart> focusableParts(const SegmentState& line, bool locked)
{
    switch (line.action) {
    case ActionKind::strip:
        return {AudioPart::stripCancel, AudioPart::stripSave};
    case ActionKind::takeRow: {
        std::vector<AudioPart> parts;
        if (!locked) {
            parts.push_back(AudioPart::takeButton);
        }
        // The same limit of two as in layoutAudioCell(); if they differed, focus could land on a
        // menu with an empty rectangle.
        if (line.takes.size() >= 2) {
            parts.push_back(AudioPart::takesMenu);
        }
        if (!locked) {
            parts.push_back(AudioPart::newTake);
        }
        return parts;
    }
    case ActionKind::recordButton:
        return locked ? std::vector<AudioPart> {} : std::vector<AudioPart> {AudioPart::recordLine};
    case ActionKind::onTimeline:
    case ActionKind::checkInPremiere:
        break;
    }
    return {};
}

// Names are read from the looks, so they follow the text that is painted. The `false` passed for
// `locked` has no effect on the text. The takes menu yields its bare count, such as "3".
QString buttonName(const SegmentState& line, AudioPart part, const Strings& s)
{
    switch (part) {
    case AudioPart::takeButton:
        return takeButtonLook(line, s, false).text;
    case AudioPart::takesMenu:
        return takesMenuLook(line).text;
    case AudioPart::newTake:
        return qs(s.newTake.view());
    case AudioPart::recordLine:
        return recordLineLook(s, false).text;
    case AudioPart::stripCancel:
        return stripCancelLook(s).text;
    case AudioPart::stripSave:
        return stripSaveLook(s).text;
    case AudioPart::segment:
    case AudioPart::none:
        break;
    }
    return {};
}

// Works from top to bottom in the coordinates of `cell`, with `y` at the upper edge of the next
// segment. The result fits only the state, strings and fonts it was made from, since button widths
// and line counts depend on them.
AudioCellGeometry layoutAudioCell(
    const AudioCellState& state, const QRectF& cell, const Strings& s, AudioCellMetrics& metrics)
{
    AudioCellGeometry geometry;
    const QRectF inner = cell.adjusted(AudioCellMetrics::padding, 0, -AudioCellMetrics::padding, 0);
    if (state.issue) {
        const int lines
            = metrics.issueMeasure.lineCount(metrics.issueMeasure.measure(*state.issue), inner.width(), std::nullopt);
        geometry.issue
            = QRectF(inner.left(), inner.top() + stackInset, inner.width(), lines * metrics.issueMeasure.lineHeight());
        return geometry;
    }
    double y = inner.top() + stackInset;
    for (std::size_t i = 0; i < state.segments.size(); ++i) {
        const SegmentState& line = state.segments[i];
        if (i > 0) {
            // The extra half unit puts the line in the middle of its one unit band: with y = 40
            // the divider lies at 46.5 and the next segment starts at 53.
            geometry.dividers.push_back(y + dividerGap + 0.5);
            y += 2 * dividerGap + 1;
        }
        // The rectangles start out empty, and only those of the line's own action are filled in
        // below; hit testing and the painting of the takes menu rely on that.
        SegmentGeometry g;
        double contentTop = y;
        double contentLeft = inner.left();
        double contentWidth = inner.width();
        // The text is wrapped to the width inside the frame's insets, the same width that height()
        // uses. Measured at another width, the line count could differ and push the action area
        // out of the cell.
        if (line.showLabel) {
            const int lines
                = metrics.lineMeasure.lineCount(metrics.lineMeasure.measure(QString::fromStdString(line.segment.text)),
                    inner.width() - 2 * segmentInset, std::nullopt);
            contentLeft += segmentInset;
            contentWidth -= 2 * segmentInset;
            contentTop += segmentInset;
            g.text = QRectF(contentLeft, contentTop, contentWidth, lines * metrics.lineMeasure.lineHeight());
            g.stateLine = QRectF(contentLeft, g.text.bottom() + segmentSpacing, contentWidth, metrics.stateHeight);
            g.actionArea = QRectF(
                contentLeft, g.stateLine.bottom() + segmentSpacing, contentWidth, AudioCellMetrics::actionHeight);
            // The frame spans the full inner width, while its contents are inset by 7 on each
            // side.
            g.frame = QRectF(inner.left(), y, inner.width(), g.actionArea.bottom() + segmentInset - y);
        } else {
            g.actionArea = QRectF(contentLeft, contentTop, contentWidth, AudioCellMetrics::actionHeight);
            g.frame = g.actionArea;
        }
        const QRectF& area = g.actionArea;
        const double buttonTop = area.center().y() - smallButtonHeight / 2;
        switch (line.action) {
        case ActionKind::strip: {
            // The strip is filled from both ends: save and cancel from the right, the elapsed time
            // from the left, and the waveform gets what remains. With a content width of 282, save
            // 60 and cancel 70 wide, cancel starts at 142, the waveform at 48, and it is 84 wide.
            // The lower bound of 0 keeps a narrow cell from giving it a negative width.
            g.strip = area;
            const QRectF content = area.adjusted(stripInsetX, stripInsetY, -stripInsetX, -stripInsetY);
            const QSizeF save = buttonSize(stripSaveLook(s), metrics.controlFont);
            const QSizeF cancel = buttonSize(stripCancelLook(s), metrics.controlFont);
            g.save = QRectF(content.right() - save.width(), buttonTop, save.width(), save.height());
            g.cancel
                = QRectF(g.save.left() - stripSpacing - cancel.width(), buttonTop, cancel.width(), cancel.height());
            g.elapsed = QRectF(content.left(), content.top(), elapsedWidth, content.height());
            const double waveLeft = g.elapsed.right() + stripSpacing;
            g.waveform = QRectF(waveLeft, content.center().y() - meters::waveformHeight / 2,
                std::max(0.0, g.cancel.left() - stripSpacing - waveLeft), meters::waveformHeight);
            break;
        }
        case ActionKind::takeRow: {
            const QSizeF take = buttonSize(takeButtonLook(line, s, state.locked), metrics.controlFont);
            g.takeButton = QRectF(area.left(), buttonTop, take.width(), take.height());
            double x = g.takeButton.right() + rowSpacing;
            // With a single take there is nothing to choose from, so the menu is left out and the
            // new take button moves up to its place.
            if (line.takes.size() >= 2) {
                const QSizeF menu = buttonSize(takesMenuLook(line), metrics.controlFont);
                g.takesMenu = QRectF(x, buttonTop, menu.width(), menu.height());
                x = g.takesMenu.right() + rowSpacing;
            }
            const QSizeF add = buttonSize(newTakeLook(state.locked), metrics.controlFont);
            g.newTake = QRectF(x, buttonTop, add.width(), add.height());
            break;
        }
        case ActionKind::recordButton: {
            const QSizeF record = buttonSize(recordLineLook(s, state.locked), metrics.controlFont);
            g.recordLine = QRectF(area.left(), buttonTop, record.width(), record.height());
            break;
        }
        // These two show only a text, which is painted straight into the action area.
        case ActionKind::onTimeline:
        case ActionKind::checkInPremiere:
            break;
        }
        y = g.frame.bottom();
        geometry.segments.push_back(g);
    }
    return geometry;
}

// The buttons are tried before the frame because they lie inside it; the other way round, a click
// on a button would count as one on the segment. The elapsed time, the waveform and the space
// beside the buttons report the segment, a divider's gap reports nothing. Locking is not looked
// at, so a disabled button is reported too and the caller has to decide what a click on it does.
AudioHit hitTest(const AudioCellGeometry& geometry, const AudioCellState& state, const QPointF& point)
{
    // Both sizes bound the loop, so a geometry and a state with different numbers of segments are
    // read only as far as both reach.
    for (std::size_t i = 0; i < geometry.segments.size() && i < state.segments.size(); ++i) {
        const SegmentGeometry& g = geometry.segments[i];
        const int segment = static_cast<int>(i);
        const std::pair<const QRectF&, AudioPart> parts[] = {
            {g.takeButton, AudioPart::takeButton},
            {g.takesMenu, AudioPart::takesMenu},
            {g.newTake, AudioPart::newTake},
            {g.recordLine, AudioPart::recordLine},
            {g.cancel, AudioPart::stripCancel},
            {g.save, AudioPart::stripSave},
        };
        for (const auto& [rect, part] : parts) {
            if (contains(rect, point)) {
                return {segment, part};
            }
        }
        if (contains(g.frame, point)) {
            return {segment, AudioPart::segment};
        }
    }
    return {};
}

namespace {

// Changes the painter's font and pen without putting them back; paintAudioCell() restores them at
// its end.
void paintStrip(QPainter& painter, const SegmentGeometry& g, const Strings& s, AudioCellMetrics& metrics,
    const StripValues& values, AudioHit hovered, AudioHit pressed, int segment)
{
    theme::fillRounded(painter, g.strip, 8, theme::withAlpha(theme::red(), 0.08));
    theme::strokeRounded(painter, g.strip, 8, theme::withAlpha(theme::red(), 0.24));
    painter.setFont(metrics.elapsedFont);
    painter.setPen(theme::red());
    painter.drawText(g.elapsed, Qt::AlignLeft | Qt::AlignVCenter, meters::formatElapsed(values.duration));
    // The clip is for the bars alone. Without the restore after the loop it would also cut off the
    // two buttons painted next.
    painter.save();
    painter.setClipRect(g.waveform);
    const QColor bar = theme::withAlpha(theme::red(), 0.9);
    for (const QRectF& r : meters::waveformBars(values.levels, g.waveform.width(), g.waveform.height())) {
        // The bars are computed from the waveform's size alone, so they have to be moved to its
        // corner.
        const QRectF placed = r.translated(g.waveform.topLeft());
        // Half the shorter side as radius gives the bars fully rounded ends.
        theme::fillRounded(painter, placed, std::min(placed.width(), placed.height()) / 2, bar);
    }
    painter.restore();
    ButtonLook cancel = stripCancelLook(s);
    cancel.hovered = hovered == AudioHit {segment, AudioPart::stripCancel};
    cancel.pressed = pressed == AudioHit {segment, AudioPart::stripCancel};
    paintButton(painter, g.cancel, cancel, metrics.controlFont);
    ButtonLook save = stripSaveLook(s);
    save.hovered = hovered == AudioHit {segment, AudioPart::stripSave};
    save.pressed = pressed == AudioHit {segment, AudioPart::stripSave};
    paintButton(painter, g.save, save, metrics.controlFont);
}

// Without a symbol the text starts at the left edge; with one it starts 16 further on, 12 for the
// icon and 4 for the gap, even when the icon turns out to be null. Text too long for the rest of
// the rectangle ends in an ellipsis.
void paintLabelledIcon(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& text,
    const QFont& font, const QColor& colour)
{
    double x = rect.left();
    if (!symbol.isEmpty()) {
        const QIcon icon = theme::symbol(symbol, colour);
        if (!icon.isNull()) {
            icon.paint(&painter, QRectF(x, rect.center().y() - 6, 12, 12).toAlignedRect());
        }
        x += 16;
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.right() - x));
}

} // namespace

// Paints from back to front: dividers, the segment's background and outline, its label, then its
// controls. `hovered` and `pressed` name a segment and a part, so both must come from a hit test
// of this same cell.
void paintAudioCell(QPainter& painter, const AudioCellGeometry& geometry, const AudioCellState& state, const Strings& s,
    AudioCellMetrics& metrics, const StripValues& strip, AudioHit hovered, AudioHit pressed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (state.issue) {
        painter.setPen(theme::red());
        drawWrappedText(
            painter, geometry.issue, *state.issue, metrics.issueFont, std::nullopt, metrics.issueMeasure.lineHeight());
        // The early return has to undo the save() above itself, or the caller's painter would keep
        // the changed pen and render hint.
        painter.restore();
        return;
    }
    for (const double y : geometry.dividers) {
        // A divider is added only from the second segment on, so wherever there is one, the list
        // of segments has a first element.
        const QRectF first = geometry.segments.front().frame;
        painter.setPen(QPen(theme::withAlpha(theme::primary(), 0.12), 1));
        painter.drawLine(QPointF(first.left(), y), QPointF(first.right(), y));
    }
    for (std::size_t i = 0; i < geometry.segments.size() && i < state.segments.size(); ++i) {
        const SegmentGeometry& g = geometry.segments[i];
        const SegmentState& line = state.segments[i];
        const int segment = static_cast<int>(i);
        // Recording tints a line with or without a label, whereas the accent tint and the outline
        // are only for labelled lines. A labelled line being recorded gets both fill and outline
        // in red.
        if (line.isRecording) {
            theme::fillRounded(painter, g.frame, 6, theme::withAlpha(theme::red(), 0.13));
        } else if (line.selected && line.showLabel) {
            theme::fillRounded(painter, g.frame, 6, theme::withAlpha(theme::accent(), 0.13));
        }
        if (line.selected && line.showLabel) {
            theme::strokeRounded(
                painter, g.frame, 6, theme::withAlpha(line.isRecording ? theme::red() : theme::accent(), 0.45));
        }
        if (line.showLabel) {
            painter.setPen(theme::primary());
            drawWrappedText(painter, g.text, QString::fromStdString(line.segment.text), metrics.lineFont, std::nullopt,
                metrics.lineMeasure.lineHeight());
            // Recording is asked first, because a line with earlier takes can be recorded again
            // and must then not read as finished.
            if (line.isRecording) {
                paintLabelledIcon(painter, g.stateLine, QStringLiteral("record.circle.fill"), qs(s.recordingNow.view()),
                    metrics.stateFont, theme::red());
            } else if (!line.takes.empty()) {
                paintLabelledIcon(painter, g.stateLine, QStringLiteral("checkmark.circle.fill"), qs(s.hasTake.view()),
                    metrics.stateFont, theme::green());
            } else {
                paintLabelledIcon(painter, g.stateLine, {}, qs(s.statusNotRecorded.view()), metrics.notRecordedFont,
                    theme::secondary());
            }
        }
        // Takes the look by value and adds the pointer's state to the copy. A disabled button
        // shows neither hover nor press, which matters because hitTest() reports it all the same.
        const auto look = [&](ButtonLook button, AudioPart part) {
            button.hovered = button.enabled && hovered == AudioHit {segment, part};
            button.pressed = button.enabled && pressed == AudioHit {segment, part};
            return button;
        };
        switch (line.action) {
        case ActionKind::strip:
            paintStrip(painter, g, s, metrics, strip, hovered, pressed, segment);
            break;
        case ActionKind::takeRow:
            paintButton(painter, g.takeButton, look(takeButtonLook(line, s, state.locked), AudioPart::takeButton),
                metrics.controlFont);
            // The empty rectangle carries over the layout's decision, so the limit of two takes is
            // not tested again here.
            if (!g.takesMenu.isEmpty()) {
                paintButton(painter, g.takesMenu, look(takesMenuLook(line), AudioPart::takesMenu), metrics.controlFont);
            }
            paintButton(painter, g.newTake, look(newTakeLook(state.locked), AudioPart::newTake), metrics.controlFont);
            break;
        case ActionKind::onTimeline:
            paintLabelledIcon(
                painter, g.actionArea, {}, qs(s.onTimeline.view()), metrics.notRecordedFont, theme::secondary());
            break;
        case ActionKind::checkInPremiere:
            paintLabelledIcon(
                painter, g.actionArea, {}, qs(s.checkInPremiere.view()), metrics.notRecordedFont, theme::orange());
            break;
        case ActionKind::recordButton:
            paintButton(painter, g.recordLine, look(recordLineLook(s, state.locked), AudioPart::recordLine),
                metrics.controlFont);
            break;
        }
    }
    painter.restore();
}

} // namespace qb::ui
