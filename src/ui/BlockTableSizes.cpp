// The block table's sizes: the columns' widths within their limits and the rows' heights from their texts.
#include "ui/BlockTableView.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
using Limits = BlockTableView::ColumnWidths;

// Wider: the audio column first towards `audioNeed`, the width at which its recording strip shows enough level
// history; then the script texts and the audio lines share what is left in proportion to their ideal widths; then
// the video texts; each up to its largest width. Returns the width left over.
double growColumns(std::vector<double>& widths, const std::vector<int>& flexible, double extra, double audioNeed)
{
    const Limits* limits = BlockTableView::columnWidths;
    const auto isFlexible
        = [&](int column) { return std::find(flexible.begin(), flexible.end(), column) != flexible.end(); };
    if (isFlexible(Column::audioColumn)) {
        double& width = widths[Column::audioColumn];
        const double given = std::min(extra, std::min<double>(audioNeed, limits[Column::audioColumn].max) - width);
        if (given > 0) {
            width += given;
            extra -= given;
        }
    }
    const std::vector<std::vector<int>> growing = {{Column::englishColumn, Column::russianColumn, Column::audioColumn},
        {Column::videoRussianColumn, Column::videoEnglishColumn}};
    for (const std::vector<int>& group : growing) {
        std::vector<int> open;
        for (const int column : group) {
            if (isFlexible(column)) {
                open.push_back(column);
            }
        }
        while (extra > 0.5 && !open.empty()) {
            double share = 0;
            for (const int column : open) {
                share += limits[column].ideal;
            }
            double given = 0;
            std::vector<int> still;
            for (const int column : open) {
                double& width = widths[static_cast<std::size_t>(column)];
                double grown = width + extra * limits[column].ideal / share;
                if (limits[column].max > 0 && grown >= limits[column].max) {
                    grown = limits[column].max;
                } else {
                    still.push_back(column);
                }
                given += grown - width;
                width = grown;
            }
            extra -= given;
            if (still.size() == open.size()) {
                break;
            }
            open = std::move(still);
        }
    }
    return extra;
}

// Narrower by `missing`: every flexible column towards its smallest width, each giving in proportion to what it can.
void shrinkColumns(std::vector<double>& widths, const std::vector<int>& flexible, double missing)
{
    const Limits* limits = BlockTableView::columnWidths;
    double slack = 0;
    for (const int column : flexible) {
        slack += widths[static_cast<std::size_t>(column)] - limits[column].min;
    }
    const double taken = std::min(missing, slack);
    if (slack > 0) {
        for (const int column : flexible) {
            double& width = widths[static_cast<std::size_t>(column)];
            width -= taken * (width - limits[column].min) / slack;
        }
    }
}
} // namespace

void BlockTableView::setShowVideoColumns(bool show)
{
    setColumnHidden(Column::videoRussianColumn, !show);
    setColumnHidden(Column::videoEnglishColumn, !show);
    fitColumns();
    updateRowHeights();
}

void BlockTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
    measureVisibleRows();
}

void BlockTableView::fitColumns()
{
    // The columns the user sized keep their width; the others share what is left within their limits.
    std::vector<double> widths(Column::columnTotal, 0);
    std::vector<int> flexible;
    double extra = viewport()->width();
    for (int column = 0; column < Column::columnTotal; ++column) {
        if (isColumnHidden(column)) {
            continue;
        }
        const int dragged = userWidths_[static_cast<std::size_t>(column)];
        widths[static_cast<std::size_t>(column)] = dragged > 0 ? dragged : columnWidths[column].ideal;
        extra -= widths[static_cast<std::size_t>(column)];
        if (dragged <= 0) {
            flexible.push_back(column);
        }
    }
    // Two seconds of level history, a bar per meter tick.
    const std::size_t bars = std::chrono::seconds(2) / AudioController::meterInterval + 1;
    extra
        = growColumns(widths, flexible, extra, stripColumnWidth(bars, InterfaceLanguage::shared().s(), audioMetrics_));
    if (extra < 0) {
        shrinkColumns(widths, flexible, -extra);
    }
    fitting_ = true;
    for (int column = 0; column < Column::columnTotal; ++column) {
        if (!isColumnHidden(column)) {
            horizontalHeader()->resizeSection(
                column, static_cast<int>(std::floor(widths[static_cast<std::size_t>(column)])));
        }
    }
    fitting_ = false;
}

void BlockTableView::clampSection(int column, int size)
{
    if (column < 0 || column >= Column::columnTotal) {
        return;
    }
    const ColumnWidths& limits = columnWidths[column];
    int clamped = std::max(size, limits.min);
    if (limits.max > 0) {
        clamped = std::min(clamped, limits.max);
    }
    if (clamped != size && size > 0) {
        // Emits once more with a size in range, which ends here.
        horizontalHeader()->resizeSection(column, clamped);
    }
}

const BlockTableView::RowMeasure& BlockTableView::measureOf(int row) const
{
    const std::size_t blocks = booth().blocks().size();
    if (measures_.size() != blocks) {
        measures_.assign(blocks, {});
    }
    const ScriptBlock& block = model_.block(row);
    const std::size_t at = model_.position(row);
    RowMeasure& measure = measures_[at];
    const std::uint64_t revision = model_.blockRevision(row);
    if (measure.valid && measure.revision == revision) {
        return measure;
    }
    measure = {};
    measure.revision = revision;
    measure.valid = true;
    const BlockLines& lines = booth().blockLines(at);
    for (const bool english : {true, false}) {
        TextCell cell;
        cell.value = QString::fromStdString(english ? block.english : block.russian);
        cell.block = &block;
        cell.marked = lines.marked;
        TextMeasure& texts = textMetrics_.measureFor(english);
        for (const QString& piece : shownPieces(cell)) {
            (english ? measure.english : measure.russian).push_back(texts.measure(piece));
        }
    }
    for (const bool russian : {true, false}) {
        TextCell cell;
        cell.value
            = QString::fromStdString((russian ? block.videoRussian : block.videoEnglish).value_or(std::string()));
        (russian ? measure.videoRussian : measure.videoEnglish)
            = textMetrics_.regular.measure(shownPieces(cell).front());
    }
    if (const std::optional<std::string> issue = lines.issue()) {
        measure.issue = audioMetrics_.issueMeasure.measure(QString::fromStdString(*issue));
    } else {
        measure.lineCount = lines.lines.size();
        if (lines.marked) {
            for (const VoiceSegment& segment : lines.lines) {
                measure.lineTexts.push_back(audioMetrics_.lineMeasure.measure(QString::fromStdString(segment.text)));
            }
        }
    }
    return measure;
}

int BlockTableView::rowHeightFor(int row) const
{
    if (row < 0 || row >= model_.rowCount()) {
        return minimumRowHeight;
    }
    const RowMeasure& measure = measureOf(row);
    const std::optional<int> lines = model_.visibleLines();
    double height = minimumRowHeight;
    height = std::max(height, textMetrics_.height(measure.english, true, lines, columnWidth(Column::englishColumn)));
    height = std::max(height, textMetrics_.height(measure.russian, false, lines, columnWidth(Column::russianColumn)));
    if (!isColumnHidden(Column::videoRussianColumn)) {
        height = std::max(
            height, textMetrics_.height({measure.videoRussian}, false, lines, columnWidth(Column::videoRussianColumn)));
        height = std::max(
            height, textMetrics_.height({measure.videoEnglish}, false, lines, columnWidth(Column::videoEnglishColumn)));
    }
    height = std::max(height,
        audioMetrics_.height(measure.issue, measure.lineTexts, measure.lineCount, columnWidth(Column::audioColumn)));
    return static_cast<int>(std::ceil(height));
}

void BlockTableView::scheduleRowHeights()
{
    if (heightsScheduled_) {
        return;
    }
    heightsScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        heightsScheduled_ = false;
        updateRowHeights();
    });
}

void BlockTableView::updateRowHeights()
{
    // Every row is measured again, the visible ones now and the others in slices while the program is idle, so
    // the first paint of a long script does not wait for all of them.
    ++heightGeneration_;
    rowGenerations_.assign(static_cast<std::size_t>(model_.rowCount()), 0);
    nextUnmeasured_ = 0;
    measureVisibleRows();
    if (!rowGenerations_.empty()) {
        idleHeights_.start();
    }
    viewport()->update();
}

bool BlockTableView::measureRow(int row)
{
    std::uint32_t& generation = rowGenerations_[static_cast<std::size_t>(row)];
    if (generation == heightGeneration_) {
        return false;
    }
    generation = heightGeneration_;
    const int height = rowHeightFor(row);
    if (rowHeight(row) == height) {
        return false;
    }
    verticalHeader()->resizeSection(row, height);
    return true;
}

int BlockTableView::measureRows(int first, int last, std::chrono::milliseconds budget)
{
    if (measuring_ || rowGenerations_.size() != static_cast<std::size_t>(model_.rowCount())) {
        return first;
    }
    measuring_ = true;
    // Rows above the top one change its place: it is put back where it was.
    const int top = rowAt(0);
    const int offset = top >= 0 ? rowViewportPosition(top) : 0;
    QHeaderView* header = verticalHeader();
    header->setUpdatesEnabled(false);
    QElapsedTimer spent;
    spent.start();
    bool changed = false;
    int row = std::max(first, 0);
    while (row <= last && row < model_.rowCount()) {
        changed = measureRow(row) || changed;
        ++row;
        // A budget ends the run once it is spent, after a few rows at least.
        if (budget.count() > 0 && row - first >= 16 && spent.elapsed() >= budget.count()) {
            break;
        }
    }
    header->setUpdatesEnabled(true);
    if (changed) {
        updateGeometries();
        if (top >= 0 && first < top) {
            verticalScrollBar()->setValue(header->sectionPosition(top) - offset);
        }
        viewport()->update();
    }
    measuring_ = false;
    return row;
}

void BlockTableView::measureVisibleRows()
{
    const int rows = model_.rowCount();
    if (measuring_ || rows == 0 || rowGenerations_.size() != static_cast<std::size_t>(rows)) {
        return;
    }
    measuring_ = true;
    QHeaderView* header = verticalHeader();
    header->setUpdatesEnabled(false);
    bool changed = false;
    const int top = std::max(rowAt(0), 0);
    // Rows below the top one do not move it; each one measured may push the later ones out of view.
    int y = rowViewportPosition(top);
    for (int row = top; row < rows && y < viewport()->height(); ++row) {
        changed = measureRow(row) || changed;
        y += rowHeight(row);
    }
    header->setUpdatesEnabled(true);
    if (changed) {
        updateGeometries();
        viewport()->update();
    }
    measuring_ = false;
}

void BlockTableView::measureIdleSlice()
{
    // The first paint comes first: the idle slices begin once the visible rows have been drawn.
    if (isVisible() && !painted_) {
        idleHeights_.stop();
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
        idleHeights_.stop();
    }
}

void BlockTableView::paintEvent(QPaintEvent* event)
{
    // The cells leave out what lies outside it: a meter tick shows the strip's waveform and time, not the buttons.
    exposed_ = event->rect();
    QTableView::paintEvent(event);
    exposed_ = QRect();
    // The keyboard focus on the table itself, not on one of its buttons: an outline around the current row.
    if (hasFocus() && focusRow_ < 0 && currentIndex().isValid()) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect row = rowRect(currentIndex().row());
        theme::strokeRounded(painter, QRectF(row).adjusted(1.5, 1.5, -1.5, -1.5), 4, theme::focusRing(), 2);
    }
    if (!painted_) {
        painted_ = true;
        if (std::exchange(idleAfterPaint_, false)) {
            idleHeights_.start();
        }
    }
}

QRect BlockTableView::rowRect(int row) const
{
    return row < 0 ? QRect() : QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}

void BlockTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update(rowRect(previous.row()));
    viewport()->update(rowRect(current.row()));
}

void BlockTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The rows that may share the view with the target are measured before it is placed.
    if (index.isValid()) {
        const int reach = viewport()->height() / minimumRowHeight + 1;
        measureRows(index.row() - reach, index.row() + reach);
    }
    QTableView::scrollTo(index, hint);
}

} // namespace qb::ui
