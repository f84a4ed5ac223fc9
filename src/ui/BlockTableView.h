#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/AudioCellLayout.h"
#include "ui/AudioCellPaint.h"
#include "ui/AudioCellParts.h"
#include "ui/AudioCellState.h"
#include "ui/BlockCellDelegate.h"
#include "ui/Meters.h"
#include "ui/TextCells.h"

namespace qb {
class Booth;
}

namespace qb::ui {

class BlockTableModel;
class FocusedPaintedButton;

// The block table: the visible blocks in resizable columns, the selection bound to the controller's, painted
// cells whose buttons are hit-tested here, and row heights measured from the texts.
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

    void setShowVideoColumns(bool show);

    // The audio cell of a row laid out in a rectangle, for painting and hit-testing alike.
    AudioCellState audioState(int row) const;
    AudioCellGeometry audioGeometry(const AudioCellState& state, const QRectF& rect) const;
    AudioHit hovered() const { return hovered_; }
    AudioHit pressed() const { return pressed_; }
    int hoveredRow() const { return hoveredRow_; }
    // The text cell under the selectable editor, whose text the delegate leaves to it.
    QModelIndex textEditorIndex() const { return textEditorIndex_; }
    int pressedRow() const { return pressedRow_; }
    StripValues stripValues() const;
    // What the paint under way shows of the viewport; empty outside a paint of the table, when all is shown.
    const QRect& exposedRect() const { return exposed_; }
    TextCellMetrics& textMetrics() const { return textMetrics_; }
    AudioCellMetrics& audioMetrics() const { return audioMetrics_; }
    TextCell textCell(int row, int column) const;

    // The painted button that has the keyboard focus (Tab reaches the buttons of the selected row and of the
    // recording strip, Space presses them); row -1 when none has it.
    std::pair<int, AudioHit> focusedButton() const { return {focusRow_, focusHit_}; }
    // The focused painted button's name and its place in the viewport; empty when none has the focus.
    QString focusedButtonName() const;
    QRect focusedButtonRect() const;
    // Presses the focused painted button, as Space does.
    void pressFocusedButton();

    // The part of the audio cell at a point of the viewport (the row and the hit).
    std::pair<int, AudioHit> audioHitAt(const QPoint& point) const;

    // The row heights from the texts at the current widths: the visible rows at once, the others while idle, each
    // applied with the top row kept in place.
    void updateRowHeights();
    // Whether every row's height follows the current widths (no idle measuring is left).
    bool rowHeightsComplete() const { return !heightsScheduled_ && !idleHeights_.isActive() && !idleAfterPaint_; }
    int rowHeightFor(int row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // The steps of setting the table up. A signal's handlers run in the order they were connected: the text
    // editor closes before the rows are measured on a scroll, and after their heights are set on a replacement.
    void setUpRows();
    void setUpColumns();
    void connectRowHeights();
    void connectEditorClosing();
    void connectViewUpdates();
    // What follows any change of what the rows show: the controller's selection, and the focus off a button that
    // went away.
    void followContent();
    void activate(int row, AudioHit hit);
    std::vector<std::pair<int, AudioHit>> focusableButtons() const;
    void setFocusedButton(int row, AudioHit hit);
    void showTakesMenu(int row, int segment, const QRect& button);
    void showSelection();
    // The whole row across the viewport, where the focus outline goes.
    QRect rowRect(int row) const;
    void scheduleRowHeights();
    // Measures the rows not measured at the current widths: true when the row's height changed.
    bool measureRow(int row);
    // Measures rows `first` to `last`, or with a budget as many as it allows, and answers the row after the last
    // one measured.
    int measureRows(int first, int last, std::chrono::milliseconds budget = {});
    void measureVisibleRows();
    void measureIdleSlice();
    void clampSection(int column, int size);
    void updateAudioCell(int row);
    // Repaints the recording strip alone, where it is in view.
    void updateRecordingStrip();
    void updateTextEditor(const QPoint& point);
    void closeTextEditor();
    // Shares the viewport's width among the columns within their limits; a column the user sized keeps its width.
    void fitColumns();

    BlockTableModel& model_;
    BlockCellDelegate delegate_;
    mutable TextCellMetrics textMetrics_;
    mutable AudioCellMetrics audioMetrics_;
    AudioHit hovered_;
    AudioHit pressed_;
    int hoveredRow_ = -1;
    int pressedRow_ = -1;
    int focusRow_ = -1;
    AudioHit focusHit_;
    FocusedPaintedButton* focusedButtonObject_;
    bool applyingSelection_ = false;
    bool heightsScheduled_ = false;
    bool measuring_ = false;
    // Rows measured at the current widths carry the current generation.
    std::uint32_t heightGeneration_ = 0;
    std::vector<std::uint32_t> rowGenerations_;
    int nextUnmeasured_ = 0;
    bool painted_ = false;
    QRect exposed_;
    bool idleAfterPaint_ = false;
    QTimer idleHeights_;
    bool fitting_ = false;
    // A press on the header is under way: a section resized now is sized by the user.
    bool headerPressed_ = false;
    // The widths the user gave columns by dragging; 0 for a column that fits itself.
    std::array<int, 7> userWidths_ {};
    // The texts of a row's block measured once; wrapping them again at other widths costs no text layout.
    struct RowMeasure {
        std::uint64_t revision = 0;
        bool valid = false;
        std::vector<MeasuredText> english, russian;
        MeasuredText videoRussian, videoEnglish;
        std::optional<MeasuredText> issue;
        std::vector<MeasuredText> lineTexts;
        std::size_t lineCount = 0;
    };
    const RowMeasure& measureOf(int row) const;
    mutable std::vector<RowMeasure> measures_;

    QPointer<TextCellEditor> textEditor_;
    QPersistentModelIndex textEditorIndex_;
};

} // namespace qb::ui
