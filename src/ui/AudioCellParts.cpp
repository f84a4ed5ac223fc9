/*
 * Answers questions about buttons that are only painted and so have no widget of their own: which
 * one is under a point, where it lies, whether it can take focus and what it is called. The
 * answers come from the same rectangles and line state that painting uses. A hit names a line by
 * index and a part, and that part leads back to its rectangle through the line's geometry. Nothing
 * is stored between calls.
 */
#include "ui/AudioCellParts.h"

#include <utility>

#include "localization/Strings.h"
#include "ui/AudioCellLooks.h"
#include "ui/QtText.h"
#include "ui/ShellTexts.h"

namespace qb::ui {

namespace {
// An empty rectangle stands for a button the line does not have, so it must match no point.
bool contains(const QRectF& rect, const QPointF& point)
{
    return !rect.isEmpty() && rect.contains(point);
}
} // namespace

// Tests a line's buttons before its frame, because the frame would otherwise claim points that lie
// on a button. The lock is not looked at, so a disabled button is still reported and callers must
// check it themselves. A point outside all lines gives segment -1 and no part.
AudioHit hitTest(const AudioCellGeometry& geometry, const AudioCellState& state, const QPointF& point)
{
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

// The strip's buttons ignore the lock, while recording and the take buttons respect it. The takes
// menu depends only on the count: a locked line with 3 takes offers just that menu, and one with a
// single take offers nothing.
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
        // Decided by count here but by rectangle when painting. The two must agree, or focus could
        // land on a button that is not painted.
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

QString buttonName(const SegmentState& line, AudioPart part, const Strings& s, AppLanguage language)
{
    switch (part) {
    case AudioPart::takeButton:
        // The lock affects only the enabled flag, not the title, so passing false here gives the
        // right text in either case.
        return takeButtonLook(line, s, false).text;
    case AudioPart::takesMenu:
        return qs(ShellTexts::of(language).takesMenu).arg(line.takes.size());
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

QString lineLabel(const VoiceSegment& segment, bool showLabel, const Strings& s)
{
    // A label "2" with the text "Hello" is read as "2. Hello".
    return showLabel ? QString::fromStdString(segment.label + ". " + segment.text) : qs(s.audioFilesA11y.view());
}

} // namespace qb::ui
