#include "ui/BlockTableColumns.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"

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

const BlockTableView::ColumnWidths BlockTableView::columnWidths[7] = {
    {38, 44, 56},
    {260, 380, 760},
    {220, 300, 760},
    {102, 112, 126},
    {280, 340, 520},
    {180, 240, 0},
    {180, 240, 0},
};

BlockTableColumns::BlockTableColumns(BlockTableView& table)
    : table_(table)
{
}

void BlockTableColumns::setUp()
{
    QHeaderView* header = table_.horizontalHeader();
    header->setMinimumSectionSize(BlockTableView::columnWidths[0].min);
    for (int column = 0; column < Column::columnTotal; ++column) {
        header->resizeSection(column, BlockTableView::columnWidths[column].ideal);
    }
    // The header's own limits are one for all sections; each column keeps its own here.
    header->viewport()->installEventFilter(this);
}

bool BlockTableColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        headerPressed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        headerPressed_ = false;
    }
    return QObject::eventFilter(watched, event);
}

void BlockTableColumns::sectionResized(int column, int size)
{
    clamp(column, size);
    if (!fitting_ && headerPressed_ && column >= 0 && column < Column::columnTotal) {
        // The dragged width is kept; the other columns fit around it.
        userWidths_[static_cast<std::size_t>(column)] = table_.horizontalHeader()->sectionSize(column);
        fit();
    }
}

void BlockTableColumns::fit()
{
    // The columns the user sized keep their width; the others share what is left within their limits.
    std::vector<double> widths(Column::columnTotal, 0);
    std::vector<int> flexible;
    double extra = table_.viewport()->width();
    for (int column = 0; column < Column::columnTotal; ++column) {
        if (table_.isColumnHidden(column)) {
            continue;
        }
        const int dragged = userWidths_[static_cast<std::size_t>(column)];
        widths[static_cast<std::size_t>(column)] = dragged > 0 ? dragged : BlockTableView::columnWidths[column].ideal;
        extra -= widths[static_cast<std::size_t>(column)];
        if (dragged <= 0) {
            flexible.push_back(column);
        }
    }
    // Two seconds of level history, a bar per meter tick.
    const std::size_t bars = std::chrono::seconds(2) / AudioController::meterInterval + 1;
    extra = growColumns(
        widths, flexible, extra, stripColumnWidth(bars, InterfaceLanguage::shared().s(), table_.audioMetrics()));
    if (extra < 0) {
        shrinkColumns(widths, flexible, -extra);
    }
    fitting_ = true;
    for (int column = 0; column < Column::columnTotal; ++column) {
        if (!table_.isColumnHidden(column)) {
            table_.horizontalHeader()->resizeSection(
                column, static_cast<int>(std::floor(widths[static_cast<std::size_t>(column)])));
        }
    }
    fitting_ = false;
}

void BlockTableColumns::clamp(int column, int size)
{
    if (column < 0 || column >= Column::columnTotal) {
        return;
    }
    const BlockTableView::ColumnWidths& limits = BlockTableView::columnWidths[column];
    int clamped = std::max(size, limits.min);
    if (limits.max > 0) {
        clamped = std::min(clamped, limits.max);
    }
    if (clamped != size && size > 0) {
        // Emits once more with a size in range, which ends here.
        table_.horizontalHeader()->resizeSection(column, clamped);
    }
}

} // namespace qb::ui
