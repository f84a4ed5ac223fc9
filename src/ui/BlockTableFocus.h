#pragma once

#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <string>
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
    // The focused painted button's name, the label of its line and its place in the viewport; empty when none has
    // the focus.
    QString name() const;
    QString description() const;
    QRect rect() const;
    // Presses the focused painted button, as Space does. A recording it starts takes the focus to the strip's Save
    // in the button's place once it runs; the strip's Save or Cancel hands it to the button that records the line
    // again.
    void press();
    // Tab or Shift+Tab while the table has the focus: true when it moved to another painted button, or back from the
    // first one to the table itself; false when it leaves the table for the next or previous widget.
    bool step(bool next);
    // The table took the focus; with Shift+Tab it lands on the last button.
    void tableFocused(bool backwards);
    // No painted button has the focus any more.
    void clear() { set(-1, {}); }
    // Follows a change of what the rows show: a button that went away (a recording ended, the lock changed, a take
    // was deleted) loses the focus, a recording started from a button takes it to the strip's Save, and one ended
    // from the strip gives it to the line's recording button.
    void follow();
    // A recording pressed from the keys has not started yet.
    bool awaitingStart() const { return awaitedStart_.has_value(); }

private:
    // A recording button or a strip's button pressed from the keys: its block, its line and which it was.
    struct PressedButton {
        std::string blockID;
        int segment = -1;
        AudioPart pressed = AudioPart::none;
    };

    std::vector<std::pair<int, AudioHit>> buttons() const;
    // The line of the focused painted button, as its cell shows it now; nothing when none has the focus.
    std::optional<SegmentState> focusedLine() const;
    // Moves the focus; assistive technology is told at once unless `announce` is false.
    void set(int row, AudioHit hit, bool announce = true);
    // Tells assistive technology where the focus is, the button's new name and description first.
    void announce();
    // Moves the focus to the button when it can take it now; false when it cannot.
    bool offer(int row, AudioHit hit);
    void followStart();
    void followEnd();
    void dropIfGone();
    void updateCell(int row) const;

    BlockTableView& table_;
    int row_ = -1;
    AudioHit hit_;
    // A recording pressed from the keys that has not started yet.
    std::optional<PressedButton> awaitedStart_;
    // The strip's button being pressed from the keys, while its press is handled: the line whose recording it ends.
    std::optional<PressedButton> ending_;
    std::unique_ptr<FocusedPaintedButton> accessible_;
    // What assistive technology was last told of the stand-in object.
    QString announcedName_;
    QString announcedDescription_;
};

} // namespace qb::ui
