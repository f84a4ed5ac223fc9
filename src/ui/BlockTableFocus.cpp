// Keyboard focus among the buttons the table paints: Tab steps through those of the selected row and of the
// recording strip, Space presses the one that has it.
#include "ui/BlockTableView.h"

#include <QAccessible>
#include <QKeyEvent>

#include <algorithm>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/PaintedButtonAccessible.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
} // namespace

std::vector<std::pair<int, AudioHit>> BlockTableView::focusableButtons() const
{
    std::vector<int> rows;
    if (const int selected = model_.rowOf(booth().selectedBlockID()); selected >= 0) {
        rows.push_back(selected);
    }
    // The strip's Cancel and Save, wherever the recorded line is.
    if (booth().audio().recording()) {
        const std::optional<std::size_t> position = booth().lineBlockPosition(booth().selectedRecordingID());
        const int row = position ? model_.rowOfPosition(*position) : -1;
        if (row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end()) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, AudioHit>> buttons;
    for (const int row : rows) {
        const AudioCellState state = audioState(row);
        for (std::size_t i = 0; i < state.segments.size(); ++i) {
            for (const AudioPart part : focusableParts(state.segments[i], state.locked)) {
                buttons.emplace_back(row, AudioHit {static_cast<int>(i), part});
            }
        }
    }
    return buttons;
}

void BlockTableView::setFocusedButton(int row, AudioHit hit)
{
    if (row == focusRow_ && hit == focusHit_) {
        return;
    }
    updateAudioCell(focusRow_);
    if ((row < 0) != (focusRow_ < 0)) {
        // The focus moves between a button and the table itself, whose outline comes or goes.
        viewport()->update(rowRect(currentIndex().row()));
    }
    focusRow_ = row;
    focusHit_ = hit;
    updateAudioCell(focusRow_);
    if (row >= 0) {
        const QRect cell = visualRect(model_.index(row, Column::audioColumn));
        if (!viewport()->rect().contains(cell)) {
            scrollTo(model_.index(row, Column::audioColumn));
        }
    }
    if (hasFocus()) {
        QAccessibleEvent focus(row >= 0 ? static_cast<QObject*>(focusedButtonObject_) : this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

QString BlockTableView::focusedButtonName() const
{
    if (focusRow_ < 0) {
        return {};
    }
    const AudioCellState state = audioState(focusRow_);
    if (focusHit_.segment < 0 || focusHit_.segment >= static_cast<int>(state.segments.size())) {
        return {};
    }
    return buttonName(
        state.segments[static_cast<std::size_t>(focusHit_.segment)], focusHit_.part, InterfaceLanguage::shared().s());
}

QRect BlockTableView::focusedButtonRect() const
{
    if (focusRow_ < 0) {
        return {};
    }
    const AudioCellState state = audioState(focusRow_);
    const AudioCellGeometry geometry = audioGeometry(state, visualRect(model_.index(focusRow_, Column::audioColumn)));
    if (focusHit_.segment < 0 || focusHit_.segment >= static_cast<int>(geometry.segments.size())) {
        return {};
    }
    return partRect(geometry.segments[static_cast<std::size_t>(focusHit_.segment)], focusHit_.part).toAlignedRect();
}

void BlockTableView::pressFocusedButton()
{
    const std::vector<std::pair<int, AudioHit>> buttons = focusableButtons();
    const int row = focusRow_;
    const AudioHit hit = focusHit_;
    if (std::find(buttons.begin(), buttons.end(), std::pair {row, hit}) != buttons.end()) {
        activate(row, hit);
    }
    // What the button did may have replaced it (a record button by the strip, the strip by the take row).
    const std::vector<std::pair<int, AudioHit>> now = focusableButtons();
    if (std::find(now.begin(), now.end(), std::pair {focusRow_, focusHit_}) == now.end()) {
        setFocusedButton(-1, {});
    }
}

bool BlockTableView::focusNextPrevChild(bool next)
{
    // Tab goes through the painted buttons as it goes through buttons that are widgets, then on out of the table.
    if (hasFocus()) {
        const std::vector<std::pair<int, AudioHit>> buttons = focusableButtons();
        const auto current = std::find(buttons.begin(), buttons.end(), std::pair {focusRow_, focusHit_});
        if (current == buttons.end()) {
            if (next && !buttons.empty() && focusRow_ < 0) {
                setFocusedButton(buttons.front().first, buttons.front().second);
                return true;
            }
        } else if (next && current + 1 != buttons.end()) {
            setFocusedButton((current + 1)->first, (current + 1)->second);
            return true;
        } else if (!next && current != buttons.begin()) {
            setFocusedButton((current - 1)->first, (current - 1)->second);
            return true;
        }
        setFocusedButton(-1, {});
    }
    return QWidget::focusNextPrevChild(next);
}

void BlockTableView::keyPressEvent(QKeyEvent* event)
{
    if (focusRow_ >= 0 && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        pressFocusedButton();
        event->accept();
        return;
    }
    const int before = currentIndex().row();
    QTableView::keyPressEvent(event);
    if (currentIndex().row() != before) {
        setFocusedButton(-1, {});
    }
}

void BlockTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update(rowRect(currentIndex().row()));
    // Coming back with Shift+Tab lands on the last button.
    if (event->reason() == Qt::BacktabFocusReason) {
        const std::vector<std::pair<int, AudioHit>> buttons = focusableButtons();
        if (!buttons.empty()) {
            setFocusedButton(buttons.back().first, buttons.back().second);
        }
    }
}

void BlockTableView::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason) {
        setFocusedButton(-1, {});
    }
    QTableView::focusOutEvent(event);
    viewport()->update(rowRect(currentIndex().row()));
}

} // namespace qb::ui
