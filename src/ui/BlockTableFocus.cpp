#include "ui/BlockTableFocus.h"

#include <QAccessible>

#include <algorithm>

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
    if (booth.recording()) {
        const std::optional<std::size_t> position = booth.lineBlockPosition(booth.selectedRecordingID());
        const int row = position ? model.rowOfPosition(*position) : -1;
        if (row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end()) {
            rows.push_back(row);
        }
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

void BlockTableFocus::set(int row, AudioHit hit)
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
    if (row >= 0) {
        const QModelIndex cell = table_.blockModel().index(row, Column::audioColumn);
        if (!table_.viewport()->rect().contains(table_.visualRect(cell))) {
            table_.scrollTo(cell);
        }
    }
    if (table_.hasFocus()) {
        if (row >= 0 && name() != announcedName_) {
            // One object stands for every painted button, and a screen reader keeps the name it first read of it: it
            // is told of the new name before it is told of the focus.
            announcedName_ = name();
            QAccessibleEvent renamed(accessible_.get(), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
        QAccessibleEvent focus(row >= 0 ? static_cast<QObject*>(accessible_.get()) : &table_, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

QString BlockTableFocus::name() const
{
    if (row_ < 0) {
        return {};
    }
    const AudioCellState state = table_.audioState(row_);
    if (hit_.segment < 0 || hit_.segment >= static_cast<int>(state.segments.size())) {
        return {};
    }
    return buttonName(
        state.segments[static_cast<std::size_t>(hit_.segment)], hit_.part, InterfaceLanguage::shared().s());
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
        table_.activate(row, hit, false);
    }
    // What the button did may have replaced it (a record button by the strip, the strip by the take row).
    dropIfGone();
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
    clear();
    return false;
}

void BlockTableFocus::tableFocused(bool backwards)
{
    if (backwards) {
        const std::vector<std::pair<int, AudioHit>> all = buttons();
        if (!all.empty()) {
            set(all.back().first, all.back().second);
        }
    }
}

} // namespace qb::ui
