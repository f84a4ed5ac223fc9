/*
 * Builds the block table's popup menus from what lies under a point or a take button. A cell menu
 * is chosen by column: script text cells get the text menu and audio cells the menu of the part
 * that was hit. Both functions read the table's current state when called, and the choices act
 * through the controller.
 */
#include "ui/BlockTableMenus.h"

#include <QTimer>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "ui/AudioMenus.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/TextCells.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
} // namespace

void showCellMenu(BlockTableView& table, const QPoint& point, const QPoint& globalPos)
{
    const QModelIndex index = table.indexAt(point);
    if (!index.isValid()) {
        return;
    }
    BlockTableModel& model = table.blockModel();
    std::vector<ContextMenuAction> entries;
    if (index.column() == Column::englishColumn || index.column() == Column::russianColumn) {
        const ScriptBlock& block = model.block(index.row());
        const QString value
            = QString::fromStdString(index.column() == Column::englishColumn ? block.english : block.russian);
        // The action keeps the block's ID by value, because the block reference belongs to the
        // controller and may be gone when the entry is chosen.
        Booth* b = &table.booth();
        // The split acts on the block as the script holds it when chosen, not on a copy from an older drawing.
        auto onSplit = [b, id = block.id] { b->splitIntoSentences(id); };
        entries = textCellMenu(value, block, model.splitDisabled(), onSplit);
    } else if (index.column() == Column::audioColumn) {
        const auto [row, hit] = table.audioHitAt(point);
        // A negative row means that no audio row was hit, and the entries stay empty.
        if (row >= 0) {
            entries = audioCellMenu(table.booth(), table.audioState(row), hit, InterfaceLanguage::shared().s());
        }
    }
    showContextMenu(entries, globalPos);
}

void showTakesMenu(BlockTableView& table, int row, int segment, const QRect& button)
{
    const AudioCellState state = table.audioState(row);
    // `segment` must be a valid index into the row's lines; it is not checked here.
    const SegmentState& line = state.segments[static_cast<std::size_t>(segment)];
    const std::vector<ContextMenuAction> entries = takesMenu(table.booth(), line, InterfaceLanguage::shared().s());
    const QPoint at = table.viewport()->mapToGlobal(button.bottomLeft());
    // Not from inside the mouse handling that is still on the stack.
    QTimer::singleShot(0, &table, [entries, at] { showContextMenu(entries, at); });
}

} // namespace qb::ui
