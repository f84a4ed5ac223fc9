#include "ui/BlockTableFocus.h"

#include <QAccessible>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/PaintedButtonAccessible.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
} // namespace

BlockTableFocus::BlockTableFocus(BlockTableView& table)
    : table_(table)
    , accessible_(std::make_unique<FocusedPaintedButton>(*this))
{
}

BlockTableFocus::~BlockTableFocus() = default;

std::vector<std::pair<int, AudioHit>> BlockTableFocus::buttons() const
{
    const BlockTableModel& model = table_.blockModel();
    Booth& booth = table_.booth();
    std::vector<int> rows;
    if (const int selected = model.rowOf(booth.selectedBlockID()); selected >= 0) {
        rows.push_back(selected);
    }
    // The strip's Cancel and Save, wherever the recorded line is.
    if (const int row = model.recordingRow(); row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end()) {
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, AudioHit>> buttons;
    for (const int row : rows) {
        const AudioCellState state = table_.audioState(row);
        for (std::size_t i = 0; i < state.segments.size(); ++i) {
            for (const AudioPart part : focusableParts(state.segments[i], state.locked)) {
                buttons.emplace_back(row, AudioHit {static_cast<int>(i), part});
            }
        }
    }
    return buttons;
}

void BlockTableFocus::updateCell(int row) const
{
    if (row >= 0 && row < table_.blockModel().rowCount()) {
        table_.viewport()->update(table_.visualRect(table_.blockModel().index(row, Column::audioColumn)));
    }
}

void BlockTableFocus::set(int row, AudioHit hit, bool announce)
{
    if (row == row_ && hit == hit_) {
        return;
    }
    updateCell(row_);
    if ((row < 0) != (row_ < 0)) {
        // The focus moves between a button and the table itself, whose outline comes or goes.
        table_.viewport()->update(table_.rowRect(table_.currentIndex().row()));
    }
    row_ = row;
    hit_ = hit;
    updateCell(row_);
    if (const QRect button = rect(); !button.isEmpty() && !table_.viewport()->rect().contains(button)) {
        table_.rowHeights().measureAround(row);
        table_.reveal(rect());
    }
    if (announce) {
        this->announce();
    }
}

void BlockTableFocus::announce()
{
    if (!table_.hasFocus()) {
        return;
    }
    if (row_ >= 0) {
        // One object stands for every painted button, and a screen reader keeps what it first read of it: it is told
        // of the new name and line before it is told of the focus.
        if (name() != announcedName_) {
            announcedName_ = name();
            QAccessibleEvent renamed(accessible_.get(), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
        if (description() != announcedDescription_) {
            announcedDescription_ = description();
            QAccessibleEvent described(accessible_.get(), QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&described);
        }
    }
    QAccessibleEvent focus(row_ >= 0 ? static_cast<QObject*>(accessible_.get()) : &table_, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

std::optional<SegmentState> BlockTableFocus::focusedLine() const
{
    if (row_ < 0) {
        return std::nullopt;
    }
    AudioCellState state = table_.audioState(row_);
    if (hit_.segment < 0 || hit_.segment >= static_cast<int>(state.segments.size())) {
        return std::nullopt;
    }
    return std::move(state.segments[static_cast<std::size_t>(hit_.segment)]);
}

QString BlockTableFocus::name() const
{
    const std::optional<SegmentState> line = focusedLine();
    if (!line) {
        return {};
    }
    const InterfaceLanguage& language = InterfaceLanguage::shared();
    return buttonName(*line, hit_.part, language.s(), language.language());
}

QString BlockTableFocus::description() const
{
    const std::optional<SegmentState> line = focusedLine();
    return line ? lineLabel(line->segment, line->showLabel, InterfaceLanguage::shared().s()) : QString();
}

QRect BlockTableFocus::rect() const
{
    if (row_ < 0) {
        return {};
    }
    const AudioCellState state = table_.audioState(row_);
    const AudioCellGeometry geometry
        = table_.audioGeometry(state, table_.visualRect(table_.blockModel().index(row_, Column::audioColumn)));
    if (hit_.segment < 0 || hit_.segment >= static_cast<int>(geometry.segments.size())) {
        return {};
    }
    return partRect(geometry.segments[static_cast<std::size_t>(hit_.segment)], hit_.part).toAlignedRect();
}

void BlockTableFocus::press()
{
    const std::vector<std::pair<int, AudioHit>> before = buttons();
    const int row = row_;
    const AudioHit hit = hit_;
    if (std::find(before.begin(), before.end(), std::pair {row, hit}) != before.end()) {
        const PressedButton pressed {table_.blockModel().block(row).id, hit.segment, hit.part};
        if (hit.part == AudioPart::recordLine || hit.part == AudioPart::newTake) {
            awaitedStart_ = pressed;
        } else if (hit.part == AudioPart::stripSave || hit.part == AudioPart::stripCancel) {
            ending_ = pressed;
        }
        table_.activate(row, hit, std::nullopt);
    }
    // What the button did may have replaced it (a record button by the strip, the strip by the take row).
    follow();
    ending_.reset();
}

void BlockTableFocus::follow()
{
    followStart();
    followEnd();
    dropIfGone();
}

bool BlockTableFocus::offer(int row, AudioHit hit)
{
    const std::vector<std::pair<int, AudioHit>> now = buttons();
    if (std::find(now.begin(), now.end(), std::pair {row, hit}) == now.end()) {
        return false;
    }
    set(row, hit);
    return true;
}

void BlockTableFocus::followStart()
{
    if (!awaitedStart_) {
        return;
    }
    const Booth& booth = table_.booth();
    if (booth.busy() && !booth.recording()) {
        return; // still starting: the microphone's permission, the journal
    }
    const PressedButton awaited = *std::exchange(awaitedStart_, std::nullopt);
    // Where the keys went meanwhile, they stay.
    const int row = table_.blockModel().rowOf(awaited.blockID);
    if (row < 0 || onButton() || !table_.hasFocus()) {
        return;
    }
    const AudioCellState state = table_.audioState(row);
    const bool recorded = awaited.segment < static_cast<int>(state.segments.size())
        && state.segments[static_cast<std::size_t>(awaited.segment)].isRecording;
    // Space again saves the take; a start that failed leaves the pressed button to try again.
    offer(row, AudioHit {awaited.segment, recorded ? AudioPart::stripSave : awaited.pressed});
}

void BlockTableFocus::followEnd()
{
    if (!ending_ || table_.booth().recording()) {
        return;
    }
    const PressedButton ended = *std::exchange(ending_, std::nullopt);
    const int row = table_.blockModel().rowOf(ended.blockID);
    if (row < 0 || !onButton()) {
        return;
    }
    // As the bottom bar's Save and Cancel hand the keys to Record next line, the strip's hand them to the button that
    // records its line again, rather than back to the table's row, whose Tab starts over at the row's first button.
    for (const AudioPart part : {AudioPart::newTake, AudioPart::recordLine}) {
        if (offer(row, AudioHit {ended.segment, part})) {
            return;
        }
    }
}

void BlockTableFocus::dropIfGone()
{
    if (row_ < 0) {
        return;
    }
    const std::vector<std::pair<int, AudioHit>> now = buttons();
    if (std::find(now.begin(), now.end(), std::pair {row_, hit_}) == now.end()) {
        clear();
    }
}

bool BlockTableFocus::step(bool next)
{
    // Tab goes through the painted buttons as it goes through buttons that are widgets, then on out of the table.
    const std::vector<std::pair<int, AudioHit>> all = buttons();
    const auto current = std::find(all.begin(), all.end(), std::pair {row_, hit_});
    if (current == all.end()) {
        if (next && !all.empty() && row_ < 0) {
            set(all.front().first, all.front().second);
            return true;
        }
    } else if (next && current + 1 != all.end()) {
        set((current + 1)->first, (current + 1)->second);
        return true;
    } else if (!next && current != all.begin()) {
        set((current - 1)->first, (current - 1)->second);
        return true;
    } else if (!next) {
        // Back from the first button to the table itself, as Tab came from there.
        clear();
        return true;
    }
    // On out of the table: the widget that takes the focus is the next thing a screen reader hears, not the table.
    set(-1, {}, false);
    return false;
}

void BlockTableFocus::tableFocused(bool backwards)
{
    if (backwards) {
        const std::vector<std::pair<int, AudioHit>> all = buttons();
        if (!all.empty()) {
            set(all.back().first, all.back().second, false);
        }
    }
    // Assistive technology hears of the table itself once this returns: of the button after that, so the button is
    // where the focus is heard to stay, the last one after Shift+Tab or the one a menu that closed came from.
    if (onButton()) {
        QTimer::singleShot(0, &table_, [this] {
            if (onButton()) {
                announce();
            }
        });
    }
}

} // namespace qb::ui
