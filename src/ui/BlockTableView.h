#pragma once

#include <QTableView>

#include <optional>
#include <utility>

#include "ui/AudioCellLayout.h"
#include "ui/AudioCellPaint.h"
#include "ui/AudioCellParts.h"
#include "ui/AudioCellState.h"
#include "ui/BlockCellDelegate.h"
#include "ui/BlockTableColumns.h"
#include "ui/BlockTableEditor.h"
#include "ui/BlockTableFocus.h"
#include "ui/BlockTableKeys.h"
#include "ui/BlockTableRowHeights.h"
#include "ui/Meters.h"
#include "ui/RecordClicks.h"
#include "ui/TextCells.h"

namespace qb {
class Booth;
}

namespace qb::ui {

class BlockTableModel;

// The block table: the visible blocks in resizable columns, the selection bound to the controller's, and painted
// cells whose buttons are hit-tested here. It routes its events to the parts that own the row heights, the column
// widths, the keys and the text editor over a cell.
class BlockTableView final : public QTableView {
    Q_OBJECT

public:
    struct ColumnWidths {
        int min, ideal, max; // max 0: none
    };
    static const ColumnWidths columnWidths[7];
    static constexpr int minimumRowHeight = 30;

    BlockTableView(BlockTableModel& model, QWidget* parent = nullptr);

    BlockTableModel& blockModel() const { return model_; }
    Booth& booth() const;
    BlockTableRowHeights& rowHeights() { return rowHeights_; }
    const BlockTableRowHeights& rowHeights() const { return rowHeights_; }
    const BlockTableFocus& buttonFocus() const { return keys_.buttonFocus(); }
    const BlockTableEditor& textEditor() const { return editor_; }

    void setShowVideoColumns(bool show);

    // The audio cell of a row laid out in a rectangle, for painting and hit-testing alike.
    AudioCellState audioState(int row) const;
    AudioCellGeometry audioGeometry(const AudioCellState& state, const QRectF& rect) const;
    struct AudioCell {
        AudioCellState state;
        AudioCellGeometry geometry;
        friend bool operator==(const AudioCell&, const AudioCell&) = default;
    };
    // Both at once. The last cell asked for is kept, until the next is asked for or the controller or the language
    // changes: the recording strip's frames ask for the recording line's cell, to repaint it and to paint it, many
    // times a second. The reference holds until the next call.
    const AudioCell& audioCell(int row, const QRectF& rect) const;
    // The painted button under the mouse and the one a press is on, each with its row (-1: none).
    struct Pointer {
        int hoveredRow = -1;
        AudioHit hovered;
        int pressedRow = -1;
        AudioHit pressed;
        recordClicks::ClickTime pressedAt;
    };
    const Pointer& pointer() const { return pointer_; }
    StripValues stripValues() const;
    // What the paint under way shows of the viewport; empty outside a paint of the table, when all is shown.
    const QRect& exposedRect() const { return exposed_; }
    TextCellMetrics& textMetrics() const { return textMetrics_; }
    AudioCellMetrics& audioMetrics() const { return audioMetrics_; }

    // The part of the audio cell at a point of the viewport (the row and the hit).
    std::pair<int, AudioHit> audioHitAt(const QPoint& point) const;
    // Does what a click on the painted button does; `click` the time of the mouse press for a click, whose second half
    // of a double-click may land on what the first one brought up, none for a key.
    void activate(int row, AudioHit hit, recordClicks::ClickTime click);
    // The whole row across the viewport, where the focus outline goes.
    QRect rowRect(int row) const;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Scrolls the least that shows an area of the viewport, its top when it is taller than the viewport.
    void reveal(const QRect& area);
    // Public so that a batch of row heights lays the scroll bars out before the top row is put back in place.
    using QTableView::updateGeometries;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;

private:
    // The steps of setting the table up. A signal's handlers run in the order they were connected: the text
    // editor closes before the rows are measured on a scroll, and after their heights are set on a replacement.
    void nameForAssistiveTechnology();
    void setUpRows();
    void setUpColumns();
    void connectRowHeights();
    void connectEditorClosing();
    void connectViewUpdates();
    // The model followed a change of the controller: what the table keeps beside the rows follows it too.
    void followChange();
    // What follows any change of what the rows show: the controller's selection, and the focus off a button that
    // went away or onto one that came in a pressed button's place.
    void followContent();
    // A recording started: its line's strip is scrolled into view.
    void showRecordingStrip();
    void showSelection();
    void updateAudioCell(int row);
    // Repaints the recording strip's waveform, with its time when that may have changed, where it is in view.
    void updateRecordingStrip(bool withTime);
    // Paints an area that lies within one cell by drawing that cell alone; false, with nothing painted, otherwise.
    bool paintOneCell(const QRect& area);

    BlockTableModel& model_;
    mutable TextCellMetrics textMetrics_;
    mutable AudioCellMetrics audioMetrics_;
    BlockTableRowHeights rowHeights_;
    BlockTableColumns columns_;
    BlockTableKeys keys_;
    BlockTableEditor editor_;
    BlockCellDelegate delegate_;
    Pointer pointer_;
    // The strip's waveform on its way to the recorder's latest levels.
    MeterTween waveform_;
    QString elapsedShown_; // the strip's time at the last meter tick
    bool applyingSelection_ = false;
    // The recorder ran at the last change followed.
    bool recordingFollowed_ = false;
    QRect exposed_;
    struct KeptAudioCell {
        std::size_t position = 0;
        QRectF rect;
        AudioCell cell;
    };
    mutable std::optional<KeptAudioCell> keptAudioCell_;
};

} // namespace qb::ui
