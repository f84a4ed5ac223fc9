#pragma once

#include <QObject>

namespace qb::ui {

class BlockTableFocus;

// What assistive technology is told has the focus while one of the table's painted buttons has it: a push button
// under the button's own name and in its place, which can be pressed. The painted buttons are no widgets, so this
// one object stands for whichever of them has the focus, reading everything from the table's focus when asked.
class FocusedPaintedButton final : public QObject {
    Q_OBJECT

public:
    explicit FocusedPaintedButton(BlockTableFocus& focus);

    BlockTableFocus& focus() const { return focus_; }

private:
    BlockTableFocus& focus_;
};

} // namespace qb::ui
