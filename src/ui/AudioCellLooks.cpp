/*
 * Describes the audio cell's painted buttons as plain values, without drawing or keeping anything.
 * The painter takes a look, adds hover and press to it and paints it, while the screen-reader
 * names reuse the text of these same looks. A title changed here therefore changes both on the
 * button and in what is read aloud.
 */
#include "ui/AudioCellLooks.h"

#include "localization/Strings.h"
#include "ui/QtText.h"
#include "ui/Theme.h"

namespace qb::ui {

ButtonLook takeButtonLook(const SegmentState& segment, const Strings& s, bool locked)
{
    ButtonLook look;
    look.style = ButtonStyle::bordered;
    look.symbol = segment.playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    // A line without a shown take is titled as take 1, so this can be called before any take
    // exists.
    look.text = QString::fromStdString(s.takeN(segment.shown ? segment.shown->number : 1));
    look.tint = segment.shown && segment.shown->take.selected ? theme::green() : theme::secondary();
    look.enabled = !locked;
    return look;
}

// Takes no lock flag, so a locked cell leaves this button's enabled value at its default.
ButtonLook takesMenuLook(const SegmentState& segment)
{
    ButtonLook look;
    look.style = ButtonStyle::borderless;
    look.text = QString::number(segment.takes.size());
    look.chevron = true;
    return look;
}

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

} // namespace qb::ui
