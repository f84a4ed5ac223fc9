#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/RowMeasures.h"

namespace qb::ui {

class AudioCellMetrics;
class BlockTableModel;
class BlockTableView;
class TextCellMetrics;

// The heights of the block table's rows, worked out from their texts at the current column widths: the visible
// rows at once, the others in slices while the program is idle after the first paint, each batch applied with the
// top row kept in place. A block's texts are measured once per revision; wrapping them again at other widths
// costs no text layout.
class BlockTableRowHeights final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BlockTableRowHeights)

public:
    BlockTableRowHeights(
        BlockTableView& view, BlockTableModel& model, TextCellMetrics& textMetrics, AudioCellMetrics& audioMetrics);

    // The row's height from its texts at the current widths.
    int heightFor(int row) const;
    // The blocks of these rows changed: they are measured again now, the others keep their heights.
    void invalidate(const std::vector<int>& rows);
    // Every row is measured again: the visible ones now, the others while idle.
    void updateAll();
    // A width changed: every row is measured again on the next turn of the event loop, once however many changed.
    void schedule();
    // The texts are measured afresh, as after a change of the interface language.
    void forgetTexts();
    // Whether every row's height follows the current widths (no idle measuring is left).
    bool complete() const { return !scheduled_ && !idle_.isActive() && !idleAfterPaint_; }

    void measureVisibleRows();
    // The rows around one that is about to be scrolled to, so it is placed with their heights.
    void measureAround(int row);
    // The view painted; the idle slices wait for its first paint. Answers whether this was the first.
    bool painted();
    bool hasPainted() const { return painted_; }

private:
    // Measures the row unless it is measured at the current widths: true when its height changed.
    bool measureRow(int row);
    // Measures rows `first` to `last`, or with a budget as many as it allows, and answers the row after the last
    // one measured.
    int measureRows(int first, int last, std::chrono::milliseconds budget = {});
    void measureIdleSlice();

    BlockTableView& view_;
    BlockTableModel& model_;
    TextCellMetrics& textMetrics_;
    AudioCellMetrics& audioMetrics_;
    bool scheduled_ = false;
    bool measuring_ = false;
    // Rows measured at the current widths carry the current generation.
    std::uint32_t generation_ = 0;
    std::vector<std::uint32_t> rowGenerations_;
    int nextUnmeasured_ = 0;
    bool painted_ = false;
    bool idleAfterPaint_ = false;
    QTimer idle_;
    mutable RowMeasures measures_;
};

} // namespace qb::ui
