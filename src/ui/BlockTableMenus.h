#pragma once

class QPoint;
class QRect;

namespace qb::ui {

class BlockTableView;

// The menu of the place at a point of the block table's viewport, as a right click there opens it: a script text's,
// an audio line's, or its take button's.
void showCellMenu(BlockTableView& table, const QPoint& point, const QPoint& globalPos);

// The pull-down of a line's takes under its button, once the click that asked for it has been handled.
void showTakesMenu(BlockTableView& table, int row, int segment, const QRect& button);

} // namespace qb::ui
