#pragma once

#include <QRect>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "ui/AudioCellParts.h"

namespace qb::ui {

class BlockTableView;
class FocusedPaintedButton;

// Keyboard focus among the buttons the block table paints: Tab steps through those of the selected row and of the
// recording strip, Space presses the one that has it, and assistive technology is told of it as of a button.
class BlockTableFocus final {
public:
    explicit BlockTableFocus(BlockTableView& table);
    ~BlockTableFocus();
    BlockTableFocus(const BlockTableFocus&) = delete;
    BlockTableFocus& operator=(const BlockTableFocus&) = delete;

    BlockTableView& table() const { return table_; }

    // The painted button that has the keyboard focus; row -1 when none has it.
    std::pair<int, AudioHit> button() const { return {row_, hit_}; }
    bool onButton() const { return row_ >= 0; }
    // The focused painted button's name and its place in the viewport; empty when none has the focus.
    QString name() const;
    QRect rect() const;
    // Presses the focused painted button, as Space does.
    void press();
    // Tab or Shift+Tab while the table has the focus: true when it moved to another painted button, or back from the
    // first one to the table itself; false when it leaves the table for the next or previous widget.
    bool step(bool next);
    // The table took the focus; with Shift+Tab it lands on the last button.
    void tableFocused(bool backwards);
    // No painted button has the focus any more.
    void clear() { set(-1, {}); }
    // A button that went away (a recording ended, the lock changed, a take was deleted) loses the focus.
    void dropIfGone();

private:
    std::vector<std::pair<int, AudioHit>> buttons() const;
    void set(int row, AudioHit hit);
    void updateCell(int row) const;

    BlockTableView& table_;
    int row_ = -1;
    AudioHit hit_;
    std::unique_ptr<FocusedPaintedButton> accessible_;
    // The name assistive technology was last told of the stand-in object.
    QString announcedName_;
};

} // namespace qb::ui
