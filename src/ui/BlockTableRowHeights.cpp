/*
 * Keeps each table row as tall as its tallest cell without measuring a long script in one go.
 * `updateAll` begins a new generation, measures the visible rows at once and leaves the rest to a
 * timer that works in short slices. A row whose stored generation equals the current one is done
 * and is skipped by later passes. On a visible table the slices wait until `painted` reports the
 * first paint. Rows that are needed sooner go through `invalidate` or `measureAround`.
 */
#include "ui/BlockTableRowHeights.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "controller/Booth.h"
#include "ui/AudioCellLayout.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/TextCells.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
} // namespace

BlockTableRowHeights::BlockTableRowHeights(
    BlockTableView& view, BlockTableModel& model, TextCellMetrics& textMetrics, AudioCellMetrics& audioMetrics)
    : view_(view)
    , model_(model)
    , textMetrics_(textMetrics)
    , audioMetrics_(audioMetrics)
    , measures_(textMetrics, audioMetrics)
{
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &BlockTableRowHeights::measureIdleSlice);
}

int BlockTableRowHeights::heightFor(int row) const
{
    // A row outside the model gets the minimum height instead of reaching past the model's rows.
    if (row < 0 || row >= model_.rowCount()) {
        return BlockTableView::minimumRowHeight;
    }
    Booth& booth = model_.booth();
    const std::size_t position = model_.position(row);
    // The revision goes along with the position, because a replaced block can keep its position
    // while its revision differs.
    const RowMeasures::Row& measure = measures_.of(
        position, booth.blocks().size(), model_.blockRevision(row), model_.block(row), booth.blockLines(position));
    const std::optional<int> lines = model_.visibleLines();
    const auto width = [&](int column) { return view_.columnWidth(column); };
    double height = BlockTableView::minimumRowHeight;
    height = std::max(height, textMetrics_.height(measure.english, true, lines, width(Column::englishColumn)));
    height = std::max(height, textMetrics_.height(measure.russian, false, lines, width(Column::russianColumn)));
    // The Russian video column's visibility decides for both video columns.
    if (!view_.isColumnHidden(Column::videoRussianColumn)) {
        height = std::max(
            height, textMetrics_.height({&measure.videoRussian, 1}, false, lines, width(Column::videoRussianColumn)));
        height = std::max(
            height, textMetrics_.height({&measure.videoEnglish, 1}, false, lines, width(Column::videoEnglishColumn)));
    }
    height = std::max(
        height, audioMetrics_.height(measure.issue, measure.lineTexts, measure.lineCount, width(Column::audioColumn)));
    // Rounded up so that no cell loses a fraction of a pixel: 61.2 becomes 62.
    return static_cast<int>(std::ceil(height));
}

void BlockTableRowHeights::invalidate(const std::vector<int>& rows)
{
    for (const int row : rows) {
        // Marks the row as done for this generation, so the idle slices pass over it. The list can
        // be shorter than the model until `updateAll` has sized it again.
        if (static_cast<std::size_t>(row) < rowGenerations_.size()) {
            rowGenerations_[static_cast<std::size_t>(row)] = generation_;
        }
        if (const int height = heightFor(row); height != view_.rowHeight(row)) {
            view_.setRowHeight(row, height);
        }
    }
}

void BlockTableRowHeights::forgetTexts()
{
    // Drops the stored measurements only; rows keep their present heights until they are measured
    // again.
    measures_.clear();
}

void BlockTableRowHeights::schedule()
{
    // Several requests within one turn of the event loop lead to a single `updateAll`.
    if (scheduled_) {
        return;
    }
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so a request made during it schedules another.
        scheduled_ = false;
        updateAll();
    });
}

void BlockTableRowHeights::updateAll()
{
    // Every row is measured again, the visible ones now and the others in slices while the program is idle, so
    // the first paint of a long script does not wait for all of them.
    ++generation_;
    // Zero marks a row as not yet measured in this generation.
    rowGenerations_.assign(static_cast<std::size_t>(model_.rowCount()), 0);
    nextUnmeasured_ = 0;
    measureVisibleRows();
    if (!rowGenerations_.empty()) {
        idle_.start();
    }
    view_.viewport()->update();
}

// Answers whether the height changed, not whether the row was measured. `rowGenerations_` must
// already match the model's row count; both callers check that first.
bool BlockTableRowHeights::measureRow(int row)
{
    std::uint32_t& generation = rowGenerations_[static_cast<std::size_t>(row)];
    if (generation == generation_) {
        return false;
    }
    generation = generation_;
    const int height = heightFor(row);
    if (view_.rowHeight(row) == height) {
        return false;
    }
    view_.verticalHeader()->resizeSection(row, height);
    return true;
}

int BlockTableRowHeights::measureRows(int first, int last, std::chrono::milliseconds budget)
{
    // Resizing rows can lead back here, and after a row change the generations no longer fit until
    // the next `updateAll`. In either case nothing is measured, and returning `first` lets the
    // caller try the same row again.
    if (measuring_ || rowGenerations_.size() != static_cast<std::size_t>(model_.rowCount())) {
        return first;
    }
    measuring_ = true;
    // Rows above the top one change its place: it is put back where it was.
    const int top = view_.rowAt(0);
    // Zero or negative: how far the top row is scrolled past the upper edge.
    const int offset = top >= 0 ? view_.rowViewportPosition(top) : 0;
    QHeaderView* header = view_.verticalHeader();
    header->setUpdatesEnabled(false);
    QElapsedTimer spent;
    spent.start();
    bool changed = false;
    int row = std::max(first, 0);
    while (row <= last && row < model_.rowCount()) {
        // `measureRow` stands first because `||` would otherwise skip it once one row had changed.
        changed = measureRow(row) || changed;
        ++row;
        // A budget ends the run once it is spent, after a few rows at least.
        if (budget.count() > 0 && row - first >= 16 && spent.elapsed() >= budget.count()) {
            break;
        }
    }
    header->setUpdatesEnabled(true);
    if (changed) {
        // Brings the scroll bar's range up to date before its value is set, since a value beyond
        // the old range would be cut off.
        view_.updateGeometries();
        if (top >= 0 && first < top) {
            // With the top row at 400 and an offset of -10, the bar stands at 410. If rows above
            // grow by 60, the row moves to 460 and the bar to 470, so it stays in place on screen.
            view_.verticalScrollBar()->setValue(header->sectionPosition(top) - offset);
        }
        view_.viewport()->update();
    }
    measuring_ = false;
    return row;
}

void BlockTableRowHeights::measureAround(int row)
{
    // No row is lower than the minimum height, so this many rows fill the viewport in either
    // direction. The range may run past both ends of the table; `measureRows` keeps within them.
    const int reach = view_.viewport()->height() / BlockTableView::minimumRowHeight + 1;
    measureRows(row - reach, row + reach);
}

void BlockTableRowHeights::measureVisibleRows()
{
    const int rows = model_.rowCount();
    if (measuring_ || rows == 0 || rowGenerations_.size() != static_cast<std::size_t>(rows)) {
        return;
    }
    measuring_ = true;
    QHeaderView* header = view_.verticalHeader();
    header->setUpdatesEnabled(false);
    bool changed = false;
    // `rowAt` gives -1 when no row lies at the top edge; measuring then begins at row 0.
    const int top = std::max(view_.rowAt(0), 0);
    // Rows below the top one do not move it; each one measured may push the later ones out of view.
    int y = view_.rowViewportPosition(top);
    for (int row = top; row < rows && y < view_.viewport()->height(); ++row) {
        changed = measureRow(row) || changed;
        // Adds the height just set, so the loop ends where the viewport does after the change.
        y += view_.rowHeight(row);
    }
    header->setUpdatesEnabled(true);
    if (changed) {
        view_.updateGeometries();
        view_.viewport()->update();
    }
    measuring_ = false;
}

void BlockTableRowHeights::measureIdleSlice()
{
    // The first paint comes first: the idle slices begin once the visible rows have been drawn.
    if (view_.isVisible() && !painted_) {
        idle_.stop();
        // Tells `painted` that a slice was put off and the timer has to be started again.
        idleAfterPaint_ = true;
        return;
    }
    const int rows = model_.rowCount();
    if (rowGenerations_.size() != static_cast<std::size_t>(rows)) {
        return;
    }
    // A few milliseconds' worth of rows per turn of the event loop, applied at once.
    nextUnmeasured_ = measureRows(nextUnmeasured_, rows - 1, std::chrono::milliseconds(8));
    if (nextUnmeasured_ >= rows) {
        idle_.stop();
    }
}

// True for the first paint only; later calls change nothing.
bool BlockTableRowHeights::painted()
{
    if (painted_) {
        return false;
    }
    painted_ = true;
    if (std::exchange(idleAfterPaint_, false)) {
        idle_.start();
    }
    return true;
}

} // namespace qb::ui
